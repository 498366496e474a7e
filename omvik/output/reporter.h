#pragma once
// omvik's lines on standard error: "omvik: <file>: <what is wrong>", or
// "omvik: <what is wrong>" when no file is concerned. A progress line being
// drawn is erased first, so that a message never lands inside it.

#include <functional>
#include <string>
#include <utility>

namespace omvik {

class ProgressLine;

class Reporter {
public:
    explicit Reporter(ProgressLine* progress = nullptr) : progress_(progress) {}
    // Hands each line to `sink` instead, for a caller that shows them its
    // own way (the Python module raises them).
    using Sink = std::function<void(const std::string& line)>;
    explicit Reporter(Sink sink) : progress_(nullptr), sink_(std::move(sink)) {}

    // Whether the lines go to a sink rather than standard error.
    bool gathers() const { return static_cast<bool>(sink_); }

    // The same lines through `progress`, erased first, instead.
    Reporter with_progress(ProgressLine* progress) const {
        Reporter copy = *this;
        copy.progress_ = progress;
        return copy;
    }

    void problem(const std::string& file, const std::string& what) const;
    void problem(const std::string& what) const;
    // A line for people, such as a build's summary.
    void note(const std::string& text) const;

private:
    ProgressLine* progress_;
    Sink sink_;
};

}  // namespace omvik
