#include "qr/encode/segments.h"

#include <type_traits>

#include "core/stream_rules.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/segment_list.h"

namespace qrsym {

namespace {

// Number of values from start (at most count) that pass the class test.
template <typename Test>
int GatherRun(const int* values, int start, int count, Test test) {
    int n = 0;
    while (n < count && test(values[start + n])) ++n;
    return n;
}

// Writes one data segment: mode indicator, the count `n` in the column's
// width and the data bits, dataBits of them, that pack(append) hands to its
// append(value, width). A segment that fits the room left goes through the
// word writer; one that does not is appended field by field, so that the
// string marks its overflow and keeps the fields before it, as every append
// does.
template <typename Pack>
void WriteSegment(BitString* bits, int indicator, int n, int version, int column, int dataBits,
                  Pack&& pack) {
    const int width = QRCodeCountBits(version, column);
    if (4 + width + dataBits <= BitStringRoom(bits)) {
        BitStringWriter writer(bits);
        writer(indicator, 4);
        writer(n, width);
        pack(writer);
        writer.Finish();
        return;
    }
    auto append = [bits](int value, int w) { BitStringAppend(bits, value, w); };
    append(indicator, 4);
    append(n, width);
    pack(append);
}

}  // namespace

int QRCodeCountBits(int version, int column) {
    return QRCodeCountWidth(version, column);
}

int QRCodeSegmentDataBits(int mode, int count) {
    return SegmentDataBits(mode, count);
}

int DigitsToNumber(const char* digits, int n) {
    if (n < 1 || n > 3) return 0;
    int number = 0;
    for (int i = 0; i < n; ++i) number = number * 10 + (digits[i] - '0');
    return number;
}

int QRCodeEncodeNumeric(const int* values, int start, int count, int version, BitString* bits) {
    const int n = GatherRun(values, start, count, IsNumeric);
    WriteSegment(bits, 1, n, version, 1, NumericDataBits(n),
                 [&](auto& append) { PackNumeric(values + start, n, append); });
    return start + n;
}

namespace {

// The alphanumeric segment of the run from start; with doublePercent (FNC1)
// every '%' goes out twice, and the count says so, and a GS goes out as '%'.
int EncodeAlphanumeric(const int* values, int start, int count, int version, BitString* bits,
                       bool doublePercent) {
    int n = 0;
    if (doublePercent) {
        while (n < count && Fnc1AlphanumericAt(values + start, n, count)) ++n;
    } else {
        n = GatherRun(values, start, count, IsAlphanumeric);
    }
    const int* v = values + start;
    const int chars = QRCodeAlphanumericChars(values, start, n, doublePercent);
    WriteSegment(bits, 2, chars, version, 2, AlphanumericDataBits(chars), [&](auto& append) {
        if (doublePercent)
            PackAlphanumericFnc1(v, n, append);
        else
            PackAlphanumeric(v, n, append);
    });
    return start + n;
}

}  // namespace

int QRCodeAlphanumericChars(const int* values, int start, int count, bool fnc1) {
    return AlphanumericCharacters(values + start, count, fnc1);
}

int QRCodeEncodeAlphanumeric(const int* values, int start, int count, int version,
                             BitString* bits) {
    return EncodeAlphanumeric(values, start, count, version, bits, false);
}

int QRCodeEncodeAlphanumericFnc1(const int* values, int start, int count, int version,
                                 BitString* bits) {
    return EncodeAlphanumeric(values, start, count, version, bits, true);
}

int QRCodeEncodeByte(const int* values, int start, int count, int version, BitString* bits) {
    const int n = count > 0 ? count : 0;
    WriteSegment(bits, 4, n, version, 3, 8 * n, [&](auto& append) {
        // The word writer takes the bytes four at a time.
        if constexpr (std::is_same_v<std::decay_t<decltype(append)>, BitStringWriter>)
            append.Bytes(values + start, n);
        else
            PackBytes(values + start, n, append);
    });
    return start + n;
}

int QRCodeEncodeKanji(const int* values, int start, int count, int version, BitString* bits) {
    const int n = GatherRun(values, start, count, IsKanji);
    WriteSegment(bits, 8, n, version, 4, 13 * n,
                 [&](auto& append) { PackKanji(values + start, n, append); });
    return start + n;
}

void QRCodeEncodeStructuredAppend(const QrRequest* request, BitString* bits, const int* values,
                                  int count) {
    if (request->bStructuredAppend == 0) return;
    int parity = request->nSaParity & 0xFF;
    if (request->bExplicitParity == 0) {
        parity = 0;
        for (int i = 0; i < count; ++i) {
            const int v = values[i];
            parity ^= IsKanji(v) ? ((v >> 8) ^ v) & 0xFF : v & 0xFF;
        }
    }
    QRCodeEncodeStructuredAppendParity(request, bits, parity);
}

void QRCodeEncodeStructuredAppendParity(const QrRequest* request, BitString* bits, int parity) {
    if (request->bStructuredAppend == 0) return;
    BitStringAppend(bits, 3, 4);
    BitStringAppend(bits, request->nSaIndex - 1, 4);
    BitStringAppend(bits, request->nSaTotal - 1, 4);
    BitStringAppend(bits, parity & 0xFF, 8);
}

void QRCodeEncodeEci(const QrRequest* request, BitString* bits) {
    if (request->nEci < 0) return;
    QRCodeEncodeEciNumber(request->nEci, bits);
}

void QRCodeEncodeEciNumber(int eci, BitString* bits) {
    BitStringAppend(bits, 7, 4);
    BitStringAppend(bits, static_cast<int>(EciDesignator(eci)), EciDesignatorBits(eci));
}

}  // namespace qrsym
