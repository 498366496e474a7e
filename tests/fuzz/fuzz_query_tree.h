#pragma once
// A small query tree over labels 0..3 with counted paths at every level, for
// the fuzz targets that filter an index.

#include <cstdint>

#include "engine/paths/ocp_tree.h"

inline void fill_query(OCPTree& query) {
    for (int32_t a = 0; a < 4; ++a) {
        OCPTreeNode* first = query.root->add_child(a);
        first->path_end = a % 2 == 0;
        first->graphs_infos[0] = 1;
        for (int32_t b = 0; b < 4; ++b) {
            OCPTreeNode* second = first->add_child(b);
            second->path_end = true;
            second->graphs_infos[0] = static_cast<uint64_t>(b);
            second->add_child(a)->path_end = true;
        }
    }
}
