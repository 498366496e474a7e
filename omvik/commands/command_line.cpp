/*
 * Turns the argument vector into a filled options structure and hands it to the chosen
 * subcommand's run function, whose return value becomes the exit status. Validators refuse bad
 * values while CLI11 parses. The parse writes through references into structures local to
 * run_command_line, which then adds the extra query files, caps the thread counts and checks
 * standard output before a subcommand runs. Usage errors are answered in one line, with a hint
 * from closest_word where one is close. Exceptions a subcommand throws in this thread are reported
 * here; a terminate handler covers those that escape another thread.
 */
#include "omvik/commands/command_line.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "engine/io/closed_standard_streams.h"
#include "omvik/commands/closest_word.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/shards/run_identity.h"

namespace omvik {

namespace {

// The same number the subcommands return for a failure, so the status alone does not tell bad
// usage from a failed run.
constexpr int kUsageError = 2;

// `text` as a whole number without a sign that fits 64 bits; none otherwise.
std::optional<uint64_t> parse_whole(const std::string& text) {
    // strtoull sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // "12x" leaves end at the x and is refused. "-5" needs its own test because strtoull would
    // wrap it to a huge value, and an empty text needs one because end then already stands on the
    // terminator. 18446744073709551616, one past the largest value, is caught by ERANGE.
    if (text.empty() || *end != '\0' || text[0] == '-' || errno == ERANGE) return std::nullopt;
    return value;
}

// A count of at least 1 that fits 64 bits, said plainly when it is not.
const CLI::Validator kCount(
    [](std::string& text) -> std::string {
        const std::optional<uint64_t> value = parse_whole(text);
        // Zero is refused because the options use 0 for "no cap": --limit 0 is an error rather
        // than a silent way to ask for everything. To CLI11 a returned text is the error and an
        // empty one means the value is accepted.
        if (!value || *value == 0)
            return "expected a whole number from 1 to " + std::to_string(std::numeric_limits<uint64_t>::max()) +
                   ", found '" + text + "'";
        return {};
    },
    "N");

// A number of threads: a count that fits the threads' unsigned.
const CLI::Validator kJobs(
    [](std::string& text) -> std::string {
        std::string problem = kCount(text);
        // The order matters: an empty problem proves that parse_whole gives a value, so it can be
        // dereferenced. With a 32-bit unsigned, 4294967296 passes kCount and is stopped here.
        if (problem.empty() && *parse_whole(text) > std::numeric_limits<unsigned>::max())
            problem = "expected a whole number from 1 to " + std::to_string(std::numeric_limits<unsigned>::max()) +
                      ", found '" + text + "'";
        return problem;
    },
    "N");

// A finite number of seconds above 0.
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // strtod also reads "inf" and "nan", and turns 1e999 into infinity; isfinite refuses all
        // three. Zero is refused too, since a timeout of 0 stands for none.
        if (text.empty() || *end != '\0' || !std::isfinite(value) || !(value > 0))
            return "expected a number of seconds above 0, found '" + text + "'";
        return {};
    },
    "SECONDS");

