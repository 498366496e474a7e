#pragma once
// How the query runner answers: the output's form and every cap, as a query
// command's options set them (query_settings.h).

#include <atomic>
#include <cstdint>

#include "omvik/output/result_writer.h"
#include "omvik/query/run_threads.h"

namespace omvik {

struct RunSettings {
    OutputFormat format = OutputFormat::tsv;
    ResultMode mode = ResultMode::matches;
    bool names = false;
    bool unique = false;
    bool strict = false;
    uint64_t max_per_graph = 0;
    uint64_t limit = 0;   // output lines over the whole command; 0: none
    double timeout = 0;   // seconds per query; 0: none
    unsigned threads = 1;
    double load_seconds = 0;  // of the index, said in every stats line
    // Set by the caller to end the whole answer at the next match or
    // candidate, what is written so far standing as it is.
    const std::atomic<bool>* interrupt = nullptr;
    // Threads the caller lends for the answer; null: the runner starts its own.
    RunThreads* lent_threads = nullptr;
};

}  // namespace omvik
