// The WorkSpace defaults and the release of what the library holds.
#include "qrsym/workspace.h"

#include <cstddef>
#include <cstring>

#include "api/library_state.h"

// The record is part of the binary interface: hosts fill it by offset.
static_assert(sizeof(WorkSpace) == 7152, "WorkSpace size");
static_assert(offsetof(WorkSpace, nVersion) == 0, "nVersion");
static_assert(offsetof(WorkSpace, nEcLevel) == 4, "nEcLevel");
static_assert(offsetof(WorkSpace, nMode) == 8, "nMode");
static_assert(offsetof(WorkSpace, nEci) == 12, "nEci");
static_assert(offsetof(WorkSpace, nFnc1) == 16, "nFnc1");
static_assert(offsetof(WorkSpace, nSaIndex) == 20, "nSaIndex");
static_assert(offsetof(WorkSpace, nSaTotal) == 24, "nSaTotal");
static_assert(offsetof(WorkSpace, nAppIndicator) == 28, "nAppIndicator");
// The three flags take one byte each, at 32, 33 and 34, so szData starts at the odd offset 35.
static_assert(offsetof(WorkSpace, bStructuredAppend) == 32, "bStructuredAppend");
static_assert(offsetof(WorkSpace, bTilde) == 33, "bTilde");
static_assert(offsetof(WorkSpace, bAutoVersion) == 34, "bAutoVersion");
static_assert(offsetof(WorkSpace, szData) == 35, "szData");
// 35 + 7101 = 7136, a multiple of 4, so nDataLength follows with no padding. Another size for
// szData would move every field behind it.
static_assert(sizeof(WorkSpace::szData) == 7101, "szData size");
static_assert(offsetof(WorkSpace, nDataLength) == 7136, "nDataLength");
static_assert(offsetof(WorkSpace, nMargin) == 7140, "nMargin");
static_assert(offsetof(WorkSpace, nModuleSize) == 7141, "nModuleSize");
// The two reserved bytes fill 7142 and 7143, which puts the colours on a 4-byte boundary at 7144.
static_assert(offsetof(WorkSpace, abReserved) == 7142, "abReserved");
static_assert(offsetof(WorkSpace, crBackground) == 7144, "crBackground");
static_assert(offsetof(WorkSpace, crForeground) == 7148, "crForeground");
static_assert(sizeof(COLORREF) == 4, "COLORREF is 32 bits");

extern "C" {

QRSYM_API void QRSYM_CALL InitWorkSpace(WorkSpace* ws) {
    if (ws == nullptr) return;
    std::memset(ws, 0, sizeof(*ws));
    // Set after the clearing, because -1 and not 0 is the default for the version and the ECI.
    ws->nVersion = -1;
    ws->nMode = 4;
    ws->nEci = -1;
    ws->nMargin = 10;
    ws->nModuleSize = 3;
    ws->crBackground = 0x00FFFFFF;
    ws->crForeground = 0;
}

// Releases what the library holds, not a WorkSpace: the record stays the host's. The result is 0
// in every case.
QRSYM_API int QRSYM_CALL FreeWorkSpace(void) {
    qrsym::ReleaseLibraryHandles();
    return 0;
}

}  // extern "C"
