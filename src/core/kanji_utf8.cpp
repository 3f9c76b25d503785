#include "core/kanji_utf8.h"

#include "base/utf8.h"
#include "core/kanji_table.h"

namespace qrsym {

namespace {

#if defined(QRSYM_HOST_KANJI_CHARACTERS)
// A build for a host with a Shift JIS decoder of its own (the WebAssembly
// package: the platform's TextDecoder) stores only the runs of codes: the
// host decodes the codes that KanjiCodesForHost lists and hands back their
// characters before the first conversion. The host's decoder follows another
// mapping for a few codes; those keep the stored characters here.
uint16_t g_hostCharacters[kKanjiCodeCount];

struct HostDifference {
    uint16_t sjis;
    uint16_t codePoint;
};
constexpr HostDifference kHostDifferences[] = {
    {0x8160, 0x301C}, {0x8161, 0x2016}, {0x8191, 0x00A2}, {0x8192, 0x00A3}, {0x81CA, 0x00AC}};

struct KanjiIndex {
    uint16_t sjis[0x10000];
    KanjiIndex() : sjis{} {
        int k = 0;
        for (const KanjiRun& run : kKanjiRuns) {
            for (int c = 0; c < run.count; ++c, ++k) {
                const auto code = static_cast<uint16_t>(run.first + c);
                uint16_t codePoint = g_hostCharacters[k];
                for (const HostDifference& d : kHostDifferences)
                    if (d.sjis == code) codePoint = d.codePoint;
                if (codePoint != 0) sjis[codePoint] = code;
            }
        }
    }
};
#else
// The Shift JIS code of every code point of the basic plane (0: none), built
// from the stored runs on first use: one look-up a character, and a stored
// table a third of the plain pairs' size.
struct KanjiIndex {
    uint16_t sjis[0x10000];
    KanjiIndex() : sjis{} {
        uint32_t codePoint = 0;
        int k = 0;
        for (const KanjiRun& run : kKanjiRuns) {
            for (int c = 0; c < run.count; ++c, ++k) {
                codePoint =
                    (codePoint + (uint32_t{kKanjiDeltaHigh[k]} << 8 | kKanjiDeltaLow[k])) & 0xFFFF;
                sjis[codePoint] = static_cast<uint16_t>(run.first + c);
            }
        }
    }
};
#endif

constexpr int RunTotal() {
    int n = 0;
    for (const KanjiRun& run : kKanjiRuns) n += run.count;
    return n;
}
static_assert(RunTotal() == kKanjiCodeCount, "the runs cover every stored character");

}  // namespace

#if defined(QRSYM_HOST_KANJI_CHARACTERS)
uint16_t* KanjiCodesForHost(unsigned char* codes) {
    int k = 0;
    for (const KanjiRun& run : kKanjiRuns) {
        for (int c = 0; c < run.count; ++c, ++k) {
            codes[2 * k] = static_cast<unsigned char>((run.first + c) >> 8);
            codes[2 * k + 1] = static_cast<unsigned char>((run.first + c) & 0xFF);
        }
    }
    return g_hostCharacters;
}
#endif

int KanjiCodeOfCodePoint(uint32_t codePoint) {
    if (codePoint > 0xFFFF) return 0;
    static const KanjiIndex index;
    return index.sjis[codePoint];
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
