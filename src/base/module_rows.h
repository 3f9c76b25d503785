// ModuleRows: a finished symbol's modules as rows of bits, the form in which
// every encoder hands a symbol to drawing.
#ifndef QRSYM_BASE_MODULE_ROWS_H
#define QRSYM_BASE_MODULE_ROWS_H

#include <cstddef>
#include <cstdint>

namespace qrsym {

// The widest rows drawing takes.
constexpr int kModuleRowsMaxWidth = 1024;

// A view of rows held elsewhere: bit x % 64 of word x / 64 of row y is the
// module in column x of row y, 1 dark; row y starts at words + y * stride.
struct ModuleRows {
    const uint64_t* words;
    int32_t stride;  // words per row, at least (width + 63) / 64
    int32_t width;
    int32_t height;

    bool Dark(int x, int y) const {
        return (words[std::size_t(y) * std::size_t(stride) + std::size_t(x >> 6)] >> (x & 63)) & 1;
    }
};

// One step of TransposeBits: the J x J blocks off the diagonal of every
// 2J x 2J block swapped, for J = n / 2 down to 1. Each step is a plain loop
// over neighbouring words, which the compiler unrolls and vectorises.
template <typename T, int J>
inline void TransposeBitsStep(T* a) {
    constexpr int n = 8 * int(sizeof(T));
    constexpr T m = T(~T(0)) / T((T(1) << J) + 1);  // the low J bits of every 2J
    for (int base = 0; base < n; base += 2 * J)
        for (int k = base; k < base + J; ++k) {
            const T t = T(((a[k] >> J) ^ a[k + J]) & m);
            a[k] ^= T(t << J);
            a[k + J] ^= t;
        }
    if constexpr (J > 1) TransposeBitsStep<T, J / 2>(a);
}

// The n x n bit matrix a (n the bits of T: 32 or 64) turned over its
// diagonal: bit j of a[i] goes to bit i of a[j], by swapping ever smaller
// blocks (n / 2, .., 1 bits). Turns n rows of n modules into their n columns
// and back.
template <typename T>
inline void TransposeBits(T* a) {
    TransposeBitsStep<T, 4 * int(sizeof(T))>(a);
}

// The modules as bytes, row by row (width bytes per row, top row first), 1
// dark and 0 light.
void ModuleRowsToBytes(const ModuleRows& rows, uint8_t* out);

}  // namespace qrsym

#endif
