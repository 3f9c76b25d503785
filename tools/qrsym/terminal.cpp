/*
 * Turns a colour word into a setting, decides from it whether a descriptor gets colour, and finds
 * a terminal's width. Nothing is kept between calls, so each answer reflects the descriptor and
 * environment at that moment.
 */
#include "terminal.h"

#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace qrsym_cli {

bool ParseColourWhen(const char* text, ColourWhen* when) {
    struct Name {
        const char* name;
        ColourWhen when;
    };
    static const Name kNames[] = {
        {"always", ColourWhen::kAlways}, {"yes", ColourWhen::kAlways},
        {"force", ColourWhen::kAlways},  {"auto", ColourWhen::kAuto},
        {"tty", ColourWhen::kAuto},      {"if-tty", ColourWhen::kAuto},
        {"never", ColourWhen::kNever},   {"no", ColourWhen::kNever},
        {"none", ColourWhen::kNever},
    };
    for (const Name& n : kNames)
        if (strcasecmp(text, n.name) == 0) {
            *when = n.when;
            return true;
        }
    // *when is left as it was, so a caller's default survives an unknown word.
    return false;
}

bool ColourWanted(ColourWhen when, int fd) {
    if (when != ColourWhen::kAuto) return when == ColourWhen::kAlways;
    const char* noColour = std::getenv("NO_COLOR");
    return isatty(fd) != 0 && (noColour == nullptr || noColour[0] == '\0');
}

int TerminalColumns(int fd) {
    if (isatty(fd) == 0) return 0;
    winsize size{};
    // A terminal may report 0 columns when its size is not set; COLUMNS is then tried.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    const char* columns = std::getenv("COLUMNS");
    if (columns == nullptr) return 0;
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    // The whole value must be a number: "80" gives 80, "80x" stops at the x and gives 0. An empty
    // value parses as 0, and the upper bound keeps the cast to int from overflowing.
    return *end == '\0' && n > 0 && n < 100000 ? static_cast<int>(n) : 0;
}

}  // namespace qrsym_cli
