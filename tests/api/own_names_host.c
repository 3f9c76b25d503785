/* A C99 host with names of its own that the Win32-style interface also
 * uses: qrsym/qrsym.h must neither define nor need them. Built with
 * -std=c99 -Wall -Wextra -Wpedantic -Werror; run, it encodes one symbol
 * and checks it through the host's own GetPixel. */
#include <stdio.h>

typedef int BOOL;
typedef unsigned char BYTE;
typedef struct host_bitmap* HBITMAP;
#define RGB(r, g, b) ((r) + (g) + (b))

#include "qrsym/qrsym.h"

static int GetPixel(const qrsym_symbol* symbol, int x, int y) {
    return qrsym_symbol_module(symbol, x, y);
}

int main(void) {
    qrsym_options options;
    qrsym_symbol* symbol = NULL;
    BOOL ok;
    BYTE corner;
    HBITMAP none = NULL;
    qrsym_options_init(&options);
    ok = qrsym_encode(&options, "own names", 9, &symbol) == QRSYM_OK;
    if (!ok) return 1;
    /* The finder pattern's corner is dark in every QR Code symbol. */
    corner = (BYTE)GetPixel(symbol, 0, 0);
    qrsym_symbol_free(symbol);
    printf("%s %d %d\n", qrsym_version(), corner, RGB(1, 2, 3) + (none == NULL));
    return corner == 1 ? 0 : 1;
}
