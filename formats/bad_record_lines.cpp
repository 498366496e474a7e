/*
 * Sorts each bad record's line into one of three outcomes: said at once, held, or dropped for a
 * single verdict that stops the conversion. Lines wait in held_ until graph() releases them; from
 * then on bad() says each directly.
 */
#include "formats/bad_record_lines.h"

namespace omvik {

namespace {

const char* format_noun(GraphFormat format) {
    switch (format) {
        case GraphFormat::text: return "a text database";
        case GraphFormat::gspan: return "gspan";
        case GraphFormat::smiles: return "SMILES";
        case GraphFormat::sdf: return "an SD file";
    }
    return "a text database";
}

}  // namespace

bool BadRecordLines::bad(const std::string& what) {
    std::string line = what + consequence(rule_);
    if (rule_ != BadRecordRule::skip) {
        say_(line);
        return false;
    }
    if (graph_seen_) {
        say_(line);
        return true;
    }
    // leading_ keeps counting when the byte limit empties held_, so the 1,000th bad record still
    // stops the conversion, though lines already said stay said.
    if (++leading_ == kLimit) {
        held_.clear();
        say_(std::string("does not read as ") + format_noun(format_) +
             ": the first 1,000 records are all bad; nothing was written");
        return false;
    }
    held_bytes_ += line.size();
    held_.push_back(std::move(line));
    // Lines of huge records are said rather than held.
    if (held_bytes_ > kMaxHeldBytes) say_held();
    return true;
}

void BadRecordLines::graph() {
    graph_seen_ = true;
    say_held();
}

void BadRecordLines::say_held() {
    for (const std::string& line : held_) say_(line);
    held_.clear();
    held_bytes_ = 0;
}

}  // namespace omvik
