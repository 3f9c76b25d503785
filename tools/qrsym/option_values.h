// The values of the program's options read from their text: numbers,
// levels, modes, formats, colours and lengths.
#ifndef QRSYM_TOOLS_OPTION_VALUES_H
#define QRSYM_TOOLS_OPTION_VALUES_H

#include <cstdint>
#include <string>

#include "options.h"

namespace qrsym_cli {

// A decimal number without sign, blanks or other trailing text, in [lo, hi].
bool ParseNumber(const char* text, long lo, long hi, long* value);

// "bad value 'VALUE' for OPTION: expected EXPECTED".
std::string BadValue(const std::string& option, const char* value, const char* expected);

// L, M, Q or H in any case as 0..3.
bool ParseLevel(const char* text, int* level);

// A --mode name in any case.
bool ParseMode(const char* text, int* mode);

// A -t name in any case, as qrencode takes them: sets the format and what
// the name implies (png32: RGBA; utf8i, asciii, ansiutf8i: --invert).
bool ParseFormat(const char* text, Options* o);

// RRGGBB or RRGGBBAA (AA: opacity, 00 transparent) in hexadecimal,
// optionally behind a '#'.
bool ParseColour(const char* text, uint32_t* colour, uint8_t* alpha);

// One of two words, in any case: *value is true for yes, false for no.
bool ParseChoice(const char* text, const char* yes, const char* no, bool* value);

// A physical length: a positive decimal number up to limit.
bool ParseLength(const char* text, double limit, double* value);

// The application indicator of FNC1 in second position: two digits 00..99
// (written as their number) or one letter (written as its ASCII code + 100).
bool ParseAppIndicator(const char* text, int* value);

// I/T: position I of T symbols, 1 <= I <= T <= 16.
bool ParseStructuredAppend(const char* text, int* index, int* total);

// The format named by the output file's extension; kNone when unknown (and
// for .txt: text could be any of the text forms, so -t says which).
Format FormatFromName(const std::string& path);

}  // namespace qrsym_cli

#endif
