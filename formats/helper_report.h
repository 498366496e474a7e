#pragma once
// What omvik-chem tells omvik when it ends, on the descriptor omvik gives it
// (--report-fd): one line, "done <graphs>" once its output is written whole,
// or "failed" once it has said why it failed. A helper that ends without
// either line did not do its work, whatever its exit status.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace omvik {

struct HelperReport {
    bool done = false;    // the output is written; otherwise the failure is said
    uint64_t graphs = 0;  // how many graphs it holds
};

std::string helper_report_text(const HelperReport& report);

// Writes `report` on the descriptor `fd`; nothing when omvik is gone.
void write_helper_report(int fd, const HelperReport& report);

// The report `text` holds; nullopt when it holds none.
std::optional<HelperReport> parse_helper_report(std::string_view text);

}  // namespace omvik
