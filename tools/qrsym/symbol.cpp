#include "symbol.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "qrsym/qrsym.h"

namespace qrsym_cli {

namespace {

// The library prints with printf; flushing after every call keeps its lines
// in order with the program's own messages on standard error (--verbose).
HBITMAP EncodeBitmap(const WorkSpace& ws, bool micro) {
    HBITMAP bitmap = micro ? MicroQREncode2Bitmap(&ws) : QRCodeEncode2Bitmap(&ws);
    std::fflush(stdout);
    return bitmap;
}

// Selects a bitmap into a memory context of its own for GetPixel.
struct BitmapReader {
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;

    bool Open(HBITMAP bitmap) {
        BITMAP info{};
        if (GetObjectW(bitmap, sizeof info, &info) == 0) return false;
        width = info.bmWidth;
        height = info.bmHeight;
        dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr) return false;
        previous = SelectObject(dc, bitmap);
        // A new context may hold no bitmap before; a failed selection shows
        // up as CLR_INVALID from GetPixel.
        return width > 0 && height > 0;
    }
    ~BitmapReader() {
        if (dc == nullptr) return;
        if (previous != nullptr) SelectObject(dc, previous);
        DeleteDC(dc);
    }
};

}  // namespace

std::FILE* SeparateLibraryOutput(bool verbose) {
    std::fflush(stdout);
    int own = dup(STDOUT_FILENO);
    if (own < 0) return nullptr;
    int sink = verbose ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY);
    if (sink < 0 || dup2(sink, STDOUT_FILENO) < 0) {
        if (sink >= 0) close(sink);
        close(own);
        return nullptr;
    }
    close(sink);
    fcntl(own, F_SETFD, FD_CLOEXEC);
    return fdopen(own, "wb");
}

WorkSpace MakeWorkSpace(const Options& o, const std::string& data) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    ws.nEcLevel = o.level;
    ws.nMode = o.mode;
    if (o.micro) {
        ws.nVersion = o.version;  // -1: the smallest version that fits
    } else {
        ws.nVersion = o.version;  // -1 starts the automatic search at version 1
        ws.bAutoVersion = o.fixedVersion ? 0 : 1;
        ws.nEci = static_cast<int32_t>(o.eci);
        ws.nFnc1 = o.fnc1;
        ws.nAppIndicator = o.appIndicator < 0 ? 0 : o.appIndicator;
        ws.bStructuredAppend = o.structuredAppend ? 1 : 0;
        ws.nSaIndex = o.saIndex;
        ws.nSaTotal = o.saTotal;
        ws.bTilde = o.tilde ? 1 : 0;
    }
    size_t n = std::min<size_t>(data.size(), QRSYM_MAX_DATA);
    std::memcpy(ws.szData, data.data(), n);
    ws.nDataLength = static_cast<int32_t>(n);
    ws.nMargin = static_cast<uint8_t>(o.margin);
    ws.nModuleSize = static_cast<uint8_t>(o.moduleSize);
    ws.crForeground = o.foreground;
    ws.crBackground = o.background;
    return ws;
}

