#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/corpus/<target>/).

The seeds are the interesting requests of the test tables, in the input
format of each target (see fuzz_targets.h). Run it again after changing a
seed; the files it writes are kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def workspace(data=b"", version=-1, level=0, mode=4, eci=-1, fnc1=0, sa_index=0, sa_total=0,
              app=0, sa=0, tilde=0, auto=0, length=0, margin=4, module=2,
              background=0xFFFFFF, foreground=0):
    """The WorkSpace fields in the targets' order: head, tail, then the data."""
    head = struct.pack("<8i3B", version, level, mode, eci, fnc1, sa_index, sa_total, app,
                       sa, tilde, auto)
    tail = struct.pack("<iBB2xII", length, margin, module, background, foreground)
    assert len(head) == 35 and len(tail) == 16
    return head + tail + data + b"\0"


QR_EXPORT = {
    # selector: 0 bitmap, 1 file, 2 Encode2File, 3 bitmap twice
    "hello_world_q_auto": (0, workspace(b"HELLO WORLD", level=2, auto=1)),
    "auto_version_from_5": (0, workspace(b"1", version=5, auto=1)),
    "bytes_231_auto_group_change": (0, workspace(b"x" * 231, mode=1, auto=1)),
    "fixed_v1_numeric_41": (0, workspace(b"1" * 41, version=1, mode=2)),
    "fixed_v1_numeric_42_too_long": (0, workspace(b"1" * 42, version=1, mode=2)),
    "fixed_v1_alnum_26_too_long": (0, workspace(b"A" * 26, version=1, mode=0)),
    "fixed_v2_byte_32": (0, workspace(bytes(range(0x80, 0xA0)), version=2, mode=1)),
    "fixed_v1_byte_18_too_long": (0, workspace(b"b" * 18, version=1, mode=1)),
    "kanji_tilde_eci_between_pairs": (0, workspace(b"\x93\x5f~e000020\xe4\xaa", mode=3, tilde=1,
                                                   auto=1)),
    "kanji_tilde_eci_inside_a_pair": (0, workspace(b"\x93~e000020\x5f", mode=3, tilde=1,
                                                   auto=1)),
    "fixed_v1_kanji_10": (0, workspace(b"\x93\x5f" * 10, version=1, mode=3)),
    "fixed_v1_auto_mode_overflow": (0, workspace(b"y" * 40, version=1, mode=4)),
    "fixed_v7_version_info": (0, workspace(b"version seven", version=7, level=1)),
    "fixed_v40_h": (0, workspace(b"big symbol", version=40, level=3)),
    "kanji_auto": (0, workspace(b"\x93\x5f\xe4\xaa", mode=3, auto=1)),
    "sa_eci_fnc1_first": (0, workspace(b"ABC123", sa=1, sa_index=2, sa_total=3, eci=3, fnc1=1,
                                       auto=1)),
    "fnc1_second_app": (0, workspace(b"01234567", fnc1=2, app=0x1E1, auto=1)),
    "tilde_escapes": (0, workspace(b"A~~B~d065~e000026xyz~", tilde=1, auto=1)),
    "mode_5_no_data_segment": (0, workspace(b"ignored", mode=5, auto=1)),
    "mode_negative": (0, workspace(b"abc", mode=-1, auto=1)),
    "search_from_41": (0, workspace(b"abc", version=41, auto=1)),
    "level_out_of_range": (0, workspace(b"abc", level=7, auto=1)),
    "no_version_given": (0, workspace(b"abc")),
    "data_length_5_with_zeros": (0, workspace(b"ab", length=5, mode=1, auto=1)),
    "mixed_segments": (0, workspace(b"abcABCDEFGHIJK1234567890123", auto=1)),
    "fixed_v40_l_numeric_7089_full": (0, workspace(b"7" * 7089, version=40, mode=2, module=1,
                                                   margin=0)),
    "auto_bytes_1500_group_3": (0, workspace(bytes(range(1, 256)) * 5 + b"x" * 225, level=1,
                                             mode=1, auto=1, module=1)),
    "auto_mixed_2500_q": (0, workspace((b"HELLO 12345678901234 world " * 93)[:2500], level=2,
                                       auto=1, module=1)),
    "margin_0_colours_swapped": (0, workspace(b"HELLO", auto=1, margin=0, module=1,
                                              background=0, foreground=0xFFFFFF)),
    "module_size_0": (0, workspace(b"HELLO", auto=1, module=0)),
    "file_export": (1, workspace(b"qrsym file export", auto=1)),
    "file_export_fails": (1, workspace(b"abc")),
    "encode2file": (2, workspace(b"Encode2File text", level=1)),
    "encode2file_margin_0": (2, workspace(b"12345", margin=0, module=1)),
    "bitmap_twice": (3, workspace(b"twice", auto=1)),
}

