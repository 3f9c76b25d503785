#include "core/reed_solomon.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace qrsym {

namespace {

constexpr int kFieldPolynomial = 0x11D;  // x^8 + x^4 + x^3 + x^2 + 1
constexpr int kGroupOrder = 255;

struct FieldTables {
    int32_t exp[256];
    int32_t log[256];
    // exp twice over, so that a sum of two logarithms (at most 508) indexes it
    // without a reduction modulo 255.
    uint8_t exp2[512];
};

constexpr FieldTables BuildFieldTables() {
    FieldTables t{};
    int x = 1;
    for (int i = 0; i < kGroupOrder; ++i) {
        t.exp[i] = x;
        t.log[x] = i;
        x <<= 1;
        if (x & 0x100) x ^= kFieldPolynomial;
    }
    t.exp[255] = 1;
    t.log[0] = 0;
    for (int i = 0; i < 512; ++i) t.exp2[i] = static_cast<uint8_t>(t.exp[i % kGroupOrder]);
    return t;
}

constexpr FieldTables kField = BuildFieldTables();

#if defined(__wasm__)
// WebAssembly: the field's tables are computed when the module starts (a
// module's bytes are what a page downloads); the compile-time copy serves
// only what is itself evaluated at compile time.
FieldTables g_field;
struct BuildFieldAtStart {
    BuildFieldAtStart() { g_field = BuildFieldTables(); }
};
__attribute__((init_priority(101))) BuildFieldAtStart g_buildField;
constexpr const FieldTables& Field() {
    return __builtin_is_constant_evaluated() ? kField : g_field;
}
#else
constexpr const FieldTables& Field() {
    return kField;
}
#endif

constexpr auto& kGeneratorCounts = kRsGeneratorCounts;
// The counts of the list that are not QR Code's.
constexpr bool NotQrCodeCount(int n) {
    return n <= 6 || n == 8 || n == 9 || n == 11 || n == 12 || n == 14;
}
constexpr int kGeneratorCount = sizeof(kGeneratorCounts) / sizeof(kGeneratorCounts[0]);
constexpr int kMaxGenerator = 68;

constexpr int GeneratorStorage() {
    int total = 0;
    for (int n : kGeneratorCounts) total += n;
    return total;
}

// All generator polynomials g_n(x) = (x - a^0)(x - a^1)...(x - a^(n-1)) in one
// block: the coefficients after the leading 1, highest degree first, as field
// elements and as their logarithms (every coefficient is non-zero).
struct Generators {
    int32_t offset[kGeneratorCount];
    int32_t element[GeneratorStorage()];
    uint8_t log[GeneratorStorage()];
};

constexpr int FieldMultiply(int a, int b) {
    if (a == 0 || b == 0) return 0;
    return Field().exp[(Field().log[a] + Field().log[b]) % kGroupOrder];
}

constexpr Generators BuildGenerators() {
    Generators g{};
    int at = 0;
    for (int i = 0; i < kGeneratorCount; ++i) {
        int n = kGeneratorCounts[i];
        // poly[0..d] with poly[0] the leading coefficient.
        int poly[kMaxGenerator + 1] = {1};
        for (int d = 0; d < n; ++d) {
            // Multiply by (x + a^d): each coefficient gains the one before it
            // times a^d (subtraction is addition in GF(2^8)).
            int root = Field().exp[d];
            for (int j = d + 1; j >= 1; --j) poly[j] ^= FieldMultiply(poly[j - 1], root);
        }
        g.offset[i] = at;
        for (int j = 0; j < n; ++j) {
            g.element[at + j] = poly[j + 1];
            g.log[at + j] = static_cast<uint8_t>(Field().log[poly[j + 1]]);
        }
        at += n;
    }
    return g;
}

constexpr Generators kGenerators = BuildGenerators();

#if defined(__wasm__)
// WebAssembly: a module's bytes are what a page downloads, so the tables of
// high entropy (generators, products: 19 KiB) are computed on first use
// instead of stored. One thread a module.
const Generators& GeneratorTables() {
    static Generators generators;
    static bool built = false;
    if (!built) {
        generators = BuildGenerators();
        built = true;
    }
    return generators;
}
#else
constexpr const Generators& GeneratorTables() {
    return kGenerators;
}
#endif

constexpr bool NoZeroCoefficient() {
    for (int v : kGenerators.element)
        if (v == 0) return false;
    return true;
}
static_assert(NoZeroCoefficient(), "the log-domain division needs non-zero coefficients");

// Index into kGeneratorCounts by count, -1 for a count without a generator.
struct CountIndex {
    int8_t index[kMaxGenerator + 1];
};

constexpr CountIndex BuildCountIndex() {
    CountIndex t{};
    for (int n = 0; n <= kMaxGenerator; ++n) t.index[n] = -1;
    for (int i = 0; i < kGeneratorCount; ++i) t.index[kGeneratorCounts[i]] = static_cast<int8_t>(i);
    return t;
}

constexpr CountIndex kCountIndex = BuildCountIndex();

constexpr int GeneratorIndex(int n) {
    return n < 0 || n > kMaxGenerator ? -1 : kCountIndex.index[n];
}

// Word-parallel division for the counts QR Code blocks use (up to 30). The
// register is packed into 64-bit words, byte j of the register in bits
// 8 * (j % 8) of word j / 8, so that the shift of the whole register is a few
// word shifts. The products f * g of a feedback value f with every
// coefficient come from two tables per generator, one for the low and one for
// the high nibble of f (f * g = f_lo * g ^ f_hi * g), each 16 rows of packed
// words: 9 KiB for all these counts, instead of 256 rows.
constexpr int kMaxPacked = 30;
constexpr int kMaxWords = (kMaxPacked + 7) / 8;

constexpr bool CountsAscend() {
    for (int i = 1; i < kGeneratorCount; ++i)
        if (kGeneratorCounts[i] <= kGeneratorCounts[i - 1]) return false;
    return true;
}
static_assert(CountsAscend(), "the packed generators are the first ones of the list");

constexpr int PackedCount() {
    int count = 0;
    for (int n : kGeneratorCounts) count += n <= kMaxPacked ? 1 : 0;
    return count;
}

constexpr int PackedWords() {
    int words = 0;
    for (int n : kGeneratorCounts)
        if (n <= kMaxPacked) words += (n + 7) / 8;
    return words;
}

struct PackedProducts {
    // Per packed generator, by its index in kGeneratorCounts: the first of its
    // 2 x 16 rows of (n + 7) / 8 words.
    int32_t offset[PackedCount()];
    uint64_t word[2 * 16 * PackedWords()];
};

constexpr PackedProducts BuildPackedProducts(const Generators& generators) {
    PackedProducts t{};
    int at = 0;
    for (int i = 0; i < PackedCount(); ++i) {
        int n = kGeneratorCounts[i];
        int words = (n + 7) / 8;
        const int32_t* g = generators.element + generators.offset[i];
        t.offset[i] = at;
        for (int half = 0; half < 2; ++half) {
            for (int nibble = 0; nibble < 16; ++nibble) {
                int f = half == 0 ? nibble : nibble << 4;
                uint64_t* row = t.word + at + (half * 16 + nibble) * words;
                for (int j = 0; j < n; ++j)
                    row[j / 8] |= static_cast<uint64_t>(FieldMultiply(f, g[j])) << (8 * (j % 8));
            }
        }
        at += 2 * 16 * words;
    }
    return t;
}

constexpr PackedProducts kPackedProducts = BuildPackedProducts(kGenerators);

#if defined(__wasm__)
const PackedProducts& Products() {
    static PackedProducts products;
    static bool built = false;
    if (!built) {
        products = BuildPackedProducts(GeneratorTables());
        built = true;
    }
    return products;
}
#else
constexpr const PackedProducts& Products() {
    return kPackedProducts;
}
#endif

// The division of B blocks of k data codewords each, side by side: block b
// at data + b * k, its n EC codewords to ec + b * n. The blocks'
// registers are independent, so stepping them together lets their table
// look-ups overlap instead of waiting on one register's chain.
template <int W, int B, typename Unit>
void DividePacked(const uint64_t* rows, const Unit* data, int k, int n, uint8_t* ec) {
    const uint64_t* low = rows;
    const uint64_t* high = rows + 16 * W;
    uint64_t reg[B][W] = {};
    for (int i = 0; i < k; ++i) {
        for (int b = 0; b < B; ++b) {
            const unsigned f =
                (static_cast<unsigned>(data[b * k + i]) ^ static_cast<unsigned>(reg[b][0])) & 0xFFu;
            const uint64_t* x = low + (f & 0xFu) * W;
            const uint64_t* y = high + (f >> 4) * W;
            for (int q = 0; q + 1 < W; ++q)
                reg[b][q] = ((reg[b][q] >> 8) | (reg[b][q + 1] << 56)) ^ x[q] ^ y[q];
            reg[b][W - 1] = (reg[b][W - 1] >> 8) ^ x[W - 1] ^ y[W - 1];
        }
    }
    for (int b = 0; b < B; ++b)
        for (int j = 0; j < n; ++j)
            ec[b * n + j] = static_cast<uint8_t>((reg[b][j / 8] >> (8 * (j % 8))) & 0xFFu);
}

#if defined(__SSE2__) || defined(_M_X64)
// With SSE2, a register of two to four words as two 128-bit vectors (the
// high one zero past the register): the shift by one byte and the sum of the
// two table rows take a few vector operations instead of five word
// operations per word.
template <int W>
__m128i LoadHighWords(const uint64_t* row) {
    if constexpr (W == 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2));
    if constexpr (W == 3) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 2));
    return _mm_setzero_si128();
}

