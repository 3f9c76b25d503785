#include "core/optimal_segment.h"

#include "base/allocation.h"
#include "core/kanji_utf8.h"
#include "core/segment_rules.h"

namespace qrsym {

namespace {

// States of the open segment after a position. Numeric and alphanumeric
// data bits grow unevenly (digits 4, 3, 3 bits; alphanumeric characters 6,
// 5), so the state keeps the segment's length modulo its group size and every
// character then costs a fixed number of bits: the sums are exact.
enum : int {
    kNumeric1,  // numeric, length 1 mod 3: the next digit costs 3 bits
    kNumeric2,  // numeric, length 2 mod 3: the next digit costs 3 bits
    kNumeric0,  // numeric, length 0 mod 3: the next digit costs 4 bits
    kAlnum1,    // alphanumeric, odd length: the next character costs 5 bits
    kAlnum0,    // alphanumeric, even length: the next character costs 6 bits
    kByte,
    kKanji,
};

constexpr int ModeOfState(int state) {
    return state <= kNumeric0 ? MODE_NUMERIC
           : state <= kAlnum0 ? MODE_ALPHANUMERIC
           : state == kByte   ? MODE_BYTE
                              : MODE_KANJI;
}

// SegmentAt (optimal_segment.h) reads the states' modes from its own table.
constexpr bool StateModesAgree() {
    for (int state = kNumeric1; state <= kKanji; ++state)
        if (kSegmentStateModes[state] != ModeOfState(state)) return false;
    return true;
}
static_assert(StateModesAgree(), "kSegmentStateModes follows the search states");

int HeaderBits(const SegmentCosts& costs, int mode) {
    return costs.nModeBits + costs.nCountBits[mode];
}

// The cheapest stream ending in a state, packed so that one comparison
// orders paths: the bits in the high half, then the position where the open
// segment started (times 8) and the state. Ties go to the segment opened
// first, so a segment is continued rather than opened anew.
using Path = int64_t;
constexpr Path kBit = Path{1} << 32;
constexpr Path kUnreachable = Path{1} << 60;  // far above any stream's bits
constexpr Path kStateMask = 7;

constexpr Path Bits(int n) {
    return n * kBit;
}

// The path of `from` taken on into state `state` for `bits` more bits.
inline Path Continue(Path from, int state, int bits) {
    return ((from & ~kStateMask) | state) + Bits(bits);
}

inline Path Cheaper(Path a, Path b) {
    return b < a ? b : a;
}

inline Path Reached(bool reached, Path path) {
    return reached ? path : kUnreachable;
}

// The search of SearchSegments (below). Entry s of a segment's first byte s
// holds its end (times 8) and its state. Internal, so that the compiler may
// specialise it for OptimalSegments as before it served other files.
uint32_t* Search(const int* values, int count, const SegmentCosts& costs, int* bits, int* result) {
    // ends[i]: the low half of the cheapest path up to position i: where its
    // last segment started and in which state it ends.
    const size_t positions = static_cast<size_t>(count) + 1;
    uint32_t* ends = static_cast<uint32_t*>(AllocateBlock(positions * 5));
    if (ends == nullptr) {
        *result = SEGMENTS_NO_MEMORY;
        return nullptr;
    }

    // What each byte can be, found first in a pass of its own: the search's
    // loop then carries no branch that the data decides. A mode that is not
    // offered is never entered.
    enum : uint8_t {
        kDigit = 1,
        kInSet = 2,
        kDoubled = 4,
        kPairStart = 8,
        kNoOpen = 16,
        kNoByte = 32,
    };
    uint8_t* classes = reinterpret_cast<uint8_t*>(ends + positions);
    const bool numeric = costs.nCountBits[MODE_NUMERIC] > 0;
    const bool alnum = costs.nCountBits[MODE_ALPHANUMERIC] > 0;
    const bool byte = costs.nCountBits[MODE_BYTE] > 0;
    const bool kanji = costs.bKanji && costs.nCountBits[MODE_KANJI] > 0;
    const bool gs = costs.bFnc1 && costs.bFnc1Gs;
    // The classes of single bytes come from a table made once per search;
    // a GS under FNC1 and a Kanji pair depend on the byte after.
    uint8_t byteClass[256];
    for (int v = 0; v < 256; ++v)
        byteClass[v] = static_cast<uint8_t>((numeric && IsNumeric(v) ? kDigit : 0) |
                                            (alnum && IsAlphanumeric(v) ? kInSet : 0) |
                                            (alnum && costs.bFnc1 && v == '%' ? kDoubled : 0));
    for (int i = 0; i < count; ++i) {
        const int v = values[i];
        int c = byteClass[v & 0xFF];
        if (gs && v == kGroupSeparator && alnum && Fnc1AlphanumericAt(values, i, count))
            c |= kInSet;
        if (kanji && v >= 0x81 && i + 1 < count && IsKanji(v * 256 + values[i + 1]))
            c |= kPairStart;
        classes[i] = static_cast<uint8_t>(c);
    }
    // Text turned into Shift JIS: a pair is a Kanji character or two bytes
    // of one byte segment, never cut. A pair starts only where the text's
    // characters do, and at its second byte no segment opens.
    const uint8_t* marks = costs.pKanjiMarks;
    if (marks != nullptr) {
        for (int i = 0; i < count; ++i) {
            const int only = (marks[i] & KANJI_ONLY) != 0 ? kNoByte : 0;
            switch (marks[i] & ~KANJI_ONLY) {
                case KANJI_FIRST:
                    classes[i] = static_cast<uint8_t>(
                        (costs.nCountBits[MODE_KANJI] > 0 ? kPairStart : 0) | only);
                    break;
                case KANJI_SECOND:
                    classes[i] = static_cast<uint8_t>(kNoOpen | only);
                    break;
                default:
                    classes[i] &= static_cast<uint8_t>(~kPairStart);
                    break;
            }
        }
    }
    const Path openNumeric = Bits(HeaderBits(costs, MODE_NUMERIC) + 4);
    const Path openAlnum = Bits(HeaderBits(costs, MODE_ALPHANUMERIC));
    const Path openByte = Bits(HeaderBits(costs, MODE_BYTE) + 8);
    const Path openKanji = Bits(HeaderBits(costs, MODE_KANJI) + 13);

    // The cheapest segment to open at a byte, by the byte's class (Kanji
    // pairs aside: they end a position later), packed with its state.
    Path opens[64];
    for (int c = 0; c < 64; ++c) {
        Path best = kUnreachable;
        if ((c & kDigit) != 0) best = Cheaper(best, openNumeric | kNumeric1);
        if ((c & kInSet) != 0)
            best = Cheaper(best, (c & kDoubled) != 0 ? (openAlnum + Bits(11)) | kAlnum0
                                                     : (openAlnum + Bits(6)) | kAlnum1);
        if (byte && (c & kNoByte) == 0) best = Cheaper(best, openByte | kByte);
        opens[c] = (c & kNoOpen) != 0 ? kUnreachable : best;
    }

    // The cheapest paths up to the current position ending in each state;
    // the Kanji state of the next position is known a position ahead. The
    // cheapest path up to the next position is the cheaper of the cheapest
    // continuation and the cheapest opening, so that it waits on the
    // current one through a single comparison.
    Path n1 = kUnreachable, n2 = kUnreachable, n0 = kUnreachable;
    Path a1 = kUnreachable, a0 = kUnreachable, b = kUnreachable;
    Path k = kUnreachable, kAhead = kUnreachable;
    Path start = 0;  // bits of the cheapest path up to the current position
    for (int i = 0; i < count; ++i) {
        // A segment opened here starts at i.
        const Path here = start | (static_cast<Path>(i) << 3);
        const int c = classes[i];
        const bool digit = (c & kDigit) != 0;
        const bool inSet = (c & kInSet) != 0;
        const bool doubled = (c & kDoubled) != 0;
        const bool inByte = byte && (c & kNoByte) == 0;
        const bool opensByte = inByte && (c & kNoOpen) == 0;
        // Continuations: digits cost 4, 3, 3 bits; alphanumeric characters
        // 6 then 5, a doubled '%' (two characters) 11 whatever the parity.
        const Path cn1 = Reached(digit, Continue(n0, kNumeric1, 4));
        const Path cn2 = Reached(digit, Continue(n1, kNumeric2, 3));
        const Path cn0 = Reached(digit, Continue(n2, kNumeric0, 3));
        const Path ca1 = Reached(inSet, doubled ? a1 + Bits(11) : Continue(a0, kAlnum1, 6));
        const Path ca0 = Reached(inSet, doubled ? a0 + Bits(11) : Continue(a1, kAlnum0, 5));
        const Path cb = Reached(inByte, b + Bits(8));
        const Path kNext = kAhead;
        const Path least = Cheaper(Cheaper(Cheaper(Cheaper(cn1, cn2), Cheaper(cn0, ca1)),
                                           Cheaper(Cheaper(ca0, cb), kNext)),
                                   here + opens[c]);
        ends[i + 1] = static_cast<uint32_t>(least);

        n1 = Cheaper(cn1, Reached(digit, (here | kNumeric1) + openNumeric));
        n2 = cn2;
        n0 = cn0;
        a1 = Cheaper(ca1, Reached(inSet && !doubled, (here | kAlnum1) + openAlnum + Bits(6)));
        a0 = Cheaper(ca0, Reached(inSet && doubled, (here | kAlnum0) + openAlnum + Bits(11)));
        b = Cheaper(cb, Reached(opensByte, (here | kByte) + openByte));
        // The pair starting here ends a position ahead.
        kAhead = Reached((c & kPairStart) != 0, Cheaper(k + Bits(13), (here | kKanji) + openKanji));
        k = kNext;
        start = least & ~(kBit - 1);
    }
    if (start >= kUnreachable) {
        ReleaseBlock(ends);
        *result = SEGMENTS_UNREPRESENTABLE;
        return nullptr;
    }
    *bits = static_cast<int>(start >> 32);

    // The path read back from the end gives each segment's start; turn the
    // links round so that they run from the front.
    uint32_t link = ends[count];
    for (int i = count; i > 0;) {
        const int from = static_cast<int>(link >> 3);
        const uint32_t before = from > 0 ? ends[from] : 0;
        ends[from] = (static_cast<uint32_t>(i) << 3) | (link & kStateMask);
        i = from;
        link = before;
    }
    return ends;
}

}  // namespace

uint32_t* SearchSegments(const int* values, int count, const SegmentCosts& costs, int* bits,
                         int* result) {
    return Search(values, count, costs, bits, result);
}

int OptimalSegments(const int* values, int count, const SegmentCosts& costs, DataSegment* out,
                    int* bits) {
    *bits = 0;
    if (count <= 0) return 0;
    int result = 0;
    uint32_t* links = Search(values, count, costs, bits, &result);
    if (links == nullptr) return result;
    int n = 0;
    for (int i = 0; i < count; i += out[n++].nLength) out[n] = SegmentAt(links, i);
    ReleaseBlock(links);
    return n;
}

}  // namespace qrsym
