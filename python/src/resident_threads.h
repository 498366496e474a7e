#pragma once
// Threads the module keeps for its engine work between calls: a call's
// works run on idle threads, new ones are started only when none is idle,
// so that an answer pays for no thread's start or join.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "omvik/query/run_threads.h"

namespace omvik::python {

class ResidentThreads {
public:
    // The threads of the process, kept until it ends.
    static ResidentThreads& shared();

    // Runs `work` on an idle thread, or on a new one; false when no thread
    // can be had.
    bool run(std::function<void()> work);

private:
    // A thread waiting for its next work.
    struct Idle {
        std::condition_variable wake;
        std::function<void()> work;
    };

    ResidentThreads() = default;
    void serve(std::function<void()> work);

    std::mutex mutex_;
    // The last thread to have finished is handed the next work: its caches
    // and its CPU are still warm.
    std::vector<Idle*> idle_;
    std::vector<std::thread> threads_;
};

// Works run on the shared threads and waited for together: the threads of
// one answer, or the engine work of one call.
class LentThreads final : public RunThreads {
public:
    LentThreads() = default;
    ~LentThreads() { join(); }
    LentThreads(const LentThreads&) = delete;
    LentThreads& operator=(const LentThreads&) = delete;

    bool start(std::function<void()> work) override;
    void join() override;
    // Whether every work started has returned, waiting at most `wait`.
    bool joined_within(std::chrono::milliseconds wait);

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    std::size_t running_ = 0;
};

}  // namespace omvik::python
