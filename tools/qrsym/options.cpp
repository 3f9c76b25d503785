#include "options.h"

#include <getopt.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "messages.h"
#include "qrsym/qrsym.h"

namespace qrsym_cli {

namespace {

// Long options without a short letter get codes above the byte range.
enum LongOnly {
    kOptMode = 256,
    kOptEci,
    kOptFnc1,
    kOptAppIndicator,
    kOptStructuredAppend,
    kOptTilde,
    kOptFixedVersion,
    kOptForeground,
    kOptBackground,
    kOptInvert,
    kOptVerbose,
    kOptSegmentation,
    kOptMask,
    kOptSaParity,
    kOptSymbols,
    kOptGs1,
    kOptGs1Parens,
    kOptCheck,
    kOptSizeMm,
    kOptSizeIn,
    kOptBatch,
    kOptBatchFormat,
    kOptRmqrHeight,
    kOptColour,
    kOptCsvHeader,
    kOptBoost,
    kOptLogoSize,
    kOptEcReserve,
    kOptBudget,
    kOptLogo,
    kOptModuleShape,
    kOptFinderShape,
    kOptFinderColour,
};

const option kLongOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"type", required_argument, nullptr, 't'},
    {"size", required_argument, nullptr, 's'},
    {"margin", required_argument, nullptr, 'm'},
    {"level", required_argument, nullptr, 'l'},
    {"symversion", required_argument, nullptr, 'v'},
    {"micro", no_argument, nullptr, 'M'},
    {"rmqr", no_argument, nullptr, 'R'},
    {"rmqr-height", required_argument, nullptr, kOptRmqrHeight},
    {"8bit", no_argument, nullptr, '8'},
    {"kanji", no_argument, nullptr, 'k'},
    {"read-from", required_argument, nullptr, 'r'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"mode", required_argument, nullptr, kOptMode},
    {"eci", required_argument, nullptr, kOptEci},
    {"fnc1", required_argument, nullptr, kOptFnc1},
    {"app-indicator", required_argument, nullptr, kOptAppIndicator},
    {"structured-append", required_argument, nullptr, kOptStructuredAppend},
    {"tilde", no_argument, nullptr, kOptTilde},
    {"fixed-version", no_argument, nullptr, kOptFixedVersion},
    {"foreground", required_argument, nullptr, kOptForeground},
    {"background", required_argument, nullptr, kOptBackground},
    {"invert", no_argument, nullptr, kOptInvert},
    {"verbose", no_argument, nullptr, kOptVerbose},
    {"segmentation", required_argument, nullptr, kOptSegmentation},
    {"mask", required_argument, nullptr, kOptMask},
    {"sa-parity", required_argument, nullptr, kOptSaParity},
    {"structured", no_argument, nullptr, 'S'},
    {"symbols", required_argument, nullptr, kOptSymbols},
    {"dpi", required_argument, nullptr, 'd'},
    {"size-mm", required_argument, nullptr, kOptSizeMm},
    {"size-in", required_argument, nullptr, kOptSizeIn},
    {"gs1", no_argument, nullptr, kOptGs1},
    {"gs1parens", no_argument, nullptr, kOptGs1Parens},
    {"check", required_argument, nullptr, kOptCheck},
    {"batch", optional_argument, nullptr, kOptBatch},
    {"batch-format", required_argument, nullptr, kOptBatchFormat},
    {"jobs", required_argument, nullptr, 'j'},
    {"quiet", no_argument, nullptr, 'q'},
    // The names other encoders' users bring (qrencode).
    {"strict-version", no_argument, nullptr, kOptFixedVersion},
    {"ignorecase", no_argument, nullptr, 'i'},
    {"casesensitive", no_argument, nullptr, 'c'},
    {"color", optional_argument, nullptr, kOptColour},
    {"colour", optional_argument, nullptr, kOptColour},
    {"csv-header", no_argument, nullptr, kOptCsvHeader},
    {"boost", no_argument, nullptr, kOptBoost},
    {"logo-size", required_argument, nullptr, kOptLogoSize},
    {"ec-reserve", required_argument, nullptr, kOptEcReserve},
    {"budget", optional_argument, nullptr, kOptBudget},
    {"logo", required_argument, nullptr, kOptLogo},
    {"module-shape", required_argument, nullptr, kOptModuleShape},
    {"finder-shape", required_argument, nullptr, kOptFinderShape},
    {"finder-colour", required_argument, nullptr, kOptFinderColour},
    {nullptr, 0, nullptr, 0},
};

const char kShortOptions[] = ":o:t:s:m:l:v:MR8kr:hVd:j:qSic";

// A long option that takes no value must be written in full: getopt takes
// any unambiguous prefix, and "--vers 3" would otherwise be --version (the
// program's version printed, no symbol, "3" ignored). Options with a value
// may be shortened, since the value shows what was meant. False (after the
// message) for a shortened option without a value.
bool WrittenInFull(const option& o, const char* word) {
    if (o.has_arg == required_argument || word == nullptr || word[0] != '-' || word[1] != '-')
        return true;
    const char* name = word + 2;
    const size_t n = std::strcspn(name, "=");
    if (std::strlen(o.name) == n && std::strncmp(name, o.name, n) == 0) return true;
    ReportUsageError("--" + std::string(name, n) + " is short for --" + o.name +
                     ": write it in full (only options that need a value may be shortened)");
    return false;
}

