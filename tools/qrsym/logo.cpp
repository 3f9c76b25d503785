#include "logo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "budget.h"
#include "symbol.h"

namespace qrsym_cli {

namespace {

// The logo's share of the width when the symbol the data takes holds none.
constexpr int kFallbackLogoPercent = 20;

bool ReadLogoFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    uint8_t block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0)
        bytes->insert(bytes->end(), block, block + n);
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

int FormatOf(Format f) {
    return f == Format::kSvg   ? QRSYM_FORMAT_SVG
           : f == Format::kBmp ? QRSYM_FORMAT_BMP
                               : QRSYM_FORMAT_PNG;
}

}  // namespace

int RunThroughLibrary(const Options& o, const Input& input) {
    std::vector<uint8_t> logo;
    if (!o.logoFile.empty() && !ReadLogoFile(o.logoFile, &logo)) {
        ReportError("cannot read '" + o.logoFile + "': " + std::strerror(errno != 0 ? errno : EIO));
        return kExitFailed;
    }
    qrsym_options options = MakeOptions(o);
    qrsym_error_details details;
    qrsym_error_details_init(&details);
    qrsym_symbol* symbol = nullptr;
    if (o.logoSize == 0 && !o.logoFile.empty()) {
        // The largest safe area of the symbol the data takes anyway (its
        // diagnostics are the final symbol's to give).
        qrsym_options probe = options;
        probe.diagnostic = nullptr;
        int code = qrsym_encode_detailed(&probe, input.bytes.data(), input.bytes.size(), &symbol,
                                         &details);
        if (code != QRSYM_OK) {
            ReportError(ExplainFailure(o, input, code, details));
            return kExitFailed;
        }
        qrsym_logo_area largest;
        largest.size = sizeof largest;
        code = qrsym_logo_largest(qrsym_symbol_kind(symbol), qrsym_symbol_version(symbol),
                                  qrsym_symbol_level(symbol), &o.logoRequest, &largest);
        const int version = qrsym_symbol_version(symbol);
        const char level = "LMQH"[qrsym_symbol_level(symbol) & 3];
        qrsym_symbol_free(symbol);
        symbol = nullptr;
        if (code != QRSYM_OK) {
            ReportError(qrsym_error_message(code));
            return kExitFailed;
        }
        options.logo = &o.logoRequest;
        if (largest.width >= 3) {
            options.logo_unit = QRSYM_LOGO_UNIT_MODULES;
            options.logo_size = largest.width > largest.height ? largest.width : largest.height;
        } else {
            // Hardly a logo fits the symbol the data takes: the symbol grows
            // until a fifth of its width is safe.
            options.logo_unit = QRSYM_LOGO_UNIT_PERCENT;
            options.logo_size = kFallbackLogoPercent;
            if (o.verbose)
                ReportError("no logo is safe in QR Code version " + std::to_string(version) +
                            " at level " + level + ": the symbol grows to hold one of " +
                            std::to_string(kFallbackLogoPercent) + " % of its width");
        }
    }
    int code =
        qrsym_encode_detailed(&options, input.bytes.data(), input.bytes.size(), &symbol, &details);
    if (code != QRSYM_OK) {
        ReportError(ExplainFailure(o, input, code, details));
        return code == QRSYM_ERR_LOGO ? kExitBadUsage : kExitFailed;
    }
    ModuleGrid grid;
    grid.width = qrsym_symbol_width(symbol);
    grid.height = qrsym_symbol_height(symbol);
    grid.kind = qrsym_symbol_kind(symbol);
    grid.version = qrsym_symbol_version(symbol);
    grid.level = qrsym_symbol_level(symbol);
    grid.logo.size = sizeof grid.logo;
    qrsym_symbol_logo(symbol, &grid.logo);
    if (o.verbose) {
        std::string out = "qrsym: ";
        for (char c : SymbolSummary(symbol))
            out += c == '\n' ? std::string("\nqrsym: ") : std::string(1, c);
        std::fprintf(stderr, "%s\n", out.c_str());
    }
    if (o.budget != 0 && !PrintBudget(o, grid, WritesToStandardOutput(o) ? stderr : stdout)) {
        qrsym_symbol_free(symbol);
        ReportError("cannot print the error correction budget");
        return kExitFailed;
    }

    qrsym_style style;
    qrsym_style_init(&style);
    style.module_size = o.moduleSize;
    style.quiet_zone = o.quietZone;
    style.foreground = o.foreground << 8 | o.foregroundAlpha;
    style.background = o.background << 8 | o.backgroundAlpha;
    style.dpi = o.dpi;
    if (o.sideInches > 0) style.size_mm = o.sideInches * 25.4;
    if (!logo.empty()) {
        style.logo_data = logo.data();
        style.logo_length = logo.size();
    }
    style.module_shape = o.moduleShape;
    style.finder_shape = o.finderShape;
    if (o.finderColourGiven) style.finder_colour = o.finderColour << 8 | o.finderAlpha;
    const int format = FormatOf(o.format);
    qrsym_error_details_init(&details);
    if (WritesToStandardOutput(o)) {
        size_t size = 0;
        code = qrsym_draw(symbol, &style, format, nullptr, 0, &size, &details);
        std::vector<uint8_t> bytes(code == QRSYM_OK ? size : 0);
        if (code == QRSYM_OK)
            code = qrsym_draw(symbol, &style, format, bytes.data(), bytes.size(), &size, &details);
        if (code == QRSYM_OK &&
            (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
             std::fflush(stdout) != 0)) {
            qrsym_symbol_free(symbol);
            ReportError(std::string("cannot write to standard output: ") + std::strerror(errno));
            return kExitFailed;
        }
    } else {
        code = qrsym_draw_file(symbol, &style, format, o.output.c_str(), &details);
    }
    qrsym_symbol_free(symbol);
    if (code != QRSYM_OK) {
        ReportError(details.message[0] != '\0' ? std::string(details.message)
                                               : qrsym_error_message(code));
        return code == QRSYM_ERR_IO || code == QRSYM_ERR_NO_MEMORY ? kExitFailed : kExitBadUsage;
    }
    return kExitOk;
}

}  // namespace qrsym_cli
