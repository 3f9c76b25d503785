#include "qr/encode/optimal_segment.h"

#include "api/allocation.h"
#include "qr/encode/segments.h"

namespace qrsym {

namespace {

// States of the open segment after a position. Numeric and alphanumeric
// data bits grow unevenly (digits 4, 3, 3 bits; alphanumeric characters 6,
// 5), so the state keeps the segment's length modulo its group size and every
// character then costs a fixed number of bits: the sums are exact.
enum : uint8_t {
    kNumeric1,  // numeric, length 1 mod 3: the next digit costs 3 bits
    kNumeric2,  // numeric, length 2 mod 3: the next digit costs 3 bits
    kNumeric0,  // numeric, length 0 mod 3: the next digit costs 4 bits
    kAlnum1,    // alphanumeric, odd length: the next character costs 5 bits
    kAlnum0,    // alphanumeric, even length: the next character costs 6 bits
    kByte,
    kKanji,
    kNone = 0xFF,  // no state before the first position
};

// Flags of a position: the state's character opened its segment (the other
// states after a character can only continue one).
enum : uint8_t {
    kOpenedNumeric1 = 1,
    kOpenedAlnum1 = 2,
    kOpenedAlnum0 = 4,  // a doubled '%' that opened its segment
    kOpenedByte = 8,
    kOpenedKanji = 16,  // the pair ending at this position
};

constexpr int kInfinite = 0x3FFFFFFF;

constexpr int ModeOfState(int state) {
    return state <= kNumeric0 ? MODE_NUMERIC
           : state <= kAlnum0 ? MODE_ALPHANUMERIC
           : state == kByte   ? MODE_BYTE
                              : MODE_KANJI;
}

int HeaderBits(const SegmentCosts& costs, int mode) {
    return costs.nModeBits + costs.nCountBits[mode];
}

// The cheaper of continuing (cost cont) and opening (cost open); sets flag
// in *flags when opening is strictly cheaper.
inline int Cheaper(int cont, int open, uint8_t flag, uint8_t* flags) {
    if (open < cont) {
        *flags = static_cast<uint8_t>(*flags | flag);
        return open;
    }
    return cont;
}

}  // namespace

int OptimalSegments(const int* values, int count, const SegmentCosts& costs, DataSegment* out,
                    int* bits) {
    *bits = 0;
    if (count <= 0) return 0;
    // flags[i]: the kOpened* flags of the cheapest ways to reach each state
    // after position i; best[i]: the cheapest state there.
    const size_t positions = static_cast<size_t>(count) + 1;
    uint8_t* flags = static_cast<uint8_t*>(AllocateBlock(2 * positions));
    if (flags == nullptr) return SEGMENTS_NO_MEMORY;
    uint8_t* best = flags + positions;

    // A mode that is not offered is never entered.
    const bool numeric = costs.nCountBits[MODE_NUMERIC] > 0;
    const bool alnum = costs.nCountBits[MODE_ALPHANUMERIC] > 0;
    const bool byte = costs.nCountBits[MODE_BYTE] > 0;
    const bool kanji = costs.bKanji && costs.nCountBits[MODE_KANJI] > 0;
    const int openNumeric = HeaderBits(costs, MODE_NUMERIC) + 4;
    const int openAlnum = HeaderBits(costs, MODE_ALPHANUMERIC);
    const int openByte = HeaderBits(costs, MODE_BYTE) + 8;
    const int openKanji = HeaderBits(costs, MODE_KANJI) + 13;

    // Cheapest streams up to the current position ending in each state; the
    // Kanji state of the next position is known a position ahead.
    int n1 = kInfinite, n2 = kInfinite, n0 = kInfinite, a1 = kInfinite, a0 = kInfinite;
    int b = kInfinite, k = kInfinite, kAhead = kInfinite;
    uint8_t flagAhead = 0;
    int start = 0;  // cheapest stream up to the current position
    best[0] = kNone;
    for (int i = 0;; ++i) {
        if (i > 0) {
            const int ends[] = {n1, n2, n0, a1, a0, b, k};
            int s = kNone;
            start = kInfinite;
            for (int e = 0; e <= kKanji; ++e) {
                if (ends[e] < start) {
                    start = ends[e];
                    s = e;
                }
            }
            best[i] = static_cast<uint8_t>(s);
        }
        if (i == count) break;

        const int v = values[i];
        uint8_t f = flagAhead;
        if (numeric && IsNumeric(v)) {
            const int next1 = Cheaper(n0 + 4, start + openNumeric, kOpenedNumeric1, &f);
            n0 = n2 + 3;
            n2 = n1 + 3;
            n1 = next1;
        } else {
            n1 = n2 = n0 = kInfinite;
        }
        if (alnum && IsAlphanumeric(v)) {
            if (costs.bFnc1 && v == '%') {  // two characters: 6 + 5 bits
                a0 = Cheaper(a0 + 11, start + openAlnum + 11, kOpenedAlnum0, &f);
                a1 = a1 + 11;
            } else {
                const int next1 = Cheaper(a0 + 6, start + openAlnum + 6, kOpenedAlnum1, &f);
                a0 = a1 + 5;
                a1 = next1;
            }
        } else {
            a1 = a0 = kInfinite;
        }
        b = byte ? Cheaper(b + 8, start + openByte, kOpenedByte, &f) : kInfinite;
        // The pair starting here ends a position ahead.
        const int kanjiHere = k;
        k = kAhead;
        kAhead = kInfinite;
        flagAhead = 0;
        if (kanji && i + 1 < count && IsKanji(v * 256 + values[i + 1]))
            kAhead = Cheaper(kanjiHere + 13, start + openKanji, kOpenedKanji, &flagAhead);
        flags[i + 1] = f;
        // Costs stay below kInfinite plus a few headers: nothing overflows.
        if (n1 > kInfinite) n1 = kInfinite;
        if (n2 > kInfinite) n2 = kInfinite;
        if (n0 > kInfinite) n0 = kInfinite;
        if (a1 > kInfinite) a1 = kInfinite;
        if (a0 > kInfinite) a0 = kInfinite;
        if (b > kInfinite) b = kInfinite;
        if (kAhead > kInfinite) kAhead = kInfinite;
    }
    if (best[count] == kNone) {
        ReleaseBlock(flags);
        return SEGMENTS_UNREPRESENTABLE;
    }
    *bits = start;

    // Walk back from the end, writing the segments from the last slot of
    // out, then move them to the front.
    int slot = count;
    int i = count;
    int state = best[count];
    while (i > 0) {
        const int end = i;
        bool opened = false;
        while (!opened) {
            const uint8_t f = flags[i];
            const bool doubled = costs.bFnc1 && values[i - 1] == '%';
            switch (state) {
                case kNumeric1:
                    opened = (f & kOpenedNumeric1) != 0;
                    state = kNumeric0;
                    break;
                case kNumeric2:
                    state = kNumeric1;
                    break;
                case kNumeric0:
                    state = kNumeric2;
                    break;
                case kAlnum1:
                    if (!doubled) {
                        opened = (f & kOpenedAlnum1) != 0;
                        state = kAlnum0;
                    }
                    break;
                case kAlnum0:
                    if (doubled)
                        opened = (f & kOpenedAlnum0) != 0;
                    else
                        state = kAlnum1;
                    break;
                case kByte:
                    opened = (f & kOpenedByte) != 0;
                    break;
                default:
                    opened = (f & kOpenedKanji) != 0;
                    --i;
                    break;
            }
            --i;
        }
        --slot;
        out[slot].nMode = ModeOfState(state);
        out[slot].nStart = i;
        out[slot].nLength = end - i;
        if (i > 0) state = best[i];
    }
    ReleaseBlock(flags);
    const int n = count - slot;
    for (int m = 0; m < n; ++m) out[m] = out[slot + m];
    return n;
}

int SegmentCharacters(const int* values, const DataSegment& segment, const SegmentCosts& costs) {
    switch (segment.nMode) {
        case MODE_KANJI:
            return segment.nLength / 2;
        case MODE_ALPHANUMERIC:
            return QRCodeAlphanumericChars(values, segment.nStart, segment.nLength, costs.bFnc1);
        default:
            return segment.nLength;
    }
}

int SegmentBits(const int* values, const DataSegment& segment, const SegmentCosts& costs) {
    const int n = SegmentCharacters(values, segment, costs);
    int data = 0;
    switch (segment.nMode) {
        case MODE_NUMERIC:
            data = 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0);
            break;
        case MODE_ALPHANUMERIC:
            data = 11 * (n / 2) + 6 * (n % 2);
            break;
        case MODE_BYTE:
            data = 8 * n;
            break;
        default:
            data = 13 * n;
            break;
    }
    return HeaderBits(costs, segment.nMode) + data;
}

