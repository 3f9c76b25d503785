// The run-time Reed-Solomon coder for any field of 4 to 256 elements and any
// first root: the reference the compile-time tables of the library are
// checked against.
#include "microqr/micro_rs_reference.h"

#include "base/allocation.h"

namespace qrsym {

MicroRsState g_microRs = {};

namespace {

int Multiply(int a, int b) {
    if (a == 0 || b == 0) return 0;
    const MicroRsState& s = g_microRs;
    return s.pExp[(s.pLog[a] + s.pLog[b]) % s.nFieldMax];
}

int* AllocateInts(int count) {
    return static_cast<int*>(AllocateZeroed(static_cast<std::size_t>(count), sizeof(int)));
}

}  // namespace

bool MicroRsInitField(int polynomial) {
    MicroRsFree();
    // m is the degree of the polynomial: the number of doublings of 1 that
    // stay at most the polynomial, minus one.
    int doublings = 0;
    for (long value = 1; value <= polynomial; value *= 2) ++doublings;
    int m = doublings - 1;
    if (m < 2 || m > 8) return false;

    MicroRsState& s = g_microRs;
    s.nSymbolBits = m;
    s.nFieldMax = (1 << m) - 1;
    s.nPolynomial = polynomial;
    s.pLog = AllocateInts(1 << m);
    s.pExp = AllocateInts(s.nFieldMax);
    if (s.pLog == nullptr || s.pExp == nullptr) {
        MicroRsFree();
        return false;
    }
    int x = 1;
    for (int e = 0; e < s.nFieldMax; ++e) {
        s.pExp[e] = x;
        s.pLog[x] = e;
        x <<= 1;
        if (x & (1 << m)) x ^= polynomial;
    }
    return true;
}

bool MicroRsMakeGenerator(int n, int first) {
    MicroRsState& s = g_microRs;
    if (s.pExp == nullptr || n < 1) return false;
    ReleaseBlock(s.pGenerator);
    s.pGenerator = AllocateInts(n + 1);
    if (s.pGenerator == nullptr) return false;
    s.nEcCount = n;
    int* g = s.pGenerator;
    g[0] = 1;
    for (int step = 0; step < n; ++step) {
        int exponent = (first + step) % s.nFieldMax;
        if (exponent < 0) exponent += s.nFieldMax;
        int root = s.pExp[exponent];
        // g(x) * (x + root)
        g[step + 1] = 1;
        for (int j = step; j >= 1; --j) g[j] = Multiply(g[j], root) ^ g[j - 1];
        g[0] = Multiply(g[0], root);
    }
    return true;
}

void MicroRsRemainder(int k, const uint8_t* data, uint8_t* ec) {
    const MicroRsState& s = g_microRs;
    if (s.pGenerator == nullptr || s.pExp == nullptr) return;
    const int n = s.nEcCount;
    const int* g = s.pGenerator;
    // ec serves as the register, highest coefficient first: ec[i] holds the
    // coefficient of x^(n - 1 - i), so it ends in the delivery order.
    for (int i = 0; i < n; ++i) ec[i] = 0;
    for (int c = 0; c < k; ++c) {
        int f = data[c] ^ ec[0];
        for (int i = 0; i < n - 1; ++i)
            ec[i] = static_cast<uint8_t>(ec[i + 1] ^ Multiply(f, g[n - 1 - i]));
        ec[n - 1] = static_cast<uint8_t>(Multiply(f, g[0]));
    }
}

void MicroRsFree() {
    MicroRsState& s = g_microRs;
    ReleaseBlock(s.pLog);
    ReleaseBlock(s.pExp);
    ReleaseBlock(s.pGenerator);
    s.pLog = nullptr;
    s.pExp = nullptr;
    s.pGenerator = nullptr;
    s.nEcCount = 0;
}

}  // namespace qrsym
