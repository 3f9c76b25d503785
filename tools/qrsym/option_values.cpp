/*
 * Turns the text of option values into numbers, enum values and fields of Options. The parsers
 * print nothing: each returns false for text it does not take and then leaves its outputs as they
 * were, while BadValue only builds a message. What is known of the formats sits in one table,
 * filled from the library on first use, which ParseFormat searches by name, FormatFromName by
 * extension and FormatOf by enum value.
 */
#include "option_values.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "qrsym/qrsym.h"

namespace qrsym_cli {

namespace {

// The program's formats, in the library's words.
struct FormatTable {
    FormatEntry entries[QRSYM_FORMAT_COUNT];
    FormatTable() {
        const std::pair<Format, int> formats[] = {
            {Format::kBmp, QRSYM_FORMAT_BMP},
            {Format::kPng, QRSYM_FORMAT_PNG},
            {Format::kSvg, QRSYM_FORMAT_SVG},
            {Format::kEps, QRSYM_FORMAT_EPS},
            {Format::kUtf8, QRSYM_FORMAT_UTF8},
            {Format::kAscii, QRSYM_FORMAT_ASCII},
            {Format::kAnsi, QRSYM_FORMAT_ANSI},
            {Format::kAnsiUtf8, QRSYM_FORMAT_ANSI_UTF8},
            {Format::kAnsi256, QRSYM_FORMAT_ANSI256},
            {Format::kXpm, QRSYM_FORMAT_XPM},
            {Format::kAnsi256Utf8, QRSYM_FORMAT_ANSI256_UTF8},
        };
        // The array is sized by the library's count, so a format added there stops the build until
        // it is paired with a Format above.
        static_assert(sizeof formats / sizeof formats[0] == sizeof entries / sizeof entries[0],
                      "one entry a format");
        for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
            qrsym_format_info info{};
            info.size = sizeof info;
            qrsym_format_get(formats[i].second, &info);
            const bool text = info.text != 0;
            // The + 1 steps over the extension's leading dot. Text formats get "", which
            // FormatFromName passes over.
            entries[i] = FormatEntry{formats[i].first,
                                     formats[i].second,
                                     info.name,
                                     text ? "" : info.extension + 1,
                                     text,
                                     !text && info.vector == 0};
        }
    }
    const FormatEntry* begin() const { return entries; }
    const FormatEntry* end() const { return entries + sizeof entries / sizeof entries[0]; }
};

const FormatTable& Formats() {
    // Built once, at the first call; C++ makes that initialisation safe when threads race for it.
    static const FormatTable table;
    return table;
}

// The -t names qrencode's users pass beyond the formats' own: a format with
// --invert (the names ending in i), and PNG always in 8-bit RGBA.
struct FormatAlias {
    const char* name;
    Format format;
    bool invert;
    bool pngRgba;
};
const FormatAlias kFormatAliases[] = {
    {"utf8i", Format::kUtf8, true, false},
    {"asciii", Format::kAscii, true, false},
    {"ansiutf8i", Format::kAnsiUtf8, true, false},
    {"png32", Format::kPng, false, true},
};

}  // namespace

bool ParseNumber(const char* text, long lo, long hi, long* value) {
    // strtol would skip blanks and take a sign; asking for a digit first refuses both, and empty
    // text too.
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *value = v;
    return true;
}

std::string BadValue(const std::string& option, const char* value, const char* expected) {
    return "bad value '" + std::string(value) + "' for " + option + ": expected " + expected;
}

bool ParseLevel(const char* text, int* level) {
    static const char kLevels[] = "LMQH";
    // Exactly one character, so empty text cannot match the terminator of kLevels, which strchr
    // also finds. The position is the level: "q" becomes 'Q', at index 2.
    if (std::strlen(text) != 1) return false;
    const char* at = std::strchr(kLevels, std::toupper(static_cast<unsigned char>(text[0])));
    if (at == nullptr || *at == '\0') return false;
    *level = static_cast<int>(at - kLevels);
    return true;
}