SegmentCosts QRCodeSegmentCosts(int version, bool fnc1, bool kanji) {
    SegmentCosts costs{};
    costs.nModeBits = 4;
    costs.nCountBits[MODE_NUMERIC] = QRCodeCountBits(version, 1);
    costs.nCountBits[MODE_ALPHANUMERIC] = QRCodeCountBits(version, 2);
    costs.nCountBits[MODE_BYTE] = QRCodeCountBits(version, 3);
    costs.nCountBits[MODE_KANJI] = QRCodeCountBits(version, 4);
    costs.bFnc1 = fnc1;
    costs.bKanji = kanji;
    return costs;
}

bool QRCodeEncodeOptimal(const int* values, int count, int version, bool fnc1, bool kanji,
                         BitString* bits) {
    if (count <= 0) return true;
    // The segments, then room for the values of a Kanji segment as its
    // encoder takes them.
    const size_t n = static_cast<size_t>(count);
    auto* segments =
        static_cast<DataSegment*>(AllocateBlock(n * sizeof(DataSegment) + n * sizeof(int)));
    if (segments == nullptr) return false;
    int* scratch = reinterpret_cast<int*>(segments + n);
    const SegmentCosts costs = QRCodeSegmentCosts(version, fnc1, kanji);
    int total = 0;
    const int found = OptimalSegments(values, count, costs, segments, &total);
    if (found < 0) {  // byte mode carries any byte, so only memory can fail
        ReleaseBlock(segments);
        return false;
    }
    for (int k = 0; k < found; ++k) {
        const DataSegment& s = segments[k];
        const int* v = values + s.nStart;
        switch (s.nMode) {
            case MODE_NUMERIC:
                QRCodeEncodeNumeric(v, 0, s.nLength, version, bits);
                break;
            case MODE_ALPHANUMERIC:
                if (costs.bFnc1)
                    QRCodeEncodeAlphanumericFnc1(v, 0, s.nLength, version, bits);
                else
                    QRCodeEncodeAlphanumeric(v, 0, s.nLength, version, bits);
                break;
            case MODE_BYTE:
                QRCodeEncodeByte(v, 0, s.nLength, version, bits);
                break;
            default:
                for (int j = 0; j < s.nLength / 2; ++j) scratch[j] = v[2 * j] * 256 + v[2 * j + 1];
                QRCodeEncodeKanji(scratch, 0, s.nLength / 2, version, bits);
                break;
        }
    }
    ReleaseBlock(segments);
    return true;
}

}  // namespace qrsym
