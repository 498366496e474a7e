/*
 * Runs error in a death-test child process, matching exit code 1 and the formatted message.
 */
#include <gtest/gtest.h>

#include "argraph.h"
#include "test_graphs.h"

namespace {

TEST(Error, PrintsThePrefixTheFormattedMessageAndANewlineThenExitsWithOne) {
    EXPECT_EXIT(error("Bad param %d in %s", 2, "InsertEdge"), ::testing::ExitedWithCode(1),
                error_output("Bad param 2 in InsertEdge"));
}

}  // namespace
