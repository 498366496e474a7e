#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "argraph.h"

namespace matchlib_detail {

// Allocates n value-initialised (zeroed) entries with the array form of new; ends
// the process through error("Out of memory") instead of throwing.
template <class T>
T* checked_new_array(std::size_t n) {
    T* p = new (std::nothrow) T[n]();
    if (p == nullptr)
        error("Out of memory");
    return p;
}

// The single-object counterpart of checked_new_array.
template <class T, class... Args>
T* checked_new(Args&&... args) {
    T* p = new (std::nothrow) T(std::forward<Args>(args)...);
    if (p == nullptr)
        error("Out of memory");
    return p;
}

}  // namespace matchlib_detail
