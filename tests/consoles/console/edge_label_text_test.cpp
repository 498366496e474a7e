// A database and a query whose edges carry label suffixes (`0 1:=`) are, to
// both consoles, the same files without them: the same index bytes, the same
// matches and the same lines on standard output but for their timings.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

const char* const kLabelledDb =
    "#g0 3 C O C 2 0 1:= 1 2:-\n"
    "#g1 4 C C O N 4 0 1:%3A 1 2:= 2 3:ar 3 3:x\n"
    "#g2 2 N O 2 0 1:- 1 0:-\n"
    "#g3 3 C O C 2 0 1 1 2:=\n";
const char* const kLabelledQuery = "#q0 2 C O 1 0 1:=\n#q1 3 C O C 2 0 1 1 2:-\n";

// The text with every label suffix cut off.
std::string unlabelled(const std::string& text) { return std::regex_replace(text, std::regex(":[^ \n]*"), ""); }

// Standard output with its timings, which differ from run to run, blanked.
std::string without_timings(const std::string& out) { return std::regex_replace(out, std::regex(kSeconds), "T"); }

struct Answer {
    RunResult build, query;
    std::string index, matches;
};

Answer answer(const std::string& program, const std::string& db, const std::string& query) {
    TempDir dir;
    write_file(dir.file("db.txt"), db);
    write_file(dir.file("q.txt"), query);
    Answer a;
    a.build = run_in(dir.path(), program + " -b db.txt");
    a.query = run_in(dir.path(), program + " -f db.txt q.txt");
    a.index = read_file(dir.file("db.txt.index"));
    a.matches = read_file(dir.file("matches"));
    return a;
}

}  // namespace

TEST(EdgeLabelSuffixes, LeaveBothConsolesAnswersAsWithoutThem) {
    const struct {
        std::string program;
        bool finds;  // the node-set console takes a thread count first and answers no query
    } consoles[] = {{OMVIK_CONSOLE, true}, {std::string(OMVIK_CONSOLE_NODESETS) + " 1", false}};
    for (const auto& [program, finds] : consoles) {
        const Answer labelled = answer(program, kLabelledDb, kLabelledQuery);
        const Answer plain = answer(program, unlabelled(kLabelledDb), unlabelled(kLabelledQuery));
        EXPECT_EQ(labelled.build.status, 0) << program;
        EXPECT_EQ(labelled.build.status, plain.build.status) << program;
        EXPECT_EQ(labelled.query.status, plain.query.status) << program;
        EXPECT_EQ(without_timings(labelled.build.out), without_timings(plain.build.out)) << program;
        EXPECT_EQ(without_timings(labelled.query.out), without_timings(plain.query.out)) << program;
        EXPECT_EQ(labelled.build.err + labelled.query.err, plain.build.err + plain.query.err) << program;
        EXPECT_FALSE(labelled.index.empty()) << program;
        EXPECT_EQ(labelled.index, plain.index) << program;
        EXPECT_EQ(labelled.matches.empty(), !finds) << program;
        EXPECT_EQ(labelled.matches, plain.matches) << program;
    }
}