MICRO_EXPORT = {
    # selector: 0 bitmap, 1 file, 2 bitmap twice
    "m1_digits": (0, workspace(b"50041")),
    "m2_m_letters": (0, workspace(b"MICRO", level=1)),
    "m4_q": (0, workspace(b"QR", level=2)),
    "version_asked": (0, workspace(b"123", version=4)),
    "version_too_small": (0, workspace(b"hello world", version=2)),
    "kanji_asked": (0, workspace(b"\x93\x5f\xe4\xaa", mode=3)),
    "kanji_asked_odd_bytes": (0, workspace(b"\x93\x5f\x93", mode=3)),
    "numeric_asked_for_letters": (0, workspace(b"AB-12", mode=2)),
    "byte_data": (0, workspace(b"micro qr", mode=1)),
    "empty_text": (0, workspace(b"")),
    "level_h_refused": (0, workspace(b"123", level=3)),
    "level_out_of_range": (0, workspace(b"123", level=-9)),
    "too_long": (0, workspace(b"9" * 36)),
    "m4_full_numeric": (0, workspace(b"7" * 35)),
    "file_export": (1, workspace(b"FILE")),
    "file_export_fails": (1, workspace(b"1", level=3)),
    "bitmap_twice": (2, workspace(b"TWICE")),
}

TILDE = {
    "escaped_tilde": b"A~~B",
    "three_tildes": b"~~~",
    "trailing_tilde": b"A~",
    "decimal": b"~d065",
    "decimal_above_255": b"~D300",
    "decimal_999": b"~d999",
    "decimal_negative": b"~d-05",
    "decimal_no_digits": b"~dxyz",
    "decimal_too_close_to_end": b"~d06",
    "other_letter": b"~x",
    "space": b"~ ",
    "zero_then_tilde": b"~d000~~",
    "decimal_after_text": b"AB~d066",
    "eci": b"~e000026ABC",
    "eci_upper": b"~E123456",
    "eci_short": b"~e12345",
    "eci_at_end": b"abc~e000003",
    "two_eci": b"~e000001~e000002x",
}


def values(version, data, fnc1=False):
    return bytes([version - 1 + (40 if fnc1 else 0)]) + data


AUTO_SEGMENT = {
    "hello_world_upper": values(1, b"HELLO WORLD"),
    "hello_world_lower": values(1, b"hello world"),
    "six_letters": values(1, b"ABCDEF"),
    "five_letters_digit": values(1, b"ABCDE1"),
    "two_letters": values(1, b"AB"),
    "seven_at_v8": values(8, b"ABCDEF1"),
    "seven_at_v9": values(9, b"ABCDEF1"),
    "bytes_then_digits": values(1, b"AB1234567"),
    "digits_letters": values(1, b"123ABC"),
    "digits_lower": values(1, b"123abc"),
    "four_digits_lower": values(1, b"1234abc"),
    "six_digits_letters": values(1, b"123456ABC"),
    "lower_six_digits": values(1, b"abc123456"),
    "lower_five_digits": values(1, b"abc12345"),
    "lower_eleven_letters": values(1, b"abcABCDEFGHIJK"),
    "lower_letters_digit": values(1, b"abcABCDEFGHIJ1"),
    "letters_13_digits": values(1, b"ABCDEFG" + b"1" * 13),
    "letters_12_digits": values(1, b"ABCDEFG" + b"1" * 12),
    "digits_then_byte": values(1, b"12345678a"),
    "high_bytes": values(1, b"caf\xe9 12345678"),
    "group_3_mixed": values(27, b"abc" + b"9" * 17 + b"XYZ" * 6 + b"\x00\xff"),
    "group_2_mixed": values(10, b"Z" * 15 + b"~" + b"5" * 8),
    "group_3_long_mixed": values(40, (b"ABCDEFGHIJ0123456789012345678abc\x80" * 200)[:7000]),
    "fnc1_percent": values(1, b"abc%%%%%%ABC%DEF%", True),
    "fnc1_percent_group_2": values(12, b"%" * 1000 + b"abc", True),
}


def rmqr(data=b"", level=0, version=0, mode=0, eci=None, fnc1=0, app=0, height=0, width=0):
    """The rMQR target's ten setting bytes, then the data."""
    eci_bytes = b"\0\0\0" if eci is None else bytes([128 | (eci & 15), (eci >> 12) & 255,
                                                      (eci >> 4) & 255])
    height_byte = 0 if height == 0 else next(b for b in range(1, 256)
                                             if b % 4 != 0 and b % 20 == height)
    width_byte = 0 if width == 0 else next(b for b in range(1, 256)
                                           if b % 2 == 1 and b % 150 == width)
    return (bytes([level, version, mode]) + eci_bytes + bytes([fnc1, app, height_byte, width_byte])
            + data)


