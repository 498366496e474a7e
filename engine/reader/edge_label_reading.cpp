/*
 * Turns the label suffixes of a graph's edges into label ids during scan_graph. Either public call
 * installs both member pointers; the scan then hands each edge it reads to take_edge_label and
 * calls settle_labels once the graph's tokens end. Labels carry reader-local ids until then.
 */
#include <string>
#include <string_view>

#include "engine/reader/edge_labels.h"
#include "engine/reader/graph_reader.h"

void GraphReader_gff::learn_edge_labels(omvik::EdgeLabelIds& ids) {
    learning_ = &ids;
    take_label_ = &GraphReader_gff::take_edge_label;
    settle_labels_ = &GraphReader_gff::settle_labels;
}

void GraphReader_gff::read_edge_labels_against(const omvik::EdgeLabelIds& ids) {
    against_ = &ids;
    take_label_ = &GraphReader_gff::take_edge_label;
    settle_labels_ = &GraphReader_gff::settle_labels;
}

bool GraphReader_gff::take_edge_label(int source, int target, std::string_view token) {
    const omvik::EdgeLabelSuffix suffix = omvik::edge_label_suffix(token);
    if (!suffix.found) return true;
    if (suffix.label.empty()) {
        last_stop_ = omvik::ReadStop::empty_edge_label;
        stopped_at(token);
        return false;
    }
    const int32_t seen = seen_edge_labels_.learn(suffix.label);
    // A label new to the reader gets the id seen_as_.size(), so the two grow in step and each text
    // is looked up in the caller's ids once.
    if (static_cast<std::size_t>(seen) == seen_as_.size())
        seen_as_.push_back(learning_ ? learning_->learn(suffix.label) : against_->find(suffix.label));
    labelled_.push_back({source, target, seen});
    return true;
}

// Settles the graph's labelled edges and turns them into the ids asked for.
bool GraphReader_gff::settle_labels() {
    omvik::LabelledEdge clash[2];
    if (!omvik::settle_edge_labels(labelled_, clash)) {
        last_stop_ = omvik::ReadStop::edge_label_clash;
        stop_offset_ = header_offset_;
        stop_token_ = std::to_string(clash[0].a) + " " + std::to_string(clash[0].b) + "' both '" +
                      seen_edge_labels_.text(clash[0].label) + "' and '" + seen_edge_labels_.text(clash[1].label);
        return false;
    }
    // Translated only after the clash check: two different labels unknown to against_ both become
    // kOtherEdgeLabel and would compare equal.
    for (omvik::LabelledEdge& edge : labelled_) edge.label = seen_as_[static_cast<std::size_t>(edge.label)];
    return true;
}