template <int W, int B, typename Unit>
void DividePackedVector(const uint64_t* rows, const Unit* data, int k, int n, uint8_t* ec) {
    static_assert(W >= 2 && W <= 4, "two 128-bit vectors hold two to four words");
    const uint64_t* low = rows;
    const uint64_t* high = rows + 16 * W;
    __m128i lo[B];
    __m128i hi[B];
    for (int b = 0; b < B; ++b) lo[b] = hi[b] = _mm_setzero_si128();
    for (int i = 0; i < k; ++i) {
        for (int b = 0; b < B; ++b) {
            const unsigned f = (static_cast<unsigned>(data[b * k + i]) ^
                                static_cast<unsigned>(_mm_cvtsi128_si32(lo[b]))) &
                               0xFFu;
            const uint64_t* x = low + (f & 0xFu) * W;
            const uint64_t* y = high + (f >> 4) * W;
            const __m128i sumLow =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
            const __m128i sumHigh = _mm_xor_si128(LoadHighWords<W>(x), LoadHighWords<W>(y));
            lo[b] = _mm_xor_si128(_mm_or_si128(_mm_srli_si128(lo[b], 1), _mm_slli_si128(hi[b], 15)),
                                  sumLow);
            hi[b] = _mm_xor_si128(_mm_srli_si128(hi[b], 1), sumHigh);
        }
    }
    for (int b = 0; b < B; ++b) {
        uint8_t reg[32];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reg), lo[b]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reg + 16), hi[b]);
        std::memcpy(ec + b * n, reg, static_cast<size_t>(n));
    }
}
#endif

