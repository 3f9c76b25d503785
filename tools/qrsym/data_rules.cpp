/*
 * Judges whether data suits a QR mode or a Micro QR version, and words the reason when it does
 * not. ExpandTilde comes first: it yields the bytes a symbol carries and the places of the ECI
 * escapes, and FitsModeCharacters needs both, since the escape positions index the expanded bytes
 * and not the text as given. On the Micro QR side, the mode chosen by MicroQrModeOf selects a
 * column of one capacity table, which both the capacity lookup and the refusal text read. Nothing
 * is kept between calls.
 */
#include "data_rules.h"

#include <cstdio>
#include <cstring>

#include "options.h"

namespace qrsym_cli {

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsAlphanumeric(unsigned char c) {
    // strchr also finds the terminating zero of its string, so without the test for '\0' a zero
    // byte would count as alphanumeric.
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c != '\0' && std::strchr(" $%*+-./:", c));
}

// The double-byte ranges of Shift JIS that Kanji mode carries, with a second
// byte of 0x40 or more (a lower one would read back as another character).
bool IsKanjiPair(unsigned char high, unsigned char low) {
    // The range test below cannot replace this one: 0x82 0x30 combines to 0x8230, which lies
    // inside the first range.
    if (low < 0x40) return false;
    unsigned code = high * 256u + low;
    return (code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEBBF);
}

// A decimal number read from n bytes the way atoi reads text: blanks first,
// an optional sign, then digits up to the first other byte (none: 0).
long ReadDecimal(const char* p, int n) {
    int i = 0;
    while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    long v = 0;
    // There is no overflow check, so n must stay small; ExpandTilde passes 3, which keeps v at 999
    // or less.
    for (; i < n && IsDigit(static_cast<unsigned char>(p[i])); ++i) v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

// Reads six bytes without knowing the length, so the caller must first make sure that they exist.
bool SixDigits(const char* p) {
    for (int i = 0; i < 6; ++i)
        if (!IsDigit(static_cast<unsigned char>(p[i]))) return false;
    return true;
}

// at is a 0-based index that must lie inside data; the text counts from 1. Bytes outside printable
// ASCII are shown in hex.
std::string DescribeByte(const std::string& data, size_t at) {
    unsigned char c = static_cast<unsigned char>(data[at]);
    char text[64];
    if (c >= 0x20 && c < 0x7F) {
        std::snprintf(text, sizeof text, "byte %zu ('%c')", at + 1, c);
    } else {
        std::snprintf(text, sizeof text, "byte %zu (0x%02X)", at + 1, c);
    }
    return text;
}

}  // namespace

const char* ModeName(int mode) {
    switch (mode) {
        case kModeAlphanumeric:
            return "alphanumeric";
        case kModeByte:
            return "byte";
        case kModeNumeric:
            return "numeric";
        case kModeKanji:
            return "Kanji";
        default:
            return "automatic";
    }
}

const char* ModeUnit(int mode) {
    switch (mode) {
        case kModeAlphanumeric:
            return "characters";
        case kModeNumeric:
            return "digits";
        case kModeKanji:
            return "Kanji characters";
        default:
            return "bytes";
    }
}

char LevelLetter(int level) {
    // The mask keeps the index within the four letters, so a level outside 0 to 3 wraps around: 4
    // gives L.
    return "LMQH"[level & 3];
}

std::string ExpandTilde(const std::string& data, std::vector<EciEscape>* escapes) {
    std::string out;
    const size_t len = data.size();
    size_t j = 0;
    while (j < len) {
        char c = data[j];
        if (c != '~') {
            out += c;
            ++j;
            continue;
        }
        char next = j + 1 < len ? data[j + 1] : '\0';
        // Tested before next is looked at, because the '\0' put there at the end of the data could
        // also be a real byte.
        if (j + 1 >= len) {
            ++j;
        } else if (next == '~') {
            out += '~';
            j += 2;
        } else if ((next == 'd' || next == 'D') && j + 4 < len) {
            // All three bytes are consumed whatever they hold: "~d12x" gives byte 12 and swallows
            // the x, and "~dabc" gives byte 0. With fewer than three bytes left this branch is not
            // taken, so a final "~d12" comes out as "d12".
            long v = ReadDecimal(&data[j + 2], 3);
            if (v > 255) v = 255;
            // A sign is accepted too, so a negative value wraps: "~d-12" gives 244.
            out += static_cast<char>(v & 0xFF);
            j += 5;
        } else if ((next == 'e' || next == 'E') && j + 7 < len && SixDigits(&data[j + 2])) {
            // out.size() is the index the next expanded byte will get, or the final length when
            // nothing follows. "A~e000003B" expands to "AB" with at = 1 and source = 1.
            if (escapes != nullptr) escapes->push_back({out.size(), j});
            j += 8;  // an ECI designator: it carries no data byte
        } else {
            ++j;  // a lone "~" is dropped; the next byte is read afresh
        }
    }
    return out;
}