// A shard's number in its manifest: 0, 1, ...
const CLI::Validator kShardNumber(
    [](std::string& text) -> std::string {
        const std::optional<uint64_t> value = parse_whole(text);
        // Unlike kCount this lets 0 through, as shards are numbered from 0. The ceiling is the
        // largest signed 64-bit value, not the unsigned one.
        if (!value || *value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return "expected a shard number (0, 1, ...), found '" + text + "'";
        return {};
    },
    "I");

// A run's name, which names its folder.
const CLI::Validator kRunName(
    [](std::string& text) -> std::string {
        if (!is_run_name(text))
            return "expected a run name of 1 to 64 letters, digits, '-', '_' and '.', not beginning with '.', found '" +
                   text + "'";
        return {};
    },
    "NAME");

// The CPUs of the process's affinity mask.
unsigned available_cpus() {
    cpu_set_t set;
    // Under an affinity mask of 2 CPUs on a 16-CPU machine this gives 2, where a count of the
    // hardware would give 16. The call fails when the kernel's mask is larger than cpu_set_t; the
    // fallback may itself report 0 for "unknown", hence the floor of 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void add_jobs(CLI::App& command, unsigned& threads, const std::string& what) {
    // Set before the option is declared, so that without -j the default is already in place. The
    // value therefore cannot show whether -j was given; run_command_line asks the option's count
    // for that.
    threads = available_cpus();
    command.add_option("-j,--jobs", threads, what + " (default, and at most: every CPU this process may use)")
        ->check(kJobs);
}

// More threads than CPUs only wait for each other, and may not start at
// all; a plan passes -j on to hosts whose CPUs it does not know. Said
// unless `quiet`.
void cap_jobs(unsigned& threads, bool plan, bool quiet) {
    const unsigned cpus = available_cpus();
    // With 8 CPUs, -j 64 becomes 8 and is reported, -j 4 stays as it is, and a plan keeps its 64.
    // The default comes from available_cpus as well, so it passes without a message.
    if (plan || threads <= cpus) return;
    if (!quiet)
        Reporter().problem("-j " + std::to_string(threads) + ": this process may use " + std::to_string(cpus) +
                           (cpus == 1 ? " CPU" : " CPUs") + "; running " + std::to_string(cpus) +
                           (cpus == 1 ? " thread" : " threads"));
    threads = cpus;
}

void add_progress(CLI::App& command, ProgressChoice& progress) {
    command.add_flag("--progress", progress.forced, "Draw a progress line on standard error even when it is not a terminal");
    command.add_flag("-q,--quiet", progress.quiet, "Say nothing on standard error but problems");
}

const std::vector<std::string> kFormatWords = {"text", "gspan", "smiles", "sdf"};

const char* const kDatabaseHelp =
    "The database: a text, gspan, SMILES or SD file (.gz: read through gzip), or a shard manifest";

// How the molecules of SMILES and SD files become graphs.
void add_chemistry_options(CLI::App& command, ChemistrySettings& chemistry) {
    // CLI11 runs the check before the callback, so atom_label_named sees just the three listed
    // words and its result is dereferenced without a test. A word added to the list must be known
    // to atom_label_named too.
    command
        .add_option_function<std::string>(
            "--atom-label", [&chemistry](const std::string& word) { chemistry.atom_label = *atom_label_named(word); },
            "SMILES and SD files: node labels: element+charge (the default: N+, O-, Fe+3, aromatic atoms "
            "upper-case; a query atom without a charge matches any), element, or element+aromatic (c, n for "
            "aromatic atoms)")
        ->check(CLI::IsMember({"element", "element+charge", "element+aromatic"}));
    command.add_flag("--keep-hydrogens", chemistry.keep_hydrogens,
                     "SMILES and SD files: the hydrogens a record holds become nodes");
    // The check leaves two possible words, so whatever is not "type" means "none". A third word
    // would need more than this boolean.
    command
        .add_option_function<std::string>(
            "--bond-label", [&chemistry](const std::string& word) { chemistry.bond_labels = word == "type"; },
            "SMILES and SD files: edge labels: type (the default: - = # : $ as SMILES writes bonds) or none")
        ->check(CLI::IsMember({"type", "none"}));
    command
        .add_option("--name-field", chemistry.name_field,
                    "SD files: name each graph by this data field instead of the title line")
        ->type_name("FIELD");
    command.add_option("--smiles-column", chemistry.smiles_column, "SMILES files: the column of the SMILES (default 1)")
        ->check(kCount);
    command
        .add_option("--name-column", chemistry.name_column,
                    "SMILES files: the column of the name (default 2; after the SMILES column it runs to the end of "
                    "the line)")
        ->check(kCount);
}

// How a database in another format is read, and where its conversion is kept.
void add_source_options(CLI::App& command, SourceOptions& source) {
    command.add_option("--from", source.from, "The database's format when its name does not tell: text, gspan, smiles or sdf")
        ->check(CLI::IsMember(kFormatWords));
    command
        .add_option("--cache", source.cache,
                    "Keep the text database made from a file in another format in DIR instead of beside the file")
        ->type_name("DIR");
    add_chemistry_options(command, source.chemistry);
}

// " (did you mean --graphs?)" when one of `command`'s options (or, at the
// top, one subcommand) is close to the word it did not take; else "".
std::string suggestion(const CLI::App& command) {
    std::vector<std::string> known;
    // get_lnames gives the names without dashes. They are put back so that known words and typed
    // words are compared in the same form, and the hint can be printed as it stands.
    for (const CLI::Option* option : command.get_options())
        for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    // With a filter get_subcommands lists the declared subcommands; without one it lists just
    // those already parsed, which would be none after a misspelt first word.
    if (command.get_parent() == nullptr)
        for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) known.push_back(sub->get_name());
    for (std::string word : command.remaining()) {
        // The value is cut off before comparing: "--grahps=1" is looked up as "--grahps", one swap
        // from "--graphs". Without an "=", find gives npos and the whole word stays. Inside a
        // subcommand a word without "--" is more likely a file name than a slip, so it gets no
        // hint.
        if (word.rfind("--", 0) == 0) word = word.substr(0, word.find('='));
        else if (command.get_parent() != nullptr) continue;
        if (const std::optional<std::string> close = closest_word(word, known)) return " (did you mean " + *close + "?)";
    }
    return {};
}

