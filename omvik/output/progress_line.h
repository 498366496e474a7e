#pragma once
// A single progress line on a terminal, redrawn in place and erased at the
// end, so that a short run shows nothing and a long one shows where it is.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "omvik/output/elapsed_seconds.h"

namespace omvik {

// Each command's line shows the figures that move for it, with the seconds
// since its work began (one decimal). Counts of 1 take the singular ("1
// graph", "1 candidate verified", "1 match"). ASCII only.
//
// Reading a database (build, shard): "12,345 graphs, 41% of 8.7 MB, 3.2 s".
// The share is the whole percent of the bytes read, below 100 until all are
// read; with a total of 0 (a size not known beforehand, as of a pipe) it is
// "8.7 MB read" instead.
std::string reading_progress_text(std::uint64_t graphs_read, std::uint64_t bytes_read, std::uint64_t total_bytes,
                                  double elapsed_seconds);
// Answering queries: "1,234 candidates verified, 56 matches, 3.2 s".
std::string search_progress_text(std::uint64_t candidates_verified, std::uint64_t matches, double elapsed_seconds);

// Draws on `fd` (standard error) only when `enabled`: the caller decides,
// from isatty and --quiet, whether a person is watching. Nothing is drawn
// during the first second, so quick runs leave no trace, and after that at
// most once per 200 ms. A line is "\r", the text cut to one byte less than
// the terminal's width (when the width is known, so that it never wraps),
// and "\x1b[K" to erase what a longer line left. A failed write is not
// reported: progress is a courtesy, and it stops drawing instead.
class ProgressLine {
public:
    using Now = Clock::time_point (*)();

    static constexpr Clock::duration kQuietStart = std::chrono::seconds(1);
    static constexpr Clock::duration kRedrawInterval = std::chrono::milliseconds(200);

    // Work is taken to start now. `now` is for tests; it reads the steady clock.
    ProgressLine(int fd, bool enabled, Now now = &steady_now);
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // True when update would draw now: a caller asks before it builds the
    // text, since it may ask for every graph it reads.
    bool due() const;
    // Draws `text` when due.
    void update(std::string_view text);
    // Erases the line if one is shown; the next update draws at once if past
    // the first second.
    void clear();

    // Seconds since the work started, by the same clock.
    double elapsed_seconds() const;

    static Clock::time_point steady_now() { return Clock::now(); }

private:
    bool write_all(const std::string& bytes);

    int fd_;
    bool enabled_;
    Now now_;
    Clock::time_point start_;
    Clock::time_point last_draw_{};
    bool shown_ = false;
    bool drawn_once_ = false;
    std::string line_;
};

}  // namespace omvik
