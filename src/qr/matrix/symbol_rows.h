// SymbolRows: a QR Code symbol as packed bit rows, the one form the encoder
// keeps from codeword placement to drawing.
#ifndef QRSYM_QR_MATRIX_SYMBOL_ROWS_H
#define QRSYM_QR_MATRIX_SYMBOL_ROWS_H

#include <cstdint>

#include "base/module_rows.h"
#include "qr/matrix/module_matrix.h"

namespace qrsym {

// The side of the largest symbol (version 40) and the 64-bit words of one
// of its rows.
constexpr int kQrMaxSide = 177;
constexpr int kSymbolRowWords = (kQrMaxSide + 63) / 64;
// Data modules of the largest symbol, the most any version has.
constexpr int kQrMaxDataModules = 29648;

// Bit x % 64 of dark[y][x / 64] is module (x, y), 1 dark; bits past the
// side are 0.
struct SymbolRows {
    int32_t version;
    int32_t side;
    uint64_t dark[kQrMaxSide][kSymbolRowWords];

    ModuleRows View() const { return ModuleRows{dark[0], kSymbolRowWords, side, side}; }
};

// Consecutive data modules in placement order that lie in one column, or
// in two neighbouring columns taken in turn (the right one first), row
// after row: codeword bits go into them as one sequence.
struct PlacementRun {
    uint8_t column;  // the right column of a pair, or the single column
    uint8_t first;   // the row of the first module
    uint8_t rows;    // 1 .. kQrMaxSide
    uint8_t kind;    // kRunPair / kRunSingle, plus kRunDownward
};

enum : uint8_t { kRunSingle = 0, kRunPair = 1, kRunDownward = 2 };

// More than the runs of any version (version 40 has the most, 331).
constexpr int kMaxPlacementRuns = 512;

// What every symbol of one version shares, worked out once from the cell
// matrix's function patterns (QRCodeInitMatrix) and placement walk
// (ForEachFreeCell).
struct SymbolLayout {
    int32_t version;
    int32_t side;
    int32_t dataModules;  // 8 per codeword plus the remainder bits
    // The dark function modules with the format and version areas reserved
    // (light, the dark module dark): the symbol before its data.
    uint64_t function[kQrMaxSide][kSymbolRowWords];
    // The data modules, remainder bits included.
    uint64_t data[kQrMaxSide][kSymbolRowWords];
    // The data modules in placement order cut into runs, so that placement
    // handles up to 32 rows of a column in one step.
    int32_t runCount;
    PlacementRun runs[kMaxPlacementRuns];
};

// The layout of version 1..40, made on first use and kept for the process
// (safe to call from several threads); null for another version or when the
// memory to work it out is not available.
const SymbolLayout* QRCodeSymbolLayout(int version);

// Starts rows on the layout's function patterns and places `count` codewords
// (0..255, most significant bit first) into the data modules in placement
// order; the data modules left over stay light. Bits beyond the data
// modules are left out (as QRCodePlaceCodewords stops at the left edge).
void QRCodePlaceCodewordRows(SymbolRows* rows, const SymbolLayout& layout, const int* codewords,
                             int count);

// Writes format information `index` (0..31, -1 all light) and the version
// information (reserve != 0 all light) into the rows.
void WriteFormatInfoRows(SymbolRows* rows, int index);
void WriteVersionInfoRows(SymbolRows* rows, int reserve);

// The finished symbol as the cell matrix the named operations give: the
// function patterns of its version, format information `formatIndex`,
// version information and the data cells from the rows.
void RowsToModuleMatrix(const SymbolRows& rows, const SymbolLayout& layout, int formatIndex,
                        ModuleMatrix* m);

}  // namespace qrsym

#endif
