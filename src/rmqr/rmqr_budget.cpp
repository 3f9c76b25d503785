#include "rmqr/rmqr_budget.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "rmqr/rmqr_matrix.h"
#include "rmqr/rmqr_versions.h"

namespace qrsym {

namespace {

static_assert(kRmqrMaxCodewords < 256, "codeword indexes plus one fit a codeword");

struct ModuleSlot {
    std::atomic<bool> ready;
    int16_t module[kRmqrMaxModules];
};

ModuleSlot g_modules[kRmqrVersionCount];
std::mutex g_modulesBuild;

// Where the placement puts each codeword: codewords whose values are their
// index plus one, placed bit plane by bit plane, spell every data module's
// codeword out of the placement itself (0 left for the remainder bits).
void BuildModules(int index, int16_t* module) {
    const RmqrVersion& v = rmqrVersions[index];
    const int n = v.nHeight * v.nWidth;
    RmqrMatrix m;
    int value[kRmqrMaxModules] = {};
    bool function[kRmqrMaxModules] = {};
    uint8_t codewords[kRmqrMaxCodewords];
    for (int bit = 0; bit < 8; ++bit) {
        for (int c = 0; c < v.nCodewords; ++c)
            codewords[c] = ((c + 1) >> bit) & 1 ? uint8_t{0xFF} : uint8_t{0};
        RmqrInitMatrix(&m, index);
        for (int i = 0; i < n; ++i) function[i] = (m.cell[i] & RMQR_FUNCTION) != 0;
        RmqrPlaceCodewords(&m, codewords, v.nCodewords);
        for (int i = 0; i < n; ++i)
            if (!function[i] && (m.cell[i] & RMQR_DARK)) value[i] |= 1 << bit;
    }
    for (int i = 0; i < n; ++i)
        module[i] = function[i]     ? int16_t{kBudgetProtected}
                    : value[i] == 0 ? int16_t{kBudgetRemainder}
                                    : static_cast<int16_t>(value[i] - 1);
}

const int16_t* VersionModules(int index) {
    ModuleSlot& slot = g_modules[index];
    if (slot.ready.load(std::memory_order_acquire)) return slot.module;
    std::lock_guard<std::mutex> lock(g_modulesBuild);
    if (!slot.ready.load(std::memory_order_relaxed)) {
        BuildModules(index, slot.module);
        slot.ready.store(true, std::memory_order_release);
    }
    return slot.module;
}

}  // namespace

bool RmqrBudgetMap(int index, int level, BudgetMap* map) {
    if (index < 0 || index >= kRmqrVersionCount || (level != RMQR_LEVEL_M && level != RMQR_LEVEL_H))
        return false;
    const RmqrVersion& v = rmqrVersions[index];
    const RmqrBlocks& b = v.level[level];
    if (b.nBlocks > kBudgetMaxBlocks) return false;
    map->width = v.nWidth;
    map->height = v.nHeight;
    map->module = VersionModules(index);
    map->blocks = b.nBlocks;
    map->codewords = v.nCodewords;
    // The interleaving of the encoder: data codeword j of every block in
    // turn (the short blocks first; the long ones hold one more), then the
    // EC codewords likewise. Each block corrects half its EC codewords.
    const int shortLength = b.nDataCodewords / b.nBlocks;
    const int firstLong = b.nBlocks - b.nDataCodewords % b.nBlocks;
    const int ec = RmqrEcPerBlock(index, level);
    int at = 0;
    for (int j = 0; j <= shortLength; ++j)
        for (int k = 0; k < b.nBlocks; ++k)
            if (j < shortLength || k >= firstLong) map->blockOf[at++] = static_cast<uint8_t>(k);
    for (int j = 0; j < ec; ++j)
        for (int k = 0; k < b.nBlocks; ++k) map->blockOf[at++] = static_cast<uint8_t>(k);
    for (int k = 0; k < b.nBlocks; ++k) map->correctable[k] = static_cast<int16_t>(ec / 2);
    return at == v.nCodewords;
}

}  // namespace qrsym