qrsym_options ApiOptions(const Options& o) {
    qrsym_options a;
    qrsym_options_init(&a);
    a.kind = o.micro ? QRSYM_KIND_MICRO : o.rmqr ? QRSYM_KIND_RMQR : QRSYM_KIND_QR;
    a.level = o.level;
    a.version = o.version > 0 ? o.version : 0;
    a.fixed_version = o.fixedVersion || ((o.micro || o.rmqr) && o.version > 0) ? 1 : 0;
    a.rmqr_height = o.rmqrHeight;
    switch (o.mode) {
        case kModeNumeric:
            a.mode = QRSYM_MODE_NUMERIC;
            break;
        case kModeAlphanumeric:
            a.mode = QRSYM_MODE_ALPHANUMERIC;
            break;
        case kModeByte:
            a.mode = QRSYM_MODE_BYTE;
            break;
        case kModeKanji:
            a.mode = QRSYM_MODE_KANJI;
            break;
        default:
            a.mode = QRSYM_MODE_AUTO;
    }
    a.segmentation = o.gs1 ? QRSYM_SEGMENTATION_OPTIMAL : QRSYM_SEGMENTATION_CLASSIC;
    a.eci = o.eci >= 0 ? static_cast<int32_t>(o.eci) : QRSYM_ECI_NONE;
    a.fnc1 = o.fnc1;
    a.app_indicator = o.appIndicator >= 0 ? o.appIndicator : 0;
    a.sa_index = o.structuredAppend ? o.saIndex : 0;
    a.sa_total = o.structuredAppend ? o.saTotal : 0;
    a.tilde = o.tilde ? 1 : 0;
    if (o.verbose) {
        a.diagnostic = [](void*, const char* line) { std::fprintf(stderr, "%s\n", line); };
    }
    return a;
}

bool EncodeApiGrid(const qrsym_options& options, const std::string& data, ModuleGrid* grid,
                   std::string* why) {
    qrsym_symbol* symbol = nullptr;
    qrsym_error_details details{};
    details.size = sizeof details;
    if (qrsym_encode_detailed(&options, data.data(), data.size(), &symbol, &details) != QRSYM_OK) {
        *why = details.message;
        return false;
    }
    grid->width = qrsym_symbol_width(symbol);
    grid->height = qrsym_symbol_height(symbol);
    const uint8_t* modules = qrsym_symbol_modules(symbol);
    grid->dark.assign(modules, modules + static_cast<size_t>(grid->width) * grid->height);
    qrsym_symbol_free(symbol);
    return true;
}

bool EncodeModuleGrid(const WorkSpace& request, bool micro, ModuleGrid* grid) {
    WorkSpace ws = request;
    ws.nModuleSize = 1;
    ws.nMargin = 0;
    ws.crForeground = RGB(0, 0, 0);
    ws.crBackground = RGB(255, 255, 255);
    HBITMAP bitmap = EncodeBitmap(ws, micro);
    bool ok = false;
    if (bitmap != nullptr) {
        BitmapReader reader;
        if (reader.Open(bitmap) && reader.width == reader.height) {
            grid->width = grid->height = reader.width;
            grid->dark.assign(static_cast<size_t>(grid->width) * grid->height, 0);
            ok = true;
            for (int y = 0; y < grid->height && ok; ++y)
                for (int x = 0; x < grid->width; ++x) {
                    COLORREF c = GetPixel(reader.dc, x, y);
                    if (c == CLR_INVALID) {
                        ok = false;
                        break;
                    }
                    grid->dark[static_cast<size_t>(y) * grid->width + x] = c == RGB(0, 0, 0);
                }
        }
    }
    FreeWorkSpace();  // the bitmap was only read
    return ok;
}

long LongestQrPrefix(const WorkSpace& request, const std::string& data, int unit) {
    WorkSpace ws = request;
    auto fits = [&ws, &data](size_t n) {
        std::memset(ws.szData, 0, sizeof ws.szData);
        std::memcpy(ws.szData, data.data(), n);
        ws.nDataLength = static_cast<int32_t>(n);
        HBITMAP bitmap = EncodeBitmap(ws, false);
        FreeWorkSpace();
        return bitmap != nullptr;
    };
    if (!fits(0)) return -1;
    size_t usable = std::min<size_t>(data.size(), QRSYM_MAX_DATA) / unit;
    // The whole data is known not to fit; longer data than the WorkSpace
    // holds leaves its first QRSYM_MAX_DATA bytes to be tried.
    size_t lo = 0;
    size_t hi = data.size() > QRSYM_MAX_DATA ? usable + 1 : usable;
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (fits(mid * unit)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return static_cast<long>(lo * unit);
}

}  // namespace qrsym_cli
