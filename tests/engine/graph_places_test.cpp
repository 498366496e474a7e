// Graph offsets read from a sidecar's table block by block: a query reads
// the blocks it reaches, and a block that is damaged, or whose offsets do
// not ascend within the database, is refused alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/query/graph_places.h"

namespace {

constexpr std::size_t kPerBlock = omvik::GraphPlaces::kOffsetsPerBlock;

// Offsets 10 bytes apart, one per graph.
std::vector<uint64_t> spread(std::size_t graphs) {
    std::vector<uint64_t> offsets(graphs);
    for (std::size_t i = 0; i < graphs; ++i) offsets[i] = 10 * i;
    return offsets;
}

struct Table {
    std::string bytes;
    std::vector<uint64_t> sums;
};

Table table_of(const std::vector<uint64_t>& offsets) {
    Table table;
    EXPECT_TRUE(omvik::GraphPlaces(offsets).encode(table.bytes, table.sums));
    return table;
}

omvik::GraphPlaces placed(const Table& table, std::size_t graphs, uint64_t database_size) {
    return omvik::GraphPlaces(reinterpret_cast<const unsigned char*>(table.bytes.data()), graphs, table.sums,
                              database_size);
}

TEST(GraphPlaces, ReadsBackWhatItEncodes) {
    const std::size_t graphs = 2 * kPerBlock + 7;
    const Table table = table_of(spread(graphs));
    ASSERT_EQ(table.sums.size(), 3u);
    std::vector<uint64_t> read;
    ASSERT_TRUE(placed(table, graphs, 10 * graphs).read_all(read));
    EXPECT_EQ(read, spread(graphs));
}

TEST(GraphPlaces, RefusesOnlyTheBlockThatIsWrong) {
    const std::size_t graphs = 2 * kPerBlock + 7;
    const std::vector<uint64_t> good = spread(graphs);
    std::vector<uint64_t> descending = good, beyond = good, at_boundary = good;
    descending[kPerBlock + 3] = descending[kPerBlock + 2];
    beyond[kPerBlock + 5] = 10 * graphs;
    // The first offset of a block must still lie past the last of the block before.
    at_boundary[kPerBlock] = at_boundary[kPerBlock - 1];
    Table flipped = table_of(good);
    flipped.bytes[8 * (kPerBlock + 1)] ^= 1;
    const struct {
        const char* name;
        Table table;
    } cases[] = {{"a byte changed", flipped},
                 {"offsets not ascending", table_of(descending)},
                 {"an offset past the database", table_of(beyond)},
                 {"not ascending across blocks", table_of(at_boundary)}};
    for (const auto& c : cases) {
        const omvik::GraphPlaces places = placed(c.table, graphs, 10 * graphs);
        uint64_t offset = 0;
        EXPECT_TRUE(places.get(kPerBlock - 1, offset)) << c.name;
        EXPECT_EQ(offset, 10 * (kPerBlock - 1)) << c.name;
        EXPECT_TRUE(places.get(graphs - 1, offset)) << c.name;
        EXPECT_FALSE(places.get(kPerBlock + 1, offset)) << c.name;
        std::vector<uint64_t> all;
        EXPECT_FALSE(places.read_all(all)) << c.name;
        std::string out = "kept";
        std::vector<uint64_t> sums;
        EXPECT_FALSE(places.encode(out, sums)) << c.name;
        EXPECT_EQ(out, "kept") << c.name;
    }
}

}  // namespace
