// The rows of an rMQR matrix as '1' (dark) and '0' text, the form the worked
// examples and zint's dumps are compared in.
#ifndef QRSYM_TESTS_RMQR_RMQR_ROWS_H
#define QRSYM_TESTS_RMQR_RMQR_ROWS_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "rmqr/rmqr_matrix.h"
#include "rmqr/rmqr_versions.h"

namespace qrsym_test {

// Name of a version index, "R7x43" .. "R17x139" (at least 8 bytes), as the
// readers report it; "?" for an index outside the table.
inline void RmqrVersionName(int index, char* text, size_t size) {
    if (index < 0 || index >= qrsym::kRmqrVersionCount) {
        std::snprintf(text, size, "?");
        return;
    }
    std::snprintf(text, size, "R%dx%d", qrsym::rmqrVersions[index].nHeight,
                  qrsym::rmqrVersions[index].nWidth);
}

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