// A decimal number without sign, blanks or other trailing text, in [lo, hi].
bool ParseNumber(const char* text, long lo, long hi, long* value) {
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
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

// The program's formats, in the library's words.
struct FormatTable {
    FormatEntry entries[11];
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
        static_assert(sizeof formats / sizeof formats[0] == sizeof entries / sizeof entries[0],
                      "one entry a format");
        for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i) {
            qrsym_format_info info{};
            info.size = sizeof info;
            qrsym_format_get(formats[i].second, &info);
            const bool text = info.text != 0;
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

// A -t name in any case, as qrencode takes them.
bool ParseFormat(const char* text, Options* o) {
    for (const FormatEntry& f : Formats())
        if (strcasecmp(text, f.name) == 0) {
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

// RRGGBB or RRGGBBAA (AA: opacity, 00 transparent) in hexadecimal,
// optionally behind a '#'.
bool ParseColour(const char* text, uint32_t* colour, uint8_t* alpha) {
    if (text[0] == '#') ++text;
    const size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    for (size_t i = 0; i < n; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    unsigned long value = std::strtoul(text, nullptr, 16);
    *alpha = 255;
    if (n == 8) {
        *alpha = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
    *colour = static_cast<uint32_t>(value & 0xFFFFFF);
    return true;
}

// One of two words, in any case: *value is true for yes, false for no.
bool ParseChoice(const char* text, const char* yes, const char* no, bool* value) {
    if (strcasecmp(text, yes) != 0 && strcasecmp(text, no) != 0) return false;
    *value = strcasecmp(text, yes) == 0;
    return true;
}

// A physical length: a positive decimal number up to limit.
bool ParseLength(const char* text, double limit, double* value) {
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '.') return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (*end != '\0' || !(v > 0) || v > limit) return false;
    *value = v;
    return true;
}

// The application indicator of FNC1 in second position: two digits 00..99
// (written as their number) or one letter (written as its ASCII code + 100).
bool ParseAppIndicator(const char* text, int* value) {
    size_t n = std::strlen(text);
    if (n == 2 && std::isdigit(static_cast<unsigned char>(text[0])) &&
        std::isdigit(static_cast<unsigned char>(text[1]))) {
        *value = (text[0] - '0') * 10 + (text[1] - '0');
        return true;
    }
    if (n == 1 && std::isalpha(static_cast<unsigned char>(text[0])) &&
        static_cast<unsigned char>(text[0]) < 0x80) {
        *value = static_cast<unsigned char>(text[0]) + 100;
        return true;
    }
    return false;
}

// I/T: position I of T symbols, 1 <= I <= T <= 16.
bool ParseStructuredAppend(const char* text, int* index, int* total) {
    const char* slash = std::strchr(text, '/');
    if (slash == nullptr) return false;
    std::string first(text, slash);
    long i = 0, t = 0;
    if (!ParseNumber(first.c_str(), 1, 16, &i) || !ParseNumber(slash + 1, 1, 16, &t) || i > t)
        return false;
    *index = static_cast<int>(i);
    *total = static_cast<int>(t);
    return true;
}

// The format named by the output file's extension; kNone when unknown (and
// for .txt: text could be any of the text forms, so -t says which).
Format FormatFromName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return Format::kNone;
    }
    const std::string ext = path.substr(dot + 1);
    for (const FormatEntry& f : Formats())
        if (f.extension[0] != '\0' && strcasecmp(ext.c_str(), f.extension) == 0) return f.format;
    return Format::kNone;
}

std::string OptionName(int code, const char* arg) {
    for (const option& o : kLongOptions)
        if (o.name != nullptr && o.val == code) {
            std::string name = "--" + std::string(o.name);
            if (code < 256) name = std::string("-") + static_cast<char>(code) + "/" + name;
            return name;
        }
    return arg != nullptr ? arg : "?";
}

// Resolution, physical size and transparency reach only the forms that can
// carry them.
bool CheckPrintOptions(const Options& o, bool text) {
    if ((o.dpi > 0 || o.sideMm > 0) &&
        (text || o.format == Format::kBmp || o.format == Format::kXpm)) {
        const std::string option = o.dpi > 0 ? "-d/--dpi" : o.sideOption;
        ReportUsageError(option + " belongs to the png, svg and eps forms");
        return false;
    }
    if (o.sideMm > 0 && o.moduleSizeGiven) {
        ReportUsageError("give either -s/--size or " + o.sideOption + ", not both");
        return false;
    }
    const bool seeThrough = o.foregroundAlpha != 255 || o.backgroundAlpha != 255;
    if (seeThrough && o.format == Format::kBmp) {
        ReportUsageError("a BMP has no transparency: give colours as RRGGBB, or write png or svg");
        return false;
    }
    if (o.format == Format::kEps &&
        (o.foregroundAlpha != 255 || (o.backgroundAlpha != 255 && o.backgroundAlpha != 0))) {
        ReportUsageError(
            "EPS has no partial transparency: the background may be transparent (alpha 00), "
            "the foreground must be opaque");
        return false;
    }
    const auto partial = [](uint8_t alpha) { return alpha != 0 && alpha != 255; };
    if (o.format == Format::kXpm && (partial(o.foregroundAlpha) || partial(o.backgroundAlpha))) {
        ReportUsageError(
            "XPM has no partial transparency: give each colour's opacity as 00 (None) or FF");
        return false;
    }
    return true;
}

// --batch reads its records from a file or standard input and names each
// output file from the -o template.
bool CheckBatchOptions(Options* o) {
    if (o->csvHeader && !(o->batch && o->batchCsv)) {
        ReportUsageError("--csv-header belongs to --batch-format csv");
        return false;
    }
    if (!o->batch) {
        const char* stray = o->batchFormatGiven ? "--batch-format"
                            : o->jobs > 0       ? "-j/--jobs"
                            : o->quiet          ? "-q/--quiet"
                                                : nullptr;
        if (stray != nullptr) {
            ReportUsageError(std::string(stray) + " belongs to --batch");
            return false;
        }
        return true;
    }
    if (o->arguments.size() > 1 || (!o->arguments.empty() && !o->batchInput.empty()) ||
        (o->hasReadFrom && (!o->arguments.empty() || !o->batchInput.empty()))) {
        ReportUsageError("--batch reads one input: give FILE (or - for standard input) once");
        return false;
    }
    if (o->structured) {
        ReportUsageError(
            "-S/--structured makes one sequence of one input: it cannot go with "
            "--batch");
        return false;
    }
    if (!o->arguments.empty()) o->batchInput = o->arguments[0];
    if (o->hasReadFrom) o->batchInput = o->readFrom;
    if (o->batchInput.empty()) o->batchInput = "-";
    o->arguments.clear();
    o->hasReadFrom = false;
    if (!o->hasOutput || o->output == "-") {
        ReportUsageError("--batch writes files: name them with -o, as in -o 'out/%n.png'");
        return false;
    }
    return true;
}

// --gs1 writes FNC1 in first position and no ECI, and chooses the modes and
// their segmentation itself (the library does).
bool CheckGs1Options(Options* o) {
    if (o->checkGiven && !o->gs1) {
        ReportUsageError("--check belongs to --gs1");
        return false;
    }
    if (!o->gs1) return true;
    const char* refused = o->micro                                        ? "--micro"
                          : o->fnc1 != 0                                  ? "--fnc1"
                          : o->tilde                                      ? "--tilde"
                          : o->eci >= 0                                   ? "--eci"
                          : o->segmentation == QRSYM_SEGMENTATION_CLASSIC ? "--segmentation classic"
                          : o->mode != kModeAuto                          ? o->modeOption.c_str()
                                                                          : nullptr;
    if (refused != nullptr) {
        ReportUsageError(std::string(refused) +
                         " cannot be used with --gs1: GS1 data is a QR Code with FNC1 in first "
                         "position, in the modes the data needs");
        return false;
    }
    return true;
}

// rMQR: levels M (the default) and H, a size named by -v or a height; what
// rMQR cannot carry is refused.
bool CheckRmqrOptions(Options* o) {
    if (o->rmqrHeight != 0 && !o->rmqr) {
        ReportUsageError("--rmqr-height belongs to -R/--rmqr");
        return false;
    }
    if (!o->rmqr) return true;
    const char* refused = o->micro              ? "--micro"
                          : o->structuredAppend ? "--structured-append"
                          : o->structured       ? "-S/--structured"
                          : o->mask >= 0        ? "--mask"
                          : o->tilde            ? "--tilde"
                          : o->fixedVersion     ? "--fixed-version"
                                                : nullptr;
    if (refused != nullptr) {
        ReportUsageError(std::string(refused) +
                         " cannot be used with --rmqr: rMQR symbols do not carry it" +
                         (o->fixedVersion && !o->micro ? " (-v names an exact size)" : ""));
        return false;
    }
    if (!o->levelGiven) o->level = 1;
    if (o->level != 1 && o->level != 3) {
        ReportUsageError(std::string("rMQR symbols have no error correction level ") +
                         LevelLetter(o->level) + ": use -l M or H");
        return false;
    }
    if (!o->versionText.empty()) {
        if (o->rmqrHeight != 0) {
            ReportUsageError("give either -v (a size) or --rmqr-height, not both");
            return false;
        }
        int height = 0;
        int width = 0;
        char x = 0;
        char rest = 0;
        const char* text = o->versionText.c_str();
        if (text[0] == 'R' || text[0] == 'r') ++text;
        const int version =
            std::sscanf(text, "%d%c%d%c", &height, &x, &width, &rest) == 3 && (x == 'x' || x == 'X')
                ? qrsym_rmqr_version(height, width)
                : 0;
        if (version == 0) {
            ReportUsageError(BadValue("-v/--symversion", o->versionText.c_str(),
                                      "an rMQR size R7x43 to R17x139 (see --help)"));
            return false;
        }
        o->version = version;  // exactly this size
        o->versionText.clear();
    }
    return true;
}

// The settings that the Micro QR encoder does not read are refused rather than
// dropped, and the combinations that need each other are checked.
// Relative luminance of a 0xRRGGBB colour (sRGB, linearised).
double Luminance(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
}

// Readers need the two colours apart: zxing-cpp lost every symbol drawn at a
// luminance contrast of 2.6:1 and below (grey on white, grey on light grey),
// zbar still read down to 1.1:1; 3:1 keeps a margin over zxing-cpp's limit.
// Light modules on a dark ground read in fewer readers: a warning. Colours
// with transparency lie over a ground the program does not know.
constexpr double kLeastContrast = 3.0;

bool CheckContrast(const Options& o) {
    if (!o.coloursGiven || o.foregroundAlpha != 255 || o.backgroundAlpha != 255) return true;
    const double fg = Luminance(o.foreground), bg = Luminance(o.background);
    const double ratio = (std::fmax(fg, bg) + 0.05) / (std::fmin(fg, bg) + 0.05);
    if (ratio < kLeastContrast) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "foreground %06X on background %06X has a luminance contrast of %.2f:1; "
                      "readers need at least %.0f:1",
                      unsigned(o.foreground), unsigned(o.background), ratio, kLeastContrast);
        ReportUsageError(text);
        return false;
    }
    if (fg > bg)
        ReportError(
            "warning: light modules on a dark background: several readers do not try "
            "inverted symbols");
    return true;
}

bool CheckCombination(Options* o) {
    if (!CheckRmqrOptions(o)) return false;
    if (o->micro) {
        const char* refused = nullptr;
        if (o->eci >= 0)
            refused = "--eci";
        else if (o->structured)
            refused = "-S/--structured";
        else if (o->saParity != QRSYM_SA_PARITY_OWN)
            refused = "--sa-parity";
        else if (o->fnc1 != 0)
            refused = "--fnc1";
        else if (o->appIndicator >= 0)
            refused = "--app-indicator";
        else if (o->structuredAppend)
            refused = "--structured-append";
        else if (o->tilde)
            refused = "--tilde";
        if (refused != nullptr) {
            ReportUsageError(std::string(refused) +
                             " cannot be used with --micro: Micro QR symbols do not carry it");
            return false;
        }
        if (o->mode != kModeAuto && o->mode != kModeKanji) {
            ReportUsageError(o->modeOption +
                             " cannot be used with --micro: a Micro QR symbol takes its mode from "
                             "the data (only Kanji mode can be asked for)");
            return false;
        }
        if (o->mask > 3) {
            ReportUsageError("--mask " + std::to_string(o->mask) +
                             " cannot be used with --micro: Micro QR has masks 0 to 3");
            return false;
        }
    }
    if (o->quietZone < 0) o->quietZone = o->micro || o->rmqr ? 2 : 4;
    if (o->saParity != QRSYM_SA_PARITY_OWN && !o->structuredAppend) {
        ReportUsageError("--sa-parity belongs to --structured-append I/T");
        return false;
    }
    if (o->symbols > 0 && !o->structured) {
        ReportUsageError("--symbols belongs to -S/--structured");
        return false;
    }
    if (o->structured) {
        if (o->structuredAppend) {
            ReportUsageError(
                "-S/--structured makes the whole sequence: leave out "
                "--structured-append");
            return false;
        }
        if (o->symbols == 0 && o->versionText.empty()) {
            ReportUsageError("-S/--structured needs -v N (symbols of version N) or --symbols K");
            return false;
        }
    }
    if (!o->versionText.empty()) {
        long v = 0;
        const char* text = o->versionText.c_str();
        if (o->micro) {
            if (text[0] == 'M' || text[0] == 'm') ++text;
            if (!ParseNumber(text, 1, 4, &v)) {
                ReportUsageError(BadValue("-v/--symversion", o->versionText.c_str(),
                                          "a Micro QR version 1 to 4 (or M1 to M4)"));
                return false;
            }
        } else if (!ParseNumber(text, 1, 40, &v)) {
            ReportUsageError(
                BadValue("-v/--symversion", o->versionText.c_str(), "a QR Code version 1 to 40"));
            return false;
        }
        o->version = static_cast<int>(v);
    } else if (o->fixedVersion) {
        ReportUsageError("--fixed-version needs a version: give -v N");
        return false;
    }
    if (o->fnc1 == 2 && o->appIndicator < 0) {
        ReportUsageError("--fnc1 second needs --app-indicator (two digits or one letter)");
        return false;
    }
    if (o->appIndicator >= 0 && o->fnc1 != 2) {
        ReportUsageError("--app-indicator belongs to --fnc1 second");
        return false;
    }
    if (!CheckBatchOptions(o)) return false;
    if (o->arguments.size() > 1) {
        ReportUsageError("give the data as one argument (quote it if it holds blanks)");
        return false;
    }
    if (!o->arguments.empty() && o->hasReadFrom) {
        ReportUsageError("give the data either as an argument or with -r/--read-from, not both");
        return false;
    }
    if (o->format == Format::kNone) {
        if (!o->hasOutput) {
            o->format = Format::kUtf8;
        } else if (o->output == "-") {
            // As qrencode does: -o - writes the picture, a PNG, to standard
            // output; without -o the symbol is drawn as text.
            o->format = Format::kPng;
        } else {
            o->format = FormatFromName(o->output);
            if (o->format == Format::kNone) {
                ReportUsageError("cannot tell the output format from the name '" + o->output +
                                 "': end it in .bmp, .png, .svg, .eps or .xpm, or give -t");
                return false;
            }
        }
    }
    const bool text = FormatOf(o->format).text;
    if (o->invert && !(o->format == Format::kUtf8 || o->format == Format::kAscii ||
                       o->format == Format::kAnsiUtf8)) {
        ReportUsageError("--invert belongs to the text forms -t utf8, ascii and ansiutf8");
        return false;
    }
    o->invert = o->invert || o->formatInverts;
    const bool coloured = o->format == Format::kAnsi || o->format == Format::kAnsiUtf8 ||
                          o->format == Format::kAnsi256 || o->format == Format::kAnsi256Utf8;
    if (coloured && o->colour == ColourWhen::kNever) {
        ReportUsageError(std::string("-t ") + FormatOf(o->format).name +
                         " draws with colour codes: it cannot go with --color=never");
        return false;
    }
    if (o->coloursGiven && text && o->format != Format::kAnsi256 &&
        o->format != Format::kAnsi256Utf8) {
        ReportUsageError(
            "--foreground and --background colour the images (bmp, png, svg, eps, xpm) and "
            "-t ansi256 and ansi256utf8; other text takes the terminal's colours");
        return false;
    }
    if (o->structured && !text && WritesToStandardOutput(*o)) {
        ReportUsageError(
            "-S/--structured writes one file per symbol: give -o NAME.EXT, or -t utf8 or "
            "ascii for the symbols as text");
        return false;
    }
    if (!CheckPrintOptions(*o, text) || !CheckGs1Options(o)) return false;
    if (o->hasOutput && o->output.empty()) {
        ReportUsageError("-o/--output needs a file name, or - for standard output");
        return false;
    }
    return true;
}

}  // namespace

