/*
 * Builds the texts of a progress line and draws them over one another on a terminal. A caller asks
 * due, builds the text when the answer is true and passes it to update, which asks again before it
 * draws. Two flags carry the state between calls: shown_ says that there is a line to erase,
 * drawn_once_ that the redraw interval applies.
 */
#include "omvik/output/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>


#include "engine/io/fd_io.h"
#include "omvik/output/human_numbers.h"

namespace omvik {

std::string reading_progress_text(std::uint64_t graphs_read, std::uint64_t bytes_read, std::uint64_t total_bytes,
                                  double elapsed_seconds) {
    std::string text = counted(graphs_read, "graph", "graphs");
    text += ", ";
    if (total_bytes == 0) {
        text += megabytes(bytes_read);
        text += " read";
    } else {
        unsigned percent = 100;
        // A count at or past the total keeps the 100.
        if (bytes_read < total_bytes) {
            // In floating point so that no product overflows; held below 100
            // while bytes are left, however the division rounds.
            double share = static_cast<double>(bytes_read) / static_cast<double>(total_bytes);
            // The cast drops the fraction, so 2 of 3 bytes give 66.
            percent = static_cast<unsigned>(share * 100);
            if (percent > 99) percent = 99;
        }
        text += std::to_string(percent);
        text += "% of ";
        text += megabytes(total_bytes);
    }
    text += ", ";
    text += seconds_text(elapsed_seconds, 1);
    return text;
}

std::string search_progress_text(std::uint64_t candidates_verified, std::uint64_t matches, double elapsed_seconds) {
    std::string text = counted(candidates_verified, "candidate verified", "candidates verified");
    text += ", ";
    text += counted(matches, "match", "matches");
    text += ", ";
    text += seconds_text(elapsed_seconds, 1);
    return text;
}

ProgressLine::ProgressLine(int fd, bool enabled, Now now) : fd_(fd), enabled_(enabled), now_(now), start_(now()) {}

bool ProgressLine::due() const {
    if (!enabled_) return false;
    Clock::time_point now = now_();
    if (now - start_ < kQuietStart) return false;
    // last_draw_ holds no real time before the first draw, so drawn_once_ is tested first.
    return !drawn_once_ || now - last_draw_ >= kRedrawInterval;
}

void ProgressLine::update(std::string_view text) {
    if (!due()) return;
    last_draw_ = now_();
    drawn_once_ = true;
    winsize size{};
    // With 80 columns a text of 80 bytes or more is cut to 79. A reported width of 0 counts as
    // unknown, which also keeps the subtraction below from wrapping round.
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && text.size() >= size.ws_col) {
        text = text.substr(0, size.ws_col - 1u);
    }
    line_.assign("\r");
    line_ += text;
    line_ += "\x1b[K";
    // After a failed write shown_ is false, so clear has nothing to erase.
    shown_ = write_all(line_);
}

void ProgressLine::clear() {
    if (!shown_) return;
    shown_ = false;
    // Lets the next update draw without waiting out the interval.
    drawn_once_ = false;
    write_all("\r\x1b[K");
}

double ProgressLine::elapsed_seconds() const {
    return seconds_between(start_, now_());
}

bool ProgressLine::write_all(const std::string& bytes) {
    // The qualified name reaches the free function, which this member would otherwise hide; a
    // result that tests true means failure.
    if (omvik::write_all(fd_, bytes.data(), bytes.size(), "cannot show the progress")) {
        enabled_ = false;
        return false;
    }
    return true;
}

}  // namespace omvik