// Says `what` went wrong on the command line of `about`, with the option
// meant where one is close, in one line; returns the status of a usage error.
int usage_error(const CLI::App& about, const std::string& what) {
    // The top-level app has no parent, so its errors point to "omvik --help" and a subcommand's
    // to, say, "omvik query --help".
    Reporter().problem(what + suggestion(about) + "; see " +
                       (about.get_parent() == nullptr ? std::string("omvik") : "omvik " + about.get_name()) + " --help");
    return kUsageError;
}

// Without allocating: running out of memory is what usually brings it here.
// The first thread to come says it; any other waits for the end.
[[noreturn]] void end_saying(const char* what) {
    static std::atomic<bool> ending{false};
    // exchange gives the old value, so exactly one thread sees false and goes on. The others must
    // not return, as the function is noreturn, and pause comes back after a handled signal, hence
    // the loop.
    if (ending.exchange(true))
        for (;;) ::pause();
    // Raw writes of the separate pieces avoid building a joined string, which would allocate. If a
    // write fails there is nowhere left to say so, and the process still ends with the status.
    for (const char* piece : {"omvik: ", what, "\n"})
        if (::write(STDERR_FILENO, piece, std::strlen(piece)) < 0) break;
    // _Exit skips static destructors and atexit handlers, which could otherwise run while other
    // threads still use what they tear down. Buffered stream output is not flushed.
    std::_Exit(ExitStatus::kFailed);
}

}  // namespace

void end_on_uncaught_exception() {
    try {
        // Inside a terminate handler current_exception still holds the escaped exception, and
        // rethrowing it lets the catch clauses sort it by type. It is null when terminate was
        // called without one. That case, and a thrown type not derived from std::exception, fall
        // through to the last line.
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
        end_saying("out of memory");
    } catch (const std::exception& error) {
        end_saying(error.what());
    } catch (...) {
    }
    end_saying("stopped by an unexpected failure");
}

