/*
 * Appends the state of an index and of the files beside it to a text the caller is gathering,
 * either as lines for people or as JSON fields. The JSON functions write no braces, so the caller
 * opens and closes the object.
 */
#include "omvik/output/index_state_lines.h"

#include "omvik/output/human_numbers.h"
#include "omvik/output/json_text.h"

namespace omvik {

void append_index_line(std::string& text, const std::string& index_file, const IndexState& state) {
    text += index_file + ": " + state_name(state.kind);
    if (!state.reason.empty()) text += " (" + state.reason + ")";
    // Stale counts as loaded too: 8,700,000 bytes and 1,790 paths add ", 8.7 MB, 1,790 paths".
    if (state.kind == IndexState::Kind::fresh || state.kind == IndexState::Kind::stale)
        text += ", " + megabytes(state.bytes) + ", " + counted(state.paths, "path", "paths");
    text += "\n";
}

void append_sidecar_line(std::string& text, const std::string& sidecar_file, const SidecarCheck& sidecar) {
    text += sidecar_file + ": " + sidecar_state_name(sidecar.state);
    if (!sidecar.reason.empty() && sidecar.state != SidecarCheck::State::missing) text += " (" + sidecar.reason + ")";
    text += "\n";
}

// Starts without a comma, unlike append_beside_fields, so the caller separates it from any field
// before it. Bytes and paths are written whatever the state.
void append_index_fields(std::string& text, const IndexState& state, const std::string& reason) {
    text += "\"index_state\":\"" + std::string(state_name(state.kind)) + "\",\"index_reason\":";
    append_json_string(text, reason);
    text += ",\"index_bytes\":" + std::to_string(state.bytes) + ",\"index_paths\":" + std::to_string(state.paths);
}

// The key goes in unescaped and must need no JSON escaping; the file name and reason are quoted by
// append_json_string. Unlike the line for people, a missing file keeps its reason here.
void append_beside_fields(std::string& text, const std::string& key, const std::string& file, const SidecarCheck& check) {
    text += ",\"" + key + "\":";
    append_json_string(text, file);
    text += ",\"" + key + "_state\":\"" + std::string(sidecar_state_name(check.state)) + "\",\"" + key + "_reason\":";
    append_json_string(text, check.reason);
}

void append_sidecar_fields(std::string& text, const std::string& sidecar_file, const SidecarCheck& sidecar) {
    append_beside_fields(text, "sidecar", sidecar_file, sidecar);
}

}  // namespace omvik
