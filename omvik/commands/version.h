#pragma once
// omvik --version: omvik's version, and where omvik-chem is found, its own
// line with the RDKit version it reads molecules with.

namespace omvik {

// Writes the lines on standard output; the exit status: 0, or 2 when the
// helper is found but does not answer (what went wrong said on standard
// error, by the helper or here).
int run_version();

}  // namespace omvik
