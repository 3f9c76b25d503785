// Reading the segments back from a finished QR Code bit stream, so that an
// interface can say what was written without every writer keeping a list.
#ifndef QRSYM_QR_ENCODE_SEGMENT_LIST_H
#define QRSYM_QR_ENCODE_SEGMENT_LIST_H

#include "base/bit_string.h"

namespace qrsym {

// One entry: a data segment (mode id MODE_* and its character count) or an
// ECI header (mode -1 and its designator).
struct SegmentEntry {
    int mode;
    int count;
};

constexpr int kSegmentModeEci = -1;

// Walks the first `length` bits of the stream written for `version`: calls
// entry(SegmentEntry) for every data segment and ECI header in order and
// returns how many there were. Structured Append and FNC1 headers are
// stepped over; the walk stops at a terminator or the stream's end.
template <typename Entry>
int QRCodeListSegments(const BitString* bits, int length, int version, Entry entry);

// Bits of the data part of a segment of `count` characters of the mode id.
int QRCodeSegmentDataBits(int mode, int count);

}  // namespace qrsym

#include "qr/encode/segments.h"

namespace qrsym {

template <typename Entry>
int QRCodeListSegments(const BitString* bits, int length, int version, Entry entry) {
    int at = 0;
    auto read = [&](int n) {
        int value = 0;
        for (int i = 0; i < n && at < length; ++i, ++at)
            value = (value << 1) | BitStringAt(bits, at);
        return value;
    };
    int found = 0;
    while (length - at >= 4) {
        const int indicator = read(4);
        int mode = -2;
        switch (indicator) {
            case 0x1:
                mode = MODE_NUMERIC;
                break;
            case 0x2:
                mode = MODE_ALPHANUMERIC;
                break;
            case 0x4:
                mode = MODE_BYTE;
                break;
            case 0x8:
                mode = MODE_KANJI;
                break;
            case 0x3:  // Structured Append: index, total, parity
                read(16);
                continue;
            case 0x5:  // FNC1 in first position
                continue;
            case 0x9:  // FNC1 in second position: application indicator
                read(8);
                continue;
            case 0x7: {
                int designator = read(8);
                if (designator & 0x80)
                    designator = (designator & 0x40) == 0 ? ((designator & 0x3F) << 8) | read(8)
                                                          : ((designator & 0x1F) << 16) | read(16);
                entry(SegmentEntry{kSegmentModeEci, designator});
                ++found;
                continue;
            }
            default:  // terminator
                return found;
        }
        static constexpr int kColumn[4] = {2, 3, 1, 4};  // by MODE_* id
        const int count = read(QRCodeCountBits(version, kColumn[mode]));
        entry(SegmentEntry{mode, count});
        ++found;
        at += QRCodeSegmentDataBits(mode, count);
    }
    return found;
}

}  // namespace qrsym

#endif
