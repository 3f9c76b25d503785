// x86 instruction-set extensions the library dispatches on at run time.
#ifndef QRSYM_BASE_PROCESSOR_FEATURES_H
#define QRSYM_BASE_PROCESSOR_FEATURES_H

namespace qrsym {

// Whether the processor has the instruction group, read with one CPUID on
// first use. (Not with __builtin_cpu_supports: the compiler run-time's probe
// behind it runs at start-up, in every process, and issues a series of CPUID
// instructions, each a trap to the hypervisor in a virtual machine: a
// fraction of a millisecond that a short-lived program would feel.) False
// where the build is not for x86.
bool ProcessorHasPopcnt();
bool ProcessorHasSsse3();
// AVX2 with the operating system saving the 256-bit registers.
bool ProcessorHasAvx2();

}  // namespace qrsym

#endif  // QRSYM_BASE_PROCESSOR_FEATURES_H
