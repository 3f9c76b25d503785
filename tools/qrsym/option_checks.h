// The checks of the options once the command line is read: the settings a
// symbol kind or an output form cannot carry, the options that need each
// other, and the defaults that follow from the rest (the format from the
// output name, the quiet zone from the kind).
#ifndef QRSYM_TOOLS_OPTION_CHECKS_H
#define QRSYM_TOOLS_OPTION_CHECKS_H

#include "options.h"

namespace qrsym_cli {

// False after printing the reason for the first combination refused.
bool CheckOptions(Options* o);

}  // namespace qrsym_cli

#endif
