/*
 * Writes byte values to a QR Code bit stream as the segments a shared search picks for one
 * version. The version's header widths go into a cost record, the search returns links that are
 * walked from position 0, and each segment found goes to the encoder of its mode. The links are
 * walked twice, first to size the Kanji buffer, then to write.
 */
#include "qr/encode/optimal_encode.h"

#include "base/allocation.h"
#include "qr/encode/segments.h"

namespace qrsym {

SegmentCosts QRCodeSegmentCosts(int version, bool fnc1, bool kanji) {
    SegmentCosts costs{};
    costs.nModeBits = 4;
    // The second argument is a column number, not a MODE_* id: numeric has id 2 but column 1.
    costs.nCountBits[MODE_NUMERIC] = QRCodeCountBits(version, 1);
    costs.nCountBits[MODE_ALPHANUMERIC] = QRCodeCountBits(version, 2);
    costs.nCountBits[MODE_BYTE] = QRCodeCountBits(version, 3);
    costs.nCountBits[MODE_KANJI] = QRCodeCountBits(version, 4);
    costs.bFnc1 = fnc1;
    costs.bKanji = kanji;
    costs.bFnc1Gs = fnc1;
    return costs;
}

bool QRCodeEncodeOptimal(const int* values, int count, int version, bool fnc1, bool kanji,
                         const uint8_t* kanjiMarks, BitString* bits) {
    // Empty input succeeds without writing even a segment header.
    if (count <= 0) return true;
    SegmentCosts costs = QRCodeSegmentCosts(version, fnc1, kanji);
    costs.pKanjiMarks = kanjiMarks;
    int total = 0;
    int result = 0;
    // Byte mode carries any byte, so only memory can fail.
    uint32_t* links = SearchSegments(values, count, costs, &total, &result);
    if (links == nullptr) return false;
    // Kanji segments go to their encoder as pair values, in one block as
    // large as the longest such segment needs.
    size_t scratchValues = 0;
    for (int i = 0; i < count;) {
        const DataSegment s = SegmentAt(links, i);
        if (s.nMode == MODE_KANJI && static_cast<size_t>(s.nLength / 2) > scratchValues)
            scratchValues = static_cast<size_t>(s.nLength / 2);
        i += s.nLength;
    }
    int* scratch = nullptr;
    if (scratchValues > 0) {
        // Allocated before the first segment is written, so a failure here leaves bits untouched.
        scratch = static_cast<int*>(AllocateBlock(scratchValues * sizeof(int)));
        if (scratch == nullptr) {
            ReleaseBlock(links);
            return false;
        }
    }
    for (int i = 0; i < count;) {
        const DataSegment s = SegmentAt(links, i);
        i += s.nLength;
        switch (s.nMode) {
            case MODE_NUMERIC:
                QRCodeEncodeNumeric(values, s.nStart, s.nLength, version, bits);
                break;
            case MODE_ALPHANUMERIC:
                // The search priced the segments with this same flag, so the encoder must follow
                // it too.
                if (fnc1)
                    QRCodeEncodeAlphanumericFnc1(values, s.nStart, s.nLength, version, bits);
                else
                    QRCodeEncodeAlphanumeric(values, s.nStart, s.nLength, version, bits);
                break;
            case MODE_BYTE:
                QRCodeEncodeByte(values, s.nStart, s.nLength, version, bits);
                break;
            default: {
                const int* v = values + s.nStart;
                // nLength counts bytes, two per character: bytes 0x93, 0x5F become 147 * 256 + 95
                // = 37727 (0x935F).
                for (int j = 0; j < s.nLength / 2; ++j) scratch[j] = v[2 * j] * 256 + v[2 * j + 1];
                QRCodeEncodeKanji(scratch, 0, s.nLength / 2, version, bits);
                break;
            }
        }
    }
    ReleaseBlock(scratch);
    ReleaseBlock(links);
    return true;
}

}  // namespace qrsym
