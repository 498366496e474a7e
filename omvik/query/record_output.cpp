#include "omvik/query/record_output.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string_view>

#include "engine/io/input_file.h"
#include "engine/reader/graph_offsets.h"
#include "formats/byte_input.h"
#include "formats/record_ranges.h"

namespace omvik {

namespace {

constexpr std::string_view kGspanEnd = "t # -1\n";
constexpr std::size_t kCopyBlock = 1 << 16;

// The graph a "Q<tab>G" line names; false for any other line.
bool graph_of_line(std::string_view line, int64_t& graph) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    const char* const end = line.data() + line.size();
    auto [parsed, error] = std::from_chars(line.data() + tab + 1, end, graph);
    return error == std::errc() && parsed == end;
}

// Where the graph whose header is at `offset`, the last the offsets know,
// ends: at the next header the reader finds, else where it stops.
uint64_t end_of_graph_at(std::ifstream& in, uint64_t offset) {
    LabelMap labels;
    std::unique_ptr<GraphReader_gff> reader = reader_at(labels, in, 0, offset);
    MstlGraph graph(0);
    if (!reader->readGraph(&graph)) return offset + reader->stop_offset();
    MstlGraph after(1);
    reader->readGraph(&after);
    // A header read after it begins what follows it, a graph or not; a
    // graph whose last token ends the data leaves the reader nothing to try.
    if (reader->header_offset() > 0) return offset + reader->header_offset();
    return offset + (reader->last_stop() == ReadStop::stream_unusable ? reader->bytes_read() : reader->stop_offset());
}

// The ranges of a text database's graphs, from their offsets (found by a
// scan where the part does not know them).
bool text_ranges(const DatabasePart& part, RecordRanges& ranges, const Reporter& report) {
    std::ifstream in;
    InputFailure failure;
    if (!open_regular_input(part.db_file, in, failure)) {
        report.problem(part.db_file, failure.detail);
        return false;
    }
    // A damaged block of the part's offsets is no answer: the scan is.
    std::vector<uint64_t> offsets;
    if (part.offsets.empty() || !part.offsets.read_all(offsets)) offsets = graph_offsets(in);
    ranges.graphs.clear();
    for (std::size_t graph = 0; graph + 1 < offsets.size(); ++graph)
        ranges.graphs.push_back({offsets[graph], offsets[graph + 1]});
    if (!offsets.empty()) ranges.graphs.push_back({offsets.back(), end_of_graph_at(in, offsets.back())});
    return true;
}

// A part's ranges in its source; false after saying why there are none.
bool ranges_of(const DatabasePart& part, const RecordSource& source, RecordRanges& ranges, const Reporter& report) {
    if (source.ranges.empty()) return text_ranges(part, ranges, report);
    Problem problem = read_record_ranges(source.ranges, ranges);
    if (!problem && !part.offsets.empty() && part.offsets.size() != ranges.graphs.size())
        problem = {"damaged: it holds " + std::to_string(ranges.graphs.size()) + " ranges for the " +
                       std::to_string(part.offsets.size()) + " graphs of " + part.db_file,
                   {}};
    if (!problem) return true;
    report.problem(source.ranges, problem.text() + "; `omvik build " + source.file + "` makes it again");
    return false;
}

// A file's bytes copied out range after range, forward.
class ForwardCopy {
public:
    explicit ForwardCopy(const std::string& path) : path_(path) {}

    bool open(const Reporter& report) {
        if (input_.open(path_)) return true;
        report.problem(path_, input_.problem().text());
        return false;
    }

    // Copies `range`, which lies after every range copied before, then a
    // newline when it does not end in one; false after saying what went
    // wrong.
    bool copy(ByteRange range, OutputBuffer& out, const Reporter& report) {
        if (!input_.skip(range.begin - reached_)) return failed(report);
        reached_ = range.begin;
        char last = '\n';
        while (reached_ < range.end) {
            const std::size_t got =
                input_.read(block_, static_cast<std::size_t>(std::min<uint64_t>(range.end - reached_, sizeof block_)));
            if (got == 0) {
                if (input_.failed()) return failed(report);
                report.problem(path_, "ends at byte " + std::to_string(reached_) + ", inside the record of bytes " +
                                          std::to_string(range.begin) + " to " + std::to_string(range.end) +
                                          ": it has changed since it was read");
                return false;
            }
            out.put(block_, got);
            last = block_[got - 1];
            reached_ += got;
        }
        if (last != '\n') out.put_byte('\n');
        return true;
    }

private:
    bool failed(const Reporter& report) {
        report.problem(path_, input_.problem().text());
        return false;
    }

    std::string path_;
    ByteInput input_;
    uint64_t reached_ = 0;
    char block_[kCopyBlock];
};

}  // namespace

RecordOutput::RecordOutput(const std::vector<DatabasePart*>& parts, std::vector<RecordSource> sources)
    : parts_(parts), sources_(std::move(sources)) {
    if (sources_.empty())
        for (const DatabasePart* part : parts_) sources_.push_back({part->db_file, GraphFormat::text, ""});
}

bool RecordOutput::write_bytes(const char* data, std::size_t size) {
    std::string_view rest(data, size);
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
        std::string_view line = rest.substr(0, end);
        if (!partial_line_.empty()) line = partial_line_.append(line);
        int64_t graph = 0;
        const bool named = graph_of_line(line, graph);
        partial_line_.clear();
        if (!named) return false;
        graphs_.push_back(graph);
    }
    partial_line_.append(rest);
    return true;
}

bool RecordOutput::write_records(OutputBuffer& out, const Reporter& report) {
    std::sort(graphs_.begin(), graphs_.end());
    graphs_.erase(std::unique(graphs_.begin(), graphs_.end()), graphs_.end());
    auto next = graphs_.cbegin();
    bool written = false;
    GraphFormat format = GraphFormat::text;
    for (std::size_t p = 0; p < parts_.size() && next != graphs_.cend(); ++p) {
        const DatabasePart& part = *parts_[p];
        const int64_t end = p + 1 < parts_.size() ? parts_[p + 1]->first_graph : std::numeric_limits<int64_t>::max();
        const auto stop = std::lower_bound(next, graphs_.cend(), end);
        if (stop == next) continue;
        const RecordSource& source = sources_[p];
        RecordRanges ranges;
        if (!ranges_of(part, source, ranges, report)) return false;
        ForwardCopy copy(source.file);
        if (!copy.open(report)) return false;
        if (!written && ranges.header.end > ranges.header.begin && !copy.copy(ranges.header, out, report)) return false;
        for (; next != stop; ++next) {
            // Once the output has failed there is no use reading on: the
            // caller says why.
            if (!out.ok()) return true;
            const auto graph = static_cast<uint64_t>(*next - part.first_graph);
            if (graph >= ranges.graphs.size()) {
                report.problem(source.ranges.empty() ? source.file : source.ranges,
                               "holds no record for graph " + std::to_string(*next) + "; `omvik build " + source.file +
                                   "` makes it again");
                return false;
            }
            if (!copy.copy(ranges.graphs[graph], out, report)) return false;
        }
        written = true;
        format = source.format;
    }
    if (written && format == GraphFormat::gspan) out.put(kGspanEnd.data(), kGspanEnd.size());
    return true;
}

}  // namespace omvik
