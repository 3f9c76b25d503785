/*
 * Turns data bytes into the complete bit string of one Micro QR symbol, kept as '0' and '1'
 * characters in the caller's buffer. The zero-terminated overload and the M1 to M4 wrappers lead
 * to the overload that takes a length, which writes one segment; the segments builder writes
 * several in a row. Both start a MicroStream on the buffer, check the input, append mode
 * indicator, count and data, and then call FinishStream, which needs the segments complete because
 * it pads from the current length and computes error correction over the result. Every failure
 * empties the buffer through Fail.
 */
#include "microqr/micro_codewords.h"

#include <cstdint>

#include "core/segment_rules.h"
#include "core/stream_rules.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_rs.h"
#include "microqr/micro_segments.h"
#include "microqr/micro_versions.h"

namespace qrsym {

namespace {

// Empty data suits every mode, and a mode without a case here, such as byte, accepts any data.
bool SuitsMode(const char* data, int length, int mode) {
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        switch (mode) {
            case MICRO_MODE_NUMERIC:
                if (!IsNumeric(c)) return false;
                break;
            case MICRO_MODE_ALPHANUMERIC:
                if (!IsAlphanumeric(c)) return false;
                break;
            case MICRO_MODE_KANJI:
                // A pair is tested at its second byte, so a lone last byte gets past the loop; the
                // length test in the return refuses it.
                if (i % 2 == 1 && !IsKanji(static_cast<unsigned char>(data[i - 1]) << 8 | c))
                    return false;
                break;
            default:
                break;
        }
    }
    return mode != MICRO_MODE_KANJI || length % 2 == 0;
}

int Fail(char* stream, int code) {
    stream[0] = '\0';
    return code;
}

// Ends a stream whose data segments are written: terminator, padding and
// the error correction codewords. MICRO_TOO_LONG (stream emptied) when the
// segments pass the data capacity.
int FinishStream(MicroStream* stream, int version, int level) {
    MicroStream& s = *stream;
    const MicroVersionInfo& info = microVersionTable[version - 1];
    const int dataBits = info.nDataBits[level - 1];
    // Checked first so that the room computed below cannot be negative.
    if (s.bOverflow || s.nLength > dataBits) return Fail(s.szBits, MICRO_TOO_LONG);

    // Terminator, shortened when the room is smaller; then bit padding and
    // pad codewords up to D. In M1 and M3 the last data codeword has only
    // four bits, so four bits of room are left for it.
    int room = dataBits - s.nLength;
    // When the room is no larger than the terminator, zeros fill it and no padding follows: with 2
    // bits left and a 3-bit terminator, two zeros are written.
    if (room > info.nTerminatorBits) {
        MicroStreamAppendZeros(&s, info.nTerminatorBits);
        room = dataBits - s.nLength;
        // What remains lies inside the four-bit last codeword, so aligning to eight bits here
        // could run past the data capacity.
        if (info.bHalfFinal && room <= 4) {
            MicroStreamAppendZeros(&s, room);
        } else {
            // The outer remainder turns 8 into 0 when the length is already on a codeword
            // boundary.
            MicroStreamAppendZeros(&s, (8 - s.nLength % 8) % 8);
            room = dataBits - s.nLength;
            // With 84 data bits and 30 written, two zeros align to 32, the room is 52, six pad
            // codewords reach 80 and the closing "0000" makes 84.
            int pads = info.bHalfFinal ? (room - 4) / 8 : room / 8;
            for (int i = 0; i < pads; ++i)
                MicroStreamAppend(&s, static_cast<unsigned>(PadCodeword(i)), 8);
            if (info.bHalfFinal) MicroStreamAppendText(&s, "0000");
        }
    } else {
        MicroStreamAppendZeros(&s, room);
    }
    // The packing below reads exactly dataBits characters, so the stream must be filled to that
    // length.
    if (s.bOverflow || s.nLength != dataBits) return Fail(s.szBits, MICRO_TOO_LONG);

    // Data codewords, eight bits each; a final short codeword takes its bits
    // as its high half, the rest zero.
    uint8_t codewords[16];
    // Rounds up so that a short last codeword counts: 20 bits give 3 codewords. The array has room
    // for 16, that is 128 data bits.
    const int dataCodewords = (dataBits + 7) / 8;
    for (int c = 0; c < dataCodewords; ++c) {
        const int bits = dataBits - 8 * c < 8 ? dataBits - 8 * c : 8;
        const char* p = s.szBits + 8 * c;
        unsigned value = 0;
        // The first character becomes the highest bit, so a final "1011" gives 0xB0.
        for (int b = 0; b < bits; ++b) value |= (p[b] == '1' ? 0x80u : 0u) >> b;
        codewords[c] = static_cast<uint8_t>(value);
    }

    const int ecCount = info.nEcCodewords[level - 1];
    uint8_t ec[kMicroMaxEcCodewords];
    if (!MicroRsEncode(ecCount, dataCodewords, codewords, ec))
        return Fail(s.szBits, MICRO_TOO_LONG);
    // The division sees a short last codeword as a full byte, but the stream keeps only its four
    // bits, so the error correction bits follow directly after them.
    for (int i = 0; i < ecCount; ++i) MicroStreamAppend(&s, ec[i], 8);
    if (s.bOverflow || s.nLength != MicroDataModules(version))
        return Fail(s.szBits, MICRO_TOO_LONG);
    return MICRO_OK;
}

}  // namespace

