#include "symbol.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "messages.h"

namespace qrsym_cli {

namespace {

// Diagnostic lines go to standard error, each as one write, so that they
// keep their order with the program's own messages.
void PrintDiagnostic(void*, const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

// A warning of the library (GS1 data), as the program's messages are printed.
void PrintWarning(void*, const char* sentence) {
    ReportError(std::string("warning: ") + sentence);
}

}  // namespace

qrsym_options MakeOptions(const Options& o) {
    qrsym_options options;
    qrsym_options_init(&options);
    options.kind = o.micro ? QRSYM_KIND_MICRO : o.rmqr ? QRSYM_KIND_RMQR : QRSYM_KIND_QR;
    options.level = o.level;
    options.mode = o.mode;
    if (o.version > 0) {
        options.version = o.version;
        // A Micro QR version and an rMQR size are always exact; a QR Code
        // version is where the search starts unless --fixed-version says
        // otherwise.
        options.fixed_version = o.micro || o.rmqr || o.fixedVersion ? 1 : 0;
    }
    options.rmqr_height = o.rmqrHeight;
    if (!o.micro) {
        options.eci = static_cast<int32_t>(o.eci);
        options.fnc1 = o.fnc1;
        options.app_indicator = o.appIndicator < 0 ? 0 : o.appIndicator;
        if (o.structuredAppend) {
            options.sa_index = o.saIndex;
            options.sa_total = o.saTotal;
            options.sa_parity = o.saParity;
        }
        options.tilde = o.tilde ? 1 : 0;
    }
    options.segmentation = o.segmentation;
    options.mask = o.mask;
    // Error correction for free: without -l the highest level the symbol
    // holds; an explicit -l only with --boost.
    options.boost = o.boost || !o.levelGiven ? 1 : 0;
    if (o.logoSize > 0) {
        options.logo = &o.logoRequest;
        options.logo_size = o.logoSize;
        options.logo_unit = o.logoUnit;
    }
    // Japanese typed in a terminal is UTF-8: Kanji mode where it is shorter.
    options.utf8_kanji = QRSYM_UTF8_KANJI_AUTO;
    if (o.verbose) options.diagnostic = PrintDiagnostic;
    if (o.gs1) {
        // The library checks and converts the data and chooses FNC1, ECI and
        // segmentation for it.
        options.gs1 = o.gs1Parens ? QRSYM_GS1_PARENTHESES : QRSYM_GS1_BRACKETS;
        options.gs1_check = o.gs1Check ? 1 : 0;
        options.warning = PrintWarning;
    }
    return options;
}

std::string SymbolSummary(const qrsym_symbol* symbol) {
    std::string text;
    const int kind = qrsym_symbol_kind(symbol);
    const int version = qrsym_symbol_version(symbol);
    int height = 0;
    int width = 0;
    if (kind == QRSYM_KIND_MICRO)
        text = "Micro QR M" + std::to_string(version);
    else if (kind == QRSYM_KIND_RMQR && qrsym_rmqr_size(version, &height, &width) != 0)
        text = "rMQR R" + std::to_string(height) + "x" + std::to_string(width);
    else
        text = "QR Code version " + std::to_string(version);
    text += std::string(", level ") + "LMQH"[qrsym_symbol_level(symbol) & 3];
    text += kind == QRSYM_KIND_RMQR ? ", its one mask"
                                    : ", mask " + std::to_string(qrsym_symbol_mask(symbol));
    text += "\nsegments:";
    static const char* const kModes[] = {"", "numeric", "alphanumeric", "byte", "Kanji", "ECI"};
    static const char* const kUnits[] = {"", "digit", "character", "byte", "character", ""};
    const int count = qrsym_symbol_segment_count(symbol);
    for (int k = 0; k < count; ++k) {
        qrsym_segment seg;
        if (qrsym_symbol_segment(symbol, k, &seg) != QRSYM_OK || seg.mode < 1 || seg.mode > 5)
            continue;
        text +=
            std::string(k > 0 ? ", " : " ") + kModes[seg.mode] + " " + std::to_string(seg.count);
        if (seg.mode != QRSYM_MODE_ECI)
            text += std::string(" ") + kUnits[seg.mode] + (seg.count == 1 ? "" : "s");
    }
    if (count == 0) text += " none";
    const int used = qrsym_symbol_data_bits(symbol);
    const int capacity = qrsym_symbol_capacity_bits(symbol);
    text += "\ndata: " + std::to_string(used) + " of " + std::to_string(capacity) + " bits (" +
            std::to_string(capacity > 0 ? (100 * used + capacity / 2) / capacity : 0) + "%)";
    return text;
}

namespace {

// --verbose (the only setting that gives the library a diagnostic sink):
// what was made and how long it took, on standard error.
void PrintSummary(const qrsym_options& options, const qrsym_symbol* symbol, int index, int total,
                  std::chrono::steady_clock::time_point start) {
    if (options.diagnostic == nullptr) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string text = SymbolSummary(symbol);
    // A level raised by boost says from where: the level asked for, or the
    // kind's default.
    const int asked = options.level != QRSYM_LEVEL_DEFAULT           ? options.level
                      : qrsym_symbol_kind(symbol) == QRSYM_KIND_RMQR ? QRSYM_LEVEL_M
                                                                     : QRSYM_LEVEL_L;
    if (options.boost != 0 && qrsym_symbol_level(symbol) > asked) {
        const size_t at = text.find(", level ");
        if (at != std::string::npos)
            text.insert(at + 9, std::string(" (boosted from ") + "LMQH"[asked & 3] + ")");
    }
    if (total > 1)
        text = "symbol " + std::to_string(index + 1) + " of " + std::to_string(total) + ": " + text;
    std::string out = "qrsym: ";
    for (char c : text) out += c == '\n' ? std::string("\nqrsym: ") : std::string(1, c);
    char time[64];
    std::snprintf(time, sizeof time, "\nqrsym: encoded in %.3f ms\n", ms);
    std::fputs((out + time).c_str(), stderr);
}

// Gives the symbol to the grid, which releases it with its last copy.
void TakeModules(qrsym_symbol* symbol, ModuleGrid* grid) {
    grid->width = qrsym_symbol_width(symbol);
    grid->height = qrsym_symbol_height(symbol);
    grid->kind = qrsym_symbol_kind(symbol);
    grid->version = qrsym_symbol_version(symbol);
    grid->level = qrsym_symbol_level(symbol);
    grid->logo.size = sizeof grid->logo;
    qrsym_symbol_logo(symbol, &grid->logo);
    grid->symbol.reset(
        symbol, [](const qrsym_symbol* s) { qrsym_symbol_free(const_cast<qrsym_symbol*>(s)); });
}

}  // namespace

int EncodeModuleGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                     qrsym_error_details* details) {
    qrsym_symbol* symbol = nullptr;
    details->size = sizeof *details;
    const auto start = std::chrono::steady_clock::now();
    int code = qrsym_encode_detailed(&options, data.data(), data.size(), &symbol, details);
    if (code != QRSYM_OK) return code;
    PrintSummary(options, symbol, 0, 1, start);
    TakeModules(symbol, grid);
    return QRSYM_OK;
}

int EncodeSequenceGrids(const qrsym_options& options, const std::string& data, int symbols,
                        std::vector<ModuleGrid>* grids, qrsym_error_details* details) {
    qrsym_symbol* out[16];
    int count = 0;
    details->size = sizeof *details;
    const auto start = std::chrono::steady_clock::now();
    int code =
        qrsym_encode_sequence(&options, data.data(), data.size(), symbols, out, &count, details);
    if (code != QRSYM_OK) return code;
    grids->resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        PrintSummary(options, out[k], k, count, start);
        TakeModules(out[k], &(*grids)[static_cast<size_t>(k)]);
    }
    return QRSYM_OK;
}

}  // namespace qrsym_cli
