#include "qr/matrix/budget_map.h"

#include "qr/ecc/version_tables.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/symbol_rows.h"

namespace qrsym {

namespace {

// Marks the 5 x 5 alignment patterns that stand free of the timing lines;
// those centred on row or column 6 belong with the timing patterns and stay
// protected, as do the modules of every other function pattern.
void MarkAlignment(int version, BudgetMap* map) {
    if (version < 2) return;
    const int32_t* row = alignmentTable[version];
    const int n = version / 7 + 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int cx = row[2 + i];
            const int cy = row[2 + j];
            if (cx == 6 || cy == 6) continue;
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x)
                    map->module[y * map->width + x] = kBudgetAlignment;
        }
}

// Gives each codeword of the interleaved sequence its block: the data
// codewords go round the blocks (the longer blocks of the second group take
// one more round), then the EC codewords, all blocks alike.
bool AssignBlocks(int version, int level, BudgetMap* map) {
    int counts[2] = {0, 0};
    int data[2] = {0, 0};
    int ec = 0;
    int groups = 0;
    const int32_t(*rows)[8] = ecBlockTable + (version - 1) * 8;
    for (int r = 0, n = EcBlockRowCount(version); r < n; ++r) {
        if (rows[r][EC_BLOCK_LEVEL] != level || rows[r][EC_BLOCK_COUNT] <= 0) continue;
        if (groups == 2) return false;
        counts[groups] = rows[r][EC_BLOCK_COUNT];
        data[groups] = rows[r][EC_BLOCK_DATA_CODEWORDS];
        ec = rows[r][EC_BLOCK_CODEWORDS] - data[groups];
        for (int b = 0; b < counts[groups]; ++b)
            map->correctable[map->blocks + b] = static_cast<int16_t>(rows[r][EC_BLOCK_EC_CAPACITY]);
        map->blocks += counts[groups];
        ++groups;
    }
    const int blocks = map->blocks;
    if (blocks == 0 || blocks > kBudgetMaxBlocks) return false;
    int w = 0;
    const int longest = data[1] > data[0] ? data[1] : data[0];
    for (int p = 0; p < longest; ++p)
        for (int b = 0; b < blocks; ++b) {
            const int length = b < counts[0] ? data[0] : data[1];
            if (p < length) map->blockOf[w++] = static_cast<uint8_t>(b);
        }
    for (int p = 0; p < ec; ++p)
        for (int b = 0; b < blocks; ++b) map->blockOf[w++] = static_cast<uint8_t>(b);
    map->codewords = w;
    return w == versionTable[version - 1][VERSION_ROW_TOTAL_CODEWORDS];
}

}  // namespace

bool QRCodeBudgetMap(int version, int level, BudgetMap* map) {
    if (version < 1 || version > 40 || level < LEVEL_L || level > LEVEL_H) return false;
    const SymbolLayout* layout = QRCodeSymbolLayout(version);
    if (layout == nullptr) return false;
    const int side = layout->side;
    map->width = side;
    map->height = side;
    map->blocks = 0;
    for (int i = 0; i < side * side; ++i) map->module[i] = kBudgetProtected;
    MarkAlignment(version, map);
    if (!AssignBlocks(version, level, map)) return false;

    // The placement walk, run by run: module n of the walk holds bit n % 8
    // of codeword n / 8; the modules past the last codeword are the
    // remainder bits.
    int n = 0;
    for (int r = 0; r < layout->runCount; ++r) {
        const PlacementRun& run = layout->runs[r];
        const int step = (run.kind & kRunDownward) ? 1 : -1;
        const int columns = (run.kind & kRunPair) ? 2 : 1;
        for (int k = 0; k < run.rows; ++k) {
            const int y = run.first + step * k;
            for (int c = 0; c < columns; ++c, ++n) {
                const int cw = n / 8;
                map->module[y * side + run.column - c] =
                    static_cast<int16_t>(cw < map->codewords ? cw : int{kBudgetRemainder});
            }
        }
    }
    return n == layout->dataModules;
}

}  // namespace qrsym
