// Optimal segmentation: the shortest bit stream over numeric, alphanumeric,
// byte and Kanji segments for one set of header widths, found by dynamic
// programming over the data positions and the state of the open segment.
// The same search serves every symbol kind: the caller states the widths of
// its size (a QR Code count-width group, a Micro QR version) and the modes
// it offers.
#ifndef QRSYM_CORE_OPTIMAL_SEGMENT_H
#define QRSYM_CORE_OPTIMAL_SEGMENT_H

#include <cstdint>

#include "core/segment_rules.h"

namespace qrsym {

// What a segment costs in one symbol size, and what it may hold.
struct SegmentCosts {
    int nModeBits;      // width of the mode indicator
    int nCountBits[4];  // count indicator width by mode id (MODE_ALPHANUMERIC ..
                        // MODE_KANJI); 0: the mode is not offered
    bool bFnc1;         // FNC1 in effect: an alphanumeric '%' is written as "%%"
    bool bKanji;        // byte pairs of the Kanji ranges may go to Kanji mode
    bool bFnc1Gs;       // with bFnc1: a GS byte (0x1D) may go to alphanumeric
                        // mode, written as one '%'
    // Null, or one mark per data byte (KANJI_* of core/kanji_utf8.h) of text
    // turned into Shift JIS: a pair marked KANJI_FIRST, KANJI_SECOND goes to
    // Kanji mode or whole into one byte segment (with KANJI_ONLY: to Kanji
    // mode only), and no other pair is taken for Kanji (one across two
    // characters would be read as other text).
    const uint8_t* pKanjiMarks;
};

// One segment of a segmentation: a mode id and a span of data bytes (for
// Kanji, two bytes per character).
struct DataSegment {
    int32_t nMode;
    int32_t nStart;
    int32_t nLength;
};

// Results of OptimalSegments besides a segment count.
enum : int {
    SEGMENTS_UNREPRESENTABLE = -1,  // a byte that no offered mode carries
    SEGMENTS_NO_MEMORY = -2,
};

// The shortest segmentation of values[0 .. count) (byte values 0..255) under
// costs. Writes the segments in data order into out, which has room for
// count entries, and the stream length they need (every header and data bit)
// into *bits. Returns the number of segments (0 for empty data), or one of
// the codes above (out and *bits then unspecified). Count indicator limits
// are not applied: a segment longer than its indicator counts only occurs in
// a stream longer than every symbol of the widths holds. Among segmentations
// of equal length the one found first is kept, continuing a segment before
// opening one. Time and memory linear in count.
int OptimalSegments(const int* values, int count, const SegmentCosts& costs, DataSegment* out,
                    int* bits);

// The search under OptimalSegments, for a caller that walks the segments
// itself: a block of count + 1 entries (the caller releases it, ReleaseBlock)
// that links the segments of the shortest stream front to back, the first
// segment's link at entry 0 and each next one at the previous one's end
// (SegmentAt). nullptr with *result a SEGMENTS_* code on failure; *bits the
// stream's bits on success. count is at least 1.
uint32_t* SearchSegments(const int* values, int count, const SegmentCosts& costs, int* bits,
                         int* result);

// A SearchSegments link holds its segment's end times 8 and, in the low 3
// bits, the search state the segment ends in; the state's mode by state.
inline constexpr int32_t kSegmentStateModes[8] = {
    MODE_NUMERIC,      MODE_NUMERIC, MODE_NUMERIC, MODE_ALPHANUMERIC,
    MODE_ALPHANUMERIC, MODE_BYTE,    MODE_KANJI,   MODE_KANJI};

// The segment whose link is at entry `from` of a SearchSegments block
// (inline: the QR Code encoder asks it twice a segment).
inline DataSegment SegmentAt(const uint32_t* links, int from) {
    const int end = static_cast<int>(links[from] >> 3);
    return DataSegment{kSegmentStateModes[links[from] & 7u], from, end - from};
}

}  // namespace qrsym

#endif
