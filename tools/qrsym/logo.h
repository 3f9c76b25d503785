// --logo: the symbol made with a logo area and drawn, logo and all, by the
// library.
#ifndef QRSYM_TOOLS_LOGO_H
#define QRSYM_TOOLS_LOGO_H

#include "messages.h"
#include "options.h"

namespace qrsym_cli {

// Encodes the input with the logo area (--logo-size, or the largest safe at
// --ec-reserve), draws it with the logo file and writes it to -o or
// standard output. Returns the exit status.
int RunWithLogo(const Options& o, const Input& input);

}  // namespace qrsym_cli

#endif
