// The zlib stream of a PNG picture's rows, made for the shape of symbol
// pictures: every module row is one row of pixels as they are and
// moduleSize - 1 rows that the Up filter makes zeros. Runs of equal bytes
// (or of equal 4-byte pixels) become matches one byte (four bytes) back, so
// that no search for matches is needed; each block takes the Huffman codes
// of its own symbols.
#ifndef QRSYM_RENDER_PNG_DEFLATE_H
#define QRSYM_RENDER_PNG_DEFLATE_H

#include <cstddef>
#include <cstdint>

namespace qrsym {

// Literal and length codes of deflate: 256 literals, the end of a block and
// 29 length codes.
constexpr int kLitLenCodes = 286;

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
    // `rows` rows of the filter byte and count zero bytes.
    bool ZeroRows(uint8_t filter, size_t count, int32_t rows);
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
    void Run(uint8_t byte, size_t count);  // needs Reserve(RunSymbols(count))
    // count (>= 3) more bytes that repeat those `distance` (1 or 4) bytes
    // back.
    void Matches(size_t count, int distance);  // needs Reserve(RunSymbols(count))
    static size_t RunSymbols(size_t count) { return count / 258 + 3; }
    bool Start();
    bool EndBlock(bool last);
    bool FlushBytes();
    void AdlerBytes(const uint8_t* bytes, size_t count);
    void AdlerRepeat(uint8_t byte, size_t count);

    Output output_;
    void* context_;
    bool ok_ = true;
    bool started_ = false;
    uint32_t adlerA_ = 1, adlerB_ = 0;
    // 0..255 a literal, 256 + length a match one byte back, with kFour set
    // four bytes back.
    static constexpr uint16_t kFour = 0x8000;
    uint16_t symbols_[kSymbols];
    size_t symbolCount_ = 0;
    uint32_t freq_[kLitLenCodes] = {0};
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    uint8_t out_[kOut];
    size_t outUsed_ = 0;
};

}  // namespace qrsym

#endif
