/*
 * Sets the process's default pthread stack size for later threads, one attempt per process.
 */
#include "chem/large_stacks.h"

#include <pthread.h>

#include <cstddef>

namespace omvik {

namespace {

constexpr std::size_t kStackBytes = std::size_t{64} << 20;

}  // namespace

bool use_large_thread_stacks() {
    // The initializer runs once even under concurrent calls; afterwards the first outcome is
    // returned, a refusal included.
    static const bool set = [] {
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0) return false;
        const bool done = ::pthread_attr_setstacksize(&attributes, kStackBytes) == 0 &&
                          ::pthread_setattr_default_np(&attributes) == 0;
        ::pthread_attr_destroy(&attributes);
        return done;
    }();
    return set;
}

}  // namespace omvik
