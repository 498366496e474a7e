#pragma once
#include "omvik/output/reporter.h"
