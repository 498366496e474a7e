/*
 * Turns a text or gspan graph file into another graph format, or copies text bytes through when
 * both sides are text. Each graph a reader yields passes through one Records object, which writes
 * it, counts it and notes where it lay in the input, while bad records go to its BadRecordLines,
 * whose answer decides whether reading goes on. The output and its optional ranges are first
 * written to replacing files, and both are committed only after the whole input was read and the
 * buffers flushed.
 */
#include "omvik/convert/graph_file_conversion.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "engine/io/fd_target.h"
#include "engine/io/input_file.h"
#include "engine/io/replacing_file.h"
#include "engine/reader/graph_reader.h"
#include "formats/bad_record_lines.h"
#include "formats/byte_input.h"
#include "formats/file_lines.h"
#include "formats/graph_writer.h"
#include "formats/gspan_reader.h"
#include "omvik/convert/scratch_file.h"
#include "omvik/output/conversion_summary.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/reading_problems.h"

namespace omvik {

namespace {

// Bytes read at a time, 65536, by the line counter below and by the plain copy.
constexpr std::size_t kCopyBlock = 1 << 16;

// The line numbers of byte offsets asked for in ascending order, each found
// by counting on from the last: a file with many bad records is still read
// once.
class ForwardLines {
public:
    explicit ForwardLines(const std::string& path) : path_(path) {}

    uint64_t line_at(uint64_t offset) {
        if (!in_.is_open()) in_.open(path_, std::ios::binary);
        char block[kCopyBlock];
        while (offset_ < offset && in_) {
            const auto want = static_cast<std::streamsize>(std::min<uint64_t>(offset - offset_, sizeof block));
            in_.read(block, want);
            const auto got = static_cast<std::size_t>(in_.gcount());
            if (got == 0) break;
            line_ += static_cast<uint64_t>(std::count(block, block + got, '\n'));
            offset_ += got;
        }
        return line_;
    }

private:
    std::string path_;
    std::ifstream in_;
    uint64_t offset_ = 0;
    uint64_t line_ = 1;
};

// Each converted record, in order: written, or said and then skipped or
// stopping the conversion.
class Records {
public:
    // `lines_` calls back through `this`, and the other members but one are references: a Records
    // stays where it was made, and the job, writer, report and counts must outlive it.
    Records(const GraphFileJob& job, GraphWriter& writer, RecordRangesWriter* ranges, const Reporter& report,
            ConversionCounts& counts)
        : job_(job),
          writer_(writer),
          ranges_(ranges),
          report_(report),
          counts_(counts),
          lines_(job.from, job.bad_records, [this](const std::string& line) { report_.problem(job_.input, line); }) {}

