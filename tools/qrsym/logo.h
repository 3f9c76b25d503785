// --logo and the shapes: the symbol made (with a logo area for a logo) and
// drawn, logo and shapes and all, by the library.
#ifndef QRSYM_TOOLS_LOGO_H
#define QRSYM_TOOLS_LOGO_H

#include "messages.h"
#include "options.h"

namespace qrsym_cli {

// Encodes the input (with --logo, with the logo area of --logo-size or the
// largest safe at --ec-reserve), draws it with the logo file and the shapes
// and writes it to -o or standard output. Returns the exit status.
int RunThroughLibrary(const Options& o, const Input& input);

}  // namespace qrsym_cli

#endif
