#include "omvik/output/reporter.h"

#include <unistd.h>

#include "omvik/output/progress_line.h"

namespace omvik {

namespace {

void write_line(const std::string& line) {
    std::string bytes = line + "\n";
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written <= 0) return;  // nowhere else to say it
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace

void Reporter::problem(const std::string& file, const std::string& what) const { problem(file + ": " + what); }

void Reporter::problem(const std::string& what) const { note("omvik: " + what); }

void Reporter::note(const std::string& text) const {
    if (sink_) {
        sink_(text);
        return;
    }
    if (progress_) progress_->clear();
    write_line(text);
}

}  // namespace omvik