    // `range`: where the graph's record lies in the input.
    void graph(const GraphRecord& graph, ByteRange range) {
        // A graph the writer turns down gets neither a count nor a range, which keeps the ranges
        // in step with the graphs counted.
        if (writer_.write(graph)) {
            ++counts_.graphs;
            if (ranges_) ranges_->graph(range);
        }
        lines_.graph();
    }
    // False when the conversion must stop.
    bool bad(const RecordProblem& problem) {
        // Counted before the rule is asked, so the record that stops a strict conversion is in the
        // count too.
        ++counts_.skipped;
        return lines_.bad(describe(problem));
    }
    // The file was read to its end.
    void end() { lines_.end(); }
    // Returns false in every case, so that a reader can say its failure and stop in one statement.
    bool failed(const std::string& what) {
        lines_.end();  // the bad records before the failure are said first
        report_.problem(job_.input, what + "; nothing was written");
        return false;
    }

private:
    const GraphFileJob& job_;
    GraphWriter& writer_;
    RecordRangesWriter* ranges_;
    const Reporter& report_;
    ConversionCounts& counts_;
    BadRecordLines lines_;
};

// Nothing is parsed here, so `bad_records` has no effect on a copy. `counts.copied` makes the
// summary speak of bytes instead of graphs, and `counts.bytes` is what was put out, after any
// decompression.
bool copy_text(const GraphFileJob& job, OutputBuffer& out, const Reporter& report, ConversionCounts& counts) {
    counts.copied = true;
    ByteInput input;
    if (!input.open(job.input)) {
        report.problem(job.input, input.problem().text());
        return false;
    }
    std::vector<char> block(kCopyBlock);
    while (std::size_t got = input.read(block.data(), block.size())) {
        out.put(block.data(), got);
        counts.bytes += got;
    }
    // A read of 0 bytes ends the loop both at the end of the input and after an error; only
    // failed() tells them apart.
    if (!input.failed()) return true;
    report.problem(job.input, input.problem().text() + "; nothing was written");
    return false;
}

// `graph` and `problem` are reused from record to record, and reader.range() belongs to the graph
// just read, so each must be handed on before the next call.
bool convert_gspan(const GraphFileJob& job, Records& records, const Reporter& report) {
    ByteInput input;
    if (!input.open(job.input)) {
        report.problem(job.input, input.problem().text());
        return false;
    }
    FileLines lines(input);
    GspanReader reader(lines);
    GraphRecord graph;
    RecordProblem problem;
    for (;;) {
        switch (reader.next(graph, problem)) {
            case GspanReader::Next::graph: records.graph(graph, reader.range()); break;
            case GspanReader::Next::bad_record:
                if (!records.bad(problem)) return false;
                break;
            case GspanReader::Next::end: return true;
            case GspanReader::Next::not_gspan:
                return records.failed("not a gspan file: line " + std::to_string(problem.line) + ": " + problem.what);
            case GspanReader::Next::failed: return records.failed(lines.problem().text());
        }
    }
}

// A gzipped text database decompressed into an unnamed file, since the
// engine's reader takes a file; -1 after a failure, said.
int decompressed_copy(const GraphFileJob& job, const Reporter& report) {
    ScratchFile copy(std::numeric_limits<uint64_t>::max());
    if (!copy.open()) {
        report.problem(job.input, "cannot decompress it: " + copy.error());
        return -1;
    }
    bool copied = false;
    {
        // The buffer lives in a block of its own so that it is gone before the descriptor is
        // released, and it is flushed by hand so that a failed last write is seen. The counts are
        // dropped: copy_text sets `copied`, which in the caller's counts would turn the summary
        // into that of a copy.
        OutputBuffer out(copy);
        ConversionCounts counts;
        copied = copy_text(job, out, report, counts);
        if (copied && !out.flush()) {
            report.problem(job.input, "cannot decompress it: " + copy.error());
            copied = false;
        }
    }
    // From release() on, the descriptor is the caller's to close.
    return copied ? copy.release() : -1;
}

bool convert_text(const GraphFileJob& job, Records& records, const Reporter& report) {
    std::string path = job.input;
    int decompressed = -1;
    if (gzip_named(job.input)) {
        decompressed = decompressed_copy(job, report);
        if (decompressed < 0) return false;
        // Opening this path starts at byte 0, although the descriptor itself stands at the end of
        // what was written. It works only while the descriptor is open.
        path = "/proc/self/fd/" + std::to_string(decompressed);
    }
    // Declared before the stream and `lines`, and so destroyed after them: ForwardLines may open
    // the path as late as the last graph.
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{decompressed};
    std::ifstream in;
    InputFailure failure;
    if (!open_regular_input(path, in, failure)) {
        report.problem(job.input, failure.detail);
        return false;
    }
    // Label ids are per graph: the texts of one graph's labels are all the
    // writer needs.
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    reader.keep_names(true);
    EdgeLabelIds edge_ids;
    reader.learn_edge_labels(edge_ids);
    ForwardLines lines(path);
    std::vector<const std::string*> texts;
    GraphRecord record;
    for (;;) {
        // Clearing makes the ids start again for each graph, so they can index `texts`: with C as
        // 0 and O as 1, `texts` holds two pointers. These point at the map's own keys and hold
        // until the next clear.
        labels.ids.clear();
        MstlGraph graph(reader.next_graph);
        if (!reader.readGraph(&graph)) break;
        texts.assign(labels.ids.size(), nullptr);
        for (const auto& [text, id] : labels.ids) texts[static_cast<std::size_t>(id)] = &text;
        record.name = reader.graph_name();
        record.labels.clear();
        record.edges.clear();
        record.edge_labels.clear();
        // Both in ascending pairs, the smaller number first.
        const std::vector<LabelledEdge>& labelled = reader.edge_labels();
        auto next_label = labelled.begin();
        std::optional<int> undeclared;
        for (const auto& [number, node] : graph.nodes) {
            if (node.label < 0) {
                undeclared = number;
                break;
            }
            record.labels.push_back(*texts[static_cast<std::size_t>(node.label)]);
            // Each edge is held in both directions: taken once, from its lower end.
            for (auto it = node.out_neigh.lower_bound(number); it != node.out_neigh.end(); ++it) {
                // Edge 1-3 is listed as 3 under node 1 and as 1 under node 3: node 1 takes it, and
                // node 3, starting at its own number, passes over the 1.
                record.edges.emplace_back(static_cast<uint32_t>(number), static_cast<uint32_t>(*it));
                // A graph without any labelled edge leaves `record.edge_labels` empty; otherwise
                // it has one entry for each edge.
                if (labelled.empty()) continue;
                // The two lists are walked together, and `next_label` moves only on a match. With
                // edges 0-1, 0-2 and 1-2, of which 0-1 and 1-2 are labelled, 0-2 finds 1-2
                // waiting, gets an empty text, and the label stays for its own edge.
                const bool has = next_label != labelled.end() && next_label->a == number && next_label->b == *it;
                record.edge_labels.push_back(has ? edge_ids.text((next_label++)->label) : std::string());
            }
        }
        if (!undeclared) {
            // The range is empty because a text database's graphs are its records:
            // conversion_paths names no ranges file for that format.
            records.graph(record, {});
            continue;
        }
        // Graphs are read in file order, so the header offsets ascend as ForwardLines needs. Of
        // the half-filled record only the name is used.
        RecordProblem problem{static_cast<uint64_t>(graph.graph_no) + 1, lines.line_at(reader.header_offset()),
                              record.name,
                              "an edge names node " + std::to_string(*undeclared) +
                                  ", which is not declared: a node without a label cannot be written"};
        if (!records.bad(problem)) return false;
    }
    // readGraph returns false at the end of the file and at a fault alike; an empty text here
    // means the end was reached.
    std::string stop = read_stop_problem(reader, path);
    if (!stop.empty()) return records.failed(stop);
    return true;
}

}  // namespace

// The caller flushes `out`, and after false must discard it, since graphs before the failure may
// already be in it. A text to text copy leaves `ranges` untouched.
bool convert_graph_file(const GraphFileJob& job, OutputBuffer& out, const Reporter& report, ConversionCounts& counts,
                        RecordRangesWriter* ranges) {
    if (job.from == GraphFormat::text && job.to == GraphFormat::text) return copy_text(job, out, report, counts);
    GraphWriter writer(job.to, out);
    Records records(job, writer, ranges, report, counts);
    // Whatever is not gspan is read as text, so SMILES and SD files must not come here; they go to
    // the helper.
    const bool converted =
        job.from == GraphFormat::gspan ? convert_gspan(job, records, report) : convert_text(job, records, report);
    if (!converted) return false;
    records.end();
    writer.finish();
    if (ranges) ranges->finish();
    return true;
}

// Both targets are opened before any input is read, so an output that cannot be written is said at
// once. A return before commit leaves `output` as it was, which the readers' "nothing was written"
// relies on.
bool convert_graph_file_to(const GraphFileJob& job, const std::string& output, bool quiet, const Reporter& report,
                           const std::string& ranges_path) {
    const Clock::time_point started = Clock::now();
    ReplaceOptions options;
    options.regular_target_only = true;
    ReplacingFile file(output, options);
    std::optional<ReplacingFile> ranges_file;
    if (!ranges_path.empty()) ranges_file.emplace(ranges_path, options);
    if (!file.open()) {
        report.problem(output, file.problem().text());
        return false;
    }
    if (ranges_file && !ranges_file->open()) {
        report.problem(ranges_path, ranges_file->problem().text());
        return false;
    }
    ConversionCounts counts;
    bool written = false, ranges_written = true;
    {
        OutputBuffer out(file);
        std::optional<OutputBuffer> ranges_out;
        std::optional<RecordRangesWriter> ranges;
        // `ranges` writes into `ranges_out`, which is declared first and so outlives it.
        if (ranges_file) ranges.emplace(ranges_out.emplace(*ranges_file));
        if (!convert_graph_file(job, out, report, counts, ranges ? &*ranges : nullptr)) return false;
        written = out.flush();
        if (ranges_out) ranges_written = ranges_out->flush();
    }
    // The ranges go first, so that a failure with them keeps the new conversion from being put in
    // place. Should the conversion's own commit then fail, new ranges lie beside an old text;
    // text_database has removed the stamp by then, so that pair does not pass for a current one.
    if (ranges_file && (!ranges_written || !ranges_file->commit())) {
        report.problem(ranges_path, ranges_file->problem() ? ranges_file->problem().text() : "cannot write it");
        return false;
    }
    if (!written || !file.commit()) {
        report.problem(output, file.problem() ? file.problem().text() : "cannot write it");
        return false;
    }
    if (!quiet) {
        const double seconds = seconds_between(started, Clock::now());
        report.note(counts.copied ? copy_summary(counts.bytes, seconds)
                                  : conversion_summary(counts.graphs, counts.skipped, 0, seconds));
    }
    return true;
}

}  // namespace omvik
