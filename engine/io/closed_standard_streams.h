#pragma once
// Whether omvik was started with standard input or standard output closed
// (`<&-`, `>&-`). prepare_standard_streams then opens them on /dev/null,
// where reading finds nothing and writing loses everything without an
// error: what was closed is noted first, so that a command can say so.

namespace omvik {

// Notes which of descriptors 0 and 1 are closed; called once, first.
void note_closed_standard_streams();

bool standard_input_was_closed();
bool standard_output_was_closed();

}  // namespace omvik
