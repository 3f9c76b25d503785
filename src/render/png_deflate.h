// The zlib stream of a PNG picture's rows, made for the shape of symbol
// pictures: every module row is one row of pixels and moduleSize - 1 copies
// of it. The copies of a short row are matches a row back, of a longer one
// Up-filtered zeros; runs of equal bytes (or of equal 4-byte pixels) are
// matches one byte (four bytes) back. So no search for matches is needed;
// each block takes the Huffman codes of its own symbols.
#ifndef QRSYM_RENDER_PNG_DEFLATE_H
#define QRSYM_RENDER_PNG_DEFLATE_H

#include <cstddef>
#include <cstdint>

namespace qrsym {

// Literal and length codes of deflate: 256 literals, the end of a block and
// 29 length codes; and its 30 distance codes.
constexpr int kLitLenCodes = 286;
constexpr int kDistanceCodes = 30;

class RowDeflater {
   public:
    // Receives the stream's bytes as they are made; false stops it.
    using Output = bool (*)(void* context, const uint8_t* bytes, size_t count);

    RowDeflater(Output output, void* context) : output_(output), context_(context) {}
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    // A filtered row as it is: the filter byte, then count bytes of pixels
    // `unit` bytes each (1 for rows of bits, 4 for RGBA).
    bool Row(uint8_t filter, const uint8_t* bytes, size_t count, int unit);
    // The last row again `times` times: copies of a short row, else rows
    // with the Up filter (zeros), which mean the same pixels.
    bool RepeatRow(int32_t times);
    // Ends the stream (the last block and the Adler-32 check).
    bool Finish();

   private:
    static constexpr size_t kSymbols = 16384;  // a block's symbols at most
    static constexpr size_t kOut = 8192;

    // Room for n more symbols (n <= kSymbols), ending the block first when
    // it would overflow.
    bool Reserve(size_t n) { return symbolCount_ + n <= kSymbols || EndBlock(false); }
    void Literal(uint8_t byte) {
        symbols_[symbolCount_++] = byte;
        ++freq_[byte];
    }
    // count (>= 3) bytes that repeat those `distance` bytes back; needs
    // Reserve(MatchSymbols(count)).
    void Matches(size_t count, size_t distance);
    static size_t MatchSymbols(size_t count) { return count / 258 + 3; }
    // count copies of byte; needs Reserve(MatchSymbols(count)).
    void Run(uint8_t byte, size_t count);
    bool Start();
    bool EndBlock(bool last);
    bool FlushBytes();

    Output output_;
    void* context_;
    bool ok_ = true;
    bool started_ = false;
    // Adler-32 of the stream, and of the last row alone (its byte sum and
    // the sum its bytes add to B) with its length.
    uint32_t adlerA_ = 1, adlerB_ = 0;
    uint32_t rowA_ = 0, rowB_ = 0;
    size_t rowLength_ = 0;
    // A literal (0..255), or a match: 256 + length, and the distance in the
    // high 16 bits.
    uint32_t symbols_[kSymbols];
    size_t symbolCount_ = 0;
    uint32_t freq_[kLitLenCodes] = {0};
    uint32_t distanceFreq_[kDistanceCodes] = {0};
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    uint8_t out_[kOut];
    size_t outUsed_ = 0;
};

}  // namespace qrsym

#endif
