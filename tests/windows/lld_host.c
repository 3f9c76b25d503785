/*
 * A host that an MSVC-style linker (lld-link) links with qrsym.lib alone: no
 * C run-time, an entry point of its own. Exits 0 when every export did what
 * it should, otherwise with the number of the first step that failed.
 */
#include <qrsym/workspace.h>

/* The object says it installs no exception handlers, as objects of MSVC-style
 * compilers do; 32-bit links then keep their safe-handler checks on. */
#if defined(__i386__)
__asm__(".def @feat.00; .scl 3; .type 0; .endef\n.globl @feat.00\n.set @feat.00, 1\n");
#endif

/* Static: a 7 KB stack frame would call the run-time's stack probe. */
static WorkSpace ws;

static void set_data(const char* text) {
    int n = 0;
    while (text[n] != '\0') {
        ws.szData[n] = text[n];
        ++n;
    }
    ws.szData[n] = '\0';
    ws.nDataLength = n;
}

int host_entry(void) {
    InitWorkSpace(&ws);
    ws.bAutoVersion = 1;
    set_data("linked through qrsym.lib");
    if (QRCodeEncode2File(&ws, "lld_host_qr.bmp") != 1) return 1;
    if (QRCodeEncode2Bitmap(&ws) == NULL) return 2;
    InitWorkSpace(&ws);
    set_data("12345");
    if (MicroQREncode2Bitmap(&ws) == NULL) return 3;
    if (MicroQREncode2File(&ws, "lld_host_micro.bmp") != 1) return 4;
    if (Encode2File("Encode2File", 1, 4, 2, "lld_host_encode2file.bmp") != 1) return 5;
    if (FreeWorkSpace() != 0) return 6;
    return 0;
}
