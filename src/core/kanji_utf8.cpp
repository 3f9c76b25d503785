#include "core/kanji_utf8.h"

#include "base/utf8.h"
#include "core/kanji_table.h"

namespace qrsym {

namespace {

constexpr bool TableIsOrdered() {
    for (int i = 1; i < kKanjiCodeCount; ++i)
        if (kKanjiCodes[i - 1].unicode >= kKanjiCodes[i].unicode) return false;
    return true;
}
static_assert(TableIsOrdered(), "the Kanji table is searched by halves");

}  // namespace

int KanjiCodeOfCodePoint(uint32_t codePoint) {
    if (codePoint < kKanjiCodes[0].unicode || codePoint > 0xFFFF) return 0;
    int lo = 0;
    int hi = kKanjiCodeCount;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (kKanjiCodes[mid].unicode < codePoint)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < kKanjiCodeCount && kKanjiCodes[lo].unicode == codePoint ? kKanjiCodes[lo].sjis : 0;
}

bool KanjiFromUtf8(const unsigned char* data, std::size_t length, unsigned char* out,
                   uint8_t* marks, KanjiConversion* result) {
    KanjiConversion r{0, 0, 0, 0, 0};
    std::size_t i = 0;
    while (i < length) {
        uint32_t codePoint = 0;
        const int n = Utf8SequenceAt(data, length, i, &codePoint);
        if (n == 0) return false;
        const int code = n > 1 ? KanjiCodeOfCodePoint(codePoint) : 0;
        if (code != 0) {
            out[r.nLength] = static_cast<unsigned char>(code >> 8);
            marks[r.nLength++] = KANJI_FIRST;
            out[r.nLength] = static_cast<unsigned char>(code & 0xFF);
            marks[r.nLength++] = KANJI_SECOND;
            ++r.nKanji;
        } else if (codePoint >= 0xFF61 && codePoint <= 0xFF9F) {
            out[r.nLength] = static_cast<unsigned char>(0xA1 + (codePoint - 0xFF61));
            marks[r.nLength++] = KANJI_FREE;
            ++r.nHalfWidth;
        } else {
            if (codePoint == '\\' || codePoint == '~') ++r.nShiftedAscii;
            for (int k = 0; k < n; ++k) {
                out[r.nLength] = data[i + k];
                marks[r.nLength++] = KANJI_FREE;
            }
            if (n > 1) ++r.nOtherUtf8;
        }
        i += static_cast<std::size_t>(n);
    }
    *result = r;
    return true;
}

}  // namespace qrsym
