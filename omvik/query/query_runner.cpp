#include "omvik/query/query_runner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/io/fd_io.h"
#include "engine/io/positioned_stream.h"
#include "engine/query/candidate_search.h"
#include "engine/query/edge_triple_filter.h"
#include "engine/query/edge_triples.h"
#include "engine/reader/graph_offsets.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/reading_problems.h"
#include "omvik/output/stats_lines.h"
#include "omvik/query/query_answer.h"

namespace omvik {

namespace {

// How a message names a query cut by its timeout: "query 3 (name) timed out
// after 0.500 s: ", its number and, where it has one, its name.
std::string timed_out(std::size_t number, const std::string& name, double timeout) {
    return "query " + std::to_string(number) + (name.empty() ? "" : " (" + name + ")") + " timed out after " +
           seconds_text(timeout, 3) + ": ";
}

// A query whose candidates are known, and what of its runs has been written.
struct PreparedQuery {
    std::size_t number = 0;
    const QueryGraph* query = nullptr;
    std::vector<std::vector<int32_t>> candidates;  // of each part
    std::size_t candidate_count = 0;
    Clock::time_point filter_start, verify_start, verify_end;
    Clock::time_point deadline = Clock::time_point::max();
    std::size_t runs_left = 0;
    bool answered = false;   // some run of it was written
    bool timed_out = false;  // a run stopped at the deadline: the rest is dropped
    uint64_t searched = 0, graphs = 0, matches = 0;
};

// Consecutive candidates of one query, and their records once searched.
struct Run {
    PreparedQuery* query = nullptr;
    std::size_t part = 0;
    std::size_t first = 0, last = 0;  // positions in query->candidates[part]
    bool claimed = false, done = false;
    std::string output;
    uint64_t lines = 0, searched = 0, graphs = 0, matches = 0;
    bool timed_out = false;
    bool output_failed = false;
    bool written = false;  // its records went straight to the output
    std::string unreadable;  // why a candidate could not be read, if one could not
    bool bad_edge_label = false;  // it could not for an edge label the index does not read
    std::vector<std::pair<int64_t, std::string>> skipped;
    Clock::time_point finished;
};

// One thread's own reading of the database parts: for each, its stream,
// reader and dictionary, so that nothing is shared but what is only read.
class Worker {
public:
    // Bytes up to which reading on to the next candidate is cheaper than
    // seeking to it with a new reader.
    static constexpr uint64_t kScanRather = 1 << 15;
    // Bytes from one candidate's start to the next's up to which one read
    // of both, and of what lies between, is cheaper than a read each.
    static constexpr uint64_t kReadRather = 1 << 12;
    static constexpr std::size_t kRunBuffer = 1 << 12;

    Worker(const RunInputs& inputs, const RunSettings& settings)
        : inputs_(inputs), settings_(settings), readings_(inputs.parts.size()),
          edge_labels_(any_edge_labels(*inputs.queries)) {}

