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

// Distances 1..32768: the base distance of each distance code and its
// extra bits (RFC 1951, 3.2.5).
constexpr uint16_t kDistanceBase[kDistanceCodes] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[kDistanceCodes] = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The distance code of a distance: two codes for each power of two above 4.
int DistanceCode(uint32_t distance) {
    const uint32_t v = distance - 1;
    if (v < 4) return int(v);
    const int high = 31 - __builtin_clz(v);
    return 2 * high + int(v >> (high - 1) & 1);
}

// Adler-32 sums over bytes, from (a, b) on.
void AdlerOver(const uint8_t* bytes, size_t count, uint32_t* a, uint32_t* b) {
    uint32_t x = *a, y = *b;
    while (count > 0) {
        const size_t n = count < 5552 ? count : 5552;  // no overflow before the modulo
        for (size_t i = 0; i < n; ++i) {
            x += bytes[i];
            y += x;
        }
        x %= 65521;
        y %= 65521;
        bytes += n;
        count -= n;
    }
    *a = x;
    *b = y;
}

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

void RowDeflater::Matches(size_t count, size_t distance) {
    const uint32_t far = uint32_t(distance) << 16;
    const int code = DistanceCode(uint32_t(distance));
    size_t left = count;
    while (left >= 3) {
        const size_t piece = left <= 258 ? left : left - 258 >= 3 ? 258 : left - 3;
        symbols_[symbolCount_++] = far | uint32_t(256 + piece);
        ++freq_[257 + kLengthCodes.code[piece]];
        ++distanceFreq_[code];
        left -= piece;
    }
}

void RowDeflater::Run(uint8_t byte, size_t count) {
    if (count == 0) return;
    Literal(byte);
    if (count - 1 >= 3) {
        Matches(count - 1, 1);
        return;
    }
    for (size_t k = 1; k < count; ++k) Literal(byte);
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
    rowA_ = 0;
    rowB_ = 0;
    AdlerOver(&filter, 1, &rowA_, &rowB_);
    AdlerOver(bytes, count, &rowA_, &rowB_);
    rowLength_ = count + 1;
    // The stream's sums gain the row's: B by the row's length times A.
    adlerB_ =
        uint32_t((adlerB_ + uint64_t(rowLength_ % kAdlerBase) * adlerA_ + rowB_) % kAdlerBase);
    adlerA_ = (adlerA_ + rowA_) % kAdlerBase;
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
                    if (!Reserve(MatchSymbols(j - i - 4))) return false;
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
            if (!Reserve(MatchSymbols(j - i))) return false;
            Run(bytes[i], j - i);
            i = j;
            break;  // the piece's room is spent: reserve again
        }
    }
    return ok_;
}

bool RowDeflater::RepeatRow(int32_t times) {
    if (!Start()) return false;
    if (rowLength_ <= 258) {
        // Short rows: copies, matches a row back that run over several rows
        // (a longer row's copies would cost more than its zeros).
        for (int32_t t = 0; t < times; ++t) {
            adlerB_ = uint32_t((adlerB_ + uint64_t(rowLength_ % kAdlerBase) * adlerA_ + rowB_) %
                               kAdlerBase);
            adlerA_ = (adlerA_ + rowA_) % kAdlerBase;
        }
        size_t left = size_t(times) * rowLength_;
        while (left > 0) {
            size_t piece = left < 258 * 1000 ? left : 258 * 1000;
            if (left - piece < 3) piece = left;  // no piece under a match's least
            if (!Reserve(MatchSymbols(piece))) return false;
            Matches(piece, rowLength_);
            left -= piece;
        }
        return ok_;
    }
    // Longer rows: Up-filtered rows, the filter byte and zeros.
    const uint8_t up = 2;
    const size_t zeros = rowLength_ - 1;
    for (int32_t t = 0; t < times; ++t) {
        adlerA_ = (adlerA_ + up) % kAdlerBase;
        adlerB_ =
            uint32_t((adlerB_ + adlerA_ + uint64_t(zeros % kAdlerBase) * adlerA_) % kAdlerBase);
        if (!Reserve(1 + MatchSymbols(zeros))) return false;
        Literal(up);
        Run(0, zeros);
    }
    return ok_;
}

bool RowDeflater::EndBlock(bool last) {
    freq_[256] = 1;  // end of block
    uint8_t lengths[kLitLenCodes + kDistanceCodes];
    CodeLengths(freq_, kLitLenCodes, 15, lengths);
    uint16_t codes[kLitLenCodes];
    Codes(lengths, kLitLenCodes, codes);
    int hlit = kLitLenCodes;
    while (hlit > 257 && lengths[hlit - 1] == 0) --hlit;
    uint8_t distanceLengths[kDistanceCodes];
    CodeLengths(distanceFreq_, kDistanceCodes, 15, distanceLengths);
    uint16_t distanceCodes[kDistanceCodes];
    Codes(distanceLengths, kDistanceCodes, distanceCodes);
    int hdist = kDistanceCodes;
    while (hdist > 1 && distanceLengths[hdist - 1] == 0) --hdist;
    std::memcpy(lengths + hlit, distanceLengths, size_t(hdist));
    const int sent = hlit + hdist;

    // The lengths, run-length coded with the code length alphabet.
    uint8_t clSymbols[kLitLenCodes + kDistanceCodes];
    uint8_t clExtra[kLitLenCodes + kDistanceCodes];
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
    auto bits = [&](uint32_t value, int count) {  // count <= 32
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
    bits(uint32_t(hdist - 1), 5);
    bits(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) bits(clLengths[kCodeLengthOrder[i]], 3);
    static constexpr int kClExtraBits[3] = {2, 3, 7};
    for (int i = 0; i < clCount; ++i) {
        const int s = clSymbols[i];
        bits(clCodes[s], clLengths[s]);
        if (s >= 16) bits(clExtra[i], kClExtraBits[s - 16]);
    }
    for (size_t i = 0; i < symbolCount_; ++i) {
        const uint32_t s = symbols_[i];
        if (s < 256) {
            bits(codes[s], lengths[s]);
            continue;
        }
        // The length code and its extra bits, then the distance code and
        // its extra bits.
        const int length = int(s & 0xFFFF) - 256;
        const int c = kLengthCodes.code[length];
        bits(codes[257 + c] | uint32_t(length - kLengthBase[c]) << lengths[257 + c],
             lengths[257 + c] + kLengthExtra[c]);
        const uint32_t distance = s >> 16;
        const int d = DistanceCode(distance);
        bits(distanceCodes[d] | (distance - kDistanceBase[d]) << distanceLengths[d],
             distanceLengths[d] + kDistanceExtra[d]);
    }
    bits(codes[256], lengths[256]);
    bitBuffer_ = buffer;
    bitCount_ = used;
    outUsed_ = size_t(at - out_);
    ok_ = ok_ && ok;
    symbolCount_ = 0;
    std::memset(freq_, 0, sizeof freq_);
    std::memset(distanceFreq_, 0, sizeof distanceFreq_);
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
