/*
 * Keeps threads waiting between works, and counts the works of a group so that its owner can wait
 * for them all. LentThreads counts a work, hands it to the shared ResidentThreads, and the work
 * uncounts itself at its end.
 */
#include "python/src/resident_threads.h"

#include <system_error>
#include <utility>

namespace omvik::python {

ResidentThreads& ResidentThreads::shared() {
    // Never destroyed: a thread still busy when the interpreter exits would
    // hold the exit up until its work ends.
    static ResidentThreads* threads = new ResidentThreads();
    return *threads;
}

bool ResidentThreads::run(std::function<void()> work) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
        Idle& thread = *idle_.back();
        idle_.pop_back();
        thread.work = std::move(work);
        thread.wake.notify_one();
        return true;
    }
    try {
        threads_.emplace_back([this, first = std::move(work)]() mutable { serve(std::move(first)); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ResidentThreads::serve(std::function<void()> work) {
    // Lives on this thread's stack; pointers to it in idle_ stay valid because the loop never
    // ends.
    Idle me;
    for (;;) {
        work();
        // Frees what the work captured now, not after a wait of unknown length.
        work = nullptr;
        std::unique_lock<std::mutex> lock(mutex_);
        // Listing and waiting share one hold of the lock, so `run` cannot notify before the wait
        // has begun.
        idle_.push_back(&me);
        me.wake.wait(lock, [&] { return static_cast<bool>(me.work); });
        work = std::move(me.work);
        me.work = nullptr;
    }
}

bool LentThreads::start(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted before the thread starts, since a short work may end, and uncount itself, before
        // `run` returns.
        ++running_;
    }
    const bool started = ResidentThreads::shared().run([this, work = std::move(work)] {
        work();
        // Told under the lock: once it is released, this group may be gone.
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
        returned_.notify_all();
    });
    if (!started) {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
    }
    return started;
}

void LentThreads::join() {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [&] { return running_ == 0; });
}

bool LentThreads::joined_within(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return returned_.wait_for(lock, wait, [&] { return running_ == 0; });
}

}  // namespace omvik::python