    // Searches `run`, writing its records into its own buffer or, when
    // given, straight into `output` with at most `line_cap` lines.
    void run(Run& run, const std::atomic<bool>& cancel, OutputBuffer* output = nullptr, uint64_t line_cap = 0) {
        PreparedQuery& query = *run.query;
        if (run.first < run.last) {
            const DatabasePart& part = *inputs_.parts[run.part];
            const std::vector<int32_t>& candidates = query.candidates[run.part];
            StringTarget target;
            OutputBuffer own_buffer(target, output ? 1 : kRunBuffer);
            OutputBuffer& buffer = output ? *output : own_buffer;
            run.written = output != nullptr;
            ResultWriter writer(buffer, settings_.format, settings_.mode, settings_.names);
            AnswerLimits limits;
            limits.max_per_graph = settings_.max_per_graph;
            limits.unique = settings_.unique;
            limits.line_cap = output ? line_cap : settings_.limit;
            limits.deadline = query.deadline;
            limits.cancel = &cancel;
            limits.interrupt = settings_.interrupt;
            const MstlGraph& query_graph = inputs_.query(run.part, query.number);
            FastSearch& search = search_for(run.part, query.number);
            QueryAnswer answer(writer, buffer, query.number, query.query->name, query_graph, limits, part.first_graph);
            // Candidates close together are read in one pass: where offsets
            // are known, their bytes alone in one read.
            const int32_t* const end = candidates.data() + run.last;
            for (const int32_t* at = candidates.data() + run.first; at != end;) {
                const int32_t* stretch_end = at + 1;
                while (stretch_end != end && close_together(part, stretch_end[-1], *stretch_end)) ++stretch_end;
                GraphReader_gff& reader = reader_for(run.part, *at, stretch_end[-1]);
                answer.run(search, reader, at, stretch_end);
                if (answer.met_unreadable()) {
                    run.unreadable = unreadable_problem(reader, part);
                    run.bad_edge_label = reader.last_stop() == ReadStop::empty_edge_label ||
                                         reader.last_stop() == ReadStop::edge_label_clash;
                    break;
                }
                at = stretch_end;
            }
            run.output_failed = output ? !output->ok() : !buffer.flush();
            if (!output) run.output = std::move(target.bytes);
            run.lines = answer.lines();
            run.searched = answer.candidates_searched();
            run.graphs = answer.graphs_with_match();
            run.matches = answer.matches();
            run.timed_out = answer.timed_out();
            run.skipped = answer.skipped_graphs();
        }
        run.finished = Clock::now();
    }

private:
    // The search of a query in a part, made once for all the runs of it this
    // thread takes, not once a run. The query graph is shared and only read;
    // its search is this thread's own.
    FastSearch& search_for(std::size_t part, std::size_t query) {
        if (!search_ || search_part_ != part || search_query_ != query) {
            search_ = std::make_unique<FastSearch>(inputs_.query(part, query), &(*inputs_.queries)[query].edge_labels,
                                                   inputs_.query_label_sets(part, query));
            search_part_ = part;
            search_query_ = query;
        }
        return *search_;
    }

    struct Reading {
        std::unique_ptr<PositionedStream> db;
        LabelMap labels;
        std::unique_ptr<GraphReader_gff> reader;       // reading on through the stream
        std::unique_ptr<GraphReader_gff> held_reader;  // reading the bytes of `held`
        std::unique_ptr<char[]> held;  // not zeroed: only what a read fills is looked at
        std::size_t held_size = 0;
        std::vector<uint64_t> places;  // where the graphs of `held` begin, and the one after them
    };

    // Where and why `reader` could not read the candidate it was asked for.
    static std::string unreadable_problem(const GraphReader_gff& reader, const DatabasePart& part) {
        const std::string stop = read_stop_problem(reader, part.db_file);
        return stop.empty() ? "graph " + std::to_string(reader.next_graph) + " is not in it" : stop;
    }

    // Whether graphs `a` and `b` are read in one go rather than apart;
    // always, where offsets are not known.
    static bool close_together(const DatabasePart& part, int32_t a, int32_t b) {
        uint64_t from = 0, to = 0;
        const auto later = static_cast<std::size_t>(b);
        return later >= part.offsets.size() || !part.offsets.get(static_cast<std::size_t>(a), from) ||
               !part.offsets.get(later, to) || to - from <= kReadRather;
    }

    // The part's reader, placed to read graphs `first` to `last` next.
    GraphReader_gff& reader_for(std::size_t part_number, int32_t first, int32_t last) {
        const DatabasePart& part = *inputs_.parts[part_number];
        Reading& reading = readings_[part_number];
        if (!reading.db) {
            // The file the part opened, read at this thread's own position.
            reading.db = std::make_unique<PositionedStream>(part.files.database.get());
            reading.labels = part.labels;
        }
        return known_places(reading, part, first, last) ? held_reader(reading, part, first, last)
                                                        : stream_reader(reading, part, first);
    }

    // Gives `reading` the offsets of graphs `first` to `last` and of the one
    // after, where there is one; false when one of them is not known.
    static bool known_places(Reading& reading, const DatabasePart& part, int32_t first, int32_t last) {
        const GraphPlaces& offsets = part.offsets;
        const std::size_t end = std::min(offsets.size(), static_cast<std::size_t>(last) + 2);
        if (static_cast<std::size_t>(last) >= offsets.size()) return false;
        reading.places.resize(end - static_cast<std::size_t>(first));
        for (std::size_t graph = static_cast<std::size_t>(first); graph < end; ++graph)
            if (!offsets.get(graph, reading.places[graph - static_cast<std::size_t>(first)])) return false;
        return true;
    }

