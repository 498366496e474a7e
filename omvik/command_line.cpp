/*
 * Declares the subcommands build, query and info with their options, parses the arguments and
 * hands over to the chosen command. Each option is bound to a field of an options struct, so that
 * parsing fills the structs directly and the command receives one complete struct. Validators turn
 * away bad numbers during parsing, before any command runs. Help goes to standard output with
 * status 0; usage errors go to standard error with the help that fits them.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>

#include "commands.h"

namespace omvik {

namespace {

constexpr int kUsageError = 2;

// A count of at least 1 that fits 64 bits, said plainly when it is not.
const CLI::Validator kCount(
    [](std::string& text) -> std::string {
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise condemn a good number. 18446744073709551616, one above the largest value, is
        // caught this way.
        errno = 0;
        char* end = nullptr;
        unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || text[0] == '-' || errno == ERANGE || value == 0)
            return "expected a whole number from 1 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                   ", found '" + text + "'";
        // For CLI11 an empty string means the value is accepted; any other text is the error
        // shown.
        return {};
    },
    "N");

// A finite number of seconds above 0.
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // strtod also reads "inf" and "nan", and turns "1e999" into infinity; the finite test
        // refuses all three. The test on `end` refuses trailing text, as in "5s".
        if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0))
            return "expected a number of seconds above 0, found '" + text + "'";
        return {};
    },
    "SECONDS");

// The CPUs of the process's affinity mask.
unsigned available_cpus() {
    // The mask respects limits such as taskset: a process bound to 2 of 16 CPUs gets 2. If it
    // cannot be read, the hardware count serves, raised to at least 1 because the library may
    // report 0 for unknown.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void add_jobs(CLI::App& command, unsigned& threads, const std::string& what) {
    // Set before the option is added, so the value stands when -j is not given and parsing
    // overwrites it otherwise.
    threads = available_cpus();
    command.add_option("-j,--jobs", threads, what + " (default: every CPU this process may use)")->check(kCount);
}

void add_progress(CLI::App& command, ProgressChoice& progress) {
    // Both flags may be given together; ProgressChoice::wanted then lets `quiet` win.
    command.add_flag("--progress", progress.forced, "Draw a progress line on standard error even when it is not a terminal");
    command.add_flag("-q,--quiet", progress.quiet, "Say nothing on standard error but problems");
}

}  // namespace

int run_command_line(int argc, const char* const* argv) {
    CLI::App app{"omvik: subgraph search in collections of small labelled graphs"};
    app.name("omvik");
    // Exactly one subcommand must be given, which the choice at the end of this function relies
    // on.
    app.require_subcommand(1);

    // CLI11 keeps references to these fields and writes to them while parsing, so each options
    // struct has to live at least until parse returns.
    BuildOptions build;
    CLI::App* build_command = app.add_subcommand("build", "Index a database: writes DB.index beside it");
    build_command->add_option("DB", build.db, "The database text file")->required();
    build_command->add_flag("--partial", build.partial,
                            "Index the graphs before a reading problem instead of refusing the file");
    build_command->add_flag("--strict", build.strict, "Refuse a database with an edge naming an undeclared node");
    add_jobs(*build_command, build.threads, "Threads to read and walk the graphs with");
    add_progress(*build_command, build.progress);

    QueryOptions query;
    CLI::App* query_command = app.add_subcommand("query", "Find every query graph in a database");
    query_command->add_option("DB", query.db, "The database text file (indexed with omvik build)")->required();
    query_command->add_option("QUERY", query.query_files, "Query files; - reads standard input")->required();
    query_command->add_option("-o,--output", query.output, "Write the results to FILE instead of standard output");
    query_command->add_option("--format", query.format, "Output format")->check(CLI::IsMember({"tsv", "jsonl"}));
    CLI::Option* graphs = query_command->add_flag("--graphs", query.graphs, "One line per graph with a match");
    CLI::Option* count = query_command->add_flag("--count", query.count, "The number of matches per graph with a match");
    // `needs` makes --total without --count a usage error. As --graphs and --count exclude each
    // other, --total cannot be combined with --graphs either.
    query_command->add_flag("--total", query.total, "With --count: one total per query, 0 included")->needs(count);
    graphs->excludes(count);
    query_command->add_flag("--names", query.names, "Name graphs by their header instead of their number (TSV)");
    query_command->add_flag("--unique", query.unique, "One match per distinct set of database nodes");
    query_command->add_option("--max-per-graph", query.max_per_graph, "At most K matches per graph")->check(kCount);
    query_command->add_option("--limit", query.limit, "At most N output lines")->check(kCount);
    query_command->add_option("--timeout", query.timeout, "Seconds per query, from its filter to its last line")
        ->check(kSeconds);
    query_command->add_option("--stats", query.stats, "Write one JSON line of figures per query to FILE");
    query_command->add_flag("--build", query.build, "Build the index first when it is missing, damaged or stale");
    query_command->add_flag("--strict", query.strict,
                            "Refuse edges naming undeclared nodes and candidates too large to search");
    add_jobs(*query_command, query.threads, "Threads to verify candidates with");
    add_progress(*query_command, query.progress);

    InfoOptions info;
    CLI::App* info_command = app.add_subcommand("info", "What a database holds and how its index stands");
    info_command->add_option("DB", info.db, "The database text file")->required();
    info_command->add_option("--format", info.format, "Output format")->check(CLI::IsMember({"tsv", "jsonl"}));
    info_command->add_flag("--check", info.check,
                           "Check the whole index, and its sidecar against the database and index as they stand");

    // CLI11 reports a request for help by throwing as well. Both help exceptions derive from
    // ParseError, so their handlers must come first, or asking for help would end as a usage
    // error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "omvik: " << error.what() << "\n";
        // The help of the subcommand the error is about.
        const CLI::App* about = &app;
        // Called without arguments, get_subcommands gives the subcommands met while parsing. After
        // "omvik query" with no files this picks the help of query; with no subcommand at all the
        // loop does nothing and the general help remains.
        for (const CLI::App* command : app.get_subcommands()) about = command;
        std::cerr << about->help();
        return kUsageError;
    }
    // A successful parse means one of the three subcommands was met, so when it is neither build
    // nor query it must be info. The command's result becomes the return value.
    if (build_command->parsed()) return run_build(build);
    if (query_command->parsed()) return run_query(query);
    return run_info(info);
}

}  // namespace omvik
