// The rows of an rMQR matrix as '1' (dark) and '0' text, the form the worked
// examples and zint's dumps are compared in.
#ifndef QRSYM_TESTS_RMQR_RMQR_ROWS_H
#define QRSYM_TESTS_RMQR_RMQR_ROWS_H

#include <string>
#include <vector>

#include "rmqr/rmqr_matrix.h"

namespace qrsym_test {

inline std::vector<std::string> Rows(const qrsym::RmqrMatrix& m) {
    std::vector<std::string> rows;
    for (int r = 0; r < m.nHeight; ++r) {
        std::string row;
        for (int c = 0; c < m.nWidth; ++c)
            row += (m.cell[r * m.nWidth + c] & qrsym::RMQR_DARK) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace qrsym_test

#endif
