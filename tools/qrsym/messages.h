// What the program says when the library makes no symbol, from the details
// the library gives of its refusal.
#ifndef QRSYM_TOOLS_MESSAGES_H
#define QRSYM_TOOLS_MESSAGES_H

#include <string>

#include "options.h"
#include "qrsym/qrsym.h"

namespace qrsym_cli {

// "numeric", "alphanumeric", "byte", "Kanji" or "automatic" for a mode.
const char* ModeName(int mode);

// "L", "M", "Q" or "H".
char LevelLetter(int level);

// The data as the program read it. Reading stops one byte past the most a
// symbol can hold, so cut data is known only to be longer than it is.
struct Input {
    std::string bytes;
    bool cut = false;  // the input goes on past bytes
};

// Why GS1 data that was cut (longer than any symbol's input) is refused.
std::string Gs1TooLong(const Input& input);

// One line naming why the library refused the request (code and details
// from qrsym_encode_detailed).
std::string ExplainFailure(const Options& o, const Input& input, int code,
                           const qrsym_error_details& details);

}  // namespace qrsym_cli

#endif
