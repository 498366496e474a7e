#pragma once

namespace omvik {

// Paths of up to this many nodes are indexed and filtered, in both programs.
constexpr unsigned long kPathLimit = 4;

}  // namespace omvik
