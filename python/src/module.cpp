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

#include "omvik/convert/chem_helper.h"
#include "python/src/engine_thread.h"
#include "python/src/opened_database.h"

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

// Runs `work` on this Python thread's engine thread while this one, the
// GIL released, waits; a signal Python has caught (Ctrl-C) sets
// `interrupt`, and its exception is raised once the work has stopped.
template <class Result, class Work>
Result interruptible(Work work, std::atomic<bool>& interrupt) {
    static thread_local EngineThread engine;
    Result result{};
    std::exception_ptr failure;
    engine.start([&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    constexpr std::chrono::milliseconds kSignalCheck{20};
    for (;;) {
        bool finished = false;
        {
            py::gil_scoped_release release;
            finished = engine.finished_within(kSignalCheck);
        }
        if (finished) break;
        if (PyErr_CheckSignals() != 0) {
            interrupt = true;
            {
                py::gil_scoped_release release;
                while (!engine.finished_within(kSignalCheck)) {
                }
            }
            throw py::error_already_set();
        }
    }
    if (failure) std::rethrow_exception(failure);
    return result;
}

py::bytes bytes_of(const std::string& text) { return py::bytes(text.data(), text.size()); }

py::tuple graph_tuple(const GraphData& graph) {
    py::list labels;
    for (const std::string& label : graph.labels) labels.append(bytes_of(label));
    py::list edge_labels;
    for (const std::string& label : graph.edge_labels) edge_labels.append(bytes_of(label));
    return py::make_tuple(bytes_of(graph.name), labels, graph.edges, edge_labels, graph.labelled_nodes);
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

// The answer's records, once its failures are raised and an incomplete
// answer warned of.
std::string checked_records(Answer& answer) {
    switch (answer.failure) {
        case Answer::Failure::query: raise(query_error, answer.said);
        case Answer::Failure::database: raise(database_error, answer.said);
        case Answer::Failure::none: break;
    }
    if (answer.timed_out) raise(PyExc_TimeoutError, answer.said);
    if (!answer.said.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, joined(answer.said).c_str(), 1) != 0)
        throw py::error_already_set();
    return std::move(answer.records);
}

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
        {
            py::gil_scoped_release release;
            opened_ = OpenedDatabase::open(path, {build, rebuild, std::max(1u, threads)}, said);
        }
        if (!opened_) raise(database_error, said);
    }

    const std::string& path() const { return opened_->path(); }
    bool sharded() const { return opened_->sharded(); }
    std::size_t parts() const { return opened_->parts(); }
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

    // The records of `mode` for the query of `text`: JSONL for matches,
    // else arrays of the numbers.
    py::object answer(const std::string& text, const std::string& mode, bool unique, uint64_t max_per_graph,
                      uint64_t limit, double timeout, unsigned threads) {
        QueryOptions options;
        options.graphs = mode == "graphs";
        options.count = mode == "count";
        options.format = mode == "matches" ? "jsonl" : "tsv";
        options.unique = unique;
        options.max_per_graph = max_per_graph;
        options.limit = limit;
        options.timeout = timeout;
        options.threads = std::max(1u, threads);
        std::atomic<bool> interrupt{false};
        Answer answer = interruptible<Answer>([&] { return opened_->answer(text, options, interrupt); }, interrupt);
        const std::string records = checked_records(answer);
        if (options.graphs) return column(record_numbers(records, 1, 1), 1, 0);
        if (options.count) {
            const std::vector<int64_t> numbers = record_numbers(records, 1, 2);
            return py::make_tuple(column(numbers, 2, 0), column(numbers, 2, 1));
        }
        return bytes_of(records);
    }

private:
    std::unique_ptr<OpenedDatabase> opened_;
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
        .def_property_readonly("sharded", &Database::sharded)
        .def_property_readonly("parts", &Database::parts)
        .def_property_readonly("labels", &Database::labels)
        .def("edge_labels", &Database::edge_labels)
        .def("graph_count", &Database::graph_count)
        .def("graph", &Database::graph)
        .def("answer", &Database::answer);
}
