#include "render/png_deflate.h"

#include <algorithm>
#include <cstring>

namespace qrsym {

namespace {

// Lengths 3..258: the base length of each length code 257..285 and its
// extra bits (RFC 1951, 3.2.5).
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct LengthCodes {
    uint8_t code[259];  // length -> index into kLengthBase
    constexpr LengthCodes() : code() {
        for (int c = 0; c < 29; ++c) {
            const int end = c + 1 < 29 ? kLengthBase[c + 1] : 259;
            for (int length = kLengthBase[c]; length < end && length < 259; ++length)
                code[length] = uint8_t(c);
        }
        code[258] = 28;
    }
};
constexpr LengthCodes kLengthCodes;

// The order in which the code length code's lengths are sent.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr uint32_t kAdlerBase = 65521;

// Huffman code lengths for the frequencies, none longer than limit: where
// the best code is too deep, the frequencies are flattened and it is built
// again. Symbols of frequency 0 get length 0; a lone symbol gets a partner
// so that the code is complete.
void CodeLengths(const uint32_t* given, int n, int limit, uint8_t* lengths) {
    uint32_t freq[kLitLenCodes];
    std::memcpy(freq, given, sizeof(uint32_t) * size_t(n));
    for (;;) {
        std::memset(lengths, 0, size_t(n));
        // Leaves sorted by frequency, then internal nodes in the order they
        // are made: both queues stay sorted.
        uint64_t leaf[kLitLenCodes];  // frequency << 16 | symbol
        int leaves = 0;
        for (int s = 0; s < n; ++s)
            if (freq[s] != 0) leaf[leaves++] = uint64_t(freq[s]) << 16 | uint64_t(s);
        if (leaves < 2) {
            const int only = leaves == 1 ? int(leaf[0] & 0xFFFF) : 0;
            lengths[only] = 1;
            lengths[only == 0 ? 1 : 0] = 1;
            return;
        }
        std::sort(leaf, leaf + leaves);
        uint64_t weight[2 * kLitLenCodes];
        int parent[2 * kLitLenCodes];
        for (int i = 0; i < leaves; ++i) weight[i] = leaf[i] >> 16;
        int nextLeaf = 0, nextInner = leaves, made = leaves;
        auto take = [&]() {
            if (nextLeaf < leaves && (nextInner >= made || weight[nextLeaf] <= weight[nextInner]))
                return nextLeaf++;
            return nextInner++;
        };
        while (made < 2 * leaves - 1) {
            const int a = take();
            const int b = take();
            weight[made] = weight[a] + weight[b];
            parent[a] = parent[b] = made;
            ++made;
        }
        // Depths from the root (made last) down.
        int depth[2 * kLitLenCodes];
        depth[made - 1] = 0;
        int deepest = 0;
        for (int i = made - 2; i >= 0; --i) {
            depth[i] = depth[parent[i]] + 1;
            if (i < leaves && depth[i] > deepest) deepest = depth[i];
        }
        if (deepest <= limit) {
            for (int i = 0; i < leaves; ++i) lengths[leaf[i] & 0xFFFF] = uint8_t(depth[i]);
            return;
        }
        for (int s = 0; s < n; ++s)
            if (freq[s] != 0) freq[s] = (freq[s] >> 1) | 1;
    }
}

// Canonical codes for the lengths, bit-reversed for a stream that takes the
// lowest bit first (RFC 1951, 3.2.2).
void Codes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[16] = {0};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    count[0] = 0;
    int next[16] = {0};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < n; ++s) {
        const int length = lengths[s];
        if (length == 0) continue;
        int c = next[length]++, reversed = 0;
        for (int b = 0; b < length; ++b, c >>= 1) reversed = reversed << 1 | (c & 1);
        codes[s] = uint16_t(reversed);
    }
}

}  // namespace

bool RowDeflater::FlushBytes() {
    if (outUsed_ > 0 && ok_) ok_ = output_(context_, out_, outUsed_);
    outUsed_ = 0;
    return ok_;
}

