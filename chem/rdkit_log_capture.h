#pragma once
// RDKit's log lines ("SMILES Parse Error: ...", "Explicit valence for atom
// ...") kept for the record that caused them instead of printed: each thread
// gathers what its own RDKit calls logged, so that the lines of a bad record
// can be folded into the one line that reports it.

#include <string>
#include <vector>

namespace omvik {

// Points RDKit's error and warning logs at the per-thread buffers; its info
// and debug logs stay off. Once per process, before any RDKit call.
void capture_rdkit_logs();

// The lines the calling thread's RDKit calls logged since it last asked,
// without RDKit's "[hh:mm:ss] " time prefix; the buffer is emptied.
std::vector<std::string> take_rdkit_log_lines();

}  // namespace omvik