int run_command_line(int argc, const char* const* argv) {
    CLI::App app{"omvik: subgraph search in collections of small labelled graphs"};
    app.name("omvik");
    app.require_subcommand(1);
    // Only the subcommand named first is made, with its options: making
    // every subcommand's costs more than a selective query's search. Any
    // other first word (help, a misspelling) sees them all.
    const char* const names[] = {"build", "query", "info", "shard", "merge", "convert"};
    const std::string first = argc > 1 ? argv[1] : "";
    const bool first_is_one = std::find(std::begin(names), std::end(names), first) != std::end(names);
    // Gives null for a subcommand that is not made, so each block below tests its pointer first.
    // "omvik query build" makes query alone, and "build" is then an ordinary word to it; "omvik
    // --help" makes all six.
    const auto subcommand = [&](const std::string& name, const std::string& description) -> CLI::App* {
        return !first_is_one || name == first ? app.add_subcommand(name, description) : nullptr;
    };
    CLI::App* build_command = subcommand("build", "Index a database: writes DB.index beside it");
    CLI::App* query_command = subcommand("query", "Find every query graph in a database");
    CLI::App* info_command = subcommand("info", "What a database holds and how its index stands");
    CLI::App* shard_command =
        subcommand("shard", "Cut a database into shards, contiguous ranges of its graphs: DIR/manifest.tsv names them");
    CLI::App* merge_command = subcommand("merge", "Join the shard answers of a run into the collection's answer");
    CLI::App* convert_command =
        subcommand("convert", "Write a graph file in another format: SMILES, SD, gspan or text files as text or gspan");
    // Accepts null, so callers need not repeat whether the subcommand was made.
    const auto parsed = [](const CLI::App* command) { return command != nullptr && command->parsed(); };

    // Declared outside the block because the options keep references to it that app.parse writes
    // through later, and the code after the parse reads it whether or not the subcommand was made.
    // The other option structures follow the same rule.
    BuildOptions build;
    if (build_command) {
        build_command->add_option("DB", build.db, kDatabaseHelp)->required();
        build_command->add_flag("--partial", build.partial,
                                "Index the graphs before a reading problem instead of refusing the file");
        build_command->add_flag("--strict", build.strict, "Refuse a database with an edge naming an undeclared node");
        add_jobs(*build_command, build.threads, "Threads to read and walk the graphs with");
        add_progress(*build_command, build.progress);
        add_source_options(*build_command, build.source);
        // Exclusion is mutual in CLI11, so declaring it on --plan also refuses --plan when --shard
        // comes first.
        build_command
            ->add_flag("--plan", build.plan, "Of a manifest: print one command per shard, each building that shard's index")
            ->excludes(build_command->add_option("--shard", build.shard, "Of a manifest: build shard I's index alone")
                           ->check(kShardNumber));
    }

    QueryOptions query;
    if (query_command) {
        query_command->add_option("DB", query.db, kDatabaseHelp)->required();
        // A positional that takes many values reads '[a,b]' as two: QUERY takes
        // the first file alone, and the others come from the extras unaltered.
        query_command->add_option("QUERY", query.query_files, "Query files; - reads standard input")->allow_extra_args(false);
        query_command->allow_extras();
        query_command
            ->add_option("--query-from", query.query_from,
                         "The query files' format when their names do not tell: text, gspan, smiles or sdf (--from is "
                         "the database's)")
            ->check(CLI::IsMember(kFormatWords));
        query_command->add_option("-o,--output", query.output, "Write the results to FILE instead of standard output");
        query_command->add_option("--format", query.format, "Output format")->check(CLI::IsMember({"tsv", "jsonl"}));
        CLI::Option* graphs = query_command->add_flag("--graphs", query.graphs, "One line per graph with a match");
        CLI::Option* count = query_command->add_flag("--count", query.count, "The number of matches per graph with a match");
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
        // As with --bond-label, the check runs first and leaves two words, so the callback need
        // only recognise "ignore".
        query_command
            ->add_option_function<std::string>(
                "--edge-labels",
                [&query](const std::string& word) {
                    query.edge_labels = word == "ignore" ? EdgeLabelRule::ignore : EdgeLabelRule::match;
                },
                "match (default): a labelled query edge only meets an edge of its label; ignore: any edge")
            ->check(CLI::IsMember({"match", "ignore"}));
        add_jobs(*query_command, query.threads, "Threads to verify candidates with");
        add_progress(*query_command, query.progress);
        add_source_options(*query_command, query.source);
        // Each --smiles takes exactly one value. An option bound to a vector would otherwise go on
        // to swallow the words after it, query files among them. TakeAll keeps the values of
        // repeated uses instead of refusing the second.
        query_command
            ->add_option("--smiles", query.smiles,
                         "A query given as SMILES, after the query files' graphs; one SMILES per --smiles, which may be "
                         "given again")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false)
            ->type_name("SMILES")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string { return text.empty() ? "expected a SMILES, found an empty value" : ""; },
                ""));
        // Runs inside app.parse, so the exception is reported like any other usage error. The
        // extras are not in query_files yet, but QUERY has taken the first file by now, so an
        // empty list means that no file was named.
        query_command->callback([&query] {
            if (query.query_files.empty() && query.smiles.empty())
                throw CLI::ValidationError("QUERY", "give a query file, or a query with --smiles");
        });
        CLI::Option* plan = query_command->add_flag(
            "--plan", query.plan, "Of a manifest: print one command per shard, each writing its answer for omvik merge");
        CLI::Option* run = query_command->add_option(
            "--run", query.run,
            "Of a manifest: write each shard's answer as DIR/runs/NAME/shard-<i>.tsv (with --plan, default: a hash of the "
            "query files and options)")->check(kRunName);
        plan->excludes(query_command->add_option("--shard", query.shard, "Of a manifest: answer shard I alone")
                           ->check(kShardNumber));
        // Looked up by name, so both options must be declared above; CLI11 throws on an unknown
        // name, and here that would happen before the try around the parse. --plan and --run stay
        // combinable, since --run then names the run the plan is for.
        for (const char* merged_only : {"--output", "--stats"}) {
            plan->excludes(merged_only);
            run->excludes(merged_only);
        }
        // A record is no line of an answer a shard's task writes for the merge.
        query_command
            ->add_flag("--records", query.records,
                       "Write each database record with a match as it stands in the database (an SD record, a SMILES "
                       "line, a gspan or text graph), once, in graph order")
            ->excludes(count)
            ->excludes("--names")
            ->excludes("--format")
            ->excludes(plan)
            ->excludes(run);
    }

    InfoOptions info;
    if (info_command) {
        info_command->add_option("DB", info.db, kDatabaseHelp)->required();
        info_command->add_option("--format", info.format, "Output format")->check(CLI::IsMember({"tsv", "jsonl"}));
        info_command->add_flag("--check", info.check,
                               "Check the whole index, and its sidecar against the database and index as they stand");
        add_source_options(*info_command, info.source);
        add_jobs(*info_command, info.threads, "Threads to convert a SMILES or SD database with");
    }

    ShardOptions shard;
    if (shard_command) {
        shard_command->add_option("DB", shard.db, "The database: a text, gspan, SMILES or SD file (.gz: read through gzip); with --append, the manifest")->required();
        CLI::Option* into = shard_command->add_option("--into", shard.into, "K shards of about equal bytes")->check(kCount);
        CLI::Option* per_shard =
            shard_command->add_option("--graphs-per-shard", shard.graphs_per_shard, "A new shard every N graphs")->check(kCount);
        CLI::Option* shard_folder =
            shard_command->add_option("-o,--output", shard.output, "The folder of the shards and their manifest (made if missing)");
        into->excludes(per_shard);
        shard_command
            ->add_option("--append", shard.append, "Add the database NEW to the manifest DB as one more shard, the others untouched")
            ->excludes(into)
            ->excludes(per_shard)
            ->excludes(shard_folder);
        shard_command->add_flag("--strict", shard.strict, "Refuse a database with an edge naming an undeclared node");
        add_source_options(*shard_command, shard.source);
        add_jobs(*shard_command, shard.threads, "Threads to convert a SMILES or SD database with");
        add_progress(*shard_command, shard.progress);
        // The option pointers are captured by value: they are locals of this block, which has
        // ended by the time the parse calls this. The structure lives on outside it and is taken
        // by reference. "--into 4" without -o is refused, as is -o without a size; with --append
        // neither is asked for.
        shard_command->callback([&shard, into, per_shard, shard_folder] {
            if (shard.append.empty() && (into->count() + per_shard->count() == 0 || shard_folder->count() == 0))
                throw CLI::ValidationError("shard", "give --into K or --graphs-per-shard N, and -o DIR (or --append NEW)");
        });
    }

    MergeOptions merge;
    if (merge_command) {
        merge_command->add_option("MANIFEST", merge.manifest, "The manifest of the collection")->required();
        merge_command->add_option("--run", merge.run, "The run to join (default: the newest in DIR/runs)")->check(kRunName);
        merge_command->add_option("-o,--output", merge.output, "Write the answer to FILE instead of standard output");
        merge_command->add_option("--stats", merge.stats, "Write each query's stats lines, summed over the shards, to FILE");
    }

    ConvertOptions convert;
    if (convert_command) {
        convert_command->add_option("IN", convert.input, "The file to convert (.gz: read through gzip)")->required();
        convert_command->add_option("-o,--output", convert.output, "The file to write (.txt or .gspan); - is standard output")
            ->required();
        convert_command->add_option("--from", convert.from, "IN's format when its name does not tell: text, gspan, smiles or sdf")
            ->check(CLI::IsMember(kFormatWords));
        convert_command->add_option("--to", convert.to, "The format to write when OUT's name does not tell: text or gspan")
            ->check(CLI::IsMember({"text", "gspan"}));
        // Takes the chemistry options directly: add_source_options would declare --from a second
        // time, which CLI11 refuses, and add a --cache.
        add_chemistry_options(*convert_command, convert.chemistry);
        convert_command->add_flag("--strict", convert.strict, "Fail at the first record that gives no graph, writing nothing");
        add_jobs(*convert_command, convert.threads, "Threads to read SMILES and SD records with");
        convert_command->add_flag("-q,--quiet", convert.quiet, "Say nothing on standard error but problems");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Once a subcommand has been parsed, CLI11's help() gives that subcommand's text, so this
        // also serves "omvik query --help". Both help exceptions derive from ParseError and must
        // be caught before it, or asking for help would end as a usage error.
        std::cout << app.help();
        return ExitStatus::kDone;
    } catch (const CLI::CallForAllHelp&) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return ExitStatus::kDone;
    } catch (const CLI::ParseError& error) {
        // The subcommand the error is about.
        const CLI::App* about = &app;
        // Without a filter this lists the parsed subcommands, so the error falls to the top-level
        // app when none was reached.
        for (const CLI::App* command : app.get_subcommands()) about = command;
        return usage_error(*about, error.what());
    }
    bool files_only = false;  // after "--" every word is a file, whatever it begins with
    // allow_extras keeps CLI11 from refusing unknown options of query, so that is done here. Of
    // the extras "b.txt", "--", "-c.txt" both names become files, while "-c.txt" without the "--"
    // before it is a usage error. A lone "-" has size 1 and passes as standard input. Files are
    // appended in the order given, after the one QUERY took.
    for (const std::string& word : query_command ? query_command->remaining() : std::vector<std::string>()) {
        if (!files_only && word == "--") {
            files_only = true;
        } else if (!files_only && word.size() > 1 && word[0] == '-') {
            return usage_error(*query_command, "The following argument was not expected: " + word);
        } else {
            query.query_files.push_back(word);
        }
    }
    // parsed comes first because the pointer may be null. The lookup relies on the long name that
    // add_jobs declares.
    build.jobs_given = parsed(build_command) && build_command->get_option("--jobs")->count() > 0;
    query.jobs_given = parsed(query_command) && query_command->get_option("--jobs")->count() > 0;
    cap_jobs(build.threads, build.plan, build.progress.quiet);
    cap_jobs(query.threads, query.plan, query.progress.quiet);
    // info has no --quiet, so its message cannot be silenced.
    cap_jobs(info.threads, false, false);
    cap_jobs(shard.threads, false, shard.progress.quiet);
    cap_jobs(convert.threads, false, convert.quiet);

    // The cases whose answer goes to standard output. A plan prints its commands whatever else is
    // set; a query with -o or --run, or a merge with -o, writes to files and may run with standard
    // output closed. A new subcommand that prints its answer belongs here as well, or the check
    // below will not cover it.
    const bool to_standard_output = (parsed(build_command) && build.plan) ||
                                    (parsed(query_command) && (query.plan || (query.output.empty() && query.run.empty()))) ||
                                    parsed(info_command) || (parsed(merge_command) && merge.output.empty()) ||
                                    (parsed(convert_command) && convert.output == "-");
    if (to_standard_output && standard_output_was_closed()) {
        Reporter().problem("standard output is closed; nothing was done");
        return ExitStatus::kFailed;
    }
    // bad_alloc derives from std::exception, so it is caught first to get the plain message.
    // Either handler falls through to kFailed at the end.
    try {
        if (parsed(build_command)) return run_build(build);
        if (parsed(query_command)) return run_query(query);
        if (parsed(shard_command)) return run_shard(shard);
        if (parsed(merge_command)) return run_merge(merge);
        if (parsed(convert_command)) return run_convert(convert);
        // require_subcommand(1) lets the parse succeed with exactly one subcommand, so when none
        // of the five above was parsed it is info.
        return run_info(info);
    } catch (const std::bad_alloc&) {
        Reporter().problem("out of memory");
    } catch (const std::exception& error) {
        Reporter().problem(error.what());
    }
    return ExitStatus::kFailed;
}

}  // namespace omvik
