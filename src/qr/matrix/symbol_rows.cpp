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

// What a layout is worked out on, only while it is made: the cell matrix of
// the version and its data modules in placement order (bit indexes y *
// kRowBits + x).
struct LayoutWork {
    ModuleMatrix matrix;
    uint16_t order[kQrMaxDataModules];
};

inline void SetModule(uint64_t (*rows)[kSymbolRowWords], int x, int y, bool dark) {
    const uint64_t bit = uint64_t{1} << (x & 63);
    uint64_t& word = rows[y][x >> 6];
    word = dark ? word | bit : word & ~bit;
}

// Cuts the placement order into the longest runs it holds, each checked
// against the order module by module; false when they do not fit.
bool BuildRuns(const uint16_t* order, SymbolLayout* layout) {
    const int n = layout->dataModules;
    auto cellIs = [&](int i, int x, int y) { return i < n && order[i] == y * kRowBits + x; };
    int count = 0;
    for (int i = 0; i < n;) {
        const int x = order[i] % kRowBits;
        const int y = order[i] / kRowBits;
        PlacementRun run{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 1, kRunSingle};
        int step = -1;  // upward unless the next row down follows
        int rows = 1;
        if (cellIs(i + 1, x - 1, y)) {
            run.kind = kRunPair;
            if (cellIs(i + 2, x, y + 1)) step = 1;
            while (cellIs(i + 2 * rows, x, y + step * rows) &&
                   cellIs(i + 2 * rows + 1, x - 1, y + step * rows))
                ++rows;
            i += 2 * rows;
        } else {
            if (cellIs(i + 1, x, y + 1)) step = 1;
            while (cellIs(i + rows, x, y + step * rows)) ++rows;
            i += rows;
        }
        if (count == kMaxPlacementRuns) return false;
        run.rows = static_cast<uint8_t>(rows);
        if (step > 0) run.kind |= kRunDownward;
        layout->runs[count++] = run;
    }
    layout->runCount = count;
    return true;
}

// Works the layout out on a cell matrix of the version; false when the
// memory for the work cannot be had.
bool BuildLayout(int version, SymbolLayout* layout) {
    LayoutWork* work = static_cast<LayoutWork*>(AllocateBlock(sizeof(LayoutWork)));
    if (work == nullptr) return false;
    ModuleMatrix* m = &work->matrix;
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
        work->order[n++] = static_cast<uint16_t>(y * kRowBits + x);
        return true;
    });
    layout->dataModules = n;
    const bool built = BuildRuns(work->order, layout);
    ReleaseBlock(work);
    return built;
}

struct LayoutSlot {
    std::atomic<bool> ready;
    SymbolLayout layout;
};

// About 10 KB per version, in zero-filled static storage: only the versions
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

namespace {

// Codeword bits are placed column by column and the columns turned into rows
// at the end: within a run the bits of one column lie next to each other in
// the codeword sequence (every other one for a pair of columns), so a column
// takes up to 32 of them in a few word operations, where rows would take one
// operation per module.
constexpr int kColumnBlocks = kSymbolRowWords;  // 64 x 64 blocks across and down
using Columns = uint64_t[64 * kColumnBlocks][kSymbolRowWords + 1];

// Bits o .. o + 63 of the codeword bytes (most significant bit first), as a
// word whose bit 63 is bit o; the bytes run at least 8 past the last bit.
inline uint64_t BitsAt(const uint8_t* bytes, long o) {
    const uint8_t* b = bytes + (o >> 3);
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | b[i];
    const int s = static_cast<int>(o & 7);
    return s == 0 ? w : (w << s) | (b[8] >> (8 - s));
}

// The odd bits 63, 61, .. 1 of w gathered into bits 31 .. 0, the usual
// pairwise squeeze.
inline uint32_t OddBits(uint64_t w) {
    w = (w >> 1) & 0x5555555555555555ULL;
    w = (w | (w >> 1)) & 0x3333333333333333ULL;
    w = (w | (w >> 2)) & 0x0F0F0F0F0F0F0F0FULL;
    w = (w | (w >> 4)) & 0x00FF00FF00FF00FFULL;
    w = (w | (w >> 8)) & 0x0000FFFF0000FFFFULL;
    return static_cast<uint32_t>(w | (w >> 16));
}

inline uint32_t Reverse32(uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

// Ors `rows` module bits into column words: bit 31 of v (downward: the
// module at row first) and the bits below it for the following rows of the
// walk, upward (rows first, first - 1, ..) or downward. Bits of v below the
// run are zero.
inline void PutColumnBits(uint64_t* column, int first, uint32_t v, bool downward) {
    int at = 0;  // row of bit 0 of v
    if (downward) {
        v = Reverse32(v);
        at = first;
    } else {
        at = first - 31;
        if (at < 0) {
            v >>= -at;
            at = 0;
        }
    }
    const int k = at >> 6;
    const int s = at & 63;
    column[k] |= uint64_t{v} << s;
    if (s > 32) column[k + 1] |= uint64_t{v} >> (64 - s);
}

}  // namespace

void QRCodePlaceCodewordRows(SymbolRows* rows, const SymbolLayout& layout, const int* codewords,
                             int count) {
    rows->version = layout.version;
    rows->side = layout.side;
    const int side = layout.side;
    std::memcpy(rows->dark, layout.function, sizeof(layout.function[0]) * size_t(side));
    if (count <= 0) return;
    // The runs end with the data modules, so bits beyond them are left out
    // (a last codeword cut); the modules beyond the codewords stay light
    // (zero bytes).
    uint8_t bytes[kQrMaxDataModules / 8 + 16] = {};
    const int used = std::min(count, (layout.dataModules + 7) / 8);
    for (int i = 0; i < used; ++i) bytes[i] = static_cast<uint8_t>(codewords[i]);

    Columns columns = {};
    long o = 0;  // next codeword bit
    for (int r = 0; r < layout.runCount; ++r) {
        const PlacementRun& run = layout.runs[r];
        const bool downward = (run.kind & kRunDownward) != 0;
        const int step = downward ? 1 : -1;
        for (int done = 0; done < run.rows; done += 32) {
            const int n = std::min(32, run.rows - done);
            const uint32_t keep = ~uint32_t{0} << (32 - n);  // the run's n bits
            const int first = run.first + step * done;
            const uint64_t w = BitsAt(bytes, o);
            if (run.kind & kRunPair) {
                PutColumnBits(columns[run.column], first, OddBits(w) & keep, downward);
                PutColumnBits(columns[run.column - 1], first, OddBits(w << 1) & keep, downward);
                o += 2 * n;
            } else {
                PutColumnBits(columns[run.column], first, static_cast<uint32_t>(w >> 32) & keep,
                              downward);
                o += n;
            }
        }
    }

    // Columns to rows, a 64 x 64 block at a time.
    const int blocks = (side + 63) / 64;
    uint64_t block[64];
    for (int bx = 0; bx < blocks; ++bx)
        for (int by = 0; by < blocks; ++by) {
            for (int i = 0; i < 64; ++i) block[i] = columns[64 * bx + i][by];
            TransposeBits(block);
            const int last = std::min(64, side - 64 * by);
            for (int j = 0; j < last; ++j) rows->dark[64 * by + j][bx] |= block[j];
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
    for (int y = 0; y < rows.side; ++y)
        for (int x = 0; x < rows.side; ++x)
            if ((layout.data[y][x >> 6] >> (x & 63)) & 1)
                m->cells[x][y] = view.Dark(x, y) ? DATA_DARK : DATA_LIGHT;
}

}  // namespace qrsym
