// Entry routine of qrsym.dll. The tables are filled by the library's static
// initialisation, which the run-time library runs before this routine, so
// every notification (process and thread attach and detach) simply succeeds.
#ifdef _WIN32

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

#endif
