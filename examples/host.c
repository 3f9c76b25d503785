/*
 * A C host of the qrsym library: fills a WorkSpace, calls the exports and
 * reads a bitmap back through the GDI layer.
 *
 *   host DIR   writes DIR/host_qr.bmp, DIR/host_binary.bmp, DIR/host_micro.bmp
 *              and DIR/host_encode2file.bmp; exits 0 when every step did what
 *              it should, 1 otherwise.
 *
 * Build: cc -std=c99 host.c $(pkg-config --cflags --libs qrsym)
 */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <qrsym/workspace.h>

static int failures = 0;

static void check(int ok, const char* what) {
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

/* The record is laid out the same for every host: the size and a few
 * offsets prove that this compiler sees the library's layout. */
static void check_layout(void) {
    check(sizeof(WorkSpace) == 7152, "WorkSpace is 7152 bytes");
    check(offsetof(WorkSpace, szData) == 35, "szData at offset 35");
    check(offsetof(WorkSpace, nDataLength) == 7136, "nDataLength at offset 7136");
    check(offsetof(WorkSpace, nModuleSize) == 7141, "nModuleSize at offset 7141");
    check(offsetof(WorkSpace, crForeground) == 7148, "crForeground at offset 7148");
}

static void check_defaults(const WorkSpace* ws) {
    check(ws->nVersion == -1 && ws->nMode == 4 && ws->nEci == -1,
          "InitWorkSpace: version, mode, ECI");
    check(ws->nMargin == 10 && ws->nModuleSize == 3, "InitWorkSpace: margin 10, module size 3");
    check(ws->crBackground == RGB(255, 255, 255) && ws->crForeground == RGB(0, 0, 0),
          "InitWorkSpace: white background, black foreground");
}

/* Reads the bitmap the library returned: its size, a margin pixel and the
 * corner of the top-left finder pattern. */
static void check_bitmap(HBITMAP bitmap, int margin, int module_size) {
    BITMAP info;
    HDC dc;
    HGDIOBJ previous;
    int modules;
    memset(&info, 0, sizeof info);
    check(GetObjectW(bitmap, (int)sizeof info, &info) != 0, "GetObjectW reads the bitmap");
    modules = (info.bmWidth - 2 * margin) / module_size;
    check(
        info.bmWidth == info.bmHeight && modules >= 21 && modules <= 177 && (modules - 17) % 4 == 0,
        "the bitmap is a square QR Code symbol");
    dc = CreateCompatibleDC(NULL);
    previous = SelectObject(dc, bitmap);
    check(GetPixel(dc, 0, 0) == RGB(255, 255, 255), "the margin is the background colour");
    check(GetPixel(dc, margin, margin) == RGB(0, 0, 0), "the finder pattern starts at the margin");
    if (previous != NULL) SelectObject(dc, previous);
    DeleteDC(dc);
}

static void path_in(char* out, size_t size, const char* dir, const char* name) {
    snprintf(out, size, "%s/%s", dir, name);
}

int main(int argc, char** argv) {
    WorkSpace ws;
    HBITMAP bitmap;
    char path[4096];
    static const char binary[] = {'q', 'r', 0, 's', 'y', 'm', 0};
    const char* dir = argc > 1 ? argv[1] : ".";

    check_layout();
    InitWorkSpace(&ws);
    check_defaults(&ws);

    /* QR Code, smallest version that holds the data. */
    strcpy(ws.szData, "Hello from a C host");
    ws.bAutoVersion = 1;
    ws.nEcLevel = 1; /* M */
    bitmap = QRCodeEncode2Bitmap(&ws);
    check(bitmap != NULL, "QRCodeEncode2Bitmap makes a bitmap");
    if (bitmap != NULL) check_bitmap(bitmap, ws.nMargin, ws.nModuleSize);
    /* The next QR Code symbol hands the first bitmap over to the host, which
     * deletes it; FreeWorkSpace deletes the one the library still holds. */
    check(QRCodeEncode2Bitmap(&ws) != NULL, "a second QRCodeEncode2Bitmap");
    check(bitmap != NULL && DeleteObject(bitmap), "the first bitmap is the host's to delete");
    FreeWorkSpace();

    path_in(path, sizeof path, dir, "host_qr.bmp");
    check(QRCodeEncode2File(&ws, path) == 1, "QRCodeEncode2File writes host_qr.bmp");
    /* The file exports keep no bitmap: nothing is held now. */

    /* Binary data: the length says where it ends, zero bytes included. */
    memset(ws.szData, 0, sizeof ws.szData);
    memcpy(ws.szData, binary, sizeof binary);
    ws.nDataLength = (int32_t)sizeof binary;
    ws.nMode = 1; /* byte */
    path_in(path, sizeof path, dir, "host_binary.bmp");
    check(QRCodeEncode2File(&ws, path) == 1, "QRCodeEncode2File writes host_binary.bmp");

    /* A fixed version that cannot hold the data gives no symbol. */
    memset(ws.szData, 'x', 100);
    ws.nDataLength = 100;
    ws.bAutoVersion = 0;
    ws.nVersion = 1;
    check(QRCodeEncode2Bitmap(&ws) == NULL, "100 bytes do not fit version 1");

    /* Micro QR: the data ends at its first zero byte. */
    InitWorkSpace(&ws);
    strcpy(ws.szData, "0123456789");
    ws.nModuleSize = 4;
    ws.nMargin = 8;
    path_in(path, sizeof path, dir, "host_micro.bmp");
    check(MicroQREncode2File(&ws, path) == 1, "MicroQREncode2File writes host_micro.bmp");
    ws.nEcLevel = 3; /* H: not a Micro QR level */
    check(MicroQREncode2Bitmap(&ws) == NULL, "Micro QR refuses level H");

    /* One call, no WorkSpace. */
    path_in(path, sizeof path, dir, "host_encode2file.bmp");
    check(Encode2File("Encode2File from C", 2, 12, 2, path) == 1,
          "Encode2File writes host_encode2file.bmp");

    check(FreeWorkSpace() == 0, "FreeWorkSpace returns 0");
    check(FreeWorkSpace() == 0, "FreeWorkSpace twice returns 0");
    printf("%s\n", failures == 0 ? "all checks passed" : "some checks failed");
    return failures == 0 ? 0 : 1;
}
