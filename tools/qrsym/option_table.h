// The program's options as one table (option_table.cpp): each row gives an
// option's names, what it takes, its lines of --help and the function that
// reads it into Options. From it, at compile time, come getopt_long's arrays,
// what the parser dispatches through, and the text of --help; the tests hold
// the manual page and README's list of options to it.
#ifndef QRSYM_TOOLS_OPTION_TABLE_H
#define QRSYM_TOOLS_OPTION_TABLE_H

#include <getopt.h>

#include <cstddef>
#include <string>

#include "options.h"

namespace qrsym_cli {

// What an option is given on the command line.
enum class Takes : unsigned char {
    kNothing,        // --micro
    kValue,          // --size N, --size=N, -s N, -sN
    kOptionalValue,  // --color or --color=WHEN (never a separate word)
};

// The sections of --help, in their order.
enum class Topic : unsigned char { kOutput, kSymbol, kBatch, kGs1, kProgram };

// What a handler gets: the value (nullptr for an option without one, or an
// optional value left out) and which option it is.
struct Given {
    const char* value;
    int option;  // the index in LongOptions() of the option named

    // The option's name for messages ("-s/--size", "--mode"), made only for
    // them.
    std::string Name() const;
    // Prints "bad value 'VALUE' for OPTION: expected EXPECTED"; false.
    bool Refuse(const char* expected) const;
    // A decimal number in [lo, hi] into *out; Refuse(expected) otherwise.
    bool Number(long lo, long hi, const char* expected, int* out) const;
};

// Reads the option into o; false after printing why the value is refused.
using Handler = bool (*)(const Given& given, Options* o);

struct OptionRow {
    // The long name without "--". A row without one is no option but a line
    // of --help of its own (label and help).
    const char* name;
    char letter;  // the short option, 0 when there is none
    Takes takes;
    // Another name of the option of the row above: the same handler, and that
    // option's name in messages.
    bool otherName;
    Topic topic;
    // What --help writes after the name: the value's name, after a blank, or
    // right after the name when it begins with '=' or '[' ("[=WHEN]"). A line
    // of --help of its own: all that stands where the names would.
    const char* label;
    // The lines of --help beside the name, '\n' between them; nullptr: the
    // option is not listed (the manual page names it).
    const char* help;
    Handler handler;
};

// The text of --help, laid out from the table at compile time
// (help_layout.h).
const char* HelpText();

// The table as getopt_long reads it: the long options (ending in a row of
// zeros; every option has a long name) and the short option string.
const option* LongOptions();
const char* ShortOptions();
int LongOptionCount();
// The index in LongOptions() of a short option; -1 for another letter.
int LongOptionOfLetter(int letter);

// What the program keeps of the row of each long option.
struct LongOptionInfo {
    Handler handler;  // of the option it names when it is another name
    int primary;      // the index of that option; its own index otherwise
    Topic topic;
};
const LongOptionInfo& InfoOf(int index);

// The name in messages of LongOptions()[index]: "-s/--size" for an option
// with a short letter, else "--mode".
std::string MessageName(int index);

}  // namespace qrsym_cli

#endif
