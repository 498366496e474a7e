#pragma once
// How a conversion says its bad records: one line each, ending with what
// becomes of the record (record_problem.h). Under the skipping rule the
// lines are held back while no record of the file has given a graph: a
// file whose first 1,000 records are all bad was almost surely read as the
// wrong format (a text database read as SMILES), and one line saying so
// serves better than a line per record and an empty conversion. At most
// 1 MiB of lines is held: beyond, the held lines are said.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/file_format.h"
#include "formats/record_problem.h"

namespace omvik {

class BadRecordLines {
public:
    static constexpr uint64_t kLimit = 1000;
    static constexpr std::size_t kMaxHeldBytes = std::size_t{1} << 20;

    // `say` says one line about the file read as `format`.
    BadRecordLines(GraphFormat format, BadRecordRule rule, std::function<void(const std::string&)> say)
        : format_(format), rule_(rule), say_(std::move(say)) {}

    // A bad record, described by `what` (describe()): said, or held. False
    // when the conversion must stop, said: the rule is not to skip, or this
    // is the kLimit-th bad record before any graph (the held lines are then
    // dropped for the one line "does not read as SMILES: the first 1,000
    // records are all bad; nothing was written").
    bool bad(const std::string& what);
    // A record gave a graph: the held lines are said.
    void graph();
    // The end of the file: the lines still held are said.
    void end() { graph(); }

private:
    void say_held();

    GraphFormat format_;
    BadRecordRule rule_;
    std::function<void(const std::string&)> say_;
    std::vector<std::string> held_;
    std::size_t held_bytes_ = 0;
    uint64_t leading_ = 0;  // bad records before any graph
    bool graph_seen_ = false;
};

}  // namespace omvik
