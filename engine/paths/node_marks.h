#pragma once
// Per-node flags keyed by node number, reading false until set. Numbers
// 0..n-1 (every declared node) live in an array; any other number, such as
// the -1 of a node created only by an edge, lives in a map.

#include <cstddef>
#include <map>
#include <vector>

namespace omvik {

class NodeMarks {
public:
    explicit NodeMarks(std::size_t dense_count) : dense_(dense_count, 0) {}

    bool get(int number) {
        if (number >= 0 && static_cast<std::size_t>(number) < dense_.size()) return dense_[static_cast<std::size_t>(number)] != 0;
        return sparse_[number];
    }
    void set(int number, bool value) {
        if (number >= 0 && static_cast<std::size_t>(number) < dense_.size())
            dense_[static_cast<std::size_t>(number)] = value;
        else
            sparse_[number] = value;
    }

private:
    std::vector<char> dense_;
    std::map<int, bool> sparse_;
};

}  // namespace omvik