const FormatEntry& FormatOf(Format format) {
    for (const FormatEntry& f : Formats())
        if (f.format == format) return f;
    return *Formats().begin();
}

void ReportUsageError(const std::string& message) {
    std::fprintf(stderr, "qrsym: %s\nTry 'qrsym --help' for more information.\n", message.c_str());
}

void ReportError(const std::string& message) {
    std::fprintf(stderr, "qrsym: %s\n", message.c_str());
}

bool ParseCommandLine(int argc, char** argv, Options* o) {
    opterr = 0;  // the messages below replace getopt's own
    optind = 1;
    int code = 0;
    int index = -1;
    while ((code = getopt_long(argc, argv, kShortOptions, kLongOptions, &index)) != -1) {
        const char* arg = optarg;
        if (index >= 0 && code != '?' && code != ':' &&
            !WrittenInFull(kLongOptions[index], argv[optind - 1]))
            return false;
        index = -1;
        std::string name = OptionName(code, arg);
        long number = 0;
        switch (code) {
            case 'o':
                o->hasOutput = true;
                o->output = arg;
                break;
            case 't':
                if (!ParseFormat(arg, o)) {
                    ReportUsageError(BadValue(name, arg,
                                              "bmp, png, png32, svg, eps, xpm, utf8, utf8i, "
                                              "ascii, asciii, ansi, ansi256, ansi256utf8, "
                                              "ansiutf8 or ansiutf8i"));
                    return false;
                }
                break;
            case 's':
                if (!ParseNumber(arg, 1, 255, &number)) {
                    ReportUsageError(BadValue(name, arg, "a module size of 1 to 255 pixels"));
                    return false;
                }
                o->moduleSize = static_cast<int>(number);
                o->moduleSizeGiven = true;
                break;
            case 'm':
                if (!ParseNumber(arg, 0, 255, &number)) {
                    ReportUsageError(BadValue(name, arg, "a quiet zone of 0 to 255 modules"));
                    return false;
                }
                o->quietZone = static_cast<int>(number);
                break;
            case 'l':
                if (!ParseLevel(arg, &o->level)) {
                    ReportUsageError(BadValue(name, arg, "L, M, Q or H"));
                    return false;
                }
                o->levelGiven = true;
                break;
            case 'v':
                o->versionText = arg;
                break;
            case 'R':
                o->rmqr = true;
                break;
            case kOptRmqrHeight:
                if (!ParseNumber(arg, 7, 17, &number) || number % 2 == 0) {
                    ReportUsageError(BadValue(name, arg, "an rMQR height 7, 9, 11, 13, 15 or 17"));
                    return false;
                }
                o->rmqrHeight = static_cast<int>(number);
                break;
            case 'M':
                o->micro = true;
                break;
            case '8':
                o->mode = kModeByte;
                o->modeOption = "-8/--8bit";
                break;
            case 'k':
                o->mode = kModeKanji;
                o->modeOption = "-k/--kanji";
                break;
            case 'r':
                o->hasReadFrom = true;
                o->readFrom = arg;
                break;
            case 'h':
                o->help = true;
                break;
            case 'V':
                o->showVersion = true;
                break;
            case kOptMode:
                if (!ParseMode(arg, &o->mode)) {
                    ReportUsageError(
                        BadValue(name, arg, "auto, numeric, alphanumeric, byte or kanji"));
                    return false;
                }
                o->modeOption = "--mode " + std::string(arg);
                break;
            case kOptEci:
                if (strcasecmp(arg, "auto") == 0) {
                    o->eci = QRSYM_ECI_AUTO;
                } else if (strcasecmp(arg, "none") == 0) {
                    o->eci = QRSYM_ECI_NONE;
                } else if (ParseNumber(arg, 0, 999999, &number)) {
                    o->eci = number;
                } else {
                    ReportUsageError(
                        BadValue(name, arg, "auto, none or an ECI number 0 to 999999"));
                    return false;
                }
                o->eciGiven = true;
                break;
            case kOptSegmentation:
                if (strcasecmp(arg, "optimal") == 0) {
                    o->segmentation = QRSYM_SEGMENTATION_OPTIMAL;
                } else if (strcasecmp(arg, "classic") == 0) {
                    o->segmentation = QRSYM_SEGMENTATION_CLASSIC;
                } else {
                    ReportUsageError(BadValue(name, arg, "optimal or classic"));
                    return false;
                }
                break;
            case kOptMask:
                if (!ParseNumber(arg, 0, 7, &number)) {
                    ReportUsageError(BadValue(name, arg, "a mask 0 to 7 (Micro QR 0 to 3)"));
                    return false;
                }
                o->mask = static_cast<int>(number);
                break;
            case kOptSaParity:
                if (!ParseNumber(arg, 0, 255, &number)) {
                    ReportUsageError(BadValue(name, arg, "a parity 0 to 255"));
                    return false;
                }
                o->saParity = static_cast<int>(number);
                break;
            case 'S':
                o->structured = true;
                break;
            case kOptSymbols:
                if (!ParseNumber(arg, 1, 16, &number)) {
                    ReportUsageError(BadValue(name, arg, "a number of symbols 1 to 16"));
                    return false;
                }
                o->symbols = static_cast<int>(number);
                break;
            case kOptFnc1:
                if (strcasecmp(arg, "first") == 0) {
                    o->fnc1 = 1;
                } else if (strcasecmp(arg, "second") == 0) {
                    o->fnc1 = 2;
                } else {
                    ReportUsageError(BadValue(name, arg, "first or second"));
                    return false;
                }
                break;
            case kOptAppIndicator:
                if (!ParseAppIndicator(arg, &o->appIndicator)) {
                    ReportUsageError(BadValue(name, arg, "two digits 00 to 99 or one letter"));
                    return false;
                }
                break;
            case kOptStructuredAppend:
                if (!ParseStructuredAppend(arg, &o->saIndex, &o->saTotal)) {
                    ReportUsageError(BadValue(name, arg, "I/T with 1 <= I <= T <= 16"));
                    return false;
                }
                o->structuredAppend = true;
                break;
            case kOptTilde:
                o->tilde = true;
                break;
            case kOptFixedVersion:
                o->fixedVersion = true;
                break;
            case kOptForeground:
            case kOptBackground:
                if (!ParseColour(
                        arg, code == kOptForeground ? &o->foreground : &o->background,
                        code == kOptForeground ? &o->foregroundAlpha : &o->backgroundAlpha)) {
                    ReportUsageError(
                        BadValue(name, arg, "a colour RRGGBB or RRGGBBAA in hexadecimal"));
                    return false;
                }
                o->coloursGiven = true;
                break;
            case kOptInvert:
                o->invert = true;
                break;
            case kOptVerbose:
                o->verbose = true;
                break;
            case 'd':
                if (!ParseNumber(arg, 1, 100000, &number)) {
                    ReportUsageError(
                        BadValue(name, arg, "a resolution of 1 to 100000 dots per inch"));
                    return false;
                }
                o->dpi = static_cast<int>(number);
                break;
            case kOptSizeMm:
            case kOptSizeIn: {
                const bool mm = code == kOptSizeMm;
                double side = 0;
                if (!ParseLength(arg, mm ? 10000 : 400, &side)) {
                    ReportUsageError(
                        BadValue(name, arg,
                                 mm ? "a side in millimetres, above 0 and at most 10000"
                                    : "a side in inches, above 0 and at most 400"));
                    return false;
                }
                o->sideMm = mm ? side : side * 25.4;
                o->sideOption = name;
                break;
            }
            case kOptGs1:
                o->gs1 = true;
                break;
            case kOptBoost:
                o->boost = true;
                break;
            case kOptLogo:
                o->logoFile = arg;
                break;
            case kOptModuleShape:
            case kOptFinderShape: {
                static const char* const kShapes[2][3] = {{"square", "dots", "rounded"},
                                                          {"square", "rounded", "circle"}};
                const int which = code == kOptModuleShape ? 0 : 1;
                int shape = -1;
                for (int k = 0; k < 3; ++k)
                    if (strcasecmp(arg, kShapes[which][k]) == 0) shape = k;
                if (shape < 0) {
                    ReportUsageError(BadValue(
                        name, arg,
                        which == 0 ? "square, dots or rounded" : "square, rounded or circle"));
                    return false;
                }
                (which == 0 ? o->moduleShape : o->finderShape) = shape;
                break;
            }
            case kOptFinderColour:
                if (!ParseColour(arg, &o->finderColour, &o->finderAlpha)) {
                    ReportUsageError(
                        BadValue(name, arg, "a colour RRGGBB or RRGGBBAA in hexadecimal"));
                    return false;
                }
                o->finderColourGiven = true;
                break;
            case kOptLogoSize: {
                std::string size = arg;
                if (!size.empty() && size.back() == '%') size.pop_back();
                if (!ParseNumber(size.c_str(), 1, 100, &number)) {
                    ReportUsageError(BadValue(name, arg, "a share of the width of 1% to 100%"));
                    return false;
                }
                o->logoSize = static_cast<int>(number);
                break;
            }
            case kOptEcReserve:
                if (!ParseNumber(arg, 0, 100, &number)) {
                    ReportUsageError(BadValue(name, arg, "a reserve of 0 to 100 percent"));
                    return false;
                }
                o->ecReserve = static_cast<int>(number);
                break;
            case kOptBudget:
                if (arg == nullptr) {
                    o->budget = 1;
                } else if (std::strcmp(arg, "json") == 0) {
                    o->budget = 2;
                } else {
                    ReportUsageError(BadValue(name, arg, "json, or no value"));
                    return false;
                }
                break;
            case kOptGs1Parens:
                o->gs1 = true;
                o->gs1Parens = true;
                break;
            case kOptBatch:
                o->batch = true;
                if (arg != nullptr) o->batchInput = arg;
                break;
            case kOptBatchFormat:
                if (!ParseChoice(arg, "csv", "lines", &o->batchCsv)) {
                    ReportUsageError(BadValue(name, arg, "lines or csv"));
                    return false;
                }
                o->batchFormatGiven = true;
                break;
            case 'j':
                if (!ParseNumber(arg, 1, 256, &number)) {
                    ReportUsageError(BadValue(name, arg, "a number of threads, 1 to 256"));
                    return false;
                }
                o->jobs = static_cast<int>(number);
                break;
            case 'q':
                o->quiet = true;
                break;
            case 'i':
            case 'c':
                o->ignoreCase = code == 'i';
                break;
            case kOptColour:
                if (arg == nullptr) {
                    o->colour = ColourWhen::kAlways;
                } else if (!ParseColourWhen(arg, &o->colour)) {
                    ReportUsageError(BadValue("--color", arg, "always, auto or never"));
                    return false;
                }
                break;
            case kOptCsvHeader:
                o->csvHeader = true;
                break;
            case kOptCheck:
                if (!ParseChoice(arg, "all", "none", &o->gs1Check)) {
                    ReportUsageError(BadValue(name, arg, "all or none"));
                    return false;
                }
                o->checkGiven = true;
                break;
            case ':':
                ReportUsageError("option " + std::string(argv[optind - 1]) + " needs a value");
                return false;
            default:
                if (optopt != 0 && optopt < 256) {
                    ReportUsageError(std::string("unknown option -") + static_cast<char>(optopt));
                } else {
                    ReportUsageError("unknown option " + std::string(argv[optind - 1]));
                }
                return false;
        }
    }
    for (int i = optind; i < argc; ++i) o->arguments.emplace_back(argv[i]);
    if (o->help || o->showVersion) return true;
    qrsym_logo_request_init(&o->logoRequest);
    o->logoRequest.margin = o->ecReserve;
    const bool library = DrawsLogoOrShapes(*o);
    if ((library || o->logoSize > 0 || o->budget != 0) && (o->micro || o->rmqr)) {
        ReportUsageError(
            "--logo, --logo-size, --budget and the shapes and finder colour are for QR Code "
            "symbols");
        return false;
    }
    if ((library || o->budget != 0) && (o->structured || o->batch)) {
        ReportUsageError(
            "--logo, --budget and the shapes take a single symbol: not with -S or --batch");
        return false;
    }
    if (!CheckCombination(o) || !CheckContrast(*o)) return false;
    if (library && o->format != Format::kPng && o->format != Format::kSvg &&
        o->format != Format::kBmp) {
        ReportUsageError(
            "--logo and the shapes draw into PNG, SVG or BMP pictures: give -o NAME.png, .svg "
            "or .bmp, or -t png, svg or bmp");
        return false;
    }
    return true;
}

