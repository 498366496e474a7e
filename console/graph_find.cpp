#include "commands.h"

bool graph_find(const std::string&, const std::string&) { return false; }
