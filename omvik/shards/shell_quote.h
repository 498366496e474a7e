#pragma once
// Command lines for a POSIX shell. A value is single-quoted, so that the
// shell takes every byte as it is (no expansion of $, `, \, *, spaces or
// newlines); a single quote, which cannot stand inside single quotes, ends
// the quoted run, is written as \' and a new run begins: it's -> 'it'\''s'.
// A value's control bytes stay as they are: a newline inside the quotes
// makes the line two lines, so a line that must stay one notes the first
// value holding one.

#include <string>
#include <string_view>

namespace omvik {

std::string shell_quoted(std::string_view text);

// Whether `text` holds a byte below 0x20 or 0x7f.
bool has_control_byte(std::string_view text);

// `text` as bash writes it for people, in $'…' with C escapes (\n, \t,
// \r, \\, \', \xHH), so that control bytes show; for messages.
std::string escaped_for_display(std::string_view text);

// One command line, word by word, separated by single spaces.
class ShellLine {
public:
    // A subcommand or an option name, written bare: the caller's own words,
    // letters, digits and '-' only.
    ShellLine& word(std::string_view word);
    // Any text: a path, a number, a name.
    ShellLine& value(std::string_view text);

    const std::string& text() const { return text_; }
    // Whether a value holds a control byte, and the first that does.
    bool has_control_value() const { return has_control_value_; }
    const std::string& control_value() const { return control_value_; }

private:
    void separate();
    std::string text_;
    bool has_control_value_ = false;
    std::string control_value_;
};

}  // namespace omvik
