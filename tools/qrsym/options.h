// The command line of qrsym: what the user asked for, checked for bad usage.
#ifndef QRSYM_TOOLS_OPTIONS_H
#define QRSYM_TOOLS_OPTIONS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "terminal.h"

namespace qrsym_cli {

// Exit statuses of the program (the table of the manual page).
constexpr int kExitOk = 0;
// The symbol cannot be made from this data (too long, a byte the mode cannot
// carry, GS1 data that fails its checks), the input cannot be read, or the
// output cannot be written (a full device included); a batch: a line failed.
constexpr int kExitFailed = 1;
// The command line is wrong: an unknown option, a bad value, options that do
// not go together, or a setting no symbol of the kind (or of the version
// asked for) can carry, such as a level Micro QR or rMQR does not have.
constexpr int kExitBadUsage = 2;

enum class Format {
    kNone,
    kBmp,
    kPng,
    kSvg,
    kEps,
    kUtf8,
    kAscii,
    kAnsi,
    kAnsiUtf8,
    kAnsi256,
    kXpm,
    kAnsi256Utf8
};

// What the program knows of each output format, in one table taken from the
// library's (qrsym_format_get): the -t name, the file extension that
// selects it (none for text, which could be any of the text forms), whether
// it is text for a terminal (the symbols of a -S sequence go one after
// another into one output; a picture format writes one numbered file a
// symbol) and whether it is binary (never written to a terminal).
struct FormatEntry {
    Format format;
    int library;            // QRSYM_FORMAT_*
    const char* name;       // the library's name
    const char* extension;  // without the dot; "" for text
    bool text;
    bool binary;  // neither text nor vector
};

// The entry of a format other than kNone.
const FormatEntry& FormatOf(Format format);

// Encoding modes, as the library numbers them.
constexpr int kModeAuto = QRSYM_MODE_AUTO;
constexpr int kModeNumeric = QRSYM_MODE_NUMERIC;
constexpr int kModeAlphanumeric = QRSYM_MODE_ALPHANUMERIC;
constexpr int kModeByte = QRSYM_MODE_BYTE;
constexpr int kModeKanji = QRSYM_MODE_KANJI;

struct Options {
    bool micro = false;
    bool rmqr = false;   // -R: an rMQR symbol through the qrsym API
    int rmqrHeight = 0;  // --rmqr-height: 7..17, 0 any
    bool levelGiven = false;
    int level = 0;            // 0 L, 1 M, 2 Q, 3 H
    std::string versionText;  // -v as given; empty when not given
    int version = -1;         // -v checked: 1..40 (QR Code), 1..4 (Micro QR), 1..32 (rMQR)
    bool fixedVersion = false;
    int mode = kModeAuto;
    std::string modeOption;     // the option that set the mode, for messages
    long eci = QRSYM_ECI_AUTO;  // 0..999999, QRSYM_ECI_NONE or QRSYM_ECI_AUTO
    int segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    int mask = QRSYM_MASK_AUTO;
    int fnc1 = 0;           // 0 none, 1 first position, 2 second position
    int appIndicator = -1;  // -1: not given; else the 8-bit value written
    bool structuredAppend = false;
    int saIndex = 0;
    int saTotal = 0;
    int saParity = QRSYM_SA_PARITY_OWN;
    bool structured = false;  // -S: split the data over a sequence
    int symbols = 0;          // --symbols K; 0: as many as version -v needs
    bool tilde = false;
    int moduleSize = 3;
    bool moduleSizeGiven = false;
    int quietZone = -1;              // -m in modules; -1: 4 for QR Code, 2 for Micro QR, rMQR
    uint32_t foreground = 0x000000;  // 0xRRGGBB
    uint32_t background = 0xFFFFFF;
    uint8_t foregroundAlpha = 255;  // 255 opaque, 0 transparent (RRGGBBAA)
    uint8_t backgroundAlpha = 255;
    bool coloursGiven = false;
    // Print size: -d's resolution in dots per inch (0: not given), and the
    // physical side asked for with --size-mm or --size-in, in millimetres
    // (0: none).
    int dpi = 0;
    double sideMm = 0;
    std::string sideOption;  // the option that asked for it, for messages
    // --gs1: the data is bracketed GS1 data (--gs1parens: in parentheses);
    // --check=none skips its checks.
    bool gs1 = false;
    bool gs1Parens = false;
    bool gs1Check = true;
    bool checkGiven = false;
    // --batch: one symbol per line (or CSV row) of batchInput ("-": standard
    // input), named by the -o template, made on `jobs` threads (0: one per
    // processor).
    bool batch = false;
    std::string batchInput;
    bool batchCsv = false;
    bool batchFormatGiven = false;
    int jobs = 0;
    bool quiet = false;
    bool invert = false;
    bool pngRgba = false;          // -t png32: 8-bit RGBA whatever the colours
    bool formatInverts = false;    // -t utf8i, asciii, ansiutf8i: --invert implied
    bool terminalColours = false;  // UTF-8 text drawn black on white with colour codes
    bool hasOutput = false;
    std::string output;  // "-": standard output
    Format format = Format::kNone;
    bool hasReadFrom = false;
    std::string readFrom;  // "-": standard input
    std::vector<std::string> arguments;
    bool verbose = false;
    // Logo and level: --boost raises an explicit -l as far as the version
    // allows (without -l the level is always boosted); --logo-size reserves a
    // centred logo area of that share of the width, safe at --ec-reserve
    // percent of each block's correctable errors kept free; --budget prints
    // the area's error correction budget (1 text, 2 JSON).
    bool boost = false;
    int logoSize = 0;  // percent of the symbol's width, 0: none
    int ecReserve = QRSYM_LOGO_MARGIN_DEFAULT;
    int budget = 0;
    std::string logoFile;  // --logo: a PNG or SVG drawn into the area (PNG, BMP, SVG output)
    // --module-shape, --finder-shape, --finder-colour: QRSYM_MODULE_*,
    // QRSYM_FINDER_*, 0xRRGGBB (finderColourGiven: set). Drawn by the
    // library, like --logo.
    int moduleShape = QRSYM_MODULE_SQUARE;
    int finderShape = QRSYM_FINDER_SQUARE;
    uint32_t finderColour = 0;
    uint8_t finderAlpha = 255;
    bool finderColourGiven = false;
    qrsym_logo_request logoRequest{};  // filled by ParseCommandLine
    // Set once the data is known (logo.h): the logo file's bytes, and the
    // unit of logoSize (the largest safe area is given in modules).
    std::vector<uint8_t> logoBytes;
    int logoUnit = QRSYM_LOGO_UNIT_PERCENT;
    bool help = false;
    bool showVersion = false;
    // -i: lower-case ASCII letters are encoded as upper case (they then fit
    // alphanumeric mode); -c (the default) keeps the case.
    bool ignoreCase = false;
    ColourWhen colour = ColourWhen::kAuto;  // --color: colour codes in the text forms
    bool csvHeader = false;                 // --csv-header: the first CSV row names columns
};

// The data as -i asks for it: a to z as A to Z, every other byte as it is.
inline void ApplyCase(const Options& o, std::string* data) {
    if (!o.ignoreCase) return;
    for (char& c : *data)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Reads argv into opts and checks that the options fit together (Micro QR
// refuses the settings it does not read, -v is in range, the output format is
// known). Returns false after printing the reason to standard error.
bool ParseCommandLine(int argc, char** argv, Options* opts);

// Prints "qrsym: <message>" and the pointer to --help on standard error.
void ReportUsageError(const std::string& message);

// Prints "qrsym: <message>" on standard error.
void ReportError(const std::string& message);

void PrintHelp(std::FILE* out);
void PrintVersion(std::FILE* out);

// Whether the picture takes a logo or styled modules.
inline bool DrawsLogoOrShapes(const Options& o) {
    return !o.logoFile.empty() || o.moduleShape != QRSYM_MODULE_SQUARE ||
           o.finderShape != QRSYM_FINDER_SQUARE || o.finderColourGiven;
}

// Where the output goes when it is not a named file.
inline bool WritesToStandardOutput(const Options& o) {
    return !o.hasOutput || o.output == "-";
}

}  // namespace qrsym_cli

#endif
