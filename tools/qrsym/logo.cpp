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

}  // namespace

int PrepareLogo(Options* o, const Input& input) {
    if (!ReadLogoFile(o->logoFile, &o->logoBytes)) {
        ReportError("cannot read '" + o->logoFile +
                    "': " + std::strerror(errno != 0 ? errno : EIO));
        return kExitFailed;
    }
    if (o->logoSize > 0) return kExitOk;
    // The largest safe area of the symbol the data takes anyway.
    qrsym_options probe = MakeOptions(*o);
    probe.diagnostic = nullptr;
    qrsym_error_details details;
    qrsym_error_details_init(&details);
    qrsym_symbol* symbol = nullptr;
    int code =
        qrsym_encode_detailed(&probe, input.bytes.data(), input.bytes.size(), &symbol, &details);
    if (code != QRSYM_OK) {
        ReportError(ExplainFailure(*o, input, code, details));
        return kExitFailed;
    }
    qrsym_logo_area largest;
    largest.size = sizeof largest;
    code = qrsym_logo_largest(qrsym_symbol_kind(symbol), qrsym_symbol_version(symbol),
                              qrsym_symbol_level(symbol), &o->logoRequest, &largest);
    const int version = qrsym_symbol_version(symbol);
    const char level = "LMQH"[qrsym_symbol_level(symbol) & 3];
    qrsym_symbol_free(symbol);
    if (code != QRSYM_OK) {
        ReportError(qrsym_error_message(code));
        return kExitFailed;
    }
    if (largest.width >= 3) {
        o->logoUnit = QRSYM_LOGO_UNIT_MODULES;
        o->logoSize = largest.width > largest.height ? largest.width : largest.height;
        return kExitOk;
    }
    // Hardly a logo fits the symbol the data takes: the symbol grows until a
    // fifth of its width is safe.
    o->logoUnit = QRSYM_LOGO_UNIT_PERCENT;
    o->logoSize = kFallbackLogoPercent;
    if (o->verbose)
        ReportError("no logo is safe in QR Code version " + std::to_string(version) + " at level " +
                    level + ": the symbol grows to hold one of " +
                    std::to_string(kFallbackLogoPercent) + " % of its width");
    return kExitOk;
}

}  // namespace qrsym_cli
