#pragma once
// A thread kept for the engine work of the Python thread that owns it, so
// that the Python thread can wait for the work with the GIL released and
// still take the signals Python delivers to it. Kept, not started per call:
// starting a thread costs more than a small query.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace omvik::python {

class EngineThread {
public:
    EngineThread() : thread_([this] { serve(); }) {}
    ~EngineThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void start(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        done_ = false;
        wake_.notify_one();
    }
    // Whether the job has finished, waiting at most `wait` for it.
    bool finished_within(std::chrono::milliseconds wait) {
        std::unique_lock<std::mutex> lock(mutex_);
        return finished_.wait_for(lock, wait, [&] { return done_; });
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return closing_ || job_; });
            if (!job_) return;
            std::function<void()> job = std::move(job_);
            job_ = nullptr;
            lock.unlock();
            job();
            lock.lock();
            done_ = true;
            finished_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::function<void()> job_;
    bool done_ = true;
    bool closing_ = false;
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace omvik::python
