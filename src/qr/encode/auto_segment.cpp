#include "qr/encode/auto_segment.h"

#include "base/allocation.h"
#include "qr/encode/segments.h"

namespace qrsym {

namespace {

// The undecided state of the labelling pass; never a label.
constexpr int kUndecided = MODE_AUTOMATIC;

// Look-ahead lengths (versions up to 8, 9 to 26, 27 to 40).
constexpr LookAheadLengths kStartLetter = {6, 7, 8};      // undecided, letter: "EA"
constexpr LookAheadLengths kStartDigitShort = {4, 4, 5};  // undecided, digit: "N"
constexpr LookAheadLengths kStartDigitLong = {6, 7, 8};   // undecided, digit: "N"
constexpr LookAheadLengths kAlnumToNumeric = {13, 15, 17};
constexpr LookAheadLengths kByteToNumeric = {6, 8, 9};
constexpr LookAheadLengths kByteToAlnum = {11, 15, 16};

bool IsByteValue(int v) {
    return static_cast<unsigned>(v) <= 255u;
}
bool IsByteOnly(int v) {
    return IsByteValue(v) && !IsAlphanumeric(v);
}
bool IsLetter(int v) {
    return IsAlphanumeric(v) && !IsNumeric(v);
}

enum class ValueClass { kByte, kByteOnly, kKanji, kAlnum, kLetter, kDigit, kNone };

ValueClass ParseClass(const char* cls) {
    if (cls == nullptr) return ValueClass::kNone;
    const char a = cls[0];
    const char b = a == '\0' ? '\0' : cls[1];
    if (b == '\0') {
        if (a == 'B') return ValueClass::kByte;
        if (a == 'K') return ValueClass::kKanji;
        if (a == 'A') return ValueClass::kAlnum;
        if (a == 'N') return ValueClass::kDigit;
    } else if (a == 'E' && cls[2] == '\0') {
        if (b == 'B') return ValueClass::kByteOnly;
        if (b == 'A') return ValueClass::kLetter;
    }
    return ValueClass::kNone;
}

bool Continues(ValueClass c, int v) {
    switch (c) {
        case ValueClass::kByte:
            return IsByteValue(v);
        case ValueClass::kByteOnly:
            return IsByteOnly(v);
        case ValueClass::kKanji:
            return IsKanji(v);
        case ValueClass::kAlnum:
            return IsAlphanumeric(v);
        case ValueClass::kLetter:
            return IsLetter(v);
        case ValueClass::kDigit:
            return IsNumeric(v);
        case ValueClass::kNone:
            break;
    }
    return false;
}

int StartState(const int* values, int count, int i, int version, bool fnc1) {
    const int v = values[i];
    if (IsKanji(v)) return MODE_KANJI;
    if (IsLetter(v)) {
        const int r = QRCodeLookAhead(kStartLetter, "EA", version, values, count, i, fnc1);
        if (r == -1 || r == -2) return MODE_ALPHANUMERIC;
        return IsByteValue(r) ? MODE_BYTE : MODE_ALPHANUMERIC;
    }
    if (IsNumeric(v)) {
        const int r = QRCodeLookAhead(kStartDigitShort, "N", version, values, count, i);
        if (IsByteOnly(r)) return MODE_BYTE;
        const int r2 = QRCodeLookAhead(kStartDigitLong, "N", version, values, count, i);
        return IsAlphanumeric(r2) ? MODE_ALPHANUMERIC : MODE_NUMERIC;
    }
    // Any other byte value; a value that is neither a byte nor a Kanji value
    // lies outside the contract and is written by the byte encoder.
    return MODE_BYTE;
}

// State for value i after a value labelled `kind`. The rules of a kind are
// tried in order and every one that holds replaces the state; a look-ahead
// can only return -1 when value i itself continues its class, so it is
// skipped when that cannot happen.
int NextState(int kind, const int* values, int count, int i, int version, bool fnc1) {
    const int v = values[i];
    int state = kind;
    switch (kind) {
        case MODE_ALPHANUMERIC:
            if (IsKanji(v)) state = MODE_KANJI;
            if (IsByteOnly(v)) state = MODE_BYTE;
            if (IsNumeric(v) &&
                QRCodeLookAhead(kAlnumToNumeric, "N", version, values, count, i) == -1)
                state = MODE_NUMERIC;
            break;
        case MODE_BYTE:
            if (IsKanji(v)) state = MODE_KANJI;
            if (IsNumeric(v) &&
                QRCodeLookAhead(kByteToNumeric, "N", version, values, count, i) == -1)
                state = MODE_NUMERIC;
            if (IsLetter(v) &&
                QRCodeLookAhead(kByteToAlnum, "EA", version, values, count, i, fnc1) == -1)
                state = MODE_ALPHANUMERIC;
            break;
        case MODE_NUMERIC:
            if (IsKanji(v)) state = MODE_KANJI;
            if (IsByteOnly(v)) state = MODE_BYTE;
            if (IsLetter(v)) state = MODE_ALPHANUMERIC;
            break;
        default:  // Kanji: every Kanji value is judged afresh
            state = kUndecided;
            break;
    }
    return state;
}

}  // namespace

int QRCodeLookAhead(const LookAheadLengths& lengths, const char* cls, int version,
                    const int* values, int count, int start, bool fnc1) {
    const int k = version < 9 ? lengths.nUpTo8 : version > 26 ? lengths.nUpTo40 : lengths.nUpTo26;
    const ValueClass c = ParseClass(cls);
    const bool doubled = fnc1 && (c == ValueClass::kAlnum || c == ValueClass::kLetter);
    for (int p = start, chars = 0; chars < k; ++p) {
        if (p >= count) return -2;
        if (!Continues(c, values[p])) return values[p];
        chars += doubled && values[p] == '%' ? 2 : 1;
    }
    return -1;
}

int QRCodeRunLength(int start, const int* labels, int kind) {
    const int count = labels[0];
    int p = start;
    while (p < count && labels[p + 1] == kind) ++p;
    return p - start;
}

bool QRCodeEncodeAuto(const int* values, int count, int version, bool fnc1, BitString* bits) {
    if (count <= 0) return true;
    // The labels are kept as runs of equal labels, each one entry: the
    // length times 8 plus the mode id (at most count entries).
    int* runs = static_cast<int*>(AllocateBlock(static_cast<size_t>(count) * sizeof(int)));
    if (runs == nullptr) return false;
    int runCount = 0;
    auto label = [&](int kind, int n) {
        if (runCount > 0 && (runs[runCount - 1] & 7) == kind)
            runs[runCount - 1] += n << 3;
        else
            runs[runCount++] = n << 3 | kind;
    };

    int state = kUndecided;
    for (int i = 0; i < count;) {
        if (state == kUndecided) state = StartState(values, count, i, version, fnc1);
        // A value that only continues the state's own class keeps the state
        // (no rule of NextState holds for it): digits after numeric, letters
        // after alphanumeric, bytes outside the alphanumeric set after byte.
        // Such runs are labelled without asking the rules.
        const int from = i++;
        switch (state) {
            case MODE_NUMERIC:
                while (i < count && IsNumeric(values[i])) ++i;
                break;
            case MODE_ALPHANUMERIC:
                while (i < count && IsLetter(values[i])) ++i;
                break;
            case MODE_BYTE:
                while (i < count && IsByteOnly(values[i])) ++i;
                break;
            default:
                break;
        }
        label(state, i - from);
        if (i == count) break;
        state = NextState(state, values, count, i, version, fnc1);
    }

    bool ok = true;
    for (int r = 0, c = 0; r < runCount; ++r) {
        const int kind = runs[r] & 7;
        const int n = runs[r] >> 3;
        int next = c;
        switch (kind) {
            case MODE_ALPHANUMERIC:
                next = fnc1 ? QRCodeEncodeAlphanumericFnc1(values, c, n, version, bits)
                            : QRCodeEncodeAlphanumeric(values, c, n, version, bits);
                break;
            case MODE_NUMERIC:
                next = QRCodeEncodeNumeric(values, c, n, version, bits);
                break;
            case MODE_KANJI:
                next = QRCodeEncodeKanji(values, c, n, version, bits);
                break;
            default:
                next = QRCodeEncodeByte(values, c, n, version, bits);
                break;
        }
        // Every run holds only values of its kind, so each encoder takes it
        // whole; anything else would lose data, so the request fails.
        if (next != c + n) {
            ok = false;
            break;
        }
        c = next;
    }
    ReleaseBlock(runs);
    return ok;
}

}  // namespace qrsym
