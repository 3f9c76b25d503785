// What the program asks of the terminal it draws on: whether to colour the
// text forms, and how wide the terminal is.
#ifndef QRSYM_TOOLS_TERMINAL_H
#define QRSYM_TOOLS_TERMINAL_H

namespace qrsym_cli {

// --color=WHEN.
enum class ColourWhen { kAuto, kAlways, kNever };

// "always", "auto" or "never" (also "yes"/"force", "tty"/"if-tty", "no"/
// "none", as GNU tools take them), in any case. False for any other word.
bool ParseColourWhen(const char* text, ColourWhen* when);

// Whether text for descriptor fd gets colour codes: always, never, or for
// auto, when fd is a terminal and NO_COLOR is unset or empty.
bool ColourWanted(ColourWhen when, int fd);

// Columns of the terminal on fd: its window size, else COLUMNS when set to a
// number; 0 when fd is no terminal or neither says.
int TerminalColumns(int fd);

}  // namespace qrsym_cli

#endif