// Empty data passes in every mode. *why is written only on failure and must not be null.
bool FitsModeCharacters(const std::string& data, int mode, std::string* why,
                        const std::vector<EciEscape>& escapes) {
    switch (mode) {
        case kModeNumeric:
            for (size_t i = 0; i < data.size(); ++i)
                if (!IsDigit(static_cast<unsigned char>(data[i]))) {
                    *why = DescribeByte(data, i) + " is not a digit";
                    return false;
                }
            return true;
        case kModeAlphanumeric:
            for (size_t i = 0; i < data.size(); ++i)
                if (!IsAlphanumeric(static_cast<unsigned char>(data[i]))) {
                    *why = DescribeByte(data, i) +
                           " is not one of 0-9, A-Z, space and $ % * + - . / :";
                    return false;
                }
            return true;
        case kModeKanji:
            // An odd position lies inside a pair: at = 3 parts the 0-based bytes 2 and 3, reported
            // as 3-4. An escape after the last byte parts nothing, so data of odd length is left
            // to the loop below. The escape's own position counts bytes of the data as given, the
            // pair's counts expanded bytes.
            for (const EciEscape& e : escapes)
                if (e.at % 2 != 0 && e.at < data.size()) {
                    char text[224];
                    std::snprintf(text, sizeof text,
                                  "the ECI escape at byte %zu splits the Kanji character of "
                                  "bytes %zu-%zu; an ECI escape may stand only between two-byte "
                                  "characters",
                                  e.source + 1, e.at, e.at + 1);
                    *why = text;
                    return false;
                }
            for (size_t i = 0; i < data.size(); i += 2) {
                // Must come before the pair test, which reads data[i + 1].
                if (i + 1 == data.size()) {
                    *why = "the data ends in half a double-byte character (" +
                           std::to_string(data.size()) + " bytes)";
                    return false;
                }
                if (!IsKanjiPair(static_cast<unsigned char>(data[i]),
                                 static_cast<unsigned char>(data[i + 1]))) {
                    const unsigned char low = static_cast<unsigned char>(data[i + 1]);
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "bytes %zu-%zu (0x%02X 0x%02X) are not a Shift JIS Kanji "
                                  "character%s",
                                  i + 1, i + 2, static_cast<unsigned char>(data[i]), low,
                                  low < 0x40 ? " (the second byte of one is 0x40 or more)" : "");
                    *why = text;
                    return false;
                }
            }
            return true;
        default:
            return true;
    }
}

// A Kanji request is taken as it stands, without looking at the data; FitsModeCharacters does that
// check. Empty data counts as numeric.
int MicroQrModeOf(const std::string& data, bool kanjiRequested) {
    if (kanjiRequested) return kModeKanji;
    bool numeric = true;
    bool alphanumeric = true;
    for (char ch : data) {
        unsigned char c = static_cast<unsigned char>(ch);
        numeric = numeric && IsDigit(c);
        alphanumeric = alphanumeric && IsAlphanumeric(c);
    }
    // Digits are alphanumeric as well, so numeric has to be asked first: "12" is numeric, "12A"
    // alphanumeric, "12a" byte.
    if (numeric) return kModeNumeric;
    return alphanumeric ? kModeAlphanumeric : kModeByte;
}

// Micro QR data capacities of ISO/IEC 18004, by version M1..M4 and level
// L, M, Q, in the columns numeric, alphanumeric, byte, Kanji (in bytes, two
// per character); 0 where the version has no such level or mode. M1 has
// error detection only and is listed under L.
namespace {
constexpr int kMicroCapacity[4][3][4] = {
    {{5, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{10, 6, 0, 0}, {8, 5, 0, 0}, {0, 0, 0, 0}},
    {{23, 14, 9, 12}, {18, 11, 7, 8}, {0, 0, 0, 0}},
    {{35, 21, 15, 18}, {30, 18, 13, 16}, {21, 13, 9, 10}},
};

int CapacityColumn(int mode) {
    switch (mode) {
        case kModeNumeric:
            return 0;
        case kModeAlphanumeric:
            return 1;
        case kModeByte:
            return 2;
        // Kanji, but also any number not listed, automatic included; settle the mode with
        // MicroQrModeOf before a lookup.
        default:
            return 3;
    }
}
}  // namespace

int MicroQrCapacity(int version, int level, int mode) {
    // Level H has no row in the table and so gives 0. For M3 at level M in byte mode the lookup is
    // [2][1][2], which is 7.
    if (version < 1 || version > 4 || level < 0 || level > 2) return 0;
    return kMicroCapacity[version - 1][level][CapacityColumn(mode)];
}

// version must be 1 to 4 and level 0 to 2, as both index the table directly below.
std::string MicroQrVersionRefusal(int version, int level, int mode) {
    if (MicroQrCapacity(version, level, mode) > 0) return "";
    std::string name = "Micro QR M" + std::to_string(version);
    // A row of zeros means the version lacks the level altogether, and that is reported ahead of
    // the mode. M1 at level M is refused for its level; M2 at level L with byte data has a filled
    // row, so the mode is named.
    bool levelMissing = true;
    for (int m = 0; m < 4; ++m)
        levelMissing = levelMissing && kMicroCapacity[version - 1][level][m] == 0;
    if (levelMissing) {
        static const char* kLevels[4] = {"L (error detection only)", "L and M", "L and M",
                                         "L, M and Q"};
        return name + " cannot take level " + LevelLetter(level) +
               " (its levels: " + kLevels[version - 1] + ")";
    }
    static const char* kModes[4] = {"numeric data only", "numeric and alphanumeric data",
                                    "all four modes", "all four modes"};
    return name + " cannot carry " + ModeName(mode) + " data (it holds " + kModes[version - 1] +
           ")";
}

}  // namespace qrsym_cli
