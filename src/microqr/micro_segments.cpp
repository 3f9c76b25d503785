/*
 * Turns field values, zero runs and ready-made text into '0' and '1' characters at the end of one
 * caller-owned buffer. The segment encoders leave the grouping of input bytes to the shared
 * packers, which hand each field back through a callback to the same append routine. A stream must
 * be started before its first append. A refused append leaves the text as it was, but a later,
 * shorter one may still fit, so the text is complete only if bOverflow is still false at the end.
 */
#include "microqr/micro_segments.h"

#include <cstring>

#include "core/segment_rules.h"
#include "microqr/micro_versions.h"

namespace qrsym {

void MicroStreamStart(MicroStream* stream, char* buffer) {
    stream->szBits = buffer;
    stream->nLength = 0;
    stream->bOverflow = false;
    buffer[0] = '\0';
}

namespace {

// The eight characters of each byte value, first character the most
// significant bit, so that eight bits of a field are written by one copy.
struct ByteTexts {
    char text[256][8];
};

constexpr ByteTexts MakeByteTexts() {
    ByteTexts t{};
    for (int v = 0; v < 256; ++v)
        for (int i = 0; i < 8; ++i) t.text[v][i] = ((v >> (7 - i)) & 1) ? '1' : '0';
    return t;
}

constexpr ByteTexts kByteTexts = MakeByteTexts();

}  // namespace

void MicroStreamAppend(MicroStream* stream, unsigned value, int bits) {
    if (bits <= 0) return;
    // Comparing with the room left, less one for the terminator, keeps a huge count from
    // overflowing a sum.
    if (bits > 31 || bits > kMicroStreamCapacity - 1 - stream->nLength) {
        stream->bOverflow = true;
        return;
    }
    char* out = stream->szBits + stream->nLength;
    int rest = bits;
    // Whole bytes go first, from the top of the field: 1027 in 11 bits copies the text of 1027 >>
    // 3 = 128, "10000000", then the loop below adds "011". Bits of value above the field are
    // masked away.
    for (; rest >= 8; rest -= 8, out += 8)
        std::memcpy(out, kByteTexts.text[(value >> (rest - 8)) & 0xFFu], 8);
    for (; rest > 0; --rest) *out++ = static_cast<char>('0' + ((value >> (rest - 1)) & 1u));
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
    // The extra character copied is the text's own terminator.
    std::memcpy(stream->szBits + stream->nLength, text, static_cast<std::size_t>(n) + 1);
    stream->nLength += n;
}

int MicroAlphanumericValue(unsigned char c) {
    return QRCodeAlnumValue(c);
}

namespace {

// The shared packers' fields, appended to the stream.
auto AppendTo(MicroStream* stream) {
    // The callback returns nothing, so a packer cannot learn of a refused field; only bOverflow
    // records it.
    return [stream](int value, int width) {
        MicroStreamAppend(stream, static_cast<unsigned>(value), width);
    };
}

}  // namespace

void MicroQRAppendNumeric(MicroStream* stream, const char* data, int length) {
    PackNumeric(data, length, AppendTo(stream));
}

void MicroQRAppendAlphanumeric(MicroStream* stream, const char* data, int length) {
    PackAlphanumeric(data, length, AppendTo(stream));
}

void MicroQRAppendBytes(MicroStream* stream, const char* data, int length) {
    PackBytes(data, length, AppendTo(stream));
}

int MicroQRAppendKanji(MicroStream* stream, const char* data, int length) {
    return PackKanjiBytes(data, length, AppendTo(stream));
}

}  // namespace qrsym
