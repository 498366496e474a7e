#include "omvik/query/run_threads.h"

#include <system_error>

namespace omvik {

bool OwnThreads::start(std::function<void()> work) {
    try {
        threads_.emplace_back(std::move(work));
    } catch (const std::system_error&) {
        return false;  // the system gives no more threads
    }
    return true;
}

void OwnThreads::join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

}  // namespace omvik
