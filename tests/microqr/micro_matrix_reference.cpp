/*
 * Carries a Micro QR data stream to a masked symbol, one character per module. Stream characters
 * go through the placement table into a data grid, each of the four masks is applied to that grid
 * in turn, and the masked copy is scored on two edges to choose the mask. Cells outside the data
 * modules stay '0'.
 */
#include "microqr/micro_matrix_reference.h"

#include <cstring>

#include "core/mask_patterns.h"
#include "microqr/micro_matrix.h"

namespace qrsym {

void MicroQRPlaceStream(const char* stream, int version, char* dataGrid) {
    const int n = microVersionTable[version - 1].nSize;
    const MicroPlacementTable& table = microPlacementTables[version - 1];
    std::memset(dataGrid, '0', kMicroGridCells);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int cell = i * kMicroGridSide + j;
            if (MicroIsDataModule(i, j, n)) dataGrid[cell] = stream[table.nBit[cell]];
        }
}

void MicroQRApplyMask(const char* dataGrid, int n, int mask, char* symbolGrid) {
    const int condition = microQrCodeMask[mask >= 0 && mask <= 2 ? mask : 3];
    std::memset(symbolGrid, '0', kMicroGridCells);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int cell = i * kMicroGridSide + j;
            if (!MicroIsDataModule(i, j, n)) continue;
            const bool dark = dataGrid[cell] == '1';
            symbolGrid[cell] = dark != MaskCondition(condition, i, j) ? '1' : '0';
        }
}

int MicroQRScoreMask(const char* symbolGrid, int n) {
    int sum1 = 0;
    int sum2 = 0;
    for (int k = 1; k < n; ++k) {
        sum1 += symbolGrid[k * kMicroGridSide + n - 1] == '1';
        sum2 += symbolGrid[(n - 1) * kMicroGridSide + k] == '1';
    }
    // For sums 3 and 5 the score is 3 * 16 + 5 = 53, whichever edge has the 3.
    return sum1 <= sum2 ? sum1 * 16 + sum2 : sum2 * 16 + sum1;
}

int MicroQRChooseMask(const char* dataGrid, int n, int scores[4]) {
    int best = 0;
    char masked[kMicroGridCells];
    for (int mask = 0; mask < 4; ++mask) {
        MicroQRApplyMask(dataGrid, n, mask, masked);
        scores[mask] = MicroQRScoreMask(masked, n);
        // Mask 0 is compared with itself, so best never refers to an unset score.
        if (scores[mask] > scores[best]) best = mask;
    }
    return best;
}

}  // namespace qrsym