    // A reader of the bytes of graphs `first` to `last`, whose places
    // `reading` holds, read in one go: no more than those graphs are read.
    GraphReader_gff& held_reader(Reading& reading, const DatabasePart& part, int32_t first, int32_t last) {
        const std::vector<uint64_t>& places = reading.places;
        const bool to_next = static_cast<std::size_t>(last) + 1 < part.offsets.size();
        const uint64_t from = places.front();
        const uint64_t to = to_next ? places.back() : std::max(from, part.files.database_stamp.size);
        if (reading.held_size < to - from) {
            reading.held_size = std::max<std::size_t>(to - from, 2 * reading.held_size);
            reading.held.reset(new char[reading.held_size]);
        }
        const long got = pread_fully(part.files.database.get(), reading.held.get(), to - from, from);
        // A failed read reads as no bytes, and the stream tells why.
        if (got < 0) reading.db->setstate(std::ios_base::badbit);
        std::unique_ptr<GraphReader_gff>& reader = reading.held_reader;
        if (!reader) {
            reader = std::make_unique<GraphReader_gff>(reading.labels, *reading.db);
            reader->keep_names(settings_.names || settings_.format == OutputFormat::jsonl);
            if (edge_labels_) reader->read_edge_labels_against(*inputs_.queries->front().edge_label_ids);
        }
        reader->read_held(std::string_view(reading.held.get(), got < 0 ? 0 : static_cast<std::size_t>(got)), first);
        reader->know_offsets(&places, from, first);
        return *reader;
    }

    // The reader of the stream, placed to read `graph` next. It only moves
    // forward: it starts over at the graph where that graph's offset is
    // known, else from the start of the file.
    GraphReader_gff& stream_reader(Reading& reading, const DatabasePart& part, int32_t graph) {
        const GraphPlaces& offsets = part.offsets;
        std::unique_ptr<GraphReader_gff>& reader = reading.reader;
        uint64_t offset = 0, reader_at_offset = 0;
        const auto first = static_cast<std::size_t>(graph);
        const bool known = first < offsets.size() && offsets.get(first, offset);
        // A short way forward is cheaper scanned than sought.
        const bool far = known && reader && static_cast<std::size_t>(reader->next_graph) < offsets.size() &&
                         offsets.get(static_cast<std::size_t>(reader->next_graph), reader_at_offset) &&
                         offset - reader_at_offset > kScanRather;
        if (!reader || reader->next_graph > graph || far) {
            if (known) {
                reader = reader_at(reading.labels, *reading.db, graph, offset);
            } else {
                reading.db->clear();
                reading.db->seekg(0);
                reader = std::make_unique<GraphReader_gff>(reading.labels, *reading.db);
            }
            reader->keep_names(settings_.names || settings_.format == OutputFormat::jsonl);
            // Labels are read only for queries that ask for them.
            if (edge_labels_) reader->read_edge_labels_against(*inputs_.queries->front().edge_label_ids);
        }
        return *reader;
    }

    const RunInputs& inputs_;
    const RunSettings& settings_;
    std::vector<Reading> readings_;
    const bool edge_labels_;  // whether any query has a labelled edge
    std::unique_ptr<FastSearch> search_;
    std::size_t search_part_ = 0, search_query_ = 0;
};

// The byte just past the `lines`-th line of `text`.
std::size_t end_of_lines(const std::string& text, uint64_t lines) {
    std::size_t at = 0;
    for (uint64_t i = 0; i < lines; ++i) at = text.find('\n', at) + 1;
    return at;
}

class QueryRunner {
public:
    QueryRunner(const RunInputs& inputs, const RunSettings& settings, OutputBuffer& out, OutputBuffer* stats,
                const Reporter& report, ExitStatus& status, const RunProgress& progress)
        : inputs_(inputs), settings_(settings), out_(out), stats_(stats), report_(report), status_(status),
          progress_(progress), writer_(out, settings.format, settings.mode, settings.names) {}

