// The Micro QR matrix operations cell by cell on character grids, kept as the
// tests' reference for the encoder's packed rows. Grids are 17 x 17
// characters ('1' dark), addressed row * 17 + column, of which the top-left
// n x n is used.
#ifndef QRSYM_TESTS_MICROQR_MICRO_MATRIX_REFERENCE_H
#define QRSYM_TESTS_MICROQR_MICRO_MATRIX_REFERENCE_H

namespace qrsym {

// Fills dataGrid with '0' and puts on every data module of the version the
// stream character its placement entry names. The stream must hold the
// version's data module count of characters.
void MicroQRPlaceStream(const char* stream, int version, char* dataGrid);

// symbolGrid: every cell '0', every data module its dataGrid value, inverted
// where the mask condition of mask (0..3) holds.
void MicroQRApplyMask(const char* dataGrid, int n, int mask, char* symbolGrid);

// Edge score of a masked grid: SUM1 dark modules of the right column, SUM2
// of the bottom row (rows / columns 1 to n - 1); 16 * min + max.
int MicroQRScoreMask(const char* symbolGrid, int n);

// Scores the four masks (each applied and scored as above) into scores and
// returns the best, the lower mask on equal scores.
int MicroQRChooseMask(const char* dataGrid, int n, int scores[4]);

}  // namespace qrsym

#endif
