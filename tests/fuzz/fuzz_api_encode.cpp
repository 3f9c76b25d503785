// libFuzzer entry for ApiEncodeOne (see fuzz_targets.h).
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return qrsym_fuzz::ApiEncodeOne(data, size);
}
