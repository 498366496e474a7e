// Any bytes as a manifest: the reader either takes them or says what is
// wrong, and must not crash, hang or run into undefined behaviour. What it
// takes holds together: every shard a file of the manifest's own folder,
// graph numbers that follow on, and a manifest written from what was read
// that is the very bytes read (the format has one spelling of each value).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "omvik/shards/manifest.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;  // longer manifests only take longer
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<omvik::ManifestShard> shards;
    const std::string problem = omvik::parse_manifest(text, shards);
    if (!problem.empty()) return 0;
    int64_t next_graph = 0;
    for (const omvik::ManifestShard& shard : shards) {
        if (!omvik::is_folder_file_name(shard.name) || shard.first_graph != next_graph) std::abort();
        next_graph += static_cast<int64_t>(shard.graphs);
    }
    if (shards.empty() || omvik::manifest_text(shards) != text) std::abort();

    omvik::Manifest manifest;
    if (!omvik::read_manifest(write_input_file(data, size), manifest).empty() || manifest.shards.size() != shards.size() ||
        manifest.graphs() != next_graph)
        std::abort();
    return 0;
}