bool ParseMode(const char* text, int* mode) {
    struct Name {
        const char* name;
        int mode;
    };
    static const Name kNames[] = {
        {"auto", kModeAuto},
        {"numeric", kModeNumeric},
        {"alphanumeric", kModeAlphanumeric},
        {"alnum", kModeAlphanumeric},
        {"byte", kModeByte},
        {"8bit", kModeByte},
        {"kanji", kModeKanji},
    };
    for (const Name& n : kNames)
        if (strcasecmp(text, n.name) == 0) {
            *mode = n.mode;
            return true;
        }
    return false;
}

bool ParseFormat(const char* text, Options* o) {
    for (const FormatEntry& f : Formats())
        if (strcasecmp(text, f.name) == 0) {
            // Both flags are written on every match, so the last name given wins whole: png32
            // followed by svg leaves pngRgba false.
            o->format = f.format;
            o->pngRgba = false;
            o->formatInverts = false;
            return true;
        }
    for (const FormatAlias& a : kFormatAliases)
        if (strcasecmp(text, a.name) == 0) {
            o->format = a.format;
            o->pngRgba = a.pngRgba;
            o->formatInverts = a.invert;
            return true;
        }
    return false;
}

bool ParseColour(const char* text, uint32_t* colour, uint8_t* alpha) {
    if (text[0] == '#') ++text;
    const size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    // strtoul alone would take a sign, blanks or "0x"; "0x12AB" has six characters but fails here
    // at the 'x'.
    for (size_t i = 0; i < n; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    unsigned long value = std::strtoul(text, nullptr, 16);
    *alpha = 255;
    // With eight digits the opacity is the low byte: FF000080 gives alpha 0x80, and the shift
    // leaves FF0000 as the colour.
    if (n == 8) {
        *alpha = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
    *colour = static_cast<uint32_t>(value & 0xFFFFFF);
    return true;
}

bool ParseChoice(const char* text, const char* yes, const char* no, bool* value) {
    if (strcasecmp(text, yes) != 0 && strcasecmp(text, no) != 0) return false;
    *value = strcasecmp(text, yes) == 0;
    return true;
}

bool ParseLength(const char* text, double limit, double* value) {
    // Keeps out signs, blanks, "inf" and "nan", all of which strtod accepts.
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '.') return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // A lone "." converts nothing, so end still points at it and it is refused. Zero fails v > 0,
    // as does a number so small that it is read as zero.
    if (*end != '\0' || !(v > 0) || v > limit) return false;
    *value = v;
    return true;
}

bool ParseAppIndicator(const char* text, int* value) {
    size_t n = std::strlen(text);
    // Both digits are required: "07" gives 7, while "7" is refused.
    if (n == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
        std::isdigit(static_cast<unsigned char>(text[1]))) {
        *value = (text[0] - '0') * 10 + (text[1] - '0');
        return true;
    }
    // "A" gives 65 + 100 = 165. The 0x80 bound holds this to ASCII whatever letters the locale
    // adds, and the largest result is 222, for "z".
    if (n == 1 && std::isalpha(static_cast<unsigned char>(text[0])) &&
        static_cast<unsigned char>(text[0]) < 0x80) {
        *value = static_cast<unsigned char>(text[0]) + 100;
        return true;
    }
    return false;
}

bool ParseStructuredAppend(const char* text, int* index, int* total) {
    const char* slash = std::strchr(text, '/');
    if (slash == nullptr) return false;
    // ParseNumber reads to the end of its string, so the part before the slash needs a copy of its
    // own. A second slash, as in "1/2/3", fails as trailing text of the total.
    std::string first(text, slash);
    long i = 0, t = 0;
    if (!ParseNumber(first.c_str(), 1, 16, &i) || !ParseNumber(slash + 1, 1, 16, &t) || i > t)
        return false;
    *index = static_cast<int>(i);
    *total = static_cast<int>(t);
    return true;
}

Format FormatFromName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "out.d/code" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return Format::kNone;
    }
    const std::string ext = path.substr(dot + 1);
    for (const FormatEntry& f : Formats())
        if (f.extension[0] != '\0' && strcasecmp(ext.c_str(), f.extension) == 0) return f.format;
    return Format::kNone;
}

const FormatEntry& FormatOf(Format format) {
    for (const FormatEntry& f : Formats())
        if (f.format == format) return f;
    // kNone has no row and would get the first one, BMP, so test for it before calling.
    return *Formats().begin();
}

}  // namespace qrsym_cli
