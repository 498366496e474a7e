#pragma once
// The texts both console programs print for a command line they cannot run.

// The three usage lines.
void usage();
namespace omvik {

// The "Too few parameters." text, then the usage lines.
void too_few_parameters();

}  // namespace omvik
