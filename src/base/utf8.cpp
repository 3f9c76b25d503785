/*
 * Decodes one UTF-8 sequence at a time from its lead byte, and classifies a whole buffer by
 * stepping through it with that decoder.
 */
#include "base/utf8.h"

namespace qrsym {

int Utf8SequenceAt(const unsigned char* data, std::size_t length, std::size_t i,
                   uint32_t* codePoint) {
    const unsigned c = data[i];
    if (c < 0x80) {
        *codePoint = c;
        return 1;
    }
    // Lead byte: the number of continuation bytes and the range the second
    // byte must fall in (which rules out overlong forms, surrogates and code
    // points above U+10FFFF).
    int more = 0;
    unsigned low = 0x80, high = 0xBF;
    uint32_t value = 0;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80.
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        value = c & 0x0F;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        value = c & 0x07;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the read of data[i + 1]; the subtraction cannot wrap because i < length.
    if (length - i <= static_cast<std::size_t>(more)) return 0;
    if (data[i + 1] < low || data[i + 1] > high) return 0;
    for (int k = 1; k <= more; ++k) {
        if (data[i + k] < 0x80 || data[i + k] > 0xBF) return 0;
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = value << 6 | (data[i + k] & 0x3Fu);
    }
    *codePoint = value;
    return more + 1;
}

bool IsUtf8BeyondAscii(const unsigned char* data, std::size_t length) {
    bool beyond = false;
    std::size_t i = 0;
    while (i < length) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        beyond = true;
        uint32_t codePoint = 0;
        const int n = Utf8SequenceAt(data, length, i, &codePoint);
        // One malformed sequence rejects the whole buffer, even after valid ones have set beyond.
        if (n == 0) return false;
        i += static_cast<std::size_t>(n);
    }
    // Still false for empty or pure ASCII data.
    return beyond;
}

}  // namespace qrsym
