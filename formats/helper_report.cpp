/*
 * Turns a helper's final report into one line and back. Writer and parser share kDone and kFailed,
 * so the two sides agree on the words; the parser accepts only a whole line.
 */
#include "formats/helper_report.h"

#include <charconv>

#include "engine/io/fd_io.h"

namespace omvik {

namespace {

constexpr std::string_view kDone = "done ";
constexpr std::string_view kFailed = "failed\n";

}  // namespace

std::string helper_report_text(const HelperReport& report) {
    return report.done ? std::string(kDone) + std::to_string(report.graphs) + "\n" : std::string(kFailed);
}

void write_helper_report(int fd, const HelperReport& report) {
    const std::string text = helper_report_text(report);
    // A failure means omvik is gone: there is no one to tell.
    write_all(fd, text.data(), text.size(), "cannot report");
}

std::optional<HelperReport> parse_helper_report(std::string_view text) {
    if (text == kFailed) return HelperReport{};
    // The shortest report is "done 0\n": the prefix, one digit and the newline. The newline shows
    // that the line was not cut: "done 12" could be the start of "done 123\n".
    if (text.substr(0, kDone.size()) != kDone || text.size() < kDone.size() + 2 || text.back() != '\n')
        return std::nullopt;
    const std::string_view number = text.substr(kDone.size(), text.size() - kDone.size() - 1);
    HelperReport report{true, 0};
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), report.graphs);
    // The number must fill the line and fit 64 bits: "done 12x\n" is no report.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return report;
}

}  // namespace omvik
