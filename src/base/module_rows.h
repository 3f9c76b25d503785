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

// The n x n bit matrix a (n the bits of T: 32 or 64) turned over its
// diagonal: bit j of a[i] goes to bit i of a[j], by swapping ever smaller
// blocks (n / 2, .., 1 bits). Turns n rows of n modules into their n columns
// and back.
template <typename T>
inline void TransposeBits(T* a) {
    constexpr int n = 8 * int(sizeof(T));
    T m = T(~T(0)) >> (n / 2);
    for (int j = n / 2; j != 0; j >>= 1, m ^= T(m << j)) {
        for (int k = 0; k < n; k = ((k | j) + 1) & ~j) {
            const T t = T(((a[k] >> j) ^ a[k | j]) & m);
            a[k] ^= T(t << j);
            a[k | j] ^= t;
        }
    }
}

// The modules as bytes, row by row (width bytes per row, top row first), 1
// dark and 0 light.
void ModuleRowsToBytes(const ModuleRows& rows, uint8_t* out);

}  // namespace qrsym

#endif
