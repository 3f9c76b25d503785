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

}  // namespace qrsym
