#pragma once
// Occurrence counts of one path-tree node: graph number -> count, in
// ascending graph number. Held as two parallel sorted arrays: the builders
// meet graphs in ascending order, so a new entry is an append.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace omvik {
class OutputBuffer;
}  // namespace omvik

class OCPTNGraphsInfos {
public:
    std::size_t size() const { return graphs_.size(); }
    bool empty() const { return graphs_.empty(); }
    int32_t graph(std::size_t i) const { return graphs_[i]; }
    uint64_t count(std::size_t i) const { return counts_[i]; }

    // The count of `graph_no`, created at 0 when absent.
    uint64_t& operator[](int32_t graph_no) {
        if (!graphs_.empty() && graphs_.back() == graph_no) return counts_.back();
        if (graphs_.empty() || graphs_.back() < graph_no) {
            graphs_.push_back(graph_no);
            counts_.push_back(0);
            return counts_.back();
        }
        std::size_t at = lower_bound(graph_no);
        if (at == graphs_.size() || graphs_[at] != graph_no) {
            graphs_.insert(graphs_.begin() + static_cast<std::ptrdiff_t>(at), graph_no);
            counts_.insert(counts_.begin() + static_cast<std::ptrdiff_t>(at), 0);
        }
        return counts_[at];
    }

    // The position of `graph_no`, or size() when it has no entry.
    std::size_t find(int32_t graph_no) const {
        if (!graphs_.empty() && graphs_.back() == graph_no) return graphs_.size() - 1;
        std::size_t at = lower_bound(graph_no);
        return at != graphs_.size() && graphs_[at] == graph_no ? at : graphs_.size();
    }

    // Adds an entry unless `graph_no` already has one (the first one stays).
    void insert(int32_t graph_no, uint64_t count) {
        if (graphs_.empty() || graphs_.back() < graph_no || find(graph_no) == size()) (*this)[graph_no] = count;
    }

private:
    std::size_t lower_bound(int32_t graph_no) const {
        return static_cast<std::size_t>(std::lower_bound(graphs_.begin(), graphs_.end(), graph_no) - graphs_.begin());
    }

    std::vector<int32_t> graphs_;
    std::vector<uint64_t> counts_;
};

// The entries of a node record of the console's index: entry count, then per
// entry a 4-byte graph number and an 8-byte count.
namespace omvik {

void write_graphs_infos(OutputBuffer& out, const OCPTNGraphsInfos& infos);

}  // namespace omvik
