#include "qr/matrix/format_info.h"

#include "core/bch_words.h"

namespace qrsym {

namespace {

// 15-bit format word of (level bits << 3) | mask: the BCH word masked with
// 101010000010010 so that no combination gives the all-zero word.
constexpr int32_t FormatWord(int index) {
    return Bch15Word(index) ^ 0x5412;
}

// 18-bit version word: the version number and its (18,6) BCH bits.
constexpr int32_t VersionWord(int version) {
    return Bch18Word(version);
}

// The format words as '0'/'1' strings, bit 14 first.
struct FormatStrings {
    char text[32][16];
};

constexpr FormatStrings BuildFormatStrings() {
    FormatStrings t{};
    for (int i = 0; i < 32; ++i)
        for (int pos = 0; pos < 15; ++pos)
            t.text[i][pos] = ((FormatWord(i) >> (14 - pos)) & 1) ? '1' : '0';
    return t;
}

struct VersionWords {
    int32_t word[34];
};

constexpr VersionWords BuildVersionWords() {
    VersionWords t{};
    for (int v = 7; v <= 40; ++v) t.word[v - 7] = VersionWord(v);
    return t;
}

constexpr FormatStrings kFormatStrings = BuildFormatStrings();
constexpr VersionWords kVersionWords = BuildVersionWords();

}  // namespace

// ISO/IEC 18004 Annex C, Table C.1, computed from the BCH code.
constexpr const char (&formatInfoStrings)[32][16] = kFormatStrings.text;

// ISO/IEC 18004 Annex D, Table D.1, computed from the BCH code.
constexpr const int32_t (&versionInfoWords)[34] = kVersionWords.word;

static_assert(formatInfoStrings[0][0] == '1' && formatInfoStrings[0][14] == '0',
              "format words are written most significant bit first");
static_assert(versionInfoWords[0] == 0x07C94, "version 7 word");

// Format word bits 0..14 are written least significant first; the word is
// read from the table string so that the cells always show the table's text.
int32_t FormatInfoWord(int index) {
    if (index < 0) return 0;
    int32_t word = 0;
    for (int i = 0; i < 15; ++i) word = (word << 1) | (formatInfoStrings[index][i] == '1');
    return word;
}

void QRCodeWriteFormatInfo(ModuleMatrix* m, int index) {
    PutFormatInfo(index, m->nWidth, m->nHeight, [m](int x, int y, bool dark) {
        m->cells[x][y] = dark ? FORMAT_DARK : FORMAT_LIGHT;
    });
}

void QRCodeWriteVersionInfo(ModuleMatrix* m, int version, int reserve) {
    PutVersionInfo(version, reserve, m->nWidth, m->nHeight, [m](int x, int y, bool dark) {
        m->cells[x][y] = dark ? VERSION_DARK : VERSION_LIGHT;
    });
}

}  // namespace qrsym
