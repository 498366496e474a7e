#pragma once
// Command lines for a POSIX shell. A value is single-quoted, so that the
// shell takes every byte as it is (no expansion of $, `, \, *, spaces or
// newlines); a single quote, which cannot stand inside single quotes, ends
// the quoted run, is written as \' and a new run begins: it's -> 'it'\''s'.

#include <string>
#include <string_view>

namespace omvik {

std::string shell_quoted(std::string_view text);

// One command line, word by word, separated by single spaces.
class ShellLine {
public:
    // A subcommand or an option name, written bare: the caller's own words,
    // letters, digits and '-' only.
    ShellLine& word(std::string_view word);
    // Any text: a path, a number, a name.
    ShellLine& value(std::string_view text);

    const std::string& text() const { return text_; }

private:
    void separate();
    std::string text_;
};

}  // namespace omvik
