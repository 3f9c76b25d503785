/*
 * Turns both forms of a Micro QR symbol, character rows and packed rows, into the ModuleRows view
 * that DrawModuleRows draws from.
 */
#include "api/micro_drawing.h"

#include <cstdint>
#include <cstring>

namespace qrsym {
namespace {

constexpr int kMaxRows = int(sizeof(MicroQrRequest::szRows) / sizeof(MicroQrRequest::szRows[0]));
constexpr int kMaxCols = int(sizeof(MicroQrRequest::szRows[0]));
constexpr int kWords = (kMaxCols + 63) / 64;
static_assert(kMaxCols <= kModuleRowsMaxWidth, "drawing takes every row the record holds");

}  // namespace

HBITMAP RenderMicroQRBitmap(const DrawStyle& style, const MicroQrRequest* request) {
    if (request == nullptr || request->nRows < 0 || request->nRows > kMaxRows ||
        request->nCols < 0 || request->nCols > kMaxCols)
        return nullptr;
    uint64_t bits[kMaxRows][kWords];
    // The loop below only sets bits, so the rows in use must start at zero; the count was checked
    // above and cannot be negative here.
    std::memset(bits, 0, sizeof(bits[0]) * size_t(request->nRows));
    // Column x goes to bit x & 63 of word x >> 6: column 5 is bit 5 of word 0.
    for (int y = 0; y < request->nRows; ++y)
        for (int x = 0; x < request->nCols; ++x)
            bits[y][x >> 6] |= uint64_t(request->szRows[y][x] == '1') << (x & 63);
    return DrawModuleRows(style, ModuleRows{bits[0], kWords, request->nCols, request->nRows});
}

HBITMAP RenderMicroQRSymbol(const DrawStyle& style, const MicroQrSymbol& symbol) {
    return DrawModuleRows(style, ModuleRows{symbol.nRowBits, 1, symbol.nSize, symbol.nSize});
}

}  // namespace qrsym
