// Query nodes with a label pattern, resolved against each database part's
// own dictionary as the queries are prepared for it: a node accepts every
// label of the part whose element is the pattern's, and a pattern that
// finds one label is that label alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "omvik/build/database_build.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_part.h"
#include "omvik/query/label_patterns.h"
#include "omvik/query/query_files.h"
#include "omvik/query/query_runner.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;

std::unique_ptr<omvik::DatabasePart> opened(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string db = dir.file(name);
    write_file(db, text);
    omvik::BuildOptions build;
    build.db = db;
    build.progress.quiet = true;
    EXPECT_TRUE(omvik::build_database_index(build, omvik::Reporter(), false));
    omvik::QueryOptions options;
    options.progress.quiet = true;
    return omvik::open_database_part(db, options, omvik::Reporter());
}

// The --graphs records of `inputs`, whose answer must succeed.
std::string graphs_found(const omvik::RunInputs& inputs) {
    omvik::RunSettings settings;
    settings.mode = omvik::ResultMode::graphs;
    omvik::StringTarget target;
    omvik::ExitStatus exit;
    {
        omvik::OutputBuffer out(target);
        omvik::answer_queries(inputs, settings, out, nullptr, omvik::Reporter(), exit, {});
    }
    EXPECT_EQ(exit.code(), 0);
    return target.bytes;
}

}  // namespace

TEST(LabelPatterns, AcceptTheLabelsOfTheirElementsInTheDictionary) {
    LabelMap labels;
    for (const char* label : {"C", "N+", "O-", "N", "Na+", "Fe+3", "n", "N-2", "+", "C13"}) labels.getLabel(label);
    struct Case {
        std::vector<std::string> elements;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {{"N"}, {1, 3, 7}},    // not Na+, nor the aromatic n of element+aromatic labels
        {{"C", "Fe"}, {0, 5}},  // digits without a sign are no charge

        {{"+"}, {8}},
        {{"S"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(omvik::accepted_labels({0, c.elements}, labels), c.ids) << c.elements[0];
}

TEST(LabelPatterns, ResolveInEachPartsOwnIdsAndAnswerOverEveryPart) {
    TempDir dir;
    // The parts learn their labels in different orders.
    auto first = opened(dir, "first.txt",
                        graph_text("neutral", {"N", "C"}, {{0, 1}}) + graph_text("charged", {"N+", "C"}, {{0, 1}}) +
                            graph_text("other", {"O", "C"}, {{0, 1}}));
    auto second = opened(dir, "second.txt",
                         graph_text("anion", {"C", "N-"}, {{0, 1}}) + graph_text("alone", {"N"}, {}) +
                             graph_text("neutral", {"C", "N"}, {{0, 1}}));
    ASSERT_TRUE(first && second);
    second->first_graph = 3;

    std::vector<omvik::QueryGraph> queries;
    const omvik::Reporter report;
    ASSERT_TRUE(omvik::read_query_text(graph_text("NC", {"N", "C"}, {{0, 1}}) + graph_text("N+C", {"N+", "C"}, {{0, 1}}) +
                                           graph_text("OC", {"O", "C"}, {{0, 1}}),
                                       "q.txt", first->labels, false, report, queries));
    queries[0].label_patterns.push_back({0, {"N"}});
    queries[2].label_patterns.push_back({0, {"O"}});  // one O label in the first part, none in the second
    ASSERT_TRUE(omvik::any_label_patterns(queries));
    omvik::RunInputs inputs{{first.get(), second.get()}, &queries, {}};
    for (omvik::DatabasePart* part : inputs.parts)
        inputs.part_queries.push_back(omvik::relabel_queries(queries, first->labels, *part));

    EXPECT_TRUE(inputs.query_label_sets(0, 0) && inputs.query_label_sets(1, 0));
    EXPECT_FALSE(inputs.query_label_sets(0, 1));
    EXPECT_FALSE(inputs.query_label_sets(0, 2));
    EXPECT_EQ(inputs.query(0, 2).nodes.at(0).label, first->labels.getLabel("O"));

    EXPECT_EQ(graphs_found(inputs), "0\t0\n0\t1\n0\t3\n0\t5\n1\t1\n2\t2\n");
}

TEST(LabelPatterns, ResolveInAPartLackingTheWrittenLabelWithoutAddingToItsDictionary) {
    TempDir dir;
    auto part = opened(dir, "charged.txt", graph_text("ammonium", {"C", "N+"}, {{0, 1}}));
    ASSERT_TRUE(part);
    const LabelMap before = part->labels;

    // Read with another part's labels, as a shard after the first is.
    LabelMap read_with;
    std::vector<omvik::QueryGraph> queries;
    const omvik::Reporter report;
    ASSERT_TRUE(omvik::read_query_text(graph_text("CN", {"C", "N"}, {{0, 1}}) + graph_text("CS", {"C", "S"}, {{0, 1}}),
                                       "q.txt", read_with, false, report, queries));
    queries[0].label_patterns.push_back({1, {"N"}});
    omvik::RunInputs inputs{{part.get()}, &queries, {}};
    inputs.part_queries.push_back(omvik::relabel_queries(queries, read_with, *part));

    // Other answers read the dictionary meanwhile: it stays as it was.
    EXPECT_EQ(part->labels.ids, before.ids);
    EXPECT_EQ(inputs.query(0, 0).nodes.at(1).label, part->labels.getLabel("N+"));
    EXPECT_GE(inputs.query(0, 1).nodes.at(1).label, static_cast<int>(before.ids.size()));

    EXPECT_EQ(graphs_found(inputs), "0\t0\n");
}
