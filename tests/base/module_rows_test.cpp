#include "base/module_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Rows of every width class: under a byte, not a multiple of 8, one word
// exactly, across word boundaries, the widest drawing takes; with the stride
// the width needs and with spare words, whose bits must never show.
TEST(ModuleRowsToBytes, EveryWidthAndStrideMatchesDark) {
    std::mt19937_64 rng(2024);
    for (int width : {1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 200, qrsym::kModuleRowsMaxWidth}) {
        for (int spare : {0, 1}) {
            const int height = width < 40 ? width + 3 : 21;
            const int stride = (width + 63) / 64 + spare;
            std::vector<uint64_t> words(std::size_t(stride) * std::size_t(height));
            for (uint64_t& w : words) w = rng();
            const qrsym::ModuleRows rows{words.data(), stride, width, height};
            // A byte past the output catches a write beyond width * height.
            std::vector<uint8_t> out(std::size_t(width) * std::size_t(height) + 1, 0xA5);
            qrsym::ModuleRowsToBytes(rows, out.data());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint64_t word = words[std::size_t(y) * stride + std::size_t(x / 64)];
                    const int expected = int((word >> (x % 64)) & 1);
                    ASSERT_EQ(rows.Dark(x, y), expected != 0)
                        << "width " << width << " spare " << spare << " at " << x << "," << y;
                    ASSERT_EQ(out[std::size_t(y) * width + x], expected)
                        << "width " << width << " spare " << spare << " at " << x << "," << y;
                }
            EXPECT_EQ(out.back(), 0xA5) << "width " << width << ": written past the last row";
        }
    }
}

TEST(ModuleRowsToBytes, NoRowsWriteNothing) {
    const uint64_t word = ~uint64_t(0);
    uint8_t out = 0xA5;
    qrsym::ModuleRowsToBytes(qrsym::ModuleRows{&word, 1, 5, 0}, &out);
    qrsym::ModuleRowsToBytes(qrsym::ModuleRows{&word, 1, 0, 3}, &out);
    EXPECT_EQ(out, 0xA5);
}

}  // namespace
