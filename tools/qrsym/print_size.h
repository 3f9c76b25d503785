// The module size that gives a picture the physical side asked for.
#ifndef QRSYM_TOOLS_PRINT_SIZE_H
#define QRSYM_TOOLS_PRINT_SIZE_H

#include <string>

#include "options.h"

namespace qrsym_cli {

// For a symbol `modules` modules wide, sets o->moduleSize so that the
// picture (margin included) comes nearest o->sideInches at the resolution
// in use. Returns false with *error set when no module size of 1 to 255
// pixels comes within half a module of it; *report says what was chosen.
bool ChooseModuleSize(Options* o, int modules, std::string* report, std::string* error);

}  // namespace qrsym_cli

#endif
