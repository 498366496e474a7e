// omvik run as a program on what people do every day: values taken as
// typed, usage errors in one line, empty and closed inputs and outputs, an
// output over an input, -j beyond the CPUs, memory running short, the
// progress line, timeouts and stale indexes said, names in JSON, temporary
// files and the folder a conversion goes to.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Runs the omvik binary through a shell inside a TempDir and compares exit status, standard output
// and standard error with what is expected. A test writes its files, or takes an Indexed folder
// whose database is already built, then hands argument text to omvik_in, or a whole command to
// shell_in when it needs an environment variable, a pipe or a limit. Tables of commands that must
// end with status 2 go through expect_failures. Messages are mostly compared to the last byte, so
// a change of wording in omvik has to be made here too.
const std::string kOmvik = OMVIK;

// Reads as a graph named co with 2 nodes, labelled C and O, and 1 edge, which joins nodes 0 and 1.
const char* const kCarbonOxygen = "#co 2 C O 1 0 1\n";

// `command` as one group, so that its own redirections of standard output
// are not overridden by the capture's.
RunResult shell_in(const TempDir& dir, const std::string& command) { return run_in(dir.path(), "{ " + command + "; }"); }

// The shell parses `args`: a caller quotes what the shell would expand, as '[co]', and may end
// with a redirection such as >&-, which then applies to omvik itself.
RunResult omvik_in(const TempDir& dir, const std::string& args) { return shell_in(dir, kOmvik + " " + args); }

// A folder with db.txt, its index, and the query file q.txt.
struct Indexed : TempDir {
    Indexed() {
        write_file(file("db.txt"), kSixGraphs);
        write_file(file("q.txt"), kCarbonOxygen);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value,
        // which a constructor cannot do. After a failed build the test still runs on.
        EXPECT_EQ(omvik_in(*this, "build -q db.txt").status, 0);
    }
};

// `args` is what follows the program's name, and `err` is the whole of standard error with its
// final newline.
struct Failure {
    std::string args, err;
};

