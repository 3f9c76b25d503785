#include "symbol.h"

#include <cstdio>

namespace qrsym_cli {

namespace {

// Diagnostic lines go to standard error, each as one write, so that they
// keep their order with the program's own messages.
void PrintDiagnostic(void*, const char* line) {
    std::fprintf(stderr, "%s\n", line);
}

}  // namespace

qrsym_options MakeOptions(const Options& o) {
    qrsym_options options;
    qrsym_options_init(&options);
    options.kind = o.micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
    options.level = o.level;
    options.mode = o.mode;
    // GS1 data is segmented for the shortest bit stream, which also writes a
    // '%' in it the way a reader under FNC1 gives it back.
    if (o.gs1) options.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    if (o.version > 0) {
        options.version = o.version;
        // A Micro QR version is always exact; a QR Code version is where the
        // search starts unless --fixed-version says otherwise.
        options.fixed_version = o.micro || o.fixedVersion ? 1 : 0;
    }
    if (!o.micro) {
        options.eci = o.eci >= 0 ? static_cast<int32_t>(o.eci) : QRSYM_ECI_NONE;
        options.fnc1 = o.fnc1;
        options.app_indicator = o.appIndicator < 0 ? 0 : o.appIndicator;
        if (o.structuredAppend) {
            options.sa_index = o.saIndex;
            options.sa_total = o.saTotal;
        }
        options.tilde = o.tilde ? 1 : 0;
    }
    if (o.verbose) options.diagnostic = PrintDiagnostic;
    return options;
}

int EncodeModuleGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                     qrsym_error_details* details) {
    qrsym_symbol* symbol = nullptr;
    details->size = sizeof *details;
    int code = qrsym_encode_detailed(&options, data.data(), data.size(), &symbol, details);
    if (code != QRSYM_OK) return code;
    const int side = qrsym_symbol_width(symbol);
    const uint8_t* modules = qrsym_symbol_modules(symbol);
    grid->side = side;
    grid->dark.assign(modules, modules + static_cast<size_t>(side) * side);
    qrsym_symbol_free(symbol);
    return QRSYM_OK;
}

}  // namespace qrsym_cli
