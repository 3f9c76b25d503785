#!/usr/bin/env python3
"""Writes src/core/kanji_table.h: the Unicode code points that Kanji mode can
carry and their Shift JIS double-byte codes, read from the C library's iconv
(glibc's SHIFT_JIS converter, that is JIS X 0208, compared with its CP932
converter).

Kanji mode holds the double-byte codes 0x8140-0x9FFC and 0xE040-0xEBBF whose
second byte is 0x40 or more. Every such code that SHIFT_JIS turns into exactly
one Unicode character enters the table. The vendor rows only CP932 knows
(the NEC signs of row 13: circled digits, Roman numerals, unit signs) stay out:
zbar and the zxing-wasm reader do not read them. Where the two converters read
a code as different characters (the wave dash and a few signs), the code
enters under the character named in KEEP: the one zxing-cpp, zbar and the
zxing-wasm reader all return for it. A character left out travels as UTF-8
and reads back unchanged.

Run from the repository's top folder:  python3 scripts/make-kanji-table.py
"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]


def converter(name):
    cd = libc.iconv_open(b"UTF-32LE", name.encode())
    if cd in (None, ctypes.c_void_p(-1).value):
        sys.exit("iconv has no %s converter" % name)

    def convert(pair):
        libc.iconv(cd, None, None, None, None)  # reset the state
        src = ctypes.create_string_buffer(bytes(pair), 2)
        out = ctypes.create_string_buffer(16)
        inp = ctypes.c_char_p(ctypes.addressof(src))
        outp = ctypes.c_char_p(ctypes.addressof(out))
        inleft = ctypes.c_size_t(2)
        outleft = ctypes.c_size_t(16)
        if libc.iconv(cd, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                      ctypes.byref(outleft)) == ctypes.c_size_t(-1).value or inleft.value:
            return None
        n = (16 - outleft.value) // 4
        if n != 1:
            return None
        return int.from_bytes(out.raw[:4], "little")

    return convert


def kanji_codes():
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xEC)):
        for trail in range(0x40, 0xFD):
            code = lead << 8 | trail
            if trail == 0x7F or code > 0xEBBF:
                continue
            yield code


# Codes the two converters read differently, and the converter whose
# character is kept (None: neither, every reader does not return the same).
# 0x817C: zxing-cpp returns U+FF0D FULLWIDTH HYPHEN-MINUS (CP932), zbar and
# the zxing-wasm reader U+2212 MINUS SIGN (JIS X 0208): neither is kept.
# The other five (wave dash 0x8160, double vertical line 0x8161, cent 0x8191,
# pound 0x8192, not sign 0x81CA) read back as JIS X 0208 has them everywhere.
KEEP = {0x817C: None}

# Characters a reader returns as another: U+FF3C FULLWIDTH REVERSE SOLIDUS
# comes back from the zxing-wasm reader as an ASCII backslash.
EXCLUDE = {0xFF3C}

cp932 = converter("CP932")
sjis = converter("SHIFT_JIS")
table = {}
differ = []
for code in kanji_codes():
    a = cp932(divmod(code, 256))
    b = sjis(divmod(code, 256))
    if a is None and b is None:
        continue
    if b is None:
        continue  # a vendor code of CP932 alone
    if a is not None and a != b:
        differ.append((code, a, b))
        keep = KEEP.get(code, "SHIFT_JIS")
        if keep is None:
            continue
        b = a if keep == "CP932" else b
    a = b
    if a < 0x80 or a > 0xFFFF or a in EXCLUDE:
        continue
    # The first code of a character wins: CP932 repeats a few NEC signs.
    table.setdefault(a, code)

if "--differ" in sys.argv:
    for code, a, b in differ:
        print("%04X CP932 U+%04X SHIFT_JIS U+%04X" % (code, a, b))
    sys.exit(0)

# Stored in Shift JIS order, where the codes come in long runs: each run's
# first code and length, then each character as the difference from the one
# before (modulo 0x10000), high bytes and low bytes in two planes. That is a
# third of the plain pairs' size after compression, which counts where the
# library is shipped as a WebAssembly module; the library builds its lookup
# table from it on first use.
rows = sorted((code, char) for char, code in table.items())
runs = []
for code, _ in rows:
    if runs and runs[-1][0] + runs[-1][1] == code:
        runs[-1][1] += 1
    else:
        runs.append([code, 1])
deltas = []
previous = 0
for _, char in rows:
    deltas.append((char - previous) & 0xFFFF)
    previous = char


def array(f, name, ctype, values, per_line, fmt):
    f.write("inline constexpr %s %s[%d] = {\n" % (ctype, name, len(values)))
    for i in range(0, len(values), per_line):
        f.write("   " + "".join(" " + fmt % v + "," for v in values[i:i + per_line]) + "\n")
    f.write("};\n\n")


with open("src/core/kanji_table.h", "w") as f:
    f.write("// Generated by scripts/make-kanji-table.py from the C library's iconv; do not\n")
    f.write("// edit. The Unicode characters Kanji mode carries and their Shift JIS\n")
    f.write("// double-byte codes (0x8140-0x9FFC, 0xE040-0xEBBF), in code order: the runs\n")
    f.write("// of consecutive codes, then each code's character as the difference from\n")
    f.write("// the previous code's (modulo 0x10000), split into high and low bytes.\n")
    f.write("#ifndef QRSYM_CORE_KANJI_TABLE_H\n#define QRSYM_CORE_KANJI_TABLE_H\n\n")
    f.write("#include <cstdint>\n\nnamespace qrsym {\n\n")
    f.write("struct KanjiRun {\n    uint16_t first;  // Shift JIS code\n    uint16_t count;\n};\n\n")
    f.write("inline constexpr int kKanjiCodeCount = %d;\n" % len(rows))
    f.write("inline constexpr int kKanjiRunCount = %d;\n\n" % len(runs))
    array(f, "kKanjiRuns", "KanjiRun", [tuple(r) for r in runs], 4, "{0x%04X, %d}")
    array(f, "kKanjiDeltaHigh", "uint8_t", [d >> 8 for d in deltas], 16, "0x%02X")
    array(f, "kKanjiDeltaLow", "uint8_t", [d & 0xFF for d in deltas], 16, "0x%02X")
    f.write("}  // namespace qrsym\n\n#endif\n")
print("%d characters, %d runs, %d codes read differently" % (len(rows), len(runs), len(differ)))
