/*
 * Builds the data bits of an rMQR symbol in one fixed buffer. A caller starts a stream, writes the
 * header and data segments in order, then finishes it; segment fields go through RmqrStreamAppend,
 * which advances nBits or sets bOverflow when a value does not fit. RmqrSegmentBits adds up the
 * same fields without writing them, so it and RmqrWriteSegment must change together.
 */
#include "rmqr/rmqr_stream.h"

#include <cstring>

#include "base/bit_string.h"
#include "core/segment_rules.h"
#include "core/stream_rules.h"

namespace qrsym {

void RmqrStreamStart(RmqrStream* stream) {
    std::memset(stream->bytes, 0, sizeof stream->bytes);
    stream->nBits = 0;
    stream->bOverflow = false;
}

void RmqrStreamAppend(RmqrStream* stream, uint32_t value, int n) {
    if (n <= 0) return;
    // A value that does not fit is dropped whole and nBits stays put, so a shorter one may still
    // go in later: with 1210 of the 1216 bits used, 8 bits are dropped but 6 fit. The flag stays
    // set until the next RmqrStreamStart.
    if (n > 8 * kRmqrMaxDataCodewords - stream->nBits) {
        stream->bOverflow = true;
        return;
    }
    BitWriter writer(stream->bytes, stream->nBits);
    writer(static_cast<int>(value), n);
    stream->nBits += writer.Finish();
}

namespace {

// Data bits of a data segment (RMQR_NUMERIC .. RMQR_KANJI) of count characters.
int DataBits(int mode, int count) {
    return SegmentDataBits(RmqrSegmentMode(mode), count);
}

}  // namespace

RmqrSegment RmqrDataSegment(int mode, const uint8_t* data, int start, int length, bool fnc1) {
    const int count = mode == RMQR_KANJI ? length / 2
                      : mode == RMQR_ALPHANUMERIC
                          ? AlphanumericCharacters(data + start, length, fnc1)
                          : length;
    return {mode, start, length, count, fnc1};
}

int RmqrSegmentBits(const RmqrSegment& segment, int index) {
    switch (segment.nMode) {
        case RMQR_ECI:
            return kRmqrModeBits + EciDesignatorBits(segment.nStart);
        case RMQR_FNC1_FIRST:
            return kRmqrModeBits;
        case RMQR_FNC1_SECOND:
            return kRmqrModeBits + 8;
        default:
            break;
    }
    const int width = rmqrVersions[index].countBits[segment.nMode - 1];
    const int count = segment.nCount;
    // R7x43 has a 4-bit numeric count, so 15 digits pass and 16 give -1. RmqrWriteSegment does not
    // repeat this test; callers must rule out -1 first.
    if (count >= 1 << width) return -1;
    return kRmqrModeBits + width + DataBits(segment.nMode, count);
}

void RmqrWriteSegment(RmqrStream* stream, const RmqrSegment& segment, const uint8_t* data,
                      int index) {
    RmqrStreamAppend(stream, static_cast<uint32_t>(segment.nMode), kRmqrModeBits);
    switch (segment.nMode) {
        case RMQR_ECI: {
            const int eci = segment.nStart;
            RmqrStreamAppend(stream, EciDesignator(eci), EciDesignatorBits(eci));
            return;
        }
        case RMQR_FNC1_FIRST:
            return;
        case RMQR_FNC1_SECOND:
            RmqrStreamAppend(stream, static_cast<uint32_t>(segment.nStart & 0xFF), 8);
            return;
        default:
            break;
    }
    const int count = segment.nCount;
    RmqrStreamAppend(stream, static_cast<uint32_t>(count),
                     rmqrVersions[index].countBits[segment.nMode - 1]);
    const uint8_t* v = data + segment.nStart;
    auto append = [stream](int value, int width) {
        RmqrStreamAppend(stream, static_cast<uint32_t>(value), width);
    };
    switch (segment.nMode) {
        case RMQR_NUMERIC:
            PackNumeric(v, count, append);
            break;
        case RMQR_ALPHANUMERIC:
            // The count can exceed the bytes present: "A%B" has length 3 but count 4. The FNC1
            // packer doubles '%' itself, so it takes the byte length.
            if (segment.bFnc1)
                PackAlphanumericFnc1(v, segment.nLength, append);
            else
                PackAlphanumeric(v, count, append);
            break;
        case RMQR_BYTE:
            PackBytes(v, count, append);
            break;
        default:
            PackKanjiBytes(v, 2 * count, append);
            break;
    }
}

void RmqrFinishStream(RmqrStream* stream, int dataCodewords) {
    const int capacity = 8 * dataCodewords;
    // With 48 bits of capacity, 24 used bits become 27, which round up to 4 codewords, and two
    // pads follow. With 46 used, the terminator shrinks to 2 bits and no pad is needed.
    const int terminator = capacity - stream->nBits < 3 ? capacity - stream->nBits : 3;
    RmqrStreamAppend(stream, RMQR_TERMINATOR, terminator);
    // Zero bits to the byte boundary need no writing: the bytes start zeroed.
    int codewords = (stream->nBits + 7) / 8;
    for (int pad = 0; codewords < dataCodewords; ++codewords, pad ^= 1)
        stream->bytes[codewords] = static_cast<uint8_t>(PadCodeword(pad));
    stream->nBits = capacity;
}

}  // namespace qrsym