void PrintVersion(std::FILE* out) {
    std::fprintf(out, "qrsym %s\n", QRSYM_VERSION_TEXT);
}

void PrintHelp(std::FILE* out) {
    std::fputs(
        "Usage: qrsym [OPTION]... [DATA]\n"
        "       qrsym --batch [OPTION]... -o NAME [FILE]\n"
        "Encodes DATA (or standard input, or the file given with -r) as a QR Code,\n"
        "Micro QR or rMQR symbol. Without -o the symbol is drawn as UTF-8 text on\n"
        "standard output. With --batch, each line of FILE (or of standard input)\n"
        "becomes a symbol of its own.\n"
        "\n"
        "Output:\n"
        "  -o, --output FILE       write to FILE; the format follows the extension\n"
        "                          .bmp, .png, .svg, .eps or .xpm unless -t names it;\n"
        "                          - writes to standard output, a PNG unless -t\n"
        "                          names another form\n"
        "  -t, --type TYPE         bmp (24-bit BMP), png, png32 (always 8-bit RGBA),\n"
        "                          svg, eps (vector PostScript), xpm (X PixMap),\n"
        "                          utf8 (half-block text), ansiutf8 (half blocks\n"
        "                          black on white in colour codes), ascii (## text),\n"
        "                          ansi (black on white in terminal colours) or\n"
        "                          ansi256 (256-colour codes, --foreground and\n"
        "                          --background mapped to the nearest),\n"
        "                          ansi256utf8 (half blocks in those codes); utf8i,\n"
        "                          asciii and ansiutf8i are those with --invert.\n"
        "                          Names are taken in any case\n"
        "  -s, --size N            module size in pixels, 1 to 255 (default 3)\n"
        "  -m, --margin N          quiet zone in modules, 0 to 255 (default 4 for\n"
        "                          QR Code, 2 for Micro QR and rMQR), in every form\n"
        "  -d, --dpi N             resolution in dots per inch: written into a PNG;\n"
        "                          gives an SVG or EPS its physical size\n"
        "      --size-mm MM        the side of the picture, quiet zone included, in\n"
        "      --size-in IN        millimetres or inches; the module size follows\n"
        "                          from it at -d's resolution (default 72), rounded\n"
        "      --foreground RRGGBB[AA]\n"
        "                          images and ansi256: colour of dark modules\n"
        "                          (default 000000); AA is the opacity, 00\n"
        "                          transparent (png, svg; xpm None)\n"
        "      --background RRGGBB[AA]\n"
        "                          images: colour of light modules and the margin\n"
        "                          (default FFFFFF); 00 as AA leaves it transparent\n"
        "      --invert            utf8, ascii, ansiutf8: draw the light modules, for\n"
        "                          light-on-dark terminals (utf8 in the terminal's\n"
        "                          own colours)\n"
        "      --color[=WHEN]      utf8 text: black on white with colour codes\n"
        "                          always (the default of a bare --color), never,\n"
        "                          or auto (default): on a terminal, unless the\n"
        "                          NO_COLOR variable is set\n"
        "\n"
        "Symbol:\n"
        "  -M, --micro             make a Micro QR symbol (M1 to M4)\n"
        "  -R, --rmqr              make an rMQR (rectangular Micro QR) symbol, 7 to\n"
        "                          17 modules high and 27 to 139 wide: the\n"
        "                          smallest area that holds the data\n"
        "      --rmqr-height N     rMQR: only sizes N modules high (7, 9, 11, 13,\n"
        "                          15 or 17)\n"
        "  -l, --level L           error correction level L, M, Q or H, exactly\n"
        "                          (Micro QR: L, M or Q; rMQR: M or H); without -l\n"
        "                          the highest level the smallest symbol holds\n"
        "      --boost             with -l: raise the level as far as the symbol\n"
        "                          allows (-l is then the lowest)\n"
        "      --logo-size P%      QR Code: keep a centred square of P% of the\n"
        "                          width light for a logo, in the smallest symbol\n"
        "                          where it is safe (a clear error, exit status 2,\n"
        "                          when it is safe in none allowed)\n"
        "      --logo FILE         draw a PNG or SVG logo into the area (PNG, SVG and\n"
        "                          BMP output; an SVG logo in SVG output only); without\n"
        "                          --logo-size the largest safe area\n"
        "      --module-shape S    PNG, SVG, BMP: square (default), dots or rounded\n"
        "      --finder-shape S    square (default), rounded or circle (circle from\n"
        "                          -s 5)\n"
        "      --finder-colour C   the finder patterns' colour RRGGBB[AA]\n"
        "      --ec-reserve P      the share of each error correction block kept\n"
        "                          free under the logo, 0 to 100 (default 30)\n"
        "      --budget[=json]     print each block's codewords under the logo (or\n"
        "                          the largest safe area), the errors it corrects\n"
        "                          and the reserve left\n"
        "  -v, --symversion N      QR Code: the smallest version to use, 1 to 40\n"
        "                          (default: the smallest that fits); Micro QR: the\n"
        "                          version, 1 to 4 or M1 to M4; rMQR: exactly the\n"
        "                          size RHxW, heights 7, 9, 11, 13, 15, 17 by widths\n"
        "                          43, 59, 77, 99, 139 (and 27 for heights 11, 13)\n"
        "      --fixed-version     QR Code: use exactly the version given with -v\n"
        "      --strict-version    the same as --fixed-version\n"
        "  -i, --ignorecase        encode lower-case letters a-z as upper case, which\n"
        "                          fit the smaller alphanumeric mode\n"
        "  -c, --casesensitive     keep the case of letters (default)\n"
        "      --mode MODE         auto (default), numeric, alphanumeric, byte or\n"
        "                          kanji\n"
        "  -8, --8bit              byte mode (--mode byte)\n"
        "  -k, --kanji             Kanji mode (--mode kanji), for Shift JIS data or\n"
        "                          UTF-8 text whose characters all have Shift JIS\n"
        "                          codes; in automatic mode such text goes to Kanji\n"
        "                          mode by itself where that is smaller\n"
        "      --eci auto|none|N   QR Code, rMQR: auto (default) writes ECI 26 for UTF-8\n"
        "                          data with a byte above 0x7F; none writes no ECI;\n"
        "                          N the ECI designator 0 to 999999\n"
        "      --segmentation optimal|classic\n"
        "                          optimal (default): the shortest mix of segments;\n"
        "                          classic: the fixed exports' look-ahead rules\n"
        "      --mask N            mask 0 to 7 (Micro QR 0 to 3; rMQR has one) instead\n"
        "                          of the best score\n"
        "      --fnc1 first|second QR Code, rMQR: FNC1 in first position (GS1) or in\n"
        "                          second position\n"
        "      --app-indicator AI  QR Code, rMQR: application indicator of --fnc1 second,\n"
        "                          two digits or one letter\n"
        "      --structured-append I/T\n"
        "                          QR Code: symbol I of a sequence of T\n"
        "                          (1 <= I <= T <= 16)\n"
        "      --sa-parity P       with --structured-append: the sequence's parity\n"
        "                          0 to 255 (XOR of all its data bytes)\n"
        "  -S, --structured        QR Code: split the data over a sequence of up to\n"
        "                          16 symbols: with -v N, of version N; with\n"
        "                          --symbols K, K symbols. Images go to NAME-01.EXT\n"
        "                          ... from -o NAME.EXT, text one after the other\n"
        "      --symbols K         with -S: the number of symbols, 1 to 16\n"
        "      --tilde             QR Code: read tilde escapes in the data: ~~ is a\n"
        "                          tilde, ~dNNN the byte of decimal value NNN,\n"
        "                          ~eNNNNNN an ECI designator (six digits)\n"
        "\n"
        "Batch:\n"
        "      --batch[=FILE]      one symbol per line of FILE (the argument, or\n"
        "                          standard input for - or none), without its line\n"
        "                          end; every other option applies to each\n"
        "      --batch-format lines|csv\n"
        "                          csv: rows of name,data with RFC 4180 quoting, so\n"
        "                          data may hold commas, quotes and line ends\n"
        "  -o NAME                 with --batch: the file names; %n is the line or\n"
        "                          row number (zero-padded when the count is known),\n"
        "                          %s the CSV name made safe, %% a '%'; folders are\n"
        "                          made when missing\n"
        "  -j, --jobs N            threads, 1 to 256 (default: one per processor);\n"
        "                          the files are the same for any N\n"
        "  -q, --quiet             no progress bar and no summary line\n"
        "      --csv-header        with --batch-format csv: the first row names the\n"
        "                          columns and makes no symbol\n"
        "\n"
        "GS1:\n"
        "      --gs1               the data is GS1 data with each application\n"
        "                          identifier in brackets: [01]09501101020917[10]AB1;\n"
        "                          written with FNC1 in first position and a GS\n"
        "                          after each variable-length element\n"
        "      --gs1parens         --gs1 with each application identifier in\n"
        "                          parentheses, as printed under a symbol:\n"
        "                          (01)09501101020917(10)AB1; data that holds a\n"
        "                          parenthesis takes --gs1 and brackets\n"
        "      --check=all|none    --gs1: check the identifiers the program knows\n"
        "                          (default all) or none\n"
        "\n"
        "Data and program:\n"
        "  -r, --read-from FILE    read the data from FILE (- for standard input);\n"
        "                          data is taken byte for byte, zero bytes included\n"
        "      --verbose           print the encoder's mask scores and a summary\n"
        "                          (symbol, level, mask, segments, bits used of the\n"
        "                          capacity, time) on standard error\n"
        "  -h, --help              print this help and exit\n"
        "  -V, --version           print the version and exit\n"
        "\n"
        "Micro QR takes its modes from the data and refuses --eci N, --fnc1,\n"
        "--app-indicator, --structured-append, -S, --tilde, masks above 3 and\n"
        "modes other than kanji.\n"
        "BMP, PNG and XPM are not written to a terminal. UTF-8 text on a terminal is\n"
        "drawn black on white with the terminal's colour codes, so that it reads\n"
        "on dark and light themes alike (--invert draws without them).\n"
        "\n"
        "A batch reports each line that fails, with its number and the reason, and\n"
        "goes on; it draws a progress bar on standard error when that is a terminal.\n"
        "\n"
        "Long options that need a value may be shortened while they stay\n"
        "unambiguous (--lev H); the others (--version, --micro, --color, ...) are\n"
        "written in full.\n"
        "\n"
        "Exit status: 0 success; 1 the symbol cannot be made from the data, the\n"
        "input cannot be read or the output written (a batch: any line failed);\n"
        "2 bad usage, a setting the symbol kind cannot carry included.\n"
        "\n"
        "Examples:\n"
        "  qrsym 'Hello, world'                   draw the symbol in the terminal\n"
        "  qrsym -l Q -s 8 -o hello.png 'Hello'   an 8-pixel-module PNG at level Q\n"
        "  qrsym -M -o small.svg 12345            a Micro QR symbol as SVG\n"
        "  qrsym -R -v R13x43 -o strip.png 'LOT 42'\n"
        "                                         an rMQR symbol 13 x 43 modules\n"
        "  qrsym -r data.bin -o data.bmp          a file's bytes as a BMP\n"
        "  qrsym -S -v 5 -o part.png -r notes.txt a sequence part-01.png ...\n"
        "  qrsym --gs1 -o label.png '[01]09501101020917[17]260508[10]AB-123'\n"
        "                                         GS1 data, checked\n"
        "  qrsym -d 300 --size-mm 20 -o label.png 'Hello'\n"
        "                                         a 20 mm PNG at 300 dpi\n"
        "  qrsym --batch tickets.txt -o 'tickets/%n.png'\n"
        "                                         one PNG per line of tickets.txt\n",
        out);
}

}  // namespace qrsym_cli
