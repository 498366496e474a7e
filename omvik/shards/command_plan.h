#pragma once
// A plan: one self-contained shell command a line, one per shard, for GNU
// parallel, a Slurm job array or any runner. Every path in it is absolute
// and single-quoted, so that a line means the same from any folder and its
// words are never expanded by the shell; the plan assumes the manifest's
// folder is at the same path wherever a line runs.

#include <functional>
#include <string>
#include <vector>

#include "omvik/output/reporter.h"
#include "omvik/shards/manifest.h"
#include "omvik/shards/shell_quote.h"

namespace omvik {

// This program's own path, as the system knows it (/proc/self/exe);
// "omvik" when that cannot be read.
std::string this_program();

// `path` made absolute against the working folder, links left as they are.
std::string absolute_path(const std::string& path);

// One line per shard of `manifest`: "PROGRAM COMMAND MANIFEST --shard N",
// then what `rest` adds for that command.
std::vector<ShellLine> shard_plan_lines(const Manifest& manifest, const std::string& command,
                                        const std::function<void(ShellLine&)>& rest);

// Writes each line and a '\n' to standard output; the exit status: 0, or 2
// after saying that standard output could not be written.
int print_lines(const std::vector<std::string>& lines, const Reporter& report);

// print_lines for a plan's lines. A line with a
// value holding a control byte (a newline would cut it in two, and the
// second part would run as a command of its own) is refused first, the
// value said, and nothing is written.
int print_plan(const std::vector<ShellLine>& lines, const Reporter& report);

}  // namespace omvik
