#pragma once
// The index file of omvik_console through stream operators: the dictionary
// section, then the path tree with per graph an 8-byte occurrence count.
// Readers trust every count; a field whose bytes run out keeps what it got
// over its starting zero.

#include <istream>
#include <ostream>

#include "engine/indexing/index_writer.h"
#include "engine/paths/ocp_tree.h"
#include "engine/reader/label_map.h"

using OMVKIndex = omvik::BasicOMVKIndex<OCPTree>;


class OCPTreeLoaderListener {
public:
    virtual void loaded_node(OCPTreeNode& node) = 0;

protected:
    ~OCPTreeLoaderListener() = default;
};

class DefaultOCPTLoaderListener final : public OCPTreeLoaderListener {
public:
    void loaded_node(OCPTreeNode&) override {}
};

std::ostream& operator<<(std::ostream& out, OMVKIndex& index);
std::ostream& operator<<(std::ostream& out, LabelMap& labels);
std::ostream& operator<<(std::ostream& out, OCPTree& tree);
std::ostream& operator<<(std::ostream& out, OCPTreeNode& node);
std::ostream& operator<<(std::ostream& out, OCPTNGraphsInfos& infos);

std::istream& operator>>(std::istream& in, OMVKIndex& index);
std::istream& operator>>(std::istream& in, LabelMap& labels);
std::istream& operator>>(std::istream& in, OCPTree& tree);
std::istream& operator>>(std::istream& in, OCPTreeNode& node);
std::istream& operator>>(std::istream& in, OCPTNGraphsInfos& infos);