// Any number of blocks. With SSE2, registers of two to four words go four
// (or a last three) blocks at a time in vectors. The rest go in words: two at a time for
// registers of three or four words, four for shorter ones, so that the
// registers of the blocks stepped together stay in the processor's. (Measured:
// more blocks at once spill and run slower, a single block in vectors is
// slower than in words, and a 256-row product table built per call does not
// pay.)
template <int W, typename Unit>
void DividePackedRun(const uint64_t* rows, const Unit* data, int k, int blocks, int n,
                     uint8_t* ec) {
#if defined(__SSE2__) || defined(_M_X64)
    if constexpr (W >= 2) {
        for (; blocks >= 4; blocks -= 4, data += 4 * k, ec += 4 * n)
            DividePackedVector<W, 4>(rows, data, k, n, ec);
        if (blocks == 3) {
            DividePackedVector<W, 3>(rows, data, k, n, ec);
            return;
        }
    }
#endif
    constexpr int kSide = W >= 3 ? 2 : 4;
    for (; blocks >= kSide; blocks -= kSide, data += kSide * k, ec += kSide * n)
        DividePacked<W, kSide>(rows, data, k, n, ec);
    for (; blocks > 0; --blocks, data += k, ec += n) DividePacked<W, 1>(rows, data, k, n, ec);
}

