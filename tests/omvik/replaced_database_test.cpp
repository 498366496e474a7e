// A database and its index renamed over while a query runs: the query reads
// the files it opened, so its answer is that version's, on any number of
// threads. An index cut short in place under it fails the query, said.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "omvik/build/database_build.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_part.h"
#include "omvik/query/query_files.h"
#include "omvik/query/query_runner.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;

// Graphs 0..count-1; graph g is a C-O edge when g % period == 0, else C-N.
std::string database(int count, int period) {
    std::string text;
    for (int g = 0; g < count; ++g) text += graph_text("g" + std::to_string(g), {"C", g % period == 0 ? "O" : "N"}, {{0, 1}});
    return text;
}

void build(const std::string& db) {
    omvik::BuildOptions options;
    options.db = db;
    options.progress.quiet = true;
    ASSERT_TRUE(omvik::build_database_index(options, omvik::Reporter(), false));
}

// Every C-O match of `part`, on `threads` threads, with the status.
std::string answer(omvik::DatabasePart& part, unsigned threads, int& status) {
    std::vector<omvik::QueryGraph> queries;
    const omvik::Reporter report;
    EXPECT_TRUE(omvik::read_query_text(graph_text("q", {"C", "O"}, {{0, 1}}), "q.txt", part.labels, false, report, queries));
    omvik::RunSettings settings;
    settings.threads = threads;
    omvik::StringTarget target;
    omvik::ExitStatus exit;
    {
        omvik::OutputBuffer out(target);
        omvik::answer_queries({{&part}, &queries, {}}, settings, out, nullptr, report, exit, {});
    }
    status = exit.code();
    return target.bytes;
}

TEST(ADatabaseReplacedAfterTheQueryOpenedIt, IsAnsweredFromTheVersionOpened) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TempDir dir;
        const std::string db = dir.file("db.txt");
        // Enough candidates that the threads share them.
        write_file(db, database(600, 2));
        build(db);
        omvik::QueryOptions options;
        options.progress.quiet = true;
        auto opened = omvik::open_database_part(db, options, omvik::Reporter());
        ASSERT_TRUE(opened);
        auto fresh = omvik::open_database_part(db, options, omvik::Reporter());
        int expected_status = 0;
        const std::string expected = answer(*fresh, 1, expected_status);
        ASSERT_EQ(expected_status, 0);

        // Another version renamed in with its own index: every graph another.
        write_file(dir.file("new.txt"), database(600, 3));
        ASSERT_EQ(std::rename(dir.file("new.txt").c_str(), db.c_str()), 0);
        build(db);

        int status = 0;
        // Compared whole, not printed: hundreds of lines.
        EXPECT_TRUE(answer(*opened, threads, status) == expected);
        EXPECT_EQ(status, 0);
    }
}

TEST(AnIndexOverwrittenInPlaceUnderAQuery, FailsTheQuerySayingSo) {
    struct Case {
        const char* what;
        bool sidecar;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"the index read through its sidecar", true, "db.txt.index", "the index changed under the query"},
        {"the index read whole", false, "db.txt.index", "the index changed under the query"},
        {"the sidecar", true, "db.txt.index.omvik", "the index's sidecar changed under the query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string db = dir.file("db.txt");
        write_file(db, database(600, 2));
        build(db);
        if (!c.sidecar) std::remove(dir.file("db.txt.index.omvik").c_str());
        EXPECT_EXIT(
            {
                omvik::QueryOptions options;
                options.progress.quiet = true;
                auto part = omvik::open_database_part(db, options, omvik::Reporter());
                if (!part) std::exit(3);
                // What cp does to a file it overwrites: cut, then written again.
                write_file(dir.file(c.file), "");
                int status = 0;
                answer(*part, 1, status);
                std::exit(0);
            },
            ::testing::ExitedWithCode(2), std::string("omvik: .*/") + c.file + ": " + c.message);
    }
}

}  // namespace
