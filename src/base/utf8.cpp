#include "base/utf8.h"

namespace qrsym {

bool IsUtf8BeyondAscii(const unsigned char* data, std::size_t length) {
    bool beyond = false;
    std::size_t i = 0;
    while (i < length) {
        const unsigned c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        beyond = true;
        // Lead byte: the number of continuation bytes and the range the
        // second byte must fall in (which rules out overlong forms,
        // surrogates and code points above U+10FFFF).
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (length - i <= static_cast<std::size_t>(more)) return false;
        if (data[i + 1] < low || data[i + 1] > high) return false;
        for (int k = 2; k <= more; ++k)
            if (data[i + k] < 0x80 || data[i + k] > 0xBF) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return beyond;
}

}  // namespace qrsym
