// The extension module under the omvik package: the engine's database and
// answers, with the GIL released while the engine works. The Python part
// (omvik/__init__.py) builds the API on it.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include "omvik/convert/chem_helper.h"
#include "python/src/opened_database.h"
#include "python/src/record_channel.h"
#include "python/src/resident_threads.h"

namespace py = pybind11;
using namespace omvik;
using namespace omvik::python;

namespace {

py::handle database_error, query_error;

std::string joined(const SaidLines& said) {
    std::string text;
    for (const std::string& line : said) text += (text.empty() ? "" : "\n") + line;
    return text;
}

[[noreturn]] void raise(py::handle type, const SaidLines& said) {
    PyErr_SetString(type.ptr(), joined(said).c_str());
    throw py::error_already_set();
}

// What was said beside a result, as a RuntimeWarning.
void warn_of(const SaidLines& said) {
    if (!said.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, joined(said).c_str(), 1) != 0) throw py::error_already_set();
}

constexpr std::chrono::milliseconds kSignalCheck{20};

// Waits with the GIL released until `ready(kSignalCheck)` holds. A signal
// Python has caught meanwhile (Ctrl-C) calls `stop`, which ends the engine's
// work early; its exception is raised once `engine` has returned.
template <class Ready, class Stop>
void wait_interruptibly(Ready ready, Stop stop, LentThreads& engine) {
    for (;;) {
        bool done = false;
        {
            py::gil_scoped_release release;
            done = ready(kSignalCheck);
        }
        if (done) return;
        if (PyErr_CheckSignals() != 0) {
            stop();
            {
                py::gil_scoped_release release;
                engine.join();
            }
            throw py::error_already_set();
        }
    }
}

void start_engine(LentThreads& engine, std::function<void()> work) {
    if (!engine.start(std::move(work))) throw std::runtime_error("omvik: no thread can be started for the engine");
}

