#pragma once
// The exit status of a run, gathered from the outcome of every query:
// 2 when anything failed, else 3 when some answer is incomplete (a limit
// stopped the search before all matches were seen), else 0 when a match was
// found, else 1. Failure outranks everything so that a script never reads a
// broken run as an answer. A command that looks for nothing (a build, a
// conversion) ends kDone or kFailed.

namespace omvik {

class ExitStatus {
public:
    static constexpr int kFound = 0;
    static constexpr int kNotFound = 1;
    static constexpr int kFailed = 2;
    static constexpr int kIncomplete = 3;
    static constexpr int kDone = kFound;

    // Marks; each may be given any number of times, in any order.
    void failed() { failed_ = true; }
    void incomplete() { incomplete_ = true; }
    // An incomplete answer cut by its deadline, as callers that raise a
    // timeout of their own must tell.
    void timed_out() {
        incomplete_ = true;
        timed_out_ = true;
    }
    void found() { found_ = true; }

    bool any_timed_out() const { return timed_out_; }

    int code() const {
        if (failed_) return kFailed;
        if (incomplete_) return kIncomplete;
        return found_ ? kFound : kNotFound;
    }

private:
    bool failed_ = false;
    bool incomplete_ = false;
    bool timed_out_ = false;
    bool found_ = false;
};

}  // namespace omvik
