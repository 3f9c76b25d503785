// --logo: the logo file and the area it takes.
#ifndef QRSYM_TOOLS_LOGO_H
#define QRSYM_TOOLS_LOGO_H

#include "messages.h"
#include "options.h"

namespace qrsym_cli {

// Reads the --logo file into o->logoBytes and, without --logo-size, sets
// o->logoSize and o->logoUnit to the largest area that is safe at
// --ec-reserve in the symbol the data takes (or a fifth of the width where
// that symbol holds hardly any). Returns kExitOk, or the exit status after
// printing why not.
int PrepareLogo(Options* o, const Input& input);

}  // namespace qrsym_cli

#endif
