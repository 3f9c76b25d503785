#include "qr/matrix/budget_map.h"

#include <atomic>
#include <mutex>
#include <new>

#include "qr/ecc/version_tables.h"
#include "qr/matrix/module_matrix.h"
#include "qr/matrix/symbol_rows.h"

namespace qrsym {

namespace {

// Marks the 5 x 5 alignment patterns that stand free of the timing lines;
// those centred on row or column 6 belong with the timing patterns and stay
// protected, as do the modules of every other function pattern.
void MarkAlignment(int version, int side, int16_t* module) {
    if (version < 2) return;
    const int32_t* row = alignmentTable[version];
    const int n = version / 7 + 2;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int cx = row[2 + i];
            const int cy = row[2 + j];
            if (cx == 6 || cy == 6) continue;
            for (int y = cy - 2; y <= cy + 2; ++y)
                for (int x = cx - 2; x <= cx + 2; ++x) module[y * side + x] = kBudgetAlignment;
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

// What each module of a version carries, the same at every level: the
// codeword index counted along the placement walk, where module n of the
// walk holds bit n % 8 of codeword n / 8 and the modules past the last
// codeword are the remainder bits.
bool BuildModules(int version, int16_t* module) {
    const SymbolLayout* layout = QRCodeSymbolLayout(version);
    if (layout == nullptr) return false;
    const int side = layout->side;
    const int codewords = versionTable[version - 1][VERSION_ROW_TOTAL_CODEWORDS];
    for (int i = 0; i < side * side; ++i) module[i] = kBudgetProtected;
    MarkAlignment(version, side, module);
    int n = 0;
    for (int r = 0; r < layout->runCount; ++r) {
        const PlacementRun& run = layout->runs[r];
        const int step = (run.kind & kRunDownward) ? 1 : -1;
        const int columns = (run.kind & kRunPair) ? 2 : 1;
        for (int k = 0; k < run.rows; ++k) {
            const int y = run.first + step * k;
            for (int c = 0; c < columns; ++c, ++n) {
                const int cw = n / 8;
                module[y * side + run.column - c] =
                    static_cast<int16_t>(cw < codewords ? cw : int{kBudgetRemainder});
            }
        }
    }
    return n == layout->dataModules;
}

// One version's module map, built on first use and kept for the process:
// about 60 KB a version, taken from the heap only for the versions asked
// about (static storage for all 40 would be 2.5 MB that a WebAssembly
// module has to reserve at start-up). A cache, not a result: it stays
// outside the library's block accounting.
std::atomic<const int16_t*> g_modules[40];
std::mutex g_modulesBuild;

const int16_t* VersionModules(int version) {
    std::atomic<const int16_t*>& slot = g_modules[version - 1];
    const int16_t* ready = slot.load(std::memory_order_acquire);
    if (ready != nullptr) return ready;
    std::lock_guard<std::mutex> lock(g_modulesBuild);
    ready = slot.load(std::memory_order_relaxed);
    if (ready != nullptr) return ready;
    const int side = 17 + 4 * version;
    int16_t* module = new (std::nothrow) int16_t[side * side];
    if (module == nullptr) return nullptr;
    if (!BuildModules(version, module)) {
        delete[] module;
        return nullptr;
    }
    slot.store(module, std::memory_order_release);
    return module;
}

}  // namespace

bool QRCodeBudgetMap(int version, int level, BudgetMap* map) {
    if (version < 1 || version > 40 || level < LEVEL_L || level > LEVEL_H) return false;
    const int16_t* module = VersionModules(version);
    if (module == nullptr) return false;
    map->width = map->height = 17 + 4 * version;
    map->module = module;
    map->blocks = 0;
    return AssignBlocks(version, level, map);
}

}  // namespace qrsym