RMQR = {
    "numeric_r11x27_h": rmqr(b"0123456", level=1, version=11),
    "alnum_auto": rmqr(b"HELLO WORLD"),
    "bytes_r17x139_h": rmqr(b"Hello, world! rMQR byte mode test.", level=1, version=32),
    "kanji_r7x43": rmqr(b"\x93\x5f\xe4\xaa\x93\x5f", version=1),
    "eci_9": rmqr(b"\xa1\xa2\xa3\xa4\xa5", version=12, eci=9),
    "mixed_auto": rmqr(b"Mix 0123456789 END"),
    "gs1_percent": rmqr(b"10AB%12", fnc1=1),
    "fnc1_second": rmqr(b"12345", fnc1=2, app=97, eci=3),
    "height_7": rmqr(b"abc", height=7),
    "width_43": rmqr(b"x" * 30, width=43),
    "full_numeric": rmqr(b"7" * 361),
    "too_long": rmqr(b"7" * 362),
    "fixed_mode_refused": rmqr(b"12a4", mode=1),
    "level_refused": rmqr(b"1", level=2),
}


def api(data=b"", select=0, kind=0, level=0, version=0, fixed=0, mode=0, segmentation=0,
        eci=-1, fnc1=0, app=0, sa_index=0, sa_total=0, parity=-1, tilde=0, mask=-1,
        rmqr_height=0, rmqr_width=0, size=None, style=b"\x02\x04\x00\xff"):
    """Selector, the qrsym_options fields up to the callbacks, style, data."""
    fields = struct.pack("<I16i", 0, kind, level, version, fixed, mode, segmentation, eci, fnc1,
                         app, sa_index, sa_total, parity, tilde, mask, rmqr_height, rmqr_width)
    record = struct.pack("<I", 88 if size is None else size) + fields[4:]
    assert len(record) == 68
    return bytes([select]) + record + style + data


API_ENCODE = {
    # selector bits: 1 details, 2 BMP in memory, 4 BMP file, 8 diagnostics,
    "hello_world": api(b"HELLO WORLD", select=15),
    "binary_level_h": api(bytes(range(256)), select=3, level=3),
    "fixed_v40": api(b"7" * 5000, select=1, version=40, fixed=1, mode=1),
    "lowest_version": api(b"abc", select=2, version=9),
    "kanji": api(b"\x93\x5f\xe4\xaa" * 8, select=1, mode=4),
    "kanji_broken": api(b"\x93\x5f\x8a\x20", select=1, mode=4),
    "too_long": api(b"a" * 3000, select=1, level=3),
    "beyond_7100": api(b"1" * 7200, select=1),
    "tilde_eci": api(b"ab~e000026c~d065", select=1, tilde=1, mode=3),
    "eci_auto": api(b"gr\xc3\xbc\xc3\x9f", select=1, eci=-2),
    "sa_parity_fnc1": api(b"PART", select=1, sa_index=2, sa_total=3, parity=0x5a, fnc1=2,
                          app=165),
    "forced_mask": api(b"MASK", select=8, mask=5),
    "optimal": api(b"A1BCDEFGHIJKLMNOPQRSTUVWX", select=1, segmentation=1),
    "micro": api(b"12345", select=7, kind=1),
    "micro_kanji_m3": api(b"\x93\x5f", select=1, kind=1, mode=4, version=3, fixed=1),
    "micro_level_h": api(b"1", select=1, kind=1, level=3),
    "micro_too_long": api(b"1" * 36, select=1, kind=1),
    "rmqr": api(b"RMQR", select=1, kind=2),
    "rmqr_m": api(b"RMQR 1234", select=15, kind=2, level=1),
    "rmqr_h_fixed": api(b"12345", select=7, kind=2, level=3, version=1, fixed=1),
    "rmqr_height_9_too_long": api(b"x" * 100, select=1, kind=2, level=1, rmqr_height=9),
    "rmqr_mixed_eci_narrow": api(b"Mix 0123456789 END", select=3, kind=2, level=1, eci=26,
                                 rmqr_width=59),
    # 16 GS1 input (32 in parentheses, 64 unchecked)
    "gs1": api(b"[01]09501101020917[17]260508[10]AB-123[7240]x", select=17),
    "gs1_parentheses_rmqr": api(b"(01)09501101020917(10)AB%12(21)1", select=51, kind=2,
                                level=1),
    "gs1_refused": api(b"[7003]2401012500", select=17),
    "gs1_unchecked": api(b"[01]123456789012345[3109]000123[10]A", select=81),
    "gs1_micro": api(b"[21]1", select=17, kind=1),
    "short_record": api(b"short", select=1, size=12, level=2),
    "tiny_record": api(b"x", select=1, size=4),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, seed in seeds.items():
        if isinstance(seed, tuple):
            seed = bytes([seed[0]]) + seed[1]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed)


write("qr_export", QR_EXPORT)
write("micro_export", MICRO_EXPORT)
write("tilde", TILDE)
write("auto_segment", AUTO_SEGMENT)
write("api_encode", API_ENCODE)
write("rmqr", RMQR)