// Byte-serial division in the log domain, for any count up to 68: one table
// look-up per product, and no reduction modulo 255 thanks to exp2.
template <typename Unit>
void DivideLog(const uint8_t* glog, const Unit* data, int k, int n, uint8_t* out) {
    const uint8_t* exp2 = Field().exp2;
    // One spare cell so that the shift can read reg[n] (always 0).
    uint8_t reg[kMaxGenerator + 1];
    std::memset(reg, 0, sizeof(reg));
    for (int i = 0; i < k; ++i) {
        int f = (static_cast<int>(data[i]) & 0xFF) ^ reg[0];
        if (f == 0) {
            std::memmove(reg, reg + 1, static_cast<size_t>(n));
            continue;
        }
        int lf = Field().log[f];
        for (int j = 0; j < n; ++j) reg[j] = static_cast<uint8_t>(reg[j + 1] ^ exp2[lf + glog[j]]);
    }
    std::memcpy(out, reg, static_cast<size_t>(n));
}

}  // namespace

// Powers and logarithms of a = 2 in GF(256) reduced by 0x11D.
#if defined(__wasm__)
const int32_t (&gfExp)[256] = g_field.exp;
const int32_t (&gfLog)[256] = g_field.log;
#else
constexpr const int32_t (&gfExp)[256] = kField.exp;
constexpr const int32_t (&gfLog)[256] = kField.log;
#endif

const int32_t* GeneratorTable(int n) {
    int i = NotQrCodeCount(n) ? -1 : GeneratorIndex(n);
    if (i < 0) return nullptr;
    const Generators& generators = GeneratorTables();
    return generators.element + generators.offset[i];
}

void RsInit(RsEncoder* e) {
    e->nModulus = kGroupOrder;
    e->pGenerator = nullptr;
}

int GfMultiply(const RsEncoder* e, int a, int b) {
    if (a == 0 || b == 0) return 0;
    return gfExp[(gfLog[a] + gfLog[b]) % e->nModulus];
}

void RsSelectGenerator(RsEncoder* e, int n) {
    const int32_t* g = GeneratorTable(n);
    e->pGenerator = g != nullptr ? g : GeneratorTable(kMaxGenerator);
}

namespace {

// The division with the generator of list entry index (-1: the first n
// coefficients of the one for 68) of `blocks` blocks of k data codewords,
// block b at data + b * k, its n EC codewords to ec + b * n.
template <typename Unit>
void Divide(int index, const Unit* data, int k, int blocks, int n, uint8_t* ec) {
    if (index >= 0 && n <= kMaxPacked) {
        const PackedProducts& products = Products();
        const uint64_t* rows = products.word + products.offset[index];
        switch ((n + 7) / 8) {
            case 1:
                DividePackedRun<1>(rows, data, k, blocks, n, ec);
                return;
            case 2:
                DividePackedRun<2>(rows, data, k, blocks, n, ec);
                return;
            case 3:
                DividePackedRun<3>(rows, data, k, blocks, n, ec);
                return;
            default:
                DividePackedRun<kMaxWords>(rows, data, k, blocks, n, ec);
                return;
        }
    }
    const Generators& generators = GeneratorTables();
    const int at = generators.offset[index >= 0 ? index : GeneratorIndex(kMaxGenerator)];
    for (int b = 0; b < blocks; ++b) DivideLog(generators.log + at, data + b * k, k, n, ec + b * n);
}

// One block of int codewords, the EC codewords written after the data.
void DivideInPlace(int index, int* codewords, int k, int n) {
    uint8_t ec[kMaxGenerator];
    Divide(index, codewords, k, 1, n, ec);
    for (int j = 0; j < n; ++j) codewords[k + j] = ec[j];
}

}  // namespace

void RsComputeRemainder(RsEncoder* e, int* codewords, int k, int n) {
    RsSelectGenerator(e, n);
    if (n <= 0 || n > kMaxGenerator) return;
    DivideInPlace(GeneratorTable(n) != nullptr ? GeneratorIndex(n) : -1, codewords, k, n);
}

bool RsEncodeBlocks(const uint8_t* data, int k, int blocks, int n, uint8_t* ec) {
    const int index = GeneratorIndex(n);
    if (index < 0) return false;
    Divide(index, data, k, blocks, n, ec);
    return true;
}

}  // namespace qrsym
