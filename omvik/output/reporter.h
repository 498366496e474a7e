#pragma once
// omvik's lines on standard error: "omvik: <file>: <what is wrong>", or
// "omvik: <what is wrong>" when no file is concerned. A progress line being
// drawn is erased first, so that a message never lands inside it.

#include <string>

namespace omvik {

class ProgressLine;

class Reporter {
public:
    explicit Reporter(ProgressLine* progress = nullptr) : progress_(progress) {}

    void problem(const std::string& file, const std::string& what) const;
    void problem(const std::string& what) const;
    // A line for people, such as a build's summary.
    void note(const std::string& text) const;

private:
    ProgressLine* progress_;
};

}  // namespace omvik
