#ifndef MATCHLIB_TEST_GRAPHS_H
#define MATCHLIB_TEST_GRAPHS_H

// Small helpers shared by the matching-library tests: graphs from edge
// lists, an integer-equality comparator, and the expected reports of error()
// and of a failed library assertion, as regular expressions.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "argedit.h"
#include "argraph.h"

typedef std::vector<std::pair<int, int>> EdgeList;

// Both directions of each listed pair, for undirected shapes.
inline EdgeList both_ways(const EdgeList& edges) {
    EdgeList result;
    for (const auto& e : edges) {
        result.push_back(e);
        result.push_back({e.second, e.first});
    }
    return result;
}

// A graph of n nodes with the given edges; attributes are taken from the
// vectors when given, else null.
inline std::unique_ptr<ARGraph_impl> make_graph(int n, const EdgeList& edges,
                                                const std::vector<void*>& node_attrs = {},
                                                const std::vector<void*>& edge_attrs = {}) {
    ARGEdit ed;
    for (int i = 0; i < n; i++)
        ed.InsertNode(node_attrs.empty() ? nullptr : node_attrs[static_cast<size_t>(i)]);
    for (size_t k = 0; k < edges.size(); k++)
        ed.InsertEdge(static_cast<node_id>(edges[k].first), static_cast<node_id>(edges[k].second),
                      edge_attrs.empty() ? nullptr : edge_attrs[k]);
    return std::make_unique<ARGraph<int, void>>(&ed);
}

// Compares attributes that point to ints.
class IntEqual : public AttrComparator {
public:
    bool compatible(void* attr1, void* attr2) override {
        return *static_cast<int*>(attr1) == *static_cast<int*>(attr2);
    }
};

inline std::string regex_escape(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos)
            result += '\\';
        result += c;
    }
    return result;
}

// The whole standard error of error() with this formatted message.
inline std::string error_output(const std::string& message) {
    return "^ERROR: " + regex_escape(message) + "\n$";
}

// The part of a failed assertion's report that names the expression.
inline std::string assertion_failure(const std::string& expression) {
    return "Assertion `" + regex_escape(expression) + "' failed";
}

// Names each case of a parameterized test after the case's name field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

#endif
