// The command line of qrsym: what the user asked for, checked for bad usage.
#ifndef QRSYM_TOOLS_OPTIONS_H
#define QRSYM_TOOLS_OPTIONS_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "qrsym/workspace.h"

namespace qrsym_cli {

// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;    // the symbol cannot be made, or the output cannot be written
constexpr int kExitBadUsage = 2;  // the command line is wrong

enum class Format { kNone, kBmp, kPng, kSvg, kEps, kUtf8, kAscii, kAnsi };

// Encoding modes under the WorkSpace numbers (nMode).
constexpr int kModeAlphanumeric = 0;
constexpr int kModeByte = 1;
constexpr int kModeNumeric = 2;
constexpr int kModeKanji = 3;
constexpr int kModeAuto = 4;

struct Options {
    bool micro = false;
    bool rmqr = false;   // -R: an rMQR symbol through the qrsym API
    int rmqrHeight = 0;  // --rmqr-height: 7..17, 0 any
    bool levelGiven = false;
    bool marginGiven = false;
    int level = 0;            // 0 L, 1 M, 2 Q, 3 H
    std::string versionText;  // -v as given; empty when not given
    int version = -1;         // -v checked: 1..40 (QR Code), 1..4 (Micro QR), 1..32 (rMQR)
    bool fixedVersion = false;
    int mode = kModeAuto;
    std::string modeOption;  // the option that set the mode, for messages
    long eci = -1;
    int fnc1 = 0;           // 0 none, 1 first position, 2 second position
    int appIndicator = -1;  // -1: not given; else the 8-bit value written
    bool structuredAppend = false;
    int saIndex = 0;
    int saTotal = 0;
    bool tilde = false;
    int moduleSize = 3;
    bool moduleSizeGiven = false;
    int margin = 10;
    COLORREF foreground = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
    uint8_t foregroundAlpha = 255;  // 255 opaque, 0 transparent (RRGGBBAA)
    uint8_t backgroundAlpha = 255;
    bool coloursGiven = false;
    // Print size: -d's resolution in dots per inch (0: not given), and the
    // physical side asked for with --size-mm or --size-in, in inches (0: none).
    int dpi = 0;
    double sideInches = 0;
    std::string sideOption;  // the option that asked for it, for messages
    // --gs1: the data is bracketed GS1 data; --check=none skips its checks.
    bool gs1 = false;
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
    bool terminalColours = false;  // UTF-8 text drawn black on white with colour codes
    bool hasOutput = false;
    std::string output;  // "-": standard output
    Format format = Format::kNone;
    bool hasReadFrom = false;
    std::string readFrom;  // "-": standard input
    std::vector<std::string> arguments;
    bool verbose = false;
    bool help = false;
    bool showVersion = false;
};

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

// The resolution the print-size options work at: -d, or 72 dots per inch.
inline int EffectiveDpi(const Options& o) {
    return o.dpi > 0 ? o.dpi : 72;
}

// Where the output goes when it is not a named file.
inline bool WritesToStandardOutput(const Options& o) {
    return !o.hasOutput || o.output == "-";
}

}  // namespace qrsym_cli

#endif