    uint64_t run() {
        threads_ = std::max(1u, settings_.threads);
        // Runs taken ahead of the output: bounds the records held in memory.
        ahead_ = threads_ == 1 ? 1 : 4 * static_cast<std::size_t>(threads_);
        // Runs are searched here until there is more than one to share: a
        // small answer pays for no threads and no scan of the database.
        Worker own(inputs_, settings_);

        for (;;) {
            top_up();
            std::unique_lock<std::mutex> lock(mutex_);
            if (window_.empty()) break;
            if (started_ < threads_ && !cancel_ && !pool_failed_) {
                const std::size_t wanted = threads_worth();
                if (wanted > started_ && wanted > 1) {
                    lock.unlock();
                    grow_pool(wanted);
                    lock.lock();
                }
            }
            Run& front = *window_.front();
            if (started_ == 0) {
                // Alone, a run writes straight to the output, within what is
                // left of --limit; one that would be dropped is not searched.
                lock.unlock();
                if (!stopped_ && !front.query->timed_out)
                    own.run(front, cancel_, &out_, settings_.limit > 0 ? settings_.limit - lines_ : 0);
                lock.lock();
                front.done = true;
            } else {
                // Once stopped, a run no one has taken is dropped unsearched.
                done_.wait(lock, [&] { return front.done || (cancel_ && !front.claimed); });
            }
            std::unique_ptr<Run> finished = std::move(window_.front());
            window_.pop_front();
            lock.unlock();
            work_.notify_one();  // another run may now be taken
            write(*finished);
            if (settings_.interrupt && settings_.interrupt->load()) stopped_ = true;
            if (stopped_) cancel_ = true;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        work_.notify_all();
        threads().join();
        return matches_written_;
    }

private:
    // The threads the candidates waiting repay, each its start with
    // kSharePerThread candidates of its own, within those allowed: a small
    // answer starts none, and a middling one a few.
    std::size_t threads_worth() const {
        if (window_.size() < 2) return 0;
        std::size_t waiting = 0;
        for (const auto& run : window_)
            if (!run->claimed) waiting += run->last - run->first;
        return std::min<std::size_t>(threads_, waiting / kSharePerThread);
    }
    static constexpr std::size_t kSharePerThread = 128;

    // Starts threads until `wanted` search runs; the pool only grows.
    void grow_pool(std::size_t wanted) {
        if (started_ == 0) {
            // Where each graph begins, found by one scan where not known,
            // lets each thread start a run at its first graph instead of
            // scanning up to it.
            for (DatabasePart* part : inputs_.parts) {
                if (!part->offsets.empty()) continue;
                PositionedStream db(part->files.database.get());
                part->offsets = GraphPlaces(graph_offsets(db));
            }
        }
        while (started_ < wanted) {
            workers_.push_back(std::make_unique<Worker>(inputs_, settings_));
            Worker* worker = workers_.back().get();
            if (!threads().start([this, worker] { work(*worker); })) {
                // Without threads enough, those started share the runs;
                // without any, the runs are searched here.
                workers_.pop_back();
                pool_failed_ = true;
                break;
            }
            ++started_;
        }
    }

    RunThreads& threads() { return settings_.lent_threads ? *settings_.lent_threads : own_threads_; }

    // Prepares queries until enough runs wait, or none is left.
    void top_up() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopped_ || window_.size() >= ahead_ || next_query_ >= inputs_.queries->size()) return;
            }
            prepare(next_query_++);
            if (next_query_ == inputs_.queries->size()) {
                std::lock_guard<std::mutex> lock(mutex_);
                all_prepared_ = true;
                work_.notify_all();
            }
        }
    }

    void prepare(std::size_t number) {
        const QueryGraph& query = (*inputs_.queries)[number];
        Problem too_large = matching_limit_exceeded(*query.graph);
        if (too_large) {
            report_.problem(query.file, "query " + std::to_string(number) + " cannot be searched: " + too_large.text());
            status_.failed();
            return;
        }
        prepared_.push_back(std::make_unique<PreparedQuery>());
        PreparedQuery& prepared = *prepared_.back();
        prepared.number = number;
        prepared.query = &query;
        prepared.filter_start = Clock::now();
        // A timeout beyond what the clock can count is no deadline at all.
        const double room = std::chrono::duration<double>(Clock::time_point::max() - prepared.filter_start).count();
        if (settings_.timeout > 0 && settings_.timeout < room)
            prepared.deadline = prepared.filter_start +
                                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.timeout));
        for (std::size_t p = 0; p < inputs_.parts.size(); ++p) {
            DatabasePart* part = inputs_.parts[p];
            MstlGraph& query_graph = inputs_.query(p, number);
            OCPTree query_tree;
            if (!build_query_tree(query_graph, query_tree, prepared.deadline)) {
                report_.problem(timed_out(number, query.name, settings_.timeout) + "before its candidates were found");
                status_.timed_out();
                prepared_.pop_back();
                return;
            }
            query_tree.label_sets = inputs_.query_label_sets(p, number);
            const std::lock_guard<std::mutex> filtering(part->filtering);
            std::vector<int32_t> candidates = find_candidate_list(query_tree, &part->index, part->tree);
            if (part->triples.loaded() && !query.edge_labels.empty())
                drop_unmet_candidates(EdgeTripleNeeds(part->triples, part->labels, query.edge_labels, *query.edge_label_ids,
                                                      acceptable_labels(query_graph, query_tree.label_sets)),
                                      candidates);
            prepared.candidate_count += candidates.size();
            prepared.candidates.push_back(std::move(candidates));
            // A record found damaged on the way fails the command: no answer
            // from it can be trusted.
            fail_if_damaged(part->db_file + ".index", "the index is damaged: ", part->index.damage(), part->db_file);
            fail_if_damaged(edge_triples_file(part->db_file), "the index's edge-triple counts are damaged: ",
                            part->triples.damage(), part->db_file);
        }
        prepared.verify_start = Clock::now();

        // Runs short enough to spread over the threads, long enough that a
        // run's reading of the database pays off. A query without
        // candidates has one empty run, which finishes it in its turn.
        const std::size_t threads = std::max(1u, settings_.threads);
        const std::size_t length = std::clamp<std::size_t>(prepared.candidate_count / (2 * threads), 8, 128);
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t part = 0; part < prepared.candidates.size(); ++part) {
            const std::size_t count = prepared.candidates[part].size();
            for (std::size_t first = 0; first < count; first += length)
                add_run(prepared, part, first, std::min(count, first + length));
        }
        if (prepared.runs_left == 0) add_run(prepared, 0, 0, 0);
        work_.notify_all();
    }

    void fail_if_damaged(const std::string& file, const std::string& what, const Problem& damage, const std::string& db) {
        if (!damage || stopped_) return;
        report_.problem(file, what + damage.text() + "; run `omvik build " + db + "`");
        status_.failed();
        stopped_ = true;
    }

    void add_run(PreparedQuery& query, std::size_t part, std::size_t first, std::size_t last) {
        auto run = std::make_unique<Run>();
        run->query = &query;
        run->part = part;
        run->first = first;
        run->last = last;
        ++query.runs_left;
        window_.push_back(std::move(run));
    }

    // Takes the next run no one has taken among those allowed ahead.
    Run* claim() {
        if (cancel_) return nullptr;
        const std::size_t reach = std::min(window_.size(), ahead_);
        for (std::size_t i = 0; i < reach; ++i)
            if (!window_[i]->claimed) return window_[i].get();
        return nullptr;
    }

    // Whether no run is left for a thread to take, now or later.
    bool all_claimed() const {
        return all_prepared_ && std::all_of(window_.begin(), window_.end(), [](const auto& run) { return run->claimed; });
    }

    // A thread leaves once no run is left for it, rather than at the end:
    // the answer then waits only for those still searching.
    void work(Worker& worker) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Run* run = nullptr;
            work_.wait(lock, [&] { return closing_ || (run = claim()) != nullptr || all_claimed(); });
            if (!run) return;
            run->claimed = true;
            lock.unlock();
            worker.run(*run, cancel_);
            lock.lock();
            run->done = true;
            if (run == window_.front().get()) done_.notify_one();  // only the writer waits, for the front
        }
    }

    // Hands a finished run to the output, in order.
    void write(Run& run) {
        PreparedQuery& query = *run.query;
        if (!stopped_ && !query.timed_out) {
            query.answered = true;
            uint64_t lines = run.lines;
            if (!run.written) {
                std::size_t bytes = run.output.size();
                if (settings_.limit > 0 && lines_ + lines > settings_.limit) {
                    lines = settings_.limit - lines_;
                    bytes = end_of_lines(run.output, lines);
                }
                out_.put(run.output.data(), bytes);
            }
            lines_ += lines;
            query.searched += run.searched;
            query.graphs += run.graphs;
            query.matches += run.matches;
            query.verify_end = run.finished;
            for (const auto& [graph, why] : run.skipped) {
                report_.problem(inputs_.parts[run.part]->db_file, "graph " + std::to_string(graph) + " is not searched for query " +
                                                     std::to_string(query.number) + ": " + why);
                if (settings_.strict) status_.failed(); else status_.incomplete();
            }
            if (run.timed_out) query.timed_out = true;
            if (!run.unreadable.empty()) {
                // The database is not what its index was built from, or
                // holds an edge label the build, reading node labels, let by.
                const std::string& db = inputs_.parts[run.part]->db_file;
                report_.problem(db, "a candidate of query " + std::to_string(query.number) + " cannot be read: " +
                                        run.unreadable + (run.bad_edge_label ? "" : "; run `omvik build " + db + "`"));
                status_.failed();
                stopped_ = true;
            }
            if ((settings_.limit > 0 && lines_ >= settings_.limit) || !out_.ok() || run.output_failed) stopped_ = true;
            if (progress_) progress_(searched_ + query.searched, matches_written_ + query.matches);
        }
        if (--query.runs_left == 0) finish(query);
    }

    void finish(PreparedQuery& query) {
        if (query.answered) {
            searched_ += query.searched;
            matches_written_ += query.matches;
            if (query.matches > 0) status_.found();
            if (settings_.mode == ResultMode::total && !query.timed_out && !stopped_) {
                writer_.total(query.number, query.query->name, query.matches);
                if (settings_.limit > 0 && ++lines_ >= settings_.limit) stopped_ = true;
            }
            if (query.timed_out) {
                report_.problem(timed_out(query.number, query.query->name, settings_.timeout) +
                                std::to_string(query.searched) + " of " + std::to_string(query.candidate_count) +
                                " candidates verified");
                status_.timed_out();
            }
            if (stats_) write_stats(query);
        }
        prepared_.pop_front();
    }

    void write_stats(const PreparedQuery& query) {
        const Clock::time_point end = query.verify_end > query.verify_start ? query.verify_end : query.verify_start;
        QueryStats stats;
        stats.query = query.number;
        stats.candidates = query.candidate_count;
        stats.graphs = query.graphs;
        stats.matches = query.matches;
        stats.load_us = microseconds_of(settings_.load_seconds);
        stats.filter_us = microseconds_of(seconds_between(query.filter_start, query.verify_start));
        stats.verify_us = microseconds_of(seconds_between(query.verify_start, end));
        const std::string line = stats_line(stats);
        stats_->put(line.data(), line.size());
    }

    const RunInputs& inputs_;
    const RunSettings& settings_;
    OutputBuffer& out_;
    OutputBuffer* stats_;
    const Reporter& report_;
    ExitStatus& status_;
    const RunProgress& progress_;
    ResultWriter writer_;  // the lines the output itself adds: per-query totals

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Run>> window_;  // runs not yet written, in output order
    std::size_t ahead_ = 1;
    unsigned threads_ = 1;
    std::vector<std::unique_ptr<Worker>> workers_;
    OwnThreads own_threads_;
    std::size_t started_ = 0;  // threads searching runs
    bool pool_failed_ = false;  // the system gave no more threads: none is tried again
    bool closing_ = false;
    bool all_prepared_ = false;  // every query has its runs in the window, or had
    std::atomic<bool> cancel_{false};

    // Touched by the writing thread alone.
    std::deque<std::unique_ptr<PreparedQuery>> prepared_;
    std::size_t next_query_ = 0;
    bool stopped_ = false;
    uint64_t lines_ = 0;
    uint64_t searched_ = 0;
    uint64_t matches_written_ = 0;
};

}  // namespace

RunInputs inputs_over(const std::vector<std::unique_ptr<DatabasePart>>& parts, std::vector<QueryGraph>& queries,
                      const LabelMap& read_with) {
    RunInputs inputs{{}, &queries, {}};
    const bool patterns = any_label_patterns(queries);
    for (const auto& part : parts) inputs.parts.push_back(part.get());
    if (parts.size() == 1 && !patterns) return inputs;
    for (const auto& part : parts)
        inputs.part_queries.push_back(part != parts[0] || patterns ? relabel_queries(queries, read_with, *part)
                                                                   : PartQueries{});
    return inputs;
}

uint64_t answer_queries(const RunInputs& inputs, const RunSettings& settings, OutputBuffer& out, OutputBuffer* stats,
                        const Reporter& report, ExitStatus& status, const RunProgress& progress) {
    return QueryRunner(inputs, settings, out, stats, report, status, progress).run();
}

}  // namespace omvik
