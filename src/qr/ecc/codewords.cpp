#include "qr/ecc/codewords.h"

#include <cstring>

#include "base/allocation.h"
#include "core/reed_solomon.h"
#include "core/stream_rules.h"
#include "qr/ecc/version_tables.h"

namespace qrsym {

int32_t g_nCodewordCount = 0;

namespace {

constexpr int kMaxBlockLength = 255;  // longest Reed-Solomon block over GF(256)

// Every block of the tables has room in the block lists.
static_assert(kMostEcBlocks <= kMaxBlocks, "the block lists cannot hold every block");

// Appends codeword p of every block whose part is longer than p, for
// p = 0, 1, ... until a pass appends nothing; returns the new write position.
int Interleave(int* out, int w, const uint8_t* store, const int32_t* start, const int32_t* length,
               int count) {
    if (count == 0) return w;
    // Up to the shortest length every block takes part in every pass.
    int shortest = length[0];
    for (int i = 1; i < count; ++i) shortest = length[i] < shortest ? length[i] : shortest;
    for (int p = 0; p < shortest; ++p)
        for (int i = 0; i < count; ++i) out[w++] = store[start[i] + p];
    for (int p = shortest;; ++p) {
        bool appended = false;
        for (int i = 0; i < count; ++i) {
            if (length[i] > p) {
                out[w++] = store[start[i] + p];
                appended = true;
            }
        }
        if (!appended) return w;
    }
}

}  // namespace

int* QRCodeCreateCodewords(BitString* bits, int version, int ecLevel) {
    CodewordScratch scratch;
    int32_t count = 0;
    int* out = QRCodeCreateCodewords(bits, version, ecLevel, &scratch, StdoutDiagnostics(), &count);
    if (out != nullptr) g_nCodewordCount = count;
    return out;
}

int* QRCodeCreateCodewords(BitString* bits, int version, int ecLevel, CodewordScratch* scratch,
                           const DiagnosticSink& sink, int32_t* count) {
    if (bits == nullptr || version < 1 || version > 40 || ecLevel < LEVEL_L || ecLevel > LEVEL_H)
        return nullptr;
    const int32_t* capacity = CapacityRow(version, ecLevel);
    const int dataCodewords = capacity[CAPACITY_DATA_CODEWORDS];
    const int dataBits = capacity[CAPACITY_DATA_BITS];
    const int length = bits->nLength;

    // A stream longer than the data bits cannot be encoded, even by a few
    // bits: they would be dropped silently. A stream that overflowed its
    // buffer was longer still.
    if (bits->bOverflow || length > dataBits) {
        Report(sink, DiagnosticKind::kFailure, "Too many codewords");
        return nullptr;
    }

    // Data codewords: the stream, then the terminator (up to 4 zero bits,
    // fewer when the capacity is nearer) and zero fill to a codeword boundary,
    // then the pad codewords 236, 17, 236, ...
    uint8_t* data = scratch->data;
    BitStringCopyBytes(bits, data);
    int n = (length + 7) / 8;
    int room = dataBits - length;
    int terminated = (length + (room < 4 ? room : 4) + 7) / 8;
    while (n < terminated) data[n++] = 0;
    for (int i = n; i < dataCodewords; ++i) data[i] = static_cast<uint8_t>(PadCodeword(i - n));

    // Blocks in table order: consecutive runs of the data codewords, and
    // their EC codewords in the same order in the EC store. The blocks of
    // one table row share their lengths, so they are encoded together.
    BlockList& blocks = scratch->blocks;
    blocks.count = 0;
    uint8_t* ec = scratch->ec;
    int dataAt = 0;
    int ecAt = 0;
    const int32_t(*rows)[8] = ecBlockTable + (version - 1) * 8;
    const int rowCount = EcBlockRowCount(version);
    for (int r = 0; r < rowCount; ++r) {
        if (rows[r][EC_BLOCK_LEVEL] != ecLevel) continue;
        const int blockCount = rows[r][EC_BLOCK_COUNT];
        const int k = rows[r][EC_BLOCK_DATA_CODEWORDS];
        const int m = rows[r][EC_BLOCK_CODEWORDS] - k;
        if (blockCount <= 0) continue;
        if (k < 0 || m < 0 || k + m > kMaxBlockLength || dataAt + blockCount * k > dataCodewords ||
            ecAt + blockCount * m > kMaxCodewords)
            return nullptr;
        // Every EC count of the tables has a generator polynomial.
        if (!RsEncodeBlocks(data + dataAt, k, blockCount, m, ec + ecAt)) return nullptr;
        for (int b = 0; b < blockCount; ++b) {
            int i = blocks.count++;
            blocks.dataStart[i] = dataAt;
            blocks.dataLength[i] = k;
            blocks.ecStart[i] = ecAt;
            blocks.ecLength[i] = m;
            dataAt += k;
            ecAt += m;
        }
    }

    const int total = dataAt + ecAt;
    int* out = static_cast<int*>(AllocateBlock(static_cast<size_t>(total) * sizeof(int)));
    if (out == nullptr) return nullptr;
    int w = Interleave(out, 0, data, blocks.dataStart, blocks.dataLength, blocks.count);
    w = Interleave(out, w, ec, blocks.ecStart, blocks.ecLength, blocks.count);

    // The stream has been consumed.
    bits->nLength = 0;
    bits->nFront = 0;
    *count = w;
    return out;
}

}  // namespace qrsym
