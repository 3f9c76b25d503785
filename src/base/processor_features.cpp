#include "base/processor_features.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define QRSYM_X86_CPUID 1
#else
#define QRSYM_X86_CPUID 0
#endif

namespace qrsym {

namespace {

// ECX of CPUID leaf 1, the feature flags of both groups (0 without CPUID).
unsigned Leaf1Ecx() {
#if QRSYM_X86_CPUID
    static const unsigned ecx = [] {
        unsigned eax = 0, ebx = 0, c = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &c, &edx) ? c : 0u;
    }();
    return ecx;
#else
    return 0;
#endif
}

}  // namespace

bool ProcessorHasPopcnt() {
    return (Leaf1Ecx() >> 23) & 1u;
}

bool ProcessorHasSsse3() {
    return (Leaf1Ecx() >> 9) & 1u;
}

bool ProcessorHasAvx2() {
#if QRSYM_X86_CPUID
    static const bool has = [] {
        // AVX (bit 28) and XSAVE enabled by the system (OSXSAVE, bit 27), the
        // system saving the SSE and AVX state (XCR0 bits 1 and 2), and AVX2
        // (leaf 7, EBX bit 5).
        const unsigned ecx = Leaf1Ecx();
        if (((ecx >> 27) & 1u) == 0 || ((ecx >> 28) & 1u) == 0) return false;
        unsigned xcrLow = 0, xcrHigh = 0;
        __asm__ volatile("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
        if ((xcrLow & 6u) != 6u) return false;
        unsigned eax = 0, ebx = 0, c = 0, edx = 0;
        if (!__get_cpuid_count(7, 0, &eax, &ebx, &c, &edx)) return false;
        return ((ebx >> 5) & 1u) != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace qrsym
