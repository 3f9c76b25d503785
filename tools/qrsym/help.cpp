/*
 * Prints the version and the help to the stream given; the caller flushes it and checks for
 * errors.
 */
#include <cstdio>

#include "option_table.h"
#include "options.h"

namespace qrsym_cli {

void PrintVersion(std::FILE* out) {
    std::fprintf(out, "qrsym %s\n", QRSYM_VERSION_TEXT);
}

void PrintHelp(std::FILE* out) {
    std::fputs(HelpText(), out);
}

}  // namespace qrsym_cli
