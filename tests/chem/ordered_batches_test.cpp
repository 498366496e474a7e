// Batches converted on several threads come back in the order they were
// read, however long each takes, and a stop drops what follows.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "chem/ordered_batches.h"

namespace {

std::vector<int> run(unsigned threads, int batches, int stop_after) {
    int next = 0;
    std::vector<int> taken;
    omvik::convert_in_order<int, int>(
        threads, 2 * std::size_t{threads},
        [&](int& batch) {
            if (next == batches) return false;
            batch = next++;
            return true;
        },
        [](const int& batch, int& result) {
            // Later batches often finish first.
            std::mt19937 random(static_cast<unsigned>(batch));
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
            result = batch * 10;
        },
        [&](int& result) {
            taken.push_back(result);
            return static_cast<int>(taken.size()) != stop_after;
        });
    return taken;
}

TEST(OrderedBatches, TakesResultsInTheOrderTheBatchesWereRead) {
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) expected.push_back(i * 10);
    for (unsigned threads : {1u, 2u, 8u}) EXPECT_EQ(run(threads, 200, -1), expected) << threads << " threads";
}

TEST(OrderedBatches, StopsAtTheResultThatSaysSo) {
    for (unsigned threads : {1u, 8u}) EXPECT_EQ(run(threads, 200, 3), (std::vector<int>{0, 10, 20})) << threads;
    EXPECT_EQ(run(8, 0, -1), std::vector<int>{});
}

}  // namespace
