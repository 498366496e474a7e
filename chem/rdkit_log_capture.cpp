#include "chem/rdkit_log_capture.h"

#include <RDGeneral/RDLog.h>

#include <memory>
#include <ostream>
#include <streambuf>

#include "formats/trimmed.h"

namespace omvik {

namespace {

thread_local std::string logged_text;

// Unbuffered, so that every write reaches xsputn or overflow in the thread
// that makes it: the stream object is shared by all threads, its buffer is
// not.
class ThreadLocalBuffer final : public std::streambuf {
protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        logged_text.append(data, static_cast<std::size_t>(size));
        return size;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) logged_text += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
};

// Never destroyed: RDKit's loggers flush it when its library is unloaded,
// after this file's statics are gone.
std::ostream& capture_stream() {
    static std::ostream* const stream = new std::ostream(new ThreadLocalBuffer);
    return *stream;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "[11:19:32] text" -> "text".
std::string without_time(std::string line) {
    if (line.size() >= 11 && line[0] == '[' && is_digit(line[1]) && line[3] == ':' && line[6] == ':' &&
        line[9] == ']' && line[10] == ' ')
        line.erase(0, 11);
    return line;
}

}  // namespace

void capture_rdkit_logs() {
    rdErrorLog = std::make_shared<boost::logging::rdLogger>(&capture_stream());
    rdWarningLog = std::make_shared<boost::logging::rdLogger>(&capture_stream());
    rdInfoLog = nullptr;
    rdDebugLog = nullptr;
}

std::vector<std::string> take_rdkit_log_lines() {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < logged_text.size()) {
        std::size_t end = logged_text.find('\n', start);
        if (end == std::string::npos) end = logged_text.size();
        std::string line(trailing_trimmed(without_time(logged_text.substr(start, end - start))));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    logged_text.clear();
    return lines;
}

}  // namespace omvik
