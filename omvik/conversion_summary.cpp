/*
 * Builds the one-line summaries of a finished conversion or copy from its counts and time, leaving
 * the spelling of numbers to the human_numbers helpers.
 */
#include "conversion_summary.h"

#include "human_numbers.h"

namespace omvik {

std::string conversion_summary(std::uint64_t graphs, std::uint64_t skipped, double seconds) {
    return "converted " + counted(graphs, "graph", "graphs") + ", " + counted(skipped, "record", "records") +
           " skipped, " + seconds_text(seconds, 2);
}

std::string copy_summary(std::uint64_t bytes, double seconds) {
    return "copied " + megabytes(bytes) + ", " + seconds_text(seconds, 2);
}

}  // namespace omvik
