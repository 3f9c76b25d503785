// GS1 data in bracketed form, "[01]09501101020917[17]260508[10]AB-123": each
// application identifier (AI) in square brackets, followed by its data.
#ifndef QRSYM_TOOLS_GS1_H
#define QRSYM_TOOLS_GS1_H

#include <string>
#include <vector>

namespace qrsym_cli {

// The GS (0x1D) byte that ends an element of variable length.
constexpr char kGs1Separator = '\x1D';

// Turns bracketed data into the GS1 element string that a symbol with FNC1 in
// first position carries: the AIs and their data in order, with a GS after
// each element whose AI is not of a predefined length (none after the last).
// With check, each AI the program knows is checked (length, digits where
// only digits are allowed, the GS1 character set elsewhere, check digits,
// dates); an AI it does not know adds a line to *warnings and passes
// unchecked. Returns false with *error naming the AI and the reason when the
// brackets are malformed or a check fails.
bool Gs1ElementString(const std::string& bracketed, bool check, std::string* elements,
                      std::string* error, std::vector<std::string>* warnings);

}  // namespace qrsym_cli

#endif