int MicroQRCreateCodewords(char* stream, const char* data, int version, int mode, int level) {
    // A negative capacity stops the scan before any byte is read. Data that is too long stops at
    // capacity + 1, which is enough for the other overload to refuse it.
    int capacity = MicroCapacity(version, level, mode);
    int length = 0;
    while (length <= capacity && data[length] != '\0') ++length;
    return MicroQRCreateCodewords(stream, reinterpret_cast<const unsigned char*>(data), length,
                                  version, mode, level);
}

int MicroQRCreateCodewords(char* stream, const unsigned char* bytes, int length, int version,
                           int mode, int level) {
    MicroStream s;
    MicroStreamStart(&s, stream);
    int capacity = MicroCapacity(version, level, mode);
    // A negative capacity marks a combination that is not offered; this must come before the
    // version and mode index the tables below.
    if (capacity < 0) return Fail(stream, MICRO_TOO_LONG);
    const char* data = reinterpret_cast<const char*>(bytes);
    if (length < 0 || length > capacity || !SuitsMode(data, length, mode))
        return Fail(stream, MICRO_TOO_LONG);

    const MicroVersionInfo& info = microVersionTable[version - 1];
    const int width = info.nCountBits[mode];

    MicroStreamAppend(&s, static_cast<unsigned>(microModeIndicator[mode]), info.nModeBits);
    if (mode == MICRO_MODE_KANJI) {
        // The count is known only once the encoder has run: hold its place.
        int countAt = s.nLength;
        // The placeholder must be as long as width, because the loop below overwrites exactly
        // width characters: a count of 5 in four bits becomes "0101".
        MicroStreamAppendText(&s, version == 4 ? "XXXX" : "XXX");
        int count = MicroQRAppendKanji(&s, data, length);
        if (!s.bOverflow)
            for (int i = 0; i < width; ++i)
                s.szBits[countAt + i] = static_cast<char>('0' + ((count >> (width - 1 - i)) & 1));
    } else {
        MicroStreamAppend(&s, static_cast<unsigned>(length), width);
        if (mode == MICRO_MODE_NUMERIC)
            MicroQRAppendNumeric(&s, data, length);
        else if (mode == MICRO_MODE_ALPHANUMERIC)
            MicroQRAppendAlphanumeric(&s, data, length);
        else
            MicroQRAppendBytes(&s, data, length);
    }
    return FinishStream(&s, version, level);
}

int MicroQRCreateCodewordsSegments(char* stream, const char* data, const DataSegment* segments,
                                   int count, int version, int level) {
    MicroStream s;
    MicroStreamStart(&s, stream);
    // The range tests must precede the table look-up; zero data bits mark a level the version does
    // not offer.
    if (version < 1 || version > 4 || level < 1 || level > 3 ||
        microVersionTable[version - 1].nDataBits[level - 1] == 0)
        return Fail(stream, MICRO_TOO_LONG);
    const MicroVersionInfo& info = microVersionTable[version - 1];
    for (int k = 0; k < count; ++k) {
        const DataSegment& g = segments[k];
        const char* part = data + g.nStart;
        const int width = info.nCountBits[g.nMode];
        const int characters = g.nMode == MICRO_MODE_KANJI ? g.nLength / 2 : g.nLength;
        // A width of 0 means the version lacks the mode. A 3-bit count holds 0 to 7, so 8
        // characters are refused. The total size is left to FinishStream.
        if (width == 0 || characters >= (1 << width) || !SuitsMode(part, g.nLength, g.nMode))
            return Fail(stream, MICRO_TOO_LONG);
        MicroStreamAppend(&s, static_cast<unsigned>(microModeIndicator[g.nMode]), info.nModeBits);
        MicroStreamAppend(&s, static_cast<unsigned>(characters), width);
        if (g.nMode == MICRO_MODE_NUMERIC)
            MicroQRAppendNumeric(&s, part, g.nLength);
        else if (g.nMode == MICRO_MODE_ALPHANUMERIC)
            MicroQRAppendAlphanumeric(&s, part, g.nLength);
        else if (g.nMode == MICRO_MODE_BYTE)
            MicroQRAppendBytes(&s, part, g.nLength);
        else
            MicroQRAppendKanji(&s, part, g.nLength);
    }
    return FinishStream(&s, version, level);
}

// Level 1 (L) is fixed along with the mode, since M1 offers no other.
int MicroQRCreateCodewordsM1(char* stream, const char* data) {
    return MicroQRCreateCodewords(stream, data, 1, MICRO_MODE_NUMERIC, 1);
}

int MicroQRCreateCodewordsM2(char* stream, const char* data, int mode, int level) {
    return MicroQRCreateCodewords(stream, data, 2, mode, level);
}

int MicroQRCreateCodewordsM3(char* stream, const char* data, int mode, int level) {
    return MicroQRCreateCodewords(stream, data, 3, mode, level);
}

int MicroQRCreateCodewordsM4(char* stream, const char* data, int mode, int level) {
    return MicroQRCreateCodewords(stream, data, 4, mode, level);
}

}  // namespace qrsym
