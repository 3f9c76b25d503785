// UTF-8 recognition for the automatic ECI choice and the Kanji conversion.
#ifndef QRSYM_BASE_UTF8_H
#define QRSYM_BASE_UTF8_H

#include <cstddef>
#include <cstdint>

namespace qrsym {

// True when data[0 .. length - 1] is well-formed UTF-8 (shortest forms only,
// no surrogates, nothing above U+10FFFF) and holds at least one byte above
// 0x7F: text that needs ECI 26 to be read as UTF-8.
bool IsUtf8BeyondAscii(const unsigned char* data, std::size_t length);

// The well-formed UTF-8 sequence at data[i] (i < length): its length 1..4
// with its code point in *codePoint, or 0 when the bytes there are no
// well-formed sequence (by the rules of IsUtf8BeyondAscii).
int Utf8SequenceAt(const unsigned char* data, std::size_t length, std::size_t i,
                   uint32_t* codePoint);

}  // namespace qrsym

#endif
