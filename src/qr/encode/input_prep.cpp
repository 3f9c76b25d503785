#include "qr/encode/input_prep.h"

#include <cstring>

#include "base/allocation.h"

namespace qrsym {

namespace {

constexpr int kExpansionCapacity = 7100;

// The expanded text of the last QRCodeExpandTilde call (process-wide; the
// library serves one call at a time).
unsigned char g_tildeBuffer[kExpansionCapacity];

bool IsAsciiDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number the three bytes of a decimal escape spell, read as atoi reads
// text (leading blanks, an optional sign, then digits) but never past them.
int ReadDecimalEscape(const unsigned char* p) {
    int i = 0;
    while (i < 3 && IsBlank(p[i])) ++i;
    bool negative = false;
    if (i < 3 && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int number = 0;
    while (i < 3 && IsAsciiDigit(p[i])) number = number * 10 + (p[i++] - '0');
    return negative ? -number : number;
}

// Walks the escapes of data[0 .. n - 1]: emit(byte, input offset) for every
// byte of the result, mark(ECI number, input offset of its "~") for every ECI
// escape, in order. The one copy of the escape rules: ~~ is one "~"; ~d / ~D
// and three bytes is a byte (atoi rules, above 255 reads 255); ~e / ~E and six
// ASCII digits an ECI escape; any other "~" is dropped.
template <typename Emit, typename Mark>
inline void ScanTilde(const unsigned char* data, int n, Emit emit, Mark mark) {
    int j = 0;
    while (j < n) {
        const unsigned char c = data[j];
        if (c != '~') {
            emit(c, j);
            ++j;
            continue;
        }
        if (j + 1 == n) {  // a lone "~" at the end is dropped
            ++j;
            continue;
        }
        const unsigned char letter = data[j + 1];
        if (letter == '~') {
            emit('~', j);
            j += 2;
        } else if ((letter == 'd' || letter == 'D') && j + 4 <= n - 1) {
            int number = ReadDecimalEscape(data + j + 2);
            if (number > 255) number = 255;
            emit(static_cast<unsigned char>(number & 0xFF), j);
            j += 5;
        } else if ((letter == 'e' || letter == 'E') && j + 7 <= n - 1 &&
                   IsAsciiDigit(data[j + 2]) && IsAsciiDigit(data[j + 3]) &&
                   IsAsciiDigit(data[j + 4]) && IsAsciiDigit(data[j + 5]) &&
                   IsAsciiDigit(data[j + 6]) && IsAsciiDigit(data[j + 7])) {
            int number = 0;
            for (int k = 2; k < 8; ++k) number = number * 10 + (data[j + k] - '0');
            mark(number, j);
            j += 8;
        } else {  // malformed: only the "~" is lost
            ++j;
        }
    }
}

}  // namespace

// pEciMarks layout: one entry per input byte plus one, so that every result
// position 0 .. result length has an entry. Entry i is -1, or the ECI
// assignment number (0 .. 999999) of an escape that stands just before result
// byte i (i equal to the result length: after the last byte). When several
// escapes meet at one position the last one is kept, since the earlier ones
// would designate no data.
const unsigned char* QRCodeExpandTilde(QrRequest* request, const unsigned char* data, int* length) {
    return QRCodeExpandTildeInto(request, data, length, g_tildeBuffer);
}

const unsigned char* QRCodeExpandTildeInto(QrRequest* request, const unsigned char* data,
                                           int* length, unsigned char* out) {
    QRCodeReleaseEciMarks(request);
    const int n = *length;
    if (n < 0 || n > kExpansionCapacity) return nullptr;
    int32_t* marks =
        static_cast<int32_t*>(AllocateBlock((static_cast<size_t>(n) + 1) * sizeof(int32_t)));
    if (marks == nullptr) return nullptr;
    for (int k = 0; k <= n; ++k) marks[k] = -1;
    request->pEciMarks = marks;

    std::memset(out, 0, kExpansionCapacity);
    int i = 0;
    ScanTilde(
        data, n, [&](unsigned char c, int) { out[i++] = c; },
        [&](int number, int) { marks[i] = number; });
    *length = i;
    return out;
}

int QRCodeExpandTildeAll(const unsigned char* data, int length, unsigned char* out,
                         int32_t* marks) {
    for (int k = 0; k <= length; ++k) marks[k] = -1;
    int i = 0;
    ScanTilde(
        data, length, [&](unsigned char c, int) { out[i++] = c; },
        [&](int number, int) { marks[i] = number; });
    return i;
}

int64_t QRCodeTildeSource(const unsigned char* data, int length, int index, bool escape) {
    if (length < 0 || length > kExpansionCapacity) return -1;
    int i = 0;
    int64_t found = -1;
    ScanTilde(
        data, length,
        [&](unsigned char, int at) {
            if (!escape && i == index) found = at;
            ++i;
        },
        [&](int, int at) {
            if (escape && i == index) found = at;
        });
    return found;
}

void QRCodeReleaseEciMarks(QrRequest* request) {
    ReleaseBlock(request->pEciMarks);
    request->pEciMarks = nullptr;
}

int* QRCodeByteValues(const unsigned char* data, int length) {
    if (length < 0) return nullptr;
    int* values = static_cast<int*>(AllocateBlock(static_cast<size_t>(length) * sizeof(int)));
    if (values == nullptr) return nullptr;
    for (int k = 0; k < length; ++k) values[k] = data[k];
    return values;
}

int* QRCodeKanjiValues(const unsigned char* data, int length, int* count) {
    *count = 0;
    if (length < 0) return nullptr;
    int* values = static_cast<int*>(AllocateZeroed(static_cast<size_t>(length), sizeof(int)));
    if (values == nullptr) return nullptr;
    int m = 0;
    for (int p = 0; p < length; p += 2) {
        const int low = p + 1 < length ? data[p + 1] : 0;
        values[m++] = data[p] * 256 + low;
    }
    *count = m;
    return values;
}

}  // namespace qrsym
