/*
 * Builds the shell lines that run one command on each shard of a manifest, and prints lines to
 * standard output. shard_plan_lines fixes the program and manifest paths once, then lets a
 * callback add the command's own options to every line. print_plan checks all lines before
 * print_lines writes the first, so a refused plan leaves no partial output for a runner to start
 * on.
 */
#include "omvik/shards/command_plan.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/io/output_buffer.h"
#include "engine/io/output_destination.h"
#include "omvik/output/exit_status.h"

namespace omvik {

std::string this_program() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no closing null byte, so the length is what bounds the path. A length that
    // fills the buffer may mean a path cut short, and is treated like a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "omvik";
    return std::string(path, static_cast<std::size_t>(length));
}

std::string absolute_path(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    // On an error the call gives an empty path, and the path as it was given is used instead.
    return absolute.empty() ? path : absolute.string();
}

std::vector<ShellLine> shard_plan_lines(const Manifest& manifest, const std::string& command,
                                        const std::function<void(ShellLine&)>& rest) {
    const std::string program = this_program();
    const std::string manifest_path = absolute_path(manifest.path);
    std::vector<ShellLine> lines;
    for (std::size_t shard = 0; shard < manifest.shards.size(); ++shard) {
        ShellLine line;
        line.value(program).word(command).value(manifest_path).word("--shard").value(std::to_string(shard));
        rest(line);
        lines.push_back(line);
    }
    return lines;
}

int print_lines(const std::vector<std::string>& lines, const Reporter& report) {
    // A reader that went away wanted no more lines.
    OutputDestination standard_output("-", {}, ReaderGone::done);
    // Kept outside the block: the buffer has to be flushed and gone before the destination is
    // finished with the flush's result.
    bool written = true;
    {
        OutputBuffer out(standard_output.target());
        for (const std::string& line : lines) {
            out.put(line.data(), line.size());
            out.put_byte('\n');
        }
        written = out.flush();
    }
    if (standard_output.finish(written)) return ExitStatus::kFound;
    report.problem(standard_output.shown(), standard_output.problem());
    return ExitStatus::kFailed;
}

int print_plan(const std::vector<ShellLine>& lines, const Reporter& report) {
    for (const ShellLine& line : lines)
        if (line.has_control_value()) {
            report.problem("--plan", "the value " + escaped_for_display(line.control_value()) +
                                         " holds a control byte, which a plan line cannot carry (a newline would "
                                         "start another command); rename it or give another value");
            return ExitStatus::kFailed;
        }
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const ShellLine& line : lines) texts.push_back(line.text());
    return print_lines(texts, report);
}

}  // namespace omvik
