// Micro QR symbol matrix: placement of the stream, the four data masks and
// their score, format information, timing and finder patterns.
// The encoder builds symbols in packed rows (MicroQrSymbol); grids of
// 17 x 17 cells are addressed row * 17 + column, of which the top-left n x n
// is used.
#ifndef QRSYM_MICROQR_MICRO_MATRIX_H
#define QRSYM_MICROQR_MICRO_MATRIX_H

#include <array>
#include <cstdint>

#include "core/bch_words.h"
#include "microqr/micro_request.h"
#include "microqr/micro_versions.h"

namespace qrsym {

constexpr int kMicroGridCells = kMicroGridSide * kMicroGridSide;

// Data modules: rows and columns 1 to n - 1 outside the 9 x 9 corner of the
// finder, separator and format information.
constexpr bool MicroIsDataModule(int row, int col, int n) {
    return row >= 1 && col >= 1 && row < n && col < n && !(row <= 8 && col <= 8);
}

// Stream bit shown by each module of one version, row * 17 + column; 0 on the
// function patterns.
struct MicroPlacementTable {
    int16_t nBit[kMicroGridCells];
};

// The ISO/IEC 18004 Micro QR placement order: column pairs from the right
// edge, (n-1, n-2) down to (2, 1), the first filled upward from the bottom,
// the next downward, alternately; right module before left; non-data
// modules skipped.
constexpr MicroPlacementTable MicroMakePlacementTable(int version) {
    MicroPlacementTable table{};
    const int n = microVersionTable[version - 1].nSize;
    int bit = 0;
    bool upward = true;
    for (int right = n - 1; right >= 2; right -= 2, upward = !upward) {
        for (int k = 0; k < n; ++k) {
            int row = upward ? n - 1 - k : k;
            for (int col = right; col >= right - 1; --col)
                if (MicroIsDataModule(row, col, n))
                    table.nBit[row * kMicroGridSide + col] = static_cast<int16_t>(bit++);
        }
    }
    return table;
}

constexpr MicroPlacementTable microPlacementTables[4] = {
    MicroMakePlacementTable(1), MicroMakePlacementTable(2), MicroMakePlacementTable(3),
    MicroMakePlacementTable(4)};

// ISO/IEC 18004 finder pattern, 1 = dark.
constexpr int microFinderPattern[7][7] = {
    {1, 1, 1, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 1, 0, 1},
    {1, 0, 1, 1, 1, 0, 1}, {1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1}};

// Format information word of a symbol number (0..7) and mask (0..3): the
// five bits extended by the (15,5) BCH code and XORed with the Micro QR mask
// pattern 0x4445.
constexpr int MicroFormatWord(int symbolNumber, int mask) {
    return Bch15Word((symbolNumber << 2) | mask) ^ 0x4445;
}

// The four Micro QR data masks are QR Code's masks 1, 4, 6 and 7, by Micro QR
// mask number.
constexpr int microQrCodeMask[4] = {1, 4, 6, 7};

constexpr std::array<int, 32> MicroMakeFormatTable() {
    std::array<int, 32> table{};
    for (int i = 0; i < 32; ++i) table[i] = MicroFormatWord(i / 4, i % 4);
    return table;
}

// ISO/IEC 18004 Micro QR format information, by symbolNumber * 4 + mask.
constexpr std::array<int, 32> microFormatInfo = MicroMakeFormatTable();

// Places the finished stream of the version (1..4) on a symbol of side size
// (9 + 2 * version), applies the best mask (or the requested one, nMaskRequest
// 1..4), adds the format information for nLevel (1..3), timing and finder
// patterns, and writes the packed rows, nSize and nMaskUsed. Returns
// MICRO_OK, or MICRO_TOO_LONG with the symbol untouched when the version,
// size and level make no symbol or the stream's first data module count of
// characters are not all '0' or '1'.
int MicroQRBuildSymbol(MicroQrSymbol* symbol, const char* stream, int version, int size);

// The same into the request: its rows go to szRows (each n characters and a
// terminator), n to nRows and nCols, the mask to nMaskUsed.
int MicroQRBuildSymbol(MicroQrRequest* request, const char* stream, int version, int size);

// The symbol's inputs taken from the request.
MicroQrSymbol MicroSymbolFor(const MicroQrRequest& request);

// Writes a finished symbol's rows into the request's szRows ('1' dark, each
// nSize characters and a terminator) and sets nRows, nCols and nMaskUsed.
void MicroQRWriteRows(const MicroQrSymbol& symbol, MicroQrRequest* request);

}  // namespace qrsym

#endif
