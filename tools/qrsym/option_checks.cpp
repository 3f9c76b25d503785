/*
 * Checks the parsed options against each other and completes the ones that depend on others, such
 * as the version number, the quiet zone, the output format and the batch input. CheckOptions is
 * the entry; most of the work is in CheckCombination, which calls the checks for rMQR, batch,
 * print and GS1 options in an order that matters, since later steps read what earlier ones have
 * set or cleared. The first conflict prints one message and ends the run of checks with false, and
 * the options may then be partly changed.
 */
#include "option_checks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "messages.h"
#include "option_values.h"
#include "qrsym/qrsym.h"

namespace qrsym_cli {

namespace {

// Resolution, physical size and transparency reach only the forms that can
// carry them.
bool CheckPrintOptions(const Options& o, bool text) {
    // Needs the final format, so it runs after CheckCombination has chosen one. When both settings
    // are given, the message names --dpi.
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
    // The two colours differ here: a background may be opaque (255) or absent (0), a foreground
    // only opaque. A background alpha of 128 is refused.
    if (o.format == Format::kEps &&
        (o.foregroundAlpha != 255 || (o.backgroundAlpha != 255 && o.backgroundAlpha != 0))) {
        ReportUsageError(
            "EPS has no partial transparency: the background may be transparent (alpha 00), "
            "the foreground must be opaque");
        return false;
    }
    // Unlike EPS, XPM may leave out either colour, so only values from 1 to 254 are refused, for
    // both alike.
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
    // Stands before the return for runs without --batch, so that a stray --csv-header is caught
    // there too.
    if (o->csvHeader && !(o->batch && o->batchCsv)) {
        ReportUsageError("--csv-header belongs to --batch-format csv");
        return false;
    }
    if (!o->batch) {
        // The first option found is the one named; nullptr means that none was given and the rest
        // of the checks do not apply.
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
    // Refuses two arguments, an argument beside batchInput, and -r beside either. At most one
    // source is left, so the assignments below cannot overwrite one another.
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
    // The argument was the name of the input, not data. Cleared, it does not count as data in the
    // checks that CheckCombination makes after this one.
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
    // Takes the first setting that conflicts. A negative eci means none was given, so ECI 0 is
    // refused as well. The mode is named by modeOption, the option that set it.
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
    // Tested before the return for other symbol kinds, which would otherwise pass over a height
    // without --rmqr.
    if (o->rmqrHeight != 0 && !o->rmqr) {
        ReportUsageError("--rmqr-height belongs to -R/--rmqr");
        return false;
    }
    if (!o->rmqr) return true;
    // A negative mask means none was asked for; mask 0 is a request and is refused.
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
    // Levels count L, M, Q, H from 0, so M is 1 and H is 3. The default is set only when no level
    // was given: an explicit L or Q must reach the refusal below rather than turn into M.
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
        // The fourth conversion is there to catch trailing text: "R13x43" without its R yields 13,
        // 'x' and 43, three conversions, while "13x43mm" yields four and is refused. A size that
        // parses but for which the library returns version 0 ends in the same message.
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
        // CheckCombination reads versionText next as a number from 1 to 40; left in place,
        // "R13x43" would be refused there.
        o->versionText.clear();
    }
    return true;
}

// Relative luminance of a 0xRRGGBB colour (sRGB, linearised).
double Luminance(uint32_t rgb) {
    // Undoes the sRGB curve for one channel of 0 to 255, giving 0 to 1. The weights below add up
    // to 1, so a grey has the luminance of its channel: 0x808080 gives about 0.216.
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
    // Colours that were not given are not measured.
    if (!o.coloursGiven || o.foregroundAlpha != 255 || o.backgroundAlpha != 255) return true;
    const double fg = Luminance(o.foreground), bg = Luminance(o.background);
    // The lighter colour is on top, so the ratio is at least 1 whichever way round they are; the
    // 0.05 also keeps the divisor above zero for black. Black on white gives 1.05 / 0.05 = 21,
    // 808080 on white about 3.9, and AAAAAA on white about 2.3, which is refused.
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
    // The ratio does not tell which colour is lighter, so this is asked separately. It only warns:
    // the function still returns true.
    if (fg > bg)
        ReportError(
            "warning: light modules on a dark background: several readers do not try "
            "inverted symbols");
    return true;
}

// The settings that the Micro QR encoder does not read are refused rather than
// dropped, and the combinations that need each other are checked.
bool CheckCombination(Options* o) {
    // Must come first: for rMQR it turns the text of -v into a version and clears it before the
    // number check further down.
    if (!CheckRmqrOptions(o)) return false;
    if (o->micro) {
        const char* refused = nullptr;
        // The first conflict in this order is the one named. Negative values of eci and
        // appIndicator mean not given, so 0 counts as a request.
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
        // A negative mask, none asked for, passes.
        if (o->mask > 3) {
            ReportUsageError("--mask " + std::to_string(o->mask) +
                             " cannot be used with --micro: Micro QR has masks 0 to 3");
            return false;
        }
    }
    // Negative means that no quiet zone was given; an explicit 0 is kept. The width is in modules
    // and applies to each side.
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
        // Something must bound the sequence: the version sets the size of the symbols, --symbols
        // their number. Either is enough, and both may be given.
        if (o->symbols == 0 && o->versionText.empty()) {
            ReportUsageError("-S/--structured needs -v N (symbols of version N) or --symbols K");
            return false;
        }
    }
    if (!o->versionText.empty()) {
        long v = 0;
        const char* text = o->versionText.c_str();
        if (o->micro) {
            // The prefix is skipped for parsing only: "M3" gives 3, while the message quotes the
            // text as it was typed.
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
        // The parser has kept v within 1 to 40, or 1 to 4 for Micro QR, so the cast loses nothing.
        o->version = static_cast<int>(v);
    } else if (o->fixedVersion) {
        ReportUsageError("--fixed-version needs a version: give -v N");
        return false;
    }
    // This test and the next tie the two options together: second position needs an indicator, and
    // an indicator needs second position.
    if (o->fnc1 == 2 && o->appIndicator < 0) {
        ReportUsageError("--fnc1 second needs --app-indicator (two digits or one letter)");
        return false;
    }
    if (o->appIndicator >= 0 && o->fnc1 != 2) {
        ReportUsageError("--app-indicator belongs to --fnc1 second");
        return false;
    }
    // Goes before the tests on arguments and -r, because it moves a batch's input name out of
    // them, and before the choice of format, because it makes sure that a batch has an output name
    // to take the format from.
    if (!CheckBatchOptions(o)) return false;
    if (o->arguments.size() > 1) {
        ReportUsageError("give the data as one argument (quote it if it holds blanks)");
        return false;
    }
    if (!o->arguments.empty() && o->hasReadFrom) {
        ReportUsageError("give the data either as an argument or with -r/--read-from, not both");
        return false;
    }
    // A format given with -t is kept whatever the output is called; otherwise it follows from -o.
    // From here on format is settled, and the checks below rely on that.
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
    // Merged only after the test above, which is about --invert on the command line: a format that
    // inverts by itself would otherwise be refused for it.
    o->invert = o->invert || o->formatInverts;
    const bool coloured = o->format == Format::kAnsi || o->format == Format::kAnsiUtf8 ||
                          o->format == Format::kAnsi256 || o->format == Format::kAnsi256Utf8;
    // Only an explicit "never" conflicts; these forms consist of colour codes and could not be
    // drawn without them.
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
    // Text symbols can follow one another on standard output, while pictures need a file each,
    // with names numbered from the one given to -o.
    if (o->structured && !text && WritesToStandardOutput(*o)) {
        ReportUsageError(
            "-S/--structured writes one file per symbol: give -o NAME.EXT, or -t utf8 or "
            "ascii for the symbols as text");
        return false;
    }
    if (!CheckPrintOptions(*o, text) || !CheckGs1Options(o)) return false;
    // Catches an empty name given together with -t, since the name was not looked at when the
    // format was chosen.
    if (o->hasOutput && o->output.empty()) {
        ReportUsageError("-o/--output needs a file name, or - for standard output");
        return false;
    }
    return true;
}

}  // namespace

bool CheckOptions(Options* o) {
    // Initialised first, so that the margin set on the next line is not overwritten. The request
    // stays in the options for the later search for a logo area.
    qrsym_logo_request_init(&o->logoRequest);
    o->logoRequest.margin = o->ecReserve;
    const bool library = DrawsLogoOrShapes(*o);
    // A logo size without a logo is refused for these kinds too, though it draws nothing by
    // itself.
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
    // CheckCombination has to run before the test below, which needs the final format: --logo
    // without -o or -t becomes UTF-8 text here and is then refused.
    if (!CheckCombination(o) || !CheckContrast(*o)) return false;
    // The budget is not part of this test, as it is printed as text beside the symbol and works
    // with any format.
    if (library && o->format != Format::kPng && o->format != Format::kSvg &&
        o->format != Format::kBmp) {
        ReportUsageError(
            "--logo and the shapes draw into PNG, SVG or BMP pictures: give -o NAME.png, .svg "
            "or .bmp, or -t png, svg or bmp");
        return false;
    }
    return true;
}

}  // namespace qrsym_cli
