#include "microqr/micro_matrix.h"

#include <cstdint>
#include <cstring>

#include "microqr/micro_qr.h"

namespace qrsym {

namespace {

constexpr bool MaskHolds(int mask, int i, int j) {
    switch (mask) {
        case 0:
            return i % 2 == 0;
        case 1:
            return (i / 2 + j / 3) % 2 == 0;
        case 2:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// 1 where a mask inverts a module, 0 elsewhere, for every cell of the grid;
// mask 3 also stands for any number outside 0 to 2.
struct MicroMaskFlips {
    uint8_t nFlip[4][kMicroGridCells];
};

constexpr MicroMaskFlips MakeMaskFlips() {
    MicroMaskFlips flips{};
    for (int mask = 0; mask < 4; ++mask)
        for (int i = 0; i < kMicroGridSide; ++i)
            for (int j = 0; j < kMicroGridSide; ++j)
                flips.nFlip[mask][i * kMicroGridSide + j] = MaskHolds(mask, i, j) ? 1 : 0;
    return flips;
}

constexpr MicroMaskFlips microMaskFlips = MakeMaskFlips();

const uint8_t* MaskFlips(int mask) {
    return microMaskFlips.nFlip[mask >= 0 && mask <= 2 ? mask : 3];
}

// The data modules of a row 1 to n - 1 start behind the 9 x 9 corner in rows
// 1 to 8 and at column 1 below it.
constexpr int FirstDataColumn(int row) {
    return row <= 8 ? 9 : 1;
}

}  // namespace

void MicroQRPlaceStream(const char* stream, int version, char* dataGrid) {
    const int n = microVersionTable[version - 1].nSize;
    const MicroPlacementTable& table = microPlacementTables[version - 1];
    std::memset(dataGrid, '0', kMicroGridCells);
    for (int i = 1; i < n; ++i)
        for (int j = FirstDataColumn(i); j < n; ++j) {
            int cell = i * kMicroGridSide + j;
            dataGrid[cell] = stream[table.nBit[cell]];
        }
}

void MicroQRApplyMask(const char* dataGrid, int n, int mask, char* symbolGrid) {
    const uint8_t* flip = MaskFlips(mask);
    std::memset(symbolGrid, '0', kMicroGridCells);
    for (int i = 1; i < n; ++i)
        for (int j = FirstDataColumn(i); j < n; ++j) {
            int cell = i * kMicroGridSide + j;
            symbolGrid[cell] = static_cast<char>('0' + ((dataGrid[cell] == '1') ^ flip[cell]));
        }
}

int MicroQRScoreMask(const char* symbolGrid, int n) {
    int sum1 = 0;
    int sum2 = 0;
    for (int k = 1; k < n; ++k) {
        sum1 += symbolGrid[k * kMicroGridSide + n - 1] == '1';
        sum2 += symbolGrid[(n - 1) * kMicroGridSide + k] == '1';
    }
    return sum1 <= sum2 ? sum1 * 16 + sum2 : sum2 * 16 + sum1;
}

int MicroQRChooseMask(const char* dataGrid, int n, int scores[4]) {
    // The score reads only the right column and the bottom row, so only those
    // modules are masked here: a masked module is its data value inverted by
    // the mask on a data module, light anywhere else.
    uint8_t rightData[kMicroGridSide] = {};
    uint8_t bottomData[kMicroGridSide] = {};
    uint8_t rightDark[kMicroGridSide] = {};
    uint8_t bottomDark[kMicroGridSide] = {};
    for (int k = 1; k < n; ++k) {
        rightData[k] = MicroIsDataModule(k, n - 1, n) ? 1 : 0;
        bottomData[k] = MicroIsDataModule(n - 1, k, n) ? 1 : 0;
        rightDark[k] = dataGrid[k * kMicroGridSide + n - 1] == '1' ? 1 : 0;
        bottomDark[k] = dataGrid[(n - 1) * kMicroGridSide + k] == '1' ? 1 : 0;
    }
    int best = 0;
    for (int mask = 0; mask < 4; ++mask) {
        const uint8_t* flip = MaskFlips(mask);
        int sum1 = 0;
        int sum2 = 0;
        for (int k = 1; k < n; ++k) {
            sum1 += rightData[k] & (rightDark[k] ^ flip[k * kMicroGridSide + n - 1]);
            sum2 += bottomData[k] & (bottomDark[k] ^ flip[(n - 1) * kMicroGridSide + k]);
        }
        scores[mask] = sum1 <= sum2 ? sum1 * 16 + sum2 : sum2 * 16 + sum1;
        if (scores[mask] > scores[best]) best = mask;
    }
    return best;
}

int MicroQRBuildSymbol(MicroQrRequest* request, const char* stream, int version, int size) {
    if (version < 1 || version > 4 || size != microVersionTable[version - 1].nSize)
        return MICRO_TOO_LONG;
    const int symbolNumber = MicroSymbolNumber(version, request->nLevel);
    if (symbolNumber < 0) return MICRO_TOO_LONG;
    const int bits = MicroDataModules(version);
    unsigned notBits = 0;  // non-zero once a character is neither '0' nor '1'
    for (int i = 0; i < bits; ++i) notBits |= (static_cast<unsigned char>(stream[i]) | 1u) ^ '1';
    if (notBits != 0) return MICRO_TOO_LONG;

    const int n = size;
    char dataGrid[kMicroGridCells];
    char symbolGrid[kMicroGridCells];
    MicroQRPlaceStream(stream, version, dataGrid);
    int scores[4];
    const int mask = request->nMaskRequest >= 1 && request->nMaskRequest <= 4
                         ? request->nMaskRequest - 1
                         : MicroQRChooseMask(dataGrid, n, scores);
    MicroQRApplyMask(dataGrid, n, mask, symbolGrid);

    // Format bit 0 at row 1 of column 8, bits 1..7 down to row 8, bits 8..14
    // leftward along row 8 from column 7 to column 1.
    const int word = microFormatInfo[symbolNumber * 4 + mask];
    for (int b = 0; b < 15; ++b) {
        int cell = b < 8 ? (b + 1) * kMicroGridSide + 8 : 8 * kMicroGridSide + (15 - b);
        symbolGrid[cell] = ((word >> b) & 1) ? '1' : '0';
    }
    for (int k = 0; k < n; k += 2) {
        symbolGrid[k] = '1';
        symbolGrid[k * kMicroGridSide] = '1';
    }
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            if (microFinderPattern[i][j] == 1) symbolGrid[i * kMicroGridSide + j] = '1';

    for (int r = 0; r < n; ++r) {
        std::memcpy(request->szRows[r], symbolGrid + r * kMicroGridSide, static_cast<size_t>(n));
        request->szRows[r][n] = '\0';
    }
    request->nRows = n;
    request->nCols = n;
    request->nMaskUsed = mask;
    return MICRO_OK;
}

}  // namespace qrsym
