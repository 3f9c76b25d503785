// The WebAssembly module's snprintf (js/src/format.cpp, built here as
// qrsymjs_snprintf) against the C library's, on the conversions the library
// uses and on doubles of every kind: exact binary values, ties, values near a
// power of ten, subnormals. Prints the first differences; exit status 1 if
// there are any.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

// Formats the same arguments through the C library's snprintf and the module's, and counts a
// difference when the returned length or the text disagrees. Doubles go through a table of
// formats, first pseudo-random ones and then a list of special values, followed by integer,
// character and string conversions. Truncation is tested last, against fixed expected results. The
// two file-level counters collect the outcome for the closing line and the exit status.
extern "C" int qrsymjs_snprintf(char*, size_t, const char*, ...);

static int differences = 0;
static long checks = 0;

// The arguments are evaluated once for each function, so they must have no side effects. The
// buffers hold the longest %f of a double: 309 digits, a sign, the point and six decimals.
// Printing stops after 20 differences, but counting goes on.
#define CHECK(fmt, ...)                                                                     \
    do {                                                                                    \
        char a[1200], b[1200];                                                              \
        const int na = std::snprintf(a, sizeof a, fmt, __VA_ARGS__);                        \
        const int nb = qrsymjs_snprintf(b, sizeof b, fmt, __VA_ARGS__);                     \
        ++checks;                                                                           \
        if (na != nb || std::strcmp(a, b) != 0) {                                           \
            if (differences++ < 20) std::printf("%s: C library [%s], module [%s]\n", fmt, a, b); \
        }                                                                                   \
    } while (0)

int main() {
    const char* const formats[] = {"%g",   "%.3g",  "%.4g", "%.6g", "%.9g",   "%.2f",     "%.6f",
                                   "%e",   "%.0f",  "%.1f", "%.17g", "%10.3f", "%-10.2e|", "%+g",
                                   "%.0e", "%.12g", "%f",   "%G",    "%.3E",   "%08.2f"};
    std::mt19937_64 random(1);
    for (long i = 0; i < 120000; ++i) {
        const uint64_t u = random();
        double x;
        switch (i % 6) {
            case 0:  // any finite double
                std::memcpy(&x, &u, sizeof x);
                if (!std::isfinite(x)) continue;
                break;
            case 1:
                // The remainder is made signed before the subtraction, which would otherwise wrap
                // for small values; the numerator runs from -1000000 to 1000000.
                x = double(int64_t(u % 2000001) - 1000000) / double(1 + u % 1000);
                break;
            case 2:  // colour channels
                x = double(u % 100000) / 255.0;
                break;
            case 3:
                x = double(u % 100000) * 0.0005;
                break;
            case 4:  // exact binary fractions of every size
                x = std::ldexp(double(u % (uint64_t(1) << 53)), int(random() % 200) - 150);
                break;
            default:  // eighths and halves: exact ties
                // For example 0.125 lies exactly between 0.12 and 0.13 under %.2f, so the rounding
                // rule alone decides.
                x = double(u % 1000) / 8.0 + ((u >> 20) % 3 != 0 ? 0 : 0.5);
                break;
        }
        for (const char* f : formats) CHECK(f, x);
    }
    const double special[] = {0.0,     -0.0,  0.5,    1.5,   2.5,   0.125, 0.375, 1e-5,
                              9.9999995, 999999.5, 1e21, 5e-324, 1.7976931348623157e308,
                              0.05,    0.0005, 9.5,    99.5,  0.95};
    for (double x : special)
        for (const char* f : formats) CHECK(f, x);
    CHECK("%d %5d %-5d| %05d %lld %llu %ld %02x %02X %06X %c %s %% %.3s %10s %-4s|", -42, 7, 7, -3,
          -9000000000LL, 18446744073709551615ULL, -5L, 10, 255, 0xabcdef, 'Q', "str", "abcdef", "r",
          "l");
    // The lowest int has no positive counterpart in int, so a conversion that negates it as an int
    // would overflow.
    CHECK("%d %d", 0, -2147483647 - 1);
    char small[5];
    // Five bytes take four characters and the terminator, while the return value still gives the
    // untruncated length, 11.
    const int n = qrsymjs_snprintf(small, sizeof small, "%s", "hello world");
    ++checks;
    if (n != 11 || std::strcmp(small, "hell") != 0) {
        ++differences;
        std::printf("truncation: %d [%s]\n", n, small);
    }
    std::printf("%ld passed, %d failed\n", checks - differences, differences);
    return differences == 0 ? 0 : 1;
}
