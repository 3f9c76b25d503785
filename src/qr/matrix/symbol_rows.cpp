#include "qr/matrix/symbol_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "base/allocation.h"
#include "qr/matrix/format_info.h"
#include "qr/matrix/placement.h"

namespace qrsym {

namespace {

constexpr int kRowBits = 64 * kSymbolRowWords;

static_assert(kQrMaxSide * kRowBits <= 65536, "bit indexes fit the order's 16 bits");

inline void SetModule(uint64_t (*rows)[kSymbolRowWords], int x, int y, bool dark) {
    const uint64_t bit = uint64_t{1} << (x & 63);
    uint64_t& word = rows[y][x >> 6];
    word = dark ? word | bit : word & ~bit;
}

// Works the layout out on a cell matrix of the version; false when the
// matrix cannot be had.
bool BuildLayout(int version, SymbolLayout* layout) {
    ModuleMatrix* m = static_cast<ModuleMatrix*>(AllocateBlock(sizeof(ModuleMatrix)));
    if (m == nullptr) return false;
    const int side = 17 + 4 * version;
    QRCodeInitMatrix(m, side, side, version);
    layout->version = version;
    layout->side = side;
    std::memset(layout->function, 0, sizeof layout->function);
    std::memset(layout->data, 0, sizeof layout->data);
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            const int32_t value = m->cells[x][y];
            if (value == MODULE_EMPTY)
                SetModule(layout->data, x, y, true);
            else if (IsDarkModule(value))
                SetModule(layout->function, x, y, true);
        }
    int n = 0;
    ForEachFreeCell(*m, [&](int x, int y) {
        if (n == kQrMaxDataModules) return false;
        layout->order[n++] = static_cast<uint16_t>(y * kRowBits + x);
        return true;
    });
    layout->dataModules = n;
    ReleaseBlock(m);
    return true;
}

struct LayoutSlot {
    std::atomic<bool> ready;
    SymbolLayout layout;
};

// About 68 KB per version, in zero-filled static storage: only the versions
// used are ever touched.
LayoutSlot g_layouts[40];
std::mutex g_layoutBuild;

}  // namespace

const SymbolLayout* QRCodeSymbolLayout(int version) {
    if (version < 1 || version > 40) return nullptr;
    LayoutSlot& slot = g_layouts[version - 1];
    if (slot.ready.load(std::memory_order_acquire)) return &slot.layout;
    std::lock_guard<std::mutex> lock(g_layoutBuild);
    if (!slot.ready.load(std::memory_order_relaxed)) {
        if (!BuildLayout(version, &slot.layout)) return nullptr;
        slot.ready.store(true, std::memory_order_release);
    }
    return &slot.layout;
}

void QRCodePlaceCodewordRows(SymbolRows* rows, const SymbolLayout& layout, const int* codewords,
                             int count) {
    rows->version = layout.version;
    rows->side = layout.side;
    std::memcpy(rows->dark, layout.function, sizeof(layout.function[0]) * size_t(layout.side));
    if (count <= 0) return;
    // Bits beyond the data modules are left out; a last codeword may be cut.
    const long bits = std::min<long>(8L * count, layout.dataModules);
    uint64_t* words = rows->dark[0];
    const uint16_t* at = layout.order;
    for (long i = 0; i < bits; ++i) {
        const unsigned bit = (static_cast<unsigned>(codewords[i >> 3]) >> (7 - (i & 7))) & 1;
        words[at[i] >> 6] |= uint64_t{bit} << (at[i] & 63);
    }
}

void WriteFormatInfoRows(SymbolRows* rows, int index) {
    PutFormatInfo(index, rows->side, rows->side,
                  [rows](int x, int y, bool dark) { SetModule(rows->dark, x, y, dark); });
}

void WriteVersionInfoRows(SymbolRows* rows, int reserve) {
    PutVersionInfo(rows->version, reserve, rows->side, rows->side,
                   [rows](int x, int y, bool dark) { SetModule(rows->dark, x, y, dark); });
}

void RowsToModuleMatrix(const SymbolRows& rows, const SymbolLayout& layout, int formatIndex,
                        ModuleMatrix* m) {
    QRCodeInitMatrix(m, rows.side, rows.side, rows.version);
    QRCodeWriteFormatInfo(m, formatIndex);
    QRCodeWriteVersionInfo(m, rows.version, 0);
    const ModuleRows view = rows.View();
    for (int i = 0; i < layout.dataModules; ++i) {
        const int x = layout.order[i] % kRowBits;
        const int y = layout.order[i] / kRowBits;
        m->cells[x][y] = view.Dark(x, y) ? DATA_DARK : DATA_LIGHT;
    }
}

}  // namespace qrsym
