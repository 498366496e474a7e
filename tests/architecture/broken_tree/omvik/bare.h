#pragma once
#include "reporter.h"