void RowDeflater::AdlerBytes(const uint8_t* bytes, size_t count) {
    uint32_t a = adlerA_, b = adlerB_;
    while (count > 0) {
        const size_t n = count < 5552 ? count : 5552;  // no overflow before the modulo
        for (size_t i = 0; i < n; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
        bytes += n;
        count -= n;
    }
    adlerA_ = a;
    adlerB_ = b;
}

void RowDeflater::AdlerRepeat(uint8_t byte, size_t count) {
    // After k more bytes A is A + k * byte, and B has gained each of those As.
    const uint64_t n = count, a = adlerA_;
    const uint64_t triangle = (n * (n + 1) / 2) % kAdlerBase;
    adlerB_ = uint32_t((adlerB_ + (n % kAdlerBase) * a + uint64_t(byte) * triangle) % kAdlerBase);
    adlerA_ = uint32_t((a + uint64_t(byte) * (n % kAdlerBase)) % kAdlerBase);
}

void RowDeflater::Matches(size_t count, int distance) {
    const uint16_t flag = distance == 4 ? kFour : 0;
    size_t left = count;
    while (left >= 3) {
        const size_t piece = left <= 258 ? left : left - 258 >= 3 ? 258 : left - 3;
        symbols_[symbolCount_++] = uint16_t(flag | (256 + piece));
        ++freq_[257 + kLengthCodes.code[piece]];
        left -= piece;
    }
}

void RowDeflater::Run(uint8_t byte, size_t count) {
    if (count == 0) return;
    Literal(byte);
    size_t left = count - 1;
    while (left >= 3) {
        const size_t piece = left <= 258 ? left : left - 258 >= 3 ? 258 : left - 3;
        symbols_[symbolCount_++] = uint16_t(256 + piece);
        ++freq_[257 + kLengthCodes.code[piece]];
        left -= piece;
    }
    for (; left > 0; --left) Literal(byte);
}

bool RowDeflater::Start() {
    if (!started_) {
        out_[outUsed_++] = 0x78;  // deflate, 32 KiB window
        out_[outUsed_++] = 0x01;  // no dictionary; check bits
        started_ = true;
    }
    return ok_;
}

bool RowDeflater::Row(uint8_t filter, const uint8_t* bytes, size_t count, int unit) {
    if (!Start()) return false;
    AdlerBytes(&filter, 1);
    AdlerBytes(bytes, count);
    if (!Reserve(1)) return false;
    Literal(filter);
    size_t i = 0;
    if (unit == 4) {
        // Runs of two or more equal pixels: the first pixel's bytes, then
        // matches four bytes back.
        while (i < count) {
            const size_t piece = count - i < kSymbols / 2 ? count - i : kSymbols / 2;
            if (!Reserve(piece + 3)) return false;
            const size_t end = i + piece - piece % 4;
            if (end == i) {  // not whole pixels: the rest as literals
                for (; i < count; ++i) Literal(bytes[i]);
                break;
            }
            for (; i < end; i += 4) {
                Literal(bytes[i]);
                Literal(bytes[i + 1]);
                Literal(bytes[i + 2]);
                Literal(bytes[i + 3]);
                size_t j = i + 4;
                while (j + 4 <= count && std::memcmp(bytes + j, bytes + i, 4) == 0) j += 4;
                if (j > i + 4) {
                    if (!Reserve(RunSymbols(j - i - 4))) return false;
                    Matches(j - i - 4, 4);
                    i = j;
                    break;  // the piece's room is spent: reserve again
                }
            }
        }
        return ok_;
    }
    // Runs of four or more equal bytes become a literal and matches; the
    // test for one is a single comparison of four bytes.
    while (i < count) {
        const size_t piece = count - i < kSymbols / 2 ? count - i : kSymbols / 2;
        if (!Reserve(piece + 3)) return false;
        const size_t end = i + piece;
        while (i < end) {
            uint32_t four = 0;
            if (i + 4 <= count) std::memcpy(&four, bytes + i, 4);
            if (i + 4 > count || four != bytes[i] * 0x01010101u) {
                Literal(bytes[i++]);
                continue;
            }
            size_t j = i + 4;
            while (j < count && bytes[j] == bytes[i]) ++j;
            if (!Reserve(RunSymbols(j - i))) return false;
            Run(bytes[i], j - i);
            i = j;
            break;  // the piece's room is spent: reserve again
        }
    }
    return ok_;
}

bool RowDeflater::ZeroRows(uint8_t filter, size_t count, int32_t rows) {
    if (!Start()) return false;
    for (int32_t r = 0; r < rows; ++r) {
        AdlerBytes(&filter, 1);
        AdlerRepeat(0, count);
        if (!Reserve(1 + RunSymbols(count))) return false;
        Literal(filter);
        Run(0, count);
    }
    return ok_;
}

bool RowDeflater::EndBlock(bool last) {
    uint32_t* const freq = freq_;
    freq[256] = 1;  // end of block
    uint8_t lengths[kLitLenCodes + 4];
    CodeLengths(freq, kLitLenCodes, 15, lengths);
    uint16_t codes[kLitLenCodes];
    Codes(lengths, kLitLenCodes, codes);
    int hlit = kLitLenCodes;
    while (hlit > 257 && lengths[hlit - 1] == 0) --hlit;
    // Matches go one byte back (distance code 0) or four (code 3): four
    // distance codes of two bits, a complete code.
    for (int k = 0; k < 4; ++k) lengths[hlit + k] = 2;
    const int sent = hlit + 4;

    // The lengths, run-length coded with the code length alphabet.
    uint8_t clSymbols[kLitLenCodes + 4];
    uint8_t clExtra[kLitLenCodes + 4];
    int clCount = 0;
    uint32_t clFreq[19] = {0};
    auto put = [&](int symbol, int extra) {
        clSymbols[clCount] = uint8_t(symbol);
        clExtra[clCount++] = uint8_t(extra);
        ++clFreq[symbol];
    };
    for (int i = 0; i < sent;) {
        const uint8_t length = lengths[i];
        int run = 1;
        while (i + run < sent && lengths[i + run] == length) ++run;
        i += run;
        if (length == 0) {
            while (run >= 11) {
                const int n = run < 138 ? run : 138;
                put(18, n - 11);
                run -= n;
            }
            if (run >= 3) {
                put(17, run - 3);
                run = 0;
            }
        } else {
            put(length, 0);
            --run;
            while (run >= 3) {
                const int n = run < 6 ? run : 6;
                put(16, n - 3);
                run -= n;
            }
        }
        for (; run > 0; --run) put(length, 0);
    }
    uint8_t clLengths[19];
    CodeLengths(clFreq, 19, 7, clLengths);
    uint16_t clCodes[19];
    Codes(clLengths, 19, clCodes);
    int hclen = 19;
    while (hclen > 4 && clLengths[kCodeLengthOrder[hclen - 1]] == 0) --hclen;

    // The bits go out lowest first through a 64-bit buffer, 32 at a time;
    // the output block is handed on whenever it is nearly full.
    uint64_t buffer = bitBuffer_;
    int used = bitCount_;
    uint8_t* at = out_ + outUsed_;
    uint8_t* const nearlyFull = out_ + kOut - 8;
    bool ok = ok_;
    auto bits = [&](uint32_t value, int count) {
        buffer |= uint64_t(value) << used;
        used += count;
        if (used >= 32) {
            const uint32_t low = uint32_t(buffer);
            const uint8_t four[4] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16),
                                     uint8_t(low >> 24)};
            std::memcpy(at, four, 4);
            at += 4;
            buffer >>= 32;
            used -= 32;
            if (at > nearlyFull) {
                outUsed_ = size_t(at - out_);
                ok = FlushBytes();
                at = out_;
            }
        }
    };
    bits(last ? 1 : 0, 1);
    bits(2, 2);  // dynamic Huffman codes
    bits(uint32_t(hlit - 257), 5);
    bits(3, 5);  // four distance codes
    bits(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) bits(clLengths[kCodeLengthOrder[i]], 3);
    static constexpr int kClExtraBits[3] = {2, 3, 7};
    for (int i = 0; i < clCount; ++i) {
        const int s = clSymbols[i];
        bits(clCodes[s], clLengths[s]);
        if (s >= 16) bits(clExtra[i], kClExtraBits[s - 16]);
    }
    // Each length code with its extra bits and the distance code (0 one
    // byte back, 3 four bytes back: codes 00 and 11) in one piece.
    uint32_t matchCode[29];
    int matchBits[29];
    for (int c = 0; c < 29; ++c) {
        matchCode[c] = codes[257 + c];
        matchBits[c] = lengths[257 + c];
    }
    for (size_t i = 0; i < symbolCount_; ++i) {
        const uint16_t s = symbols_[i];
        if (s < 256) {
            bits(codes[s], lengths[s]);
            continue;
        }
        const int length = (s & ~kFour) - 256;
        const int c = kLengthCodes.code[length];
        const int extra = kLengthExtra[c];
        const uint32_t distance = (s & kFour) != 0 ? 3 : 0;
        bits(matchCode[c] | uint32_t(length - kLengthBase[c]) << matchBits[c] |
                 distance << (matchBits[c] + extra),
             matchBits[c] + extra + 2);
    }
    bits(codes[256], lengths[256]);
    bitBuffer_ = buffer;
    bitCount_ = used;
    outUsed_ = size_t(at - out_);
    ok_ = ok_ && ok;
    symbolCount_ = 0;
    std::memset(freq_, 0, sizeof freq_);
    return ok_;
}

bool RowDeflater::Finish() {
    if (!Start() || !EndBlock(true)) return false;
    // The last bits, then the check value, highest byte first.
    if (outUsed_ + 8 + 4 > kOut && !FlushBytes()) return false;
    for (; bitCount_ > 0; bitCount_ -= 8, bitBuffer_ >>= 8) out_[outUsed_++] = uint8_t(bitBuffer_);
    const uint32_t adler = adlerB_ << 16 | adlerA_;
    for (int k = 3; k >= 0; --k) out_[outUsed_++] = uint8_t(adler >> (8 * k));
    return FlushBytes();
}

}  // namespace qrsym
