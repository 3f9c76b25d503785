// Test support for the qrsym API: symbols as images, the fixed exports'
// modules for comparison, and an owning handle.
#ifndef QRSYM_TESTS_SUPPORT_API_SYMBOLS_H
#define QRSYM_TESTS_SUPPORT_API_SYMBOLS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace qrsym_test {

struct SymbolFree {
    void operator()(qrsym_symbol* s) const { qrsym_symbol_free(s); }
};
using SymbolPtr = std::unique_ptr<qrsym_symbol, SymbolFree>;

// The modules of a symbol, row-major, 1 dark (empty for null).
std::vector<uint8_t> SymbolModules(const qrsym_symbol* symbol);

// The modules as rows of '0' / '1' text, top row first.
std::vector<std::string> SymbolRows(const qrsym_symbol* symbol);

// The symbol drawn with `scale` pixels per module and `quiet` light modules.
GrayImage SymbolToImage(const qrsym_symbol* symbol, int scale = 4, int quiet = 4);

// The modules of the fixed bitmap export for ws (module size 1, margin 0,
// read with GetPixel), row-major; empty when the export makes no bitmap.
// *side receives the symbol's side. Leaves no bitmap held.
std::vector<uint8_t> FixedExportModules(const WorkSpace& ws, bool micro, int* side);

// qrsym_encode of data with options; null on failure (*code gets the code).
SymbolPtr Encode(const qrsym_options& options, const std::string& data, int* code = nullptr);

}  // namespace qrsym_test

#endif
