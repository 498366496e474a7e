#pragma once
// How an index and its sidecar stand, as `omvik info` writes it for one
// database and for each shard of a manifest: a line each for people, fields
// for JSON.

#include <string>

#include "engine/query/index_sidecar.h"
#include "engine/query/index_state.h"

namespace omvik {

// "FILE: state (reason), size, paths" and a newline; size and paths only for
// an index that loaded.
void append_index_line(std::string& text, const std::string& index_file, const IndexState& state);
// "FILE: state (reason)" and a newline; a missing sidecar has no reason.
void append_sidecar_line(std::string& text, const std::string& sidecar_file, const SidecarCheck& sidecar);

// "index_state", "index_reason", "index_bytes" and "index_paths", with
// `reason` in place of the state's own.
void append_index_fields(std::string& text, const IndexState& state, const std::string& reason);
// ,"KEY", "KEY_state" and "KEY_reason" of a file beside the index.
void append_beside_fields(std::string& text, const std::string& key, const std::string& file, const SidecarCheck& check);
// ,"sidecar", "sidecar_state" and "sidecar_reason".
void append_sidecar_fields(std::string& text, const std::string& sidecar_file, const SidecarCheck& sidecar);

}  // namespace omvik
