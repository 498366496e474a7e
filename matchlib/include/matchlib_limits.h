#pragma once
// The largest graphs the matching library holds: node numbers are 16-bit
// with NULL_NODE reserved, and each node's edge counts per direction are
// signed 16-bit.

#include <cstddef>
#include <limits>

#include "argraph.h"

namespace matchlib_limits {

constexpr std::size_t kMostNodes = NULL_NODE;
constexpr std::size_t kMostEdgesOneWay = std::numeric_limits<short>::max();

}  // namespace matchlib_limits
