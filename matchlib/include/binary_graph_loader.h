#pragma once

#include <istream>
#include <ostream>

#include "argedit.h"
#include "argraph.h"

// Graph topology in a compact binary form: 16-bit little-endian words, the
// node count N, then for each node its out-edge count and that many target
// numbers. No attributes, header or padding.
//
// Loading fills the loader itself, which then serves as a GraphFeed whose
// attributes are all null. Stream state is not checked: past the end every
// byte reads as 0xFF.
class BinaryGraphLoader : public ARGEdit {
public:
    // Reads one graph from the current position and leaves the stream right
    // after it. Targets may come in any order. Ends the process through
    // error() on a repeated target, and on a target of N or more once the
    // whole graph has been read.
    explicit BinaryGraphLoader(std::istream& in);

    // Writes g at the current position, each node's targets ascending.
    static void write(std::ostream& out, ARGraph_impl& g);

private:
    static unsigned int readWord(std::istream& in);
    static void writeWord(std::ostream& out, unsigned int w);
};
