// Any bytes as a shard's answer in a run: the check either takes the file or
// says what is wrong, and must not crash, hang or run into undefined
// behaviour. A file it takes ends with the trailer that describes it: the
// trailer written again from what was read is the file's last line, the
// lines before it are as many as it counts, and its records answer the
// run's queries alone.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "omvik/output/record_fields.h"
#include "omvik/shards/shard_results.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;  // longer files only take longer
    const std::string& path = write_input_file(data, size);
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    omvik::ShardResult result;
    const std::string problem = omvik::check_shard_result(fd, result);
    ::close(fd);
    if (!problem.empty()) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string trailer = omvik::trailer_line(result.trailer);
    if (result.body_bytes + trailer.size() != size || text.substr(result.body_bytes) != trailer) std::abort();
    const auto lines = static_cast<uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(result.body_bytes), '\n'));
    if (lines != result.trailer.records + result.trailer.stats || result.trailer.record_bytes > result.body_bytes) std::abort();
    std::size_t start = 0;
    for (uint64_t record = 0; record < result.trailer.records; ++record) {
        const std::size_t end = text.find('\n', start);
        uint64_t query = 0;
        if (!omvik::record_query(std::string_view(text).substr(start, end - start), result.trailer.format, query) ||
            query >= result.trailer.queries)
            std::abort();
        start = end + 1;
    }
    return 0;
}