// Each command fails with status 2, nothing on standard output and exactly
// `err` on standard error.
void expect_failures(const TempDir& dir, const std::vector<Failure>& cases) {
    for (const Failure& c : cases) {
        RunResult r = omvik_in(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// Counts the CPUs in this process's affinity mask, which may be fewer than the machine has. 0
// means that the mask could not be read, which no real mask gives.
unsigned cpus_of_this_process() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

TEST(CommandLine, TakesEveryValueAsTyped) {
    Indexed dir;
    // Bracketed values, which an option library may read as lists.
    write_file(dir.file("[co]"), kCarbonOxygen);
    write_file(dir.file("[a,b]"), "#a 1 Na 0\n");
    RunResult r = omvik_in(dir, "query db.txt '[co]' '[a,b]' --graphs");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each record is a query number and a graph number. Queries are numbered on through the files
    // in the order given, so the one in [co] is 0 and the one in [a,b] is 1.
    EXPECT_EQ(r.out, "0\t0\n0\t2\n0\t4\n0\t5\n1\t1\n");

    // One value per --smiles: the next is a query file, named as typed.
    r = omvik_in(dir, "query db.txt --smiles C '[Na+].[Cl-]'");
    EXPECT_EQ(r.status, 2);
    // Compares the first line only, with its newline. Without a newline, npos + 1 wraps to 0, the
    // substring is empty and the check fails.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "omvik: [Na+].[Cl-]: No such file or directory\n");

    r = omvik_in(dir, "query db.txt --smiles ''");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "omvik: --smiles: expected a SMILES, found an empty value; see omvik query --help\n");

    const std::string help = omvik_in(dir, "query --help").out;
    const std::size_t smiles = help.find("  --smiles ");
    ASSERT_NE(smiles, std::string::npos);
    const std::string line = help.substr(smiles, help.find('\n', smiles) - smiles);
    // rfind from position 0 can only match at the start, so this is a test for a prefix; other
    // tests use it the same way.
    EXPECT_EQ(line.rfind("  --smiles SMILES ", 0), 0u) << line;
    // An ellipsis would announce several values, where the option takes one.
    EXPECT_EQ(line.find("..."), std::string::npos) << line;
}

TEST(CommandLine, SaysAUsageErrorInOneLineWithTheOptionMeant) {
    Indexed dir;
    // A near miss gets a suggestion and --bogus, close to no option, gets none. 4294967296 is
    // 2^32, one more than 32 bits hold, so it must be refused and not wrap to 0.
    expect_failures(dir, {
        {"query db.txt q.txt --graph",
         "omvik: The following argument was not expected: --graph (did you mean --graphs?); see omvik query --help\n"},
        {"query db.txt q.txt --bogus", "omvik: The following argument was not expected: --bogus; see omvik query --help\n"},
        {"build db.txt --stirct",
         "omvik: The following argument was not expected: --stirct (did you mean --strict?); see omvik build --help\n"},
        {"qurey db.txt q.txt", "omvik: A subcommand is required (did you mean query?); see omvik --help\n"},
        {"query db.txt", "omvik: QUERY: give a query file, or a query with --smiles; see omvik query --help\n"},
        {"query db.txt q.txt -j 4294967296",
         "omvik: --jobs: expected a whole number from 1 to 4294967295, found '4294967296'; see omvik query --help\n"},
    });
}

TEST(CommandLine, TheDatabasesHelpNamesEveryFormatAndTheManifest) {
    TempDir dir;
    for (const char* command : {"build", "query", "info"}) {
        // The same sentence is looked for in all three helps, so a new wording has to reach each
        // of these commands.
        const std::string help = omvik_in(dir, std::string(command) + " --help").out;
        EXPECT_NE(help.find("The database: a text, gspan, SMILES or SD file (.gz: read through gzip), or a shard manifest"),
                  std::string::npos)
            << help;
    }
}

TEST(QueryInputs, AnInputWithoutAQueryGraphIsAnError) {
    Indexed dir;
    write_file(dir.file("empty.txt"), "");
    write_file(dir.file("empty.gspan"), "");
    // Emptiness is judged for each input: empty.txt fails although q.txt beside it has a query.
    // Standard input that is open but empty (< /dev/null) and one that is closed (<&-) get
    // different messages.
    expect_failures(dir, {
        {"query db.txt q.txt empty.txt", "omvik: no query graph in empty.txt\n"},
        {"query db.txt empty.gspan", "omvik: no query graph in empty.gspan\n"},
        {"query db.txt - < /dev/null", "omvik: no query graph in (standard input)\n"},
        {"query db.txt - <&-", "omvik: standard input is closed; give the queries in a file, or through a pipe\n"},
    });
}

TEST(TemporaryFiles, AreMadeInTMPDIRAndBounded) {
    Indexed dir;
    // This folder is never created, so making a temporary file in it must fail.
    const std::string nowhere = dir.file("nowhere");
    ASSERT_EQ(shell_in(dir, "mkdir tmp && gzip -c db.txt > packed.txt.gz").status, 0);

    RunResult r = omvik_in(dir, "query db.txt - < q.txt");
    // The answer under the inherited TMPDIR is the reference for the run with TMPDIR=tmp.
    const std::string answer = r.out;
    EXPECT_EQ(r.status, 0);
    r = shell_in(dir, "TMPDIR=tmp " + kOmvik + " query db.txt - < q.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, answer);

    // The failure also shows that TMPDIR is obeyed: a silent move to some other folder would let
    // the query succeed.
    r = shell_in(dir, "TMPDIR=" + nowhere + " " + kOmvik + " query db.txt - < q.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "omvik: (standard input): cannot keep it: cannot make a temporary file in " + nowhere +
                         " (No such file or directory)\n");
    r = shell_in(dir, "TMPDIR=" + nowhere + " " + kOmvik + " convert -q packed.txt.gz -o packed.gspan");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "omvik: packed.txt.gz: cannot decompress it: cannot make a temporary file in " + nowhere +
                         " (No such file or directory)\n");

    // No query file is this large: the copy stops at its bound.
    r = shell_in(dir, "head -c 300000000 /dev/zero | TMPDIR=tmp " + kOmvik + " query db.txt -");
    EXPECT_EQ(r.status, 2);
    // Only the start of the message and its being one line are checked; the reason after the colon
    // is left open.
    EXPECT_EQ(r.err.rfind("omvik: (standard input): cannot keep it: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Nothing may stay behind, neither from the query that succeeded with TMPDIR=tmp nor from the
    // copy that was stopped partway.
    EXPECT_EQ(files_in(dir.path() / "tmp"), std::vector<std::string>{});
}

TEST(StandardOutput, ClosedOrFullIsAnError) {
    Indexed dir;
    // The manifest of two shards gets an index as well, so that the cases below cover a sharded
    // database besides a single file.
    ASSERT_EQ(omvik_in(dir, "shard db.txt --into 2 -o shards -q").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q shards/manifest.tsv").status, 0);
    const std::string closed = "omvik: standard output is closed; nothing was done\n";
    // /dev/full opens normally and fails each write with ENOSPC, so this error appears only once
    // output is written, whereas a closed descriptor can be noticed before any work.
    const std::string full = "omvik: standard output: cannot write it (No space left on device)\n";
    const struct {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"info db.txt >&-", 2, closed},
        {"query db.txt q.txt >&-", 2, closed},
        {"query shards/manifest.tsv q.txt --plan >&-", 2, closed},
        {"info db.txt > /dev/full", 2, full},
        {"info shards/manifest.tsv > /dev/full", 2, full},
        {"query db.txt q.txt > /dev/full", 2, full},
        // Results that go to a file need no standard output.
        {"query db.txt q.txt -o out.tsv >&-", 0, ""},
    };
    for (const auto& c : cases) {
        RunResult r = omvik_in(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

TEST(Outputs, OneThatIsAnInputIsRefused) {
    Indexed dir;
    // A hard link is a second name for the same file, which a comparison of path strings would
    // miss; ./q.txt below is a milder case of the same.
    ASSERT_EQ(shell_in(dir, "ln db.txt linked.txt").status, 0);
    expect_failures(dir, {
        {"query db.txt q.txt -o db.txt", "omvik: db.txt: is the database of this query; write the results to another file\n"},
        {"query db.txt q.txt -o linked.txt",
         "omvik: linked.txt: is the database of this query; write the results to another file\n"},
        {"query db.txt q.txt --stats db.txt",
         "omvik: db.txt: is the database of this query; write the results to another file\n"},
        {"query db.txt q.txt -o ./q.txt", "omvik: ./q.txt: is a query file of this query; write the results to another file\n"},
        {"query db.txt q.txt -o new.txt --stats new.txt",
         "omvik: new.txt: is the output (-o) of this query; write the results to another file\n"},
        {"convert db.txt -o db.txt", "omvik: db.txt: is the file being converted; write the conversion to another file\n"},
    });
    // The refusal has to come before the output is opened, since opening a file for writing may
    // empty it. Hence the inputs are unchanged and new.txt was never made.
    EXPECT_EQ(read_file(dir.file("db.txt")), kSixGraphs);
    EXPECT_EQ(read_file(dir.file("q.txt")), kCarbonOxygen);
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.txt")));
}

TEST(Jobs, BeyondTheCpusAreCappedAndSaid) {
    Indexed dir;
    const unsigned cpus = cpus_of_this_process();
    ASSERT_GT(cpus, 0u);
    // One thread gives the reference: the number of threads must not change the records or their
    // order.
    const std::string answer = omvik_in(dir, "query db.txt q.txt -j 1").out;
    // 4294967295 is 2^32 - 1, the largest value that --jobs accepts.
    for (const char* jobs : {"100000", "4294967295"}) {
        RunResult r = omvik_in(dir, std::string("query db.txt q.txt -j ") + jobs);
        EXPECT_EQ(r.status, 0) << jobs;
        EXPECT_EQ(r.out, answer) << jobs;
        // With 8 CPUs the line ends in "may use 8 CPUs; running 8 threads", with one CPU in the
        // singular. The number typed is repeated as it was given.
        EXPECT_EQ(r.err, "omvik: -j " + std::string(jobs) + ": this process may use " + std::to_string(cpus) +
                             (cpus == 1 ? " CPU; running 1 thread\n" : " CPUs; running " + std::to_string(cpus) + " threads\n"));
        // With -q the cap still applies but is not mentioned.
        EXPECT_EQ(omvik_in(dir, std::string("query db.txt q.txt -q -j ") + jobs).err, "") << jobs;
    }
}

#ifndef OMVIK_SANITIZED  // the sanitizers reserve more address space than any limit here leaves
// Under a limit of address space threads fail to start, and allocations
// fail: the answer comes from the threads that did start, or the command
// fails with one line; it never aborts.
TEST(Memory, RunningShortIsAnAnswerOrOneLineNeverAnAbort) {
    TempDir dir;
    std::string many;
    // Every graph has one C, so the query of a single C matches all of them and the total must be
    // 3000.
    for (int g = 0; g < 3000; ++g) many += "#g" + std::to_string(g) + " 2 C O 1 0 1\n";
    write_file(dir.file("many.txt"), many);
    write_file(dir.file("c.txt"), "#c 1 C 0\n");
    ASSERT_EQ(omvik_in(dir, "build -q many.txt").status, 0);
    const std::string counts = omvik_in(dir, "query many.txt c.txt --count --total -j 1").out;
    ASSERT_EQ(counts, "0\t3000\n");
    // A range of limits, because the point at which a thread or an allocation fails differs
    // between machines and commands.
    for (int megabytes : {30, 60, 100, 150, 200, 250, 300, 350}) {
        for (const char* command : {"query many.txt c.txt --count --total -j 15", "build -q -j 15 many.txt",
                                    "info many.txt"}) {
            // ulimit -v counts units of 1024 bytes, so 30 becomes 30000 of them. The inner sh
            // keeps the limit away from the outer shell, and exec puts omvik in its place, so that
            // the status is omvik's own.
            const std::string limited =
                "sh -c 'ulimit -v " + std::to_string(megabytes * 1000) + " && exec " + kOmvik + " " + command + "'";
            RunResult r = shell_in(dir, limited);
            SCOPED_TRACE(limited);
            // Either outcome is accepted at each limit; an abort would give neither status.
            EXPECT_TRUE(r.status == 0 || r.status == 2) << r.status << "\n" << r.err;
            if (r.status == 2) {
                EXPECT_EQ(r.err.rfind("omvik: ", 0), 0u) << r.err;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            } else if (std::string(command).rfind("query", 0) == 0) {
                // A query that reports success must have the full count, even if some of its
                // threads never started.
                EXPECT_EQ(r.out, counts);
            }
        }
    }
}
#endif

// The sanitizers slow a build some thirtyfold: a tenth of the graphs still
// takes it past the progress line's first second.
#ifdef OMVIK_SANITIZED
constexpr int kSlowBuildGraphs = 1500;
#else
constexpr int kSlowBuildGraphs = 15000;
#endif

// Graphs of 20 nodes and 28 edges over 17 labels, many paths each.
std::string many_path_graphs(int graphs) {
    // The seed is fixed, and the standard defines the sequence of mt19937. Taking remainders, not
    // a library distribution, keeps the text the same under every standard library.
    std::mt19937 random(7);
    std::string text;
    for (int g = 0; g < graphs; ++g) {
        text += "#g" + std::to_string(g) + " 20";
        for (int node = 0; node < 20; ++node) text += " L" + std::to_string(random() % 17);
        std::set<std::pair<unsigned, unsigned>> edges;
        // Draws until 28 different edges are found. Twenty nodes have 190 pairs, so the loop ends.
        // Storing the smaller end first makes 3-7 and 7-3 one edge, and a node is never joined to
        // itself.
        while (edges.size() < 28) {
            const auto a = static_cast<unsigned>(random() % 20), b = static_cast<unsigned>(random() % 20);
            if (a != b) edges.emplace(std::min(a, b), std::max(a, b));
        }
        text += " 28";
        for (const auto& [a, b] : edges) text += " " + std::to_string(a) + " " + std::to_string(b);
        text += "\n";
    }
    return text;
}

// big.txt, thirty isolated C nodes, and six.txt, a query of one C then one
// of six: a search that runs until a timeout cuts it.
void write_long_search(const TempDir& dir) {
    std::string big = "#big 30";
    for (int i = 0; i < 30; ++i) big += " C";
    write_file(dir.file("big.txt"), big + " 0\n");
    // Six nodes can be placed on thirty of the same label in 30·29·28·27·26·25 = 427,518,000
    // ordered ways. The short query comes first, so the long one is number 1.
    write_file(dir.file("six.txt"), "#a 1 C 0\n#six 6 C C C C C C 0\n");
    EXPECT_EQ(omvik_in(dir, "build -q big.txt").status, 0);
}

TEST(Progress, EachCommandShowsTheFiguresThatMoveForIt) {
    TempDir dir;
    write_file(dir.file("db.txt"), many_path_graphs(kSlowBuildGraphs));
    RunResult build = omvik_in(dir, "build -j 1 --progress db.txt");
    ASSERT_EQ(build.status, 0) << build.err;
    // The sequence returns to the start of the line and clears it. Text after the last one is cut
    // off, so that the figures found below come from the progress line and not from anything
    // printed once it is gone.
    const std::string drawn = build.err.substr(0, build.err.rfind("\r\x1b[K"));
    EXPECT_NE(drawn.find(" graphs, "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("% of "), std::string::npos) << drawn;
    // A build checks no candidates and finds no matches, so its line must not show figures for
    // them.
    EXPECT_EQ(drawn.find("candidate"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("match"), std::string::npos) << drawn;

    write_long_search(dir);
    // The timeout lies beyond the first second, in which no progress line is shown, so there is
    // time to draw one before the search is cut.
    RunResult query = omvik_in(dir, "query big.txt six.txt --count --timeout 1.5 -j 1 --progress");
    // Status 3 marks an answer left incomplete by the timeout.
    EXPECT_EQ(query.status, 3) << query.err;
    EXPECT_EQ(query.err.rfind("\r", 0), 0u) << query.err;
    EXPECT_NE(query.err.find(" verified, "), std::string::npos) << query.err;
    // Megabytes and graphs read belong to a build's progress and must not appear for a query.
    EXPECT_EQ(query.err.find(" MB"), std::string::npos) << query.err;
    EXPECT_EQ(query.err.find("graphs, "), std::string::npos) << query.err;
}

TEST(Timeouts, NameTheQueryAndItsNumber) {
    TempDir dir;
    write_long_search(dir);
    RunResult r = omvik_in(dir, "query big.txt six.txt --count --timeout 0.2 -j 1");
    EXPECT_EQ(r.status, 3);
    // Numbers count from 0, so the second query is 1, with its name in brackets. The 0.2 typed is
    // written with three decimals.
    EXPECT_EQ(r.err.rfind("omvik: query 1 (six) timed out after 0.200 s: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Info, SaysWhyAnIndexIsStale) {
    Indexed dir;
    // The contents still agree; only the time is moved, to ten seconds before the database's, a
    // gap that coarse file times cannot hide.
    std::filesystem::last_write_time(dir.file("db.txt.index"),
                                     std::filesystem::last_write_time(dir.file("db.txt")) - std::chrono::seconds(10));
    RunResult r = omvik_in(dir, "info db.txt");
    // A stale index is something to report, not a failure.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("db.txt.index: stale (older than its database; run `omvik build db.txt`), "), std::string::npos)
        << r.out;
}

TEST(Names, JsonCarriesThemAsWrittenAndTsvAsTokens) {
    TempDir dir;
    // In a name %20 stands for a space and %25 for a percent sign. The third name holds sequences
    // that only look like escapes.
    write_file(dir.file("db.txt"), "#ethyl%20alcohol 3 C C O 2 0 1 1 2\n#5%25 1 C 0\n#a%41%2 1 C 0\n");
    write_file(dir.file("q.txt"), "#one%09C 1 C 0\n");
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    RunResult json = omvik_in(dir, "query db.txt q.txt --graphs --format jsonl");
    EXPECT_EQ(json.status, 0);
    // Only the escapes omvik writes are decoded: %41 and a cut %2 stay.
    EXPECT_EQ(json.out,
              "{\"query\":0,\"query_name\":\"one\\tC\",\"graph\":0,\"graph_name\":\"ethyl alcohol\"}\n"
              "{\"query\":0,\"query_name\":\"one\\tC\",\"graph\":1,\"graph_name\":\"5%\"}\n"
              "{\"query\":0,\"query_name\":\"one\\tC\",\"graph\":2,\"graph_name\":\"a%41%2\"}\n");
    RunResult tsv = omvik_in(dir, "query db.txt q.txt --graphs --names");
    // The tokens are printed as they stand in the file, so a space or tab within a name cannot be
    // taken for a separator.
    EXPECT_EQ(tsv.out, "0\tethyl%20alcohol\n0\t5%25\n0\ta%41%2\n");
}

TEST(Conversions, AFolderThatTakesNoFileSaysWhereTheyCanGo) {
    TempDir dir;
    // The command opens this file as descriptor 3 and names it by its /proc path, so the
    // database's folder is one where no conversion can be put.
    write_file(dir.file("g.gspan"), "t # 0 a\nv 0 C\nv 1 O\ne 0 1 1\n");
    // A folder of /proc takes no new file, whoever runs the test.
    RunResult r = omvik_in(dir, "build -q /proc/self/fd/3 --from gspan 3< g.gspan");
    EXPECT_EQ(r.status, 2);
    // Skips the first line and compares the rest, which is the advice on where to go.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1),
              "omvik: /proc/self/fd/3: its folder takes no new file: --cache DIR keeps its conversion in DIR instead\n");
    // The test does not make the cache folder beforehand, so omvik has to.
    r = omvik_in(dir, "build -q /proc/self/fd/3 --from gspan --cache cache 3< g.gspan");
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
