// Data masking and mask selection of QR Code symbols.
#ifndef QRSYM_QR_MATRIX_MASKING_H
#define QRSYM_QR_MATRIX_MASKING_H

#include <cstdint>

#include "base/diagnostics.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/symbol_rows.h"

namespace qrsym {

// Scores the eight masks (printing one line each), writes the final format
// information for (ecLevel 0..3 = L, M, Q, H; chosen mask) and the version
// information, and applies the chosen mask. Returns false, printing nothing
// and leaving the matrix as it was, when no memory is available or ecLevel
// is out of range.
bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel);

// QRCodeMaskSymbol with the score lines sent to sink, and with forcedMask
// 0..7 applied without scoring (nothing reported then); -1 chooses by score.
// *maskUsed receives the mask applied.
bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel, int forcedMask, const DiagnosticSink& sink,
                      int* maskUsed);

// Applies one mask in place without scoring: format information for
// (ecLevel 0..3, mask 0..7), version information, masked data cells
// (remainder cells as light). Used to force a mask; out-of-range arguments
// change nothing.
void QRCodeApplyChosenMask(ModuleMatrix* m, int ecLevel, int mask);

// A new masked grid (x-major, index x * nHeight + y) owned by the caller
// (ReleaseBlock): data cells become DATA_DARK / DATA_LIGHT, function cells keep
// their values. nullptr when no memory or mask is not 0..7.
int* QRCodeApplyMask(const ModuleMatrix* m, int mask);

// Prints "N1 N2 N3 N4\t\n" for masks 0..7 and returns the mask with the lowest
// total (ties to the lower mask), or -1 (nothing printed) when no memory.
// The scores are those of the cell tests of the rules, counted on packed rows.
int QRCodeSelectMask(const ModuleMatrix* m);
// The same, the lines sent to sink (one text for the eight).
int QRCodeSelectMask(const ModuleMatrix* m, const DiagnosticSink& sink);

// Writes the grid back into the cells and releases it (nullptr is ignored).
void CopyMaskedGrid(ModuleMatrix* m, int* grid);

// Test hook: true makes mask scoring count bits in software even where the
// processor has a count instruction, so that both ways can be checked.
void SetSoftwareBitCount(bool on);

// Test hook: false makes mask scoring work on 64-bit words even where the
// processor has 256-bit vectors (AVX2), so that both ways can be checked.
// Software bit counting (above) always works on words.
void SetVectorScoring(bool on);

// ---- Packed rows (the encoder's own path) ----

// The eight masks of placed rows scored (format and version areas reserved,
// as QRCodeInitMatrix leaves them), the lines sent to sink; the same scores
// and choice as QRCodeSelectMask on the cell matrix. -1 when no memory.
int QRCodeSelectMaskRows(const SymbolRows& rows, const SymbolLayout& layout,
                         const DiagnosticSink& sink);

// Writes format information for (ecLevel 0..3, mask 0..7) and the version
// information into the rows and inverts the data modules (remainder bits
// included) where the mask's condition holds. Out-of-range arguments change
// nothing.
void QRCodeApplyMaskRows(SymbolRows* rows, const SymbolLayout& layout, int ecLevel, int mask);

// QRCodeMaskSymbol on packed rows.
bool QRCodeMaskSymbolRows(SymbolRows* rows, const SymbolLayout& layout, int ecLevel, int forcedMask,
                          const DiagnosticSink& sink, int* maskUsed);

// The format information index of (ecLevel 0..3, mask 0..7).
int QRCodeFormatIndex(int ecLevel, int mask);

}  // namespace qrsym

#endif
