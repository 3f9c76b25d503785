/*
 * Turns symbols, and the bitmaps of the fixed exports, into plain module data that tests can
 * compare. One path reads a symbol through its accessors into a vector or into text rows, which
 * can then be drawn. The other exports a bitmap and thresholds its pixels, so both vectors end up
 * row-major with 1 for dark.
 */
#include "support/api_symbols.h"

#include <cstdio>

#include "qrsym/workspace.h"

namespace qrsym_test {

std::vector<uint8_t> SymbolModules(const qrsym_symbol* symbol) {
    if (symbol == nullptr) return {};
    const uint8_t* m = qrsym_symbol_modules(symbol);
    return std::vector<uint8_t>(
        m, m + static_cast<size_t>(qrsym_symbol_width(symbol)) * qrsym_symbol_height(symbol));
}

std::vector<std::string> SymbolRows(const qrsym_symbol* symbol) {
    std::vector<std::string> rows;
    for (int y = 0; y < qrsym_symbol_height(symbol); ++y) {
        std::string row;
        for (int x = 0; x < qrsym_symbol_width(symbol); ++x)
            row += qrsym_symbol_module(symbol, x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

GrayImage SymbolToImage(const qrsym_symbol* symbol, int scale, int quiet) {
    return RowsToImage(SymbolRows(symbol), scale, quiet);
}

std::vector<uint8_t> FixedExportModules(const WorkSpace& request, bool micro, int* side) {
    // The caller's request stays untouched. Size 1 and margin 0 make one pixel one module, and
    // black on white puts the two kinds on either side of the 128 threshold.
    WorkSpace ws = request;
    ws.nModuleSize = 1;
    ws.nMargin = 0;
    ws.crForeground = RGB(0, 0, 0);
    ws.crBackground = RGB(255, 255, 255);
    std::fflush(stdout);
    HBITMAP bitmap = micro ? MicroQREncode2Bitmap(&ws) : QRCodeEncode2Bitmap(&ws);
    std::vector<uint8_t> modules;
    *side = 0;
    if (bitmap != nullptr) {
        GrayImage image = BitmapToImage(bitmap);
        *side = image.width;
        modules.resize(image.pixels.size());
        for (size_t i = 0; i < modules.size(); ++i) modules[i] = image.pixels[i] < 128 ? 1 : 0;
    }
    // Comes after the pixels have been copied out, and runs when no bitmap was made too.
    FreeWorkSpace();
    return modules;
}

SymbolPtr Encode(const qrsym_options& options, const std::string& data, int* code) {
    qrsym_symbol* symbol = nullptr;
    int result = qrsym_encode(&options, data.data(), data.size(), &symbol);
    if (code != nullptr) *code = result;
    return SymbolPtr(symbol);
}

}  // namespace qrsym_test
