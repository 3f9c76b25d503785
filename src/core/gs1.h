// src/core/: the rules every symbol kind shares; it includes only src/base/.
// GS1 element data as people type and print it, turned into the element string.
#ifndef QRSYM_CORE_GS1_H
#define QRSYM_CORE_GS1_H

#include <cstddef>

namespace qrsym {

// The GS (0x1D) byte that ends an element of variable length.
constexpr unsigned char kGs1Separator = 0x1D;

// How the application identifiers (AIs) are marked in the input.
enum class Gs1Form {
    kBrackets,     // "[01]09501101020917[17]260508[10]AB-123"
    kParentheses,  // "(01)09501101020917(17)260508(10)AB-123", as printed under a symbol
};

// Receives one warning, a sentence without a line end, during the call.
typedef void (*Gs1WarningFn)(void* context, const char* sentence);

// Turns `length` bytes of GS1 data in `form` into the element string that a
// symbol with FNC1 in first position carries: each AI followed by its data,
// in order, with a GS after every element whose AI is not of a predefined
// length (none after the last element).
//
// The marks are syntax, never data: in the bracket form '[' and ']' end the
// data, in the parenthesis form '(' and ')'. Data that holds a parenthesis
// takes the bracket form (brackets are outside the GS1 character set, so no
// valid data needs them).
//
// Always checked (the syntax): the input begins with an AI, every mark is
// closed and opened, an AI is 2 to 4 digits, every AI has data, no data holds
// a GS byte, and an element whose AI begins with two digits of predefined
// length (00, 01, 11 ... 20, 31 ... 36, 41, ...) has exactly that length, so
// that a reader can find where it ends. With `check`, every AI of the table is
// also checked: data length, digits or the GS1 character set, check digits,
// dates (YYMMDD, day 00 where the AI allows it), times, the decimal point
// digit of measures and amounts; an AI outside the table passes unchecked
// with one warning.
//
// `out` has room for `length` bytes (the element string is never longer than
// its input). Returns true with the element string in out[0 .. *outLength -
// 1]; false with `message` (room bytes, at least 1) holding one sentence that
// names the place and the reason. Allocates nothing, prints nothing.
bool Gs1ElementString(const unsigned char* in, std::size_t length, Gs1Form form, bool check,
                      Gs1WarningFn warning, void* warningContext, unsigned char* out,
                      std::size_t* outLength, char* message, std::size_t room);

}  // namespace qrsym

#endif
