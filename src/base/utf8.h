// UTF-8 recognition for the automatic ECI choice.
#ifndef QRSYM_BASE_UTF8_H
#define QRSYM_BASE_UTF8_H

#include <cstddef>

namespace qrsym {

// True when data[0 .. length - 1] is well-formed UTF-8 (shortest forms only,
// no surrogates, nothing above U+10FFFF) and holds at least one byte above
// 0x7F: text that needs ECI 26 to be read as UTF-8.
bool IsUtf8BeyondAscii(const unsigned char* data, std::size_t length);

}  // namespace qrsym

#endif
