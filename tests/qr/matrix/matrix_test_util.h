// Shared helpers of the matrix tests: published version figures, symbols on
// the heap, random codewords.
#ifndef QRSYM_TESTS_QR_MATRIX_MATRIX_TEST_UTIL_H
#define QRSYM_TESTS_QR_MATRIX_MATRIX_TEST_UTIL_H

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "qr/matrix/module_matrix.h"

namespace matrix_test {

// ISO/IEC 18004 Table 1: total codewords and remainder bits of versions 1..40.
constexpr int kTotalCodewords[40] = {26,   44,   70,   100,  134,  172,  196,  242,  292,  346,
                                     404,  466,  532,  581,  655,  733,  815,  901,  991,  1085,
                                     1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921, 2051, 2185,
                                     2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
constexpr int kRemainderBits[40] = {0, 7, 7, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3,
                                    4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0};

inline int SymbolSize(int version) {
    return 17 + 4 * version;
}

inline std::unique_ptr<qrsym::ModuleMatrix> NewMatrix() {
    return std::make_unique<qrsym::ModuleMatrix>();
}

// A fresh symbol of the version, function patterns laid down.
inline std::unique_ptr<qrsym::ModuleMatrix> InitSymbol(int version) {
    auto m = NewMatrix();
    qrsym::QRCodeInitMatrix(m.get(), SymbolSize(version), SymbolSize(version), version);
    return m;
}

inline std::vector<int> RandomCodewords(int count, std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<int> codewords(count);
    for (int& c : codewords) c = byte(rng);
    return codewords;
}

inline int CountCells(const qrsym::ModuleMatrix& m, int32_t value) {
    int n = 0;
    for (int x = 0; x < m.nWidth; ++x) {
        for (int y = 0; y < m.nHeight; ++y) n += m.cells[x][y] == value;
    }
    return n;
}

}  // namespace matrix_test

#endif
