#pragma once
// Work cut into batches that are read in order on the calling thread,
// converted on worker threads, and taken back on the calling thread in the
// order they were read, so that the output is that of one thread. At most
// `ahead` batches are read and not yet taken, which bounds the memory.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace omvik {

// `read(Batch&)` fills the next batch, false when there is none;
// `convert(const Batch&, Result&)` runs on the workers (or on the calling
// thread when `threads` is 1, or no worker can start); `take(Result&)` sees each result in order and
// returns false to stop: later batches are then dropped unread or unused.
template <class Batch, class Result, class Read, class Convert, class Take>
void convert_in_order(unsigned threads, std::size_t ahead, Read&& read, Convert&& convert, Take&& take) {
    const auto on_this_thread = [&] {
        for (Batch batch; read(batch); batch = Batch()) {
            Result result;
            convert(batch, result);
            if (!take(result)) return;
        }
    };
    if (threads <= 1) return on_this_thread();
    std::mutex mutex;
    std::condition_variable work_ready, result_ready;
    std::deque<std::pair<uint64_t, Batch>> work;
    std::map<uint64_t, Result> results;
    bool closed = false;  // no more work will come

    std::vector<std::thread> workers;
    // Fewer workers when no more can start (memory is short); none: this
    // thread alone.
    for (unsigned i = 0; i < threads; ++i) try {
        workers.emplace_back([&] {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                work_ready.wait(lock, [&] { return closed || !work.empty(); });
                if (work.empty()) return;
                auto [number, batch] = std::move(work.front());
                work.pop_front();
                lock.unlock();
                Result result;
                convert(batch, result);
                lock.lock();
                results.emplace(number, std::move(result));
                lock.unlock();
                result_ready.notify_one();
            }
        });
        } catch (const std::system_error&) {
            break;
        }
    if (workers.empty()) return on_this_thread();

    // The workers are stopped and joined however the loop ends: an
    // exception of `read` or `take` (memory running out) included.
    const auto stop_workers = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            work.clear();
            closed = true;
        }
        work_ready.notify_all();
        for (std::thread& worker : workers) worker.join();
    };
    uint64_t read_count = 0, taken = 0;
    bool input_left = true;
    try {
        for (;;) {
            while (input_left && read_count - taken < ahead) {
                Batch batch;
                if (!read(batch)) {
                    input_left = false;
                    break;
                }
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    work.emplace_back(read_count++, std::move(batch));
                }
                work_ready.notify_one();
            }
            if (taken == read_count) break;
            std::unique_lock<std::mutex> lock(mutex);
            result_ready.wait(lock, [&] { return results.count(taken) > 0; });
            Result result = std::move(results.at(taken));
            results.erase(taken);
            lock.unlock();
            ++taken;
            if (!take(result)) break;
        }
    } catch (...) {
        stop_workers();
        throw;
    }
    stop_workers();
}

}  // namespace omvik