// Runs `work` on a thread of the engine while this Python thread waits for
// it; Ctrl-C sets `interrupt`.
template <class Result, class Work>
Result interruptible(Work work, std::atomic<bool>& interrupt) {
    Result result{};
    std::exception_ptr failure;
    LentThreads engine;
    start_engine(engine, [&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    wait_interruptibly([&](std::chrono::milliseconds wait) { return engine.joined_within(wait); },
                       [&] { interrupt = true; }, engine);
    if (failure) std::rethrow_exception(failure);
    return result;
}

py::bytes bytes_of(const std::string& text) { return py::bytes(text.data(), text.size()); }

py::tuple graph_tuple(const GraphData& graph) {
    py::list labels;
    for (const std::string& label : graph.labels) labels.append(bytes_of(label));
    py::list edge_labels;
    for (const std::string& label : graph.edge_labels) edge_labels.append(bytes_of(label));
    return py::make_tuple(bytes_of(graph.name), labels, graph.edges, edge_labels, graph.labelled_nodes,
                          graph.any_charge);
}

py::list graph_tuples(const std::vector<GraphData>& graphs) {
    py::list tuples;
    for (const GraphData& graph : graphs) tuples.append(graph_tuple(graph));
    return tuples;
}

template <class Read>
py::list read_graphs(Read read) {
    std::vector<GraphData> graphs;
    SaidLines said;
    bool read_all = false;
    {
        py::gil_scoped_release release;
        read_all = read(graphs, said);
    }
    if (!read_all) raise(query_error, said);
    return graph_tuples(graphs);
}

// Raises the answer's failures, and warns of an incomplete one.
void raise_failures(const Answer& answer) {
    switch (answer.failure) {
        case Answer::Failure::query: raise(query_error, answer.said);
        case Answer::Failure::database: raise(database_error, answer.said);
        case Answer::Failure::none: break;
    }
    if (answer.timed_out) raise(PyExc_TimeoutError, answer.said);
    warn_of(answer.said);
}

// The query options of a call: `mode` "matches", "graphs" or "count".
QueryOptions options_of(const std::string& mode, bool unique, uint64_t max_per_graph, uint64_t limit, double timeout,
                        unsigned threads) {
    QueryOptions options;
    options.graphs = mode == "graphs";
    options.count = mode == "count";
    options.format = mode == "matches" ? "jsonl" : "tsv";
    options.unique = unique;
    options.max_per_graph = max_per_graph;
    options.limit = limit;
    options.timeout = timeout;
    options.threads = std::max(1u, threads);
    return options;
}

// The JSONL records of one answer as the engine writes them, read by the
// Python thread in turn; the engine waits while too many are unread.
class MatchStream {
public:
    MatchStream(std::shared_ptr<OpenedDatabase> opened, std::string text, std::vector<int> any_charge,
                QueryOptions options)
        : opened_(std::move(opened)), text_(std::move(text)), any_charge_(std::move(any_charge)),
          options_(std::move(options)) {
        start_engine(engine_, [this] { run(); });
    }
    ~MatchStream() { close(); }
    MatchStream(const MatchStream&) = delete;
    MatchStream& operator=(const MatchStream&) = delete;

    // The next lines written, or None at the end, once the answer's
    // failures are raised.
    py::object next_records() {
        std::string lines;
        RecordChannel::Taken taken = RecordChannel::Taken::nothing;
        wait_interruptibly(
            [&](std::chrono::milliseconds wait) {
                return (taken = channel_.take_within(wait, lines)) != RecordChannel::Taken::nothing;
            },
            [&] { stop(); }, engine_);
        if (taken == RecordChannel::Taken::lines) return bytes_of(lines);
        {
            py::gil_scoped_release release;
            engine_.join();
        }
        if (failure_) std::rethrow_exception(failure_);
        raise_failures(answer_);
        return py::none();
    }

    // The query's --stats line, once the answer has ended.
    std::string stats() const { return answer_.stats; }

    // Ends the answer where it stands.
    void close() {
        stop();
        py::gil_scoped_release release;
        engine_.join();
    }

private:
    void stop() {
        interrupt_ = true;
        channel_.close();
    }

    void run() {
        try {
            // Unbuffered: each record goes to the reader as it is found.
            OutputBuffer records(channel_, 1);
            LentThreads threads;
            answer_ = opened_->answer(text_, any_charge_, options_, interrupt_, records, threads);
        } catch (...) {
            failure_ = std::current_exception();
        }
        channel_.finish();
    }

    std::shared_ptr<OpenedDatabase> opened_;
    std::string text_;
    std::vector<int> any_charge_;
    QueryOptions options_;
    std::atomic<bool> interrupt_{false};
    RecordChannel channel_;
    Answer answer_;
    std::exception_ptr failure_;
    LentThreads engine_;  // last: joined before the rest goes
};

// The numbers of each TSV record, field `first` on, `width` a record.
std::vector<int64_t> record_numbers(const std::string& records, std::size_t first, std::size_t width) {
    std::vector<int64_t> numbers;
    const char* at = records.data();
    const char* const end = at + records.size();
    while (at < end) {
        for (std::size_t field = 0; field < first + width; ++field) {
            int64_t value = 0;
            at = std::from_chars(at, end, value).ptr + 1;  // past the tab or newline
            if (field >= first) numbers.push_back(value);
        }
    }
    return numbers;
}

py::array_t<int64_t> column(const std::vector<int64_t>& numbers, std::size_t width, std::size_t which) {
    py::array_t<int64_t> array(static_cast<py::ssize_t>(numbers.size() / width));
    auto into = array.mutable_unchecked<1>();
    for (std::size_t i = 0; i * width < numbers.size(); ++i) into(static_cast<py::ssize_t>(i)) = numbers[i * width + which];
    return array;
}

class Database {
public:
    Database(const std::string& path, bool build, bool rebuild, unsigned threads) {
        SaidLines said;
        std::atomic<bool> interrupt{false};
        opened_ = interruptible<std::shared_ptr<OpenedDatabase>>(
            [&] { return OpenedDatabase::open(path, {build, rebuild, std::max(1u, threads)}, said, interrupt); },
            interrupt);
        if (!opened_) raise(database_error, said);
    }

    const std::string& path() const { return opened_->path(); }
    py::list labels() const {
        py::list texts;
        for (const std::string& text : opened_->labels()) texts.append(bytes_of(text));
        return texts;
    }
    py::list edge_labels() {
        std::vector<std::string> texts;
        SaidLines said;
        bool read = false;
        {
            py::gil_scoped_release release;
            read = opened_->edge_labels(texts, said);
        }
        if (!read) raise(database_error, said);
        py::list labels;
        for (const std::string& text : texts) labels.append(bytes_of(text));
        return labels;
    }
    int64_t graph_count() {
        py::gil_scoped_release release;
        return opened_->graph_count();
    }
    py::tuple graph(int64_t number) {
        GraphData graph;
        SaidLines said;
        bool read = false;
        {
            py::gil_scoped_release release;
            read = opened_->graph(number, graph, said);
        }
        if (!read) raise(PyExc_IndexError, said);
        return graph_tuple(graph);
    }

    // omvik info's exit status and text, as --format `format` writes it;
    // raised where info writes nothing, warned of where it said more.
    py::tuple info(const std::string& format, bool check) {
        std::string text;
        SaidLines said;
        int status = 0;
        {
            py::gil_scoped_release release;
            status = opened_->info(format, check, text, said);
        }
        if (text.empty()) raise(database_error, said);
        warn_of(said);
        return py::make_tuple(status, py::str(text));
    }

    // The records of `mode` ("graphs" or "count") for the query of `text`
    // with its atoms of `any_charge`, as arrays of their numbers, and the
    // query's --stats line.
    py::object answer(const std::string& text, const std::vector<int>& any_charge, const std::string& mode,
                      bool unique, uint64_t max_per_graph, uint64_t limit, double timeout, unsigned threads) {
        const QueryOptions options = options_of(mode, unique, max_per_graph, limit, timeout, threads);
        std::atomic<bool> interrupt{false};
        StringTarget records;
        const Answer answer = interruptible<Answer>(
            [&] {
                OutputBuffer out(records);
                LentThreads lent;
                return opened_->answer(text, any_charge, options, interrupt, out, lent);
            },
            interrupt);
        raise_failures(answer);
        const py::str stats(answer.stats);
        if (options.graphs) return py::make_tuple(column(record_numbers(records.bytes, 1, 1), 1, 0), stats);
        const std::vector<int64_t> numbers = record_numbers(records.bytes, 1, 2);
        return py::make_tuple(py::make_tuple(column(numbers, 2, 0), column(numbers, 2, 1)), stats);
    }

    // The matches of the query of `text`, streamed.
    std::unique_ptr<MatchStream> matches(const std::string& text, const std::vector<int>& any_charge, bool unique,
                                         uint64_t max_per_graph, uint64_t limit, double timeout, unsigned threads) {
        return std::make_unique<MatchStream>(opened_, text, any_charge,
                                             options_of("matches", unique, max_per_graph, limit, timeout, threads));
    }

private:
    std::shared_ptr<OpenedDatabase> opened_;
};

}  // namespace

PYBIND11_MODULE(_omvik, module) {
    module.doc() = "omvik's engine; use the omvik package";
    static py::exception<std::runtime_error> database(module, "DatabaseError");
    static py::exception<std::runtime_error> query(module, "QueryError", PyExc_ValueError);
    database_error = database;
    query_error = query;

    module.def("look_for_chem_helper_in", &look_for_chem_helper_in);
    module.def("graphs_of_text", [](const std::string& text, const std::string& shown) {
        return read_graphs([&](std::vector<GraphData>& graphs, SaidLines& said) {
            return graphs_of_text(text, shown, graphs, said);
        });
    });
    module.def("graphs_of_file", [](const std::string& file) {
        return read_graphs(
            [&](std::vector<GraphData>& graphs, SaidLines& said) { return graphs_of_file(file, graphs, said); });
    });
    module.def("graphs_of_smiles", [](const std::vector<std::string>& smiles) {
        return read_graphs(
            [&](std::vector<GraphData>& graphs, SaidLines& said) { return graphs_of_smiles(smiles, graphs, said); });
    });

    py::class_<Database>(module, "Database")
        .def(py::init<const std::string&, bool, bool, unsigned>())
        .def_property_readonly("path", &Database::path)
        .def_property_readonly("labels", &Database::labels)
        .def("edge_labels", &Database::edge_labels)
        .def("graph_count", &Database::graph_count)
        .def("graph", &Database::graph)
        .def("info", &Database::info)
        .def("answer", &Database::answer)
        .def("matches", &Database::matches);

    py::class_<MatchStream>(module, "MatchStream")
        .def("next_records", &MatchStream::next_records)
        .def("close", &MatchStream::close)
        .def_property_readonly("stats", &MatchStream::stats);
}
