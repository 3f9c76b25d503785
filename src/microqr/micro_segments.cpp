#include "microqr/micro_segments.h"

#include <cstring>

#include "microqr/micro_versions.h"

namespace qrsym {

void MicroStreamStart(MicroStream* stream, char* buffer) {
    stream->szBits = buffer;
    stream->nLength = 0;
    stream->bOverflow = false;
    buffer[0] = '\0';
}

void MicroStreamAppend(MicroStream* stream, unsigned value, int bits) {
    if (bits <= 0) return;
    if (bits > 31 || bits > kMicroStreamCapacity - 1 - stream->nLength) {
        stream->bOverflow = true;
        return;
    }
    char* out = stream->szBits + stream->nLength;
    for (int i = bits - 1; i >= 0; --i) *out++ = static_cast<char>('0' + ((value >> i) & 1u));
    *out = '\0';
    stream->nLength += bits;
}

void MicroStreamAppendZeros(MicroStream* stream, int n) {
    if (n <= 0) return;
    if (n > kMicroStreamCapacity - 1 - stream->nLength) {
        stream->bOverflow = true;
        return;
    }
    std::memset(stream->szBits + stream->nLength, '0', static_cast<std::size_t>(n));
    stream->nLength += n;
    stream->szBits[stream->nLength] = '\0';
}

void MicroStreamAppendText(MicroStream* stream, const char* text) {
    int n = static_cast<int>(std::strlen(text));
    if (n > kMicroStreamCapacity - 1 - stream->nLength) {
        stream->bOverflow = true;
        return;
    }
    std::memcpy(stream->szBits + stream->nLength, text, static_cast<std::size_t>(n) + 1);
    stream->nLength += n;
}

int MicroAlphanumericValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    switch (c) {
        case ' ':
            return 36;
        case '$':
            return 37;
        case '%':
            return 38;
        case '*':
            return 39;
        case '+':
            return 40;
        case '-':
            return 41;
        case '.':
            return 42;
        case '/':
            return 43;
        case ':':
            return 44;
        default:
            return -1;
    }
}

bool MicroIsKanjiPair(unsigned char hi, unsigned char lo) {
    unsigned value = (static_cast<unsigned>(hi) << 8) | lo;
    bool inRange = (value >= 0x8140 && value <= 0x9FFC) || (value >= 0xE040 && value <= 0xEBBF);
    return inRange && lo >= 0x40;
}

void MicroQRAppendNumeric(MicroStream* stream, const char* data, int length) {
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned group = (data[i] - '0') * 100u + (data[i + 1] - '0') * 10u + (data[i + 2] - '0');
        MicroStreamAppend(stream, group, 10);
    }
    if (length - i == 2)
        MicroStreamAppend(stream, (data[i] - '0') * 10u + (data[i + 1] - '0'), 7);
    else if (length - i == 1)
        MicroStreamAppend(stream, static_cast<unsigned>(data[i] - '0'), 4);
}

void MicroQRAppendAlphanumeric(MicroStream* stream, const char* data, int length) {
    auto value = [&](int i) {
        return static_cast<unsigned>(MicroAlphanumericValue(static_cast<unsigned char>(data[i])));
    };
    int i = 0;
    for (; i + 2 <= length; i += 2) MicroStreamAppend(stream, 45 * value(i) + value(i + 1), 11);
    if (i < length) MicroStreamAppend(stream, value(i), 6);
}

void MicroQRAppendBytes(MicroStream* stream, const char* data, int length) {
    for (int i = 0; i < length; ++i)
        MicroStreamAppend(stream, static_cast<unsigned char>(data[i]), 8);
}

int MicroQRAppendKanji(MicroStream* stream, const char* data, int length) {
    int count = 0;
    for (int i = 0; i < length; i += 2, ++count) {
        unsigned hi = static_cast<unsigned char>(data[i]);
        unsigned lo = i + 1 < length ? static_cast<unsigned char>(data[i + 1]) : 0u;
        unsigned value = (hi << 8) | lo;
        value -= value <= 0x9FFC ? 0x8140u : 0xC140u;
        MicroStreamAppend(stream, ((value >> 8) * 0xC0u + (value & 0xFFu)) & 0x1FFFu, 13);
    }
    return count;
}

}  // namespace qrsym
