/*
 * Builds the closing line of a conversion from pieces that end in a comma and a space, so the
 * valence piece can drop out: 1 graph, none skipped, 0.314 s gives "converted 1 graph, 0 records
 * skipped, 0.31 s".
 */
#include "omvik/output/conversion_summary.h"

#include "omvik/output/human_numbers.h"

namespace omvik {

std::string conversion_summary(std::uint64_t graphs, std::uint64_t skipped, std::uint64_t without_valence_check,
                               double seconds) {
    std::string text =
        "converted " + counted(graphs, "graph", "graphs") + ", " + counted(skipped, "record", "records") + " skipped, ";
    if (without_valence_check > 0)
        text += counted(without_valence_check, "record", "records") + " read without valence checks, ";
    return text + seconds_text(seconds, 2);
}

std::string copy_summary(std::uint64_t bytes, double seconds) {
    return "copied " + megabytes(bytes) + ", " + seconds_text(seconds, 2);
}

}  // namespace omvik
