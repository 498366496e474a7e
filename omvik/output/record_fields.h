#pragma once
// What omvik merge reads back of the result records (result_writer.h): the
// query number every record begins with, by which the records of the shards
// are put back in order, and the count of a total, which the merge adds up
// over the shards. Lines are given without their '\n'.

#include <cstdint>
#include <string>
#include <string_view>

#include "omvik/output/result_writer.h"

namespace omvik {

// The Q of a record: TSV "Q<TAB>…", JSONL {"query":Q,…}. False when the
// line does not begin so.
bool record_query(std::string_view line, OutputFormat format, uint64_t& query);

// The G of a record that names its graph by number: TSV "Q<TAB>G<TAB>…" or
// "Q<TAB>G", JSONL {"query":Q,"query_name":"…","graph":G,…}. False when the
// line does not hold one there.
bool record_graph(std::string_view line, OutputFormat format, uint64_t& graph);

// A total record cut before its count: TSV "Q<TAB>" and N; JSONL everything
// up to `"count":`, then N and the closing '}'. False when the line does
// not end so.
bool split_total(std::string_view line, OutputFormat format, std::string_view& head, uint64_t& count);

// The total record whose head split_total gave, with `count` as its count.
std::string total_record(std::string_view head, OutputFormat format, uint64_t count);

}  // namespace omvik
