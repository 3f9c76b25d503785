// libFuzzer entry for RmqrOne (see fuzz_targets.h).
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qrsym_fuzz::RmqrOne(data, size);
}
