// Test fixture: reads a QR Code bit stream back into its headers and
// segments, so that tests can check what an encoder wrote by its meaning.
#ifndef QRSYM_TESTS_QR_ENCODE_SEGMENT_READER_H
#define QRSYM_TESTS_QR_ENCODE_SEGMENT_READER_H

#include <memory>
#include <string>
#include <vector>

#include "base/bit_string.h"

namespace qrsym_test {

// The held bits of a BitString as '0'/'1' text.
inline std::string BitText(const qrsym::BitString& bits) {
    std::string s;
    s.reserve(static_cast<size_t>(bits.nLength));
    for (int i = 0; i < bits.nLength; ++i)
        s += static_cast<char>('0' + qrsym::BitStringAt(&bits, i));
    return s;
}

// One value per byte of a text, as the byte value arrays hold them.
inline std::vector<int> ValuesOf(const std::string& text) {
    std::vector<int> v;
    for (unsigned char c : text) v.push_back(c);
    return v;
}

inline std::unique_ptr<qrsym::BitString> NewBitString() {
    auto bits = std::make_unique<qrsym::BitString>();
    qrsym::BitStringClear(bits.get());
    return bits;
}

// One part of a stream. kind: 'N' numeric, 'A' alphanumeric, 'B' byte,
// 'K' Kanji (data holds the Shift JIS byte pairs), 'S' Structured Append
// (index, total, parity), 'E' ECI (number), 'F' FNC1 first, 'G' FNC1 second
// (number = application indicator), '?' unreadable rest.
struct StreamPart {
    char kind = '?';
    int count = 0;
    std::string data;
    int number = 0;
    int index = 0;
    int total = 0;
    int parity = 0;
};

inline std::vector<StreamPart> ReadStream(const std::string& bits, int version) {
    std::vector<StreamPart> parts;
    size_t pos = 0;
    auto take = [&](int n, int* out) {
        if (pos + static_cast<size_t>(n) > bits.size()) return false;
        int v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | (bits[pos++] == '1' ? 1 : 0);
        *out = v;
        return true;
    };
    const int group = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    const int widths[3][4] = {{10, 9, 8, 8}, {12, 11, 16, 10}, {14, 13, 16, 12}};
    const char* alnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    while (pos + 4 <= bits.size()) {
        int mode = 0;
        take(4, &mode);
        if (mode == 0) break;
        StreamPart p;
        bool ok = true;
        int v = 0;
        switch (mode) {
            case 1: {
                p.kind = 'N';
                ok = take(widths[group][0], &p.count);
                for (int left = p.count; ok && left > 0; left -= 3) {
                    int digits = left >= 3 ? 3 : left;
                    ok = take(digits == 3 ? 10 : digits == 2 ? 7 : 4, &v);
                    std::string d = std::to_string(v);
                    while (static_cast<int>(d.size()) < digits) d = "0" + d;
                    p.data += d;
                }
                break;
            }
            case 2:
                p.kind = 'A';
                ok = take(widths[group][1], &p.count);
                for (int left = p.count; ok && left > 0; left -= 2) {
                    if (left >= 2) {
                        ok = take(11, &v);
                        p.data += alnum[(v / 45) % 45];
                        p.data += alnum[v % 45];
                    } else {
                        ok = take(6, &v);
                        p.data += alnum[v % 45];
                    }
                }
                break;
            case 4:
                p.kind = 'B';
                ok = take(widths[group][2], &p.count);
                for (int i = 0; ok && i < p.count; ++i) {
                    ok = take(8, &v);
                    p.data += static_cast<char>(v);
                }
                break;
            case 8:
                p.kind = 'K';
                ok = take(widths[group][3], &p.count);
                for (int i = 0; ok && i < p.count; ++i) {
                    ok = take(13, &v);
                    int t = (v / 192) * 256 + v % 192;
                    int c = t < 0x1F00 ? t + 0x8140 : t + 0xC140;
                    p.data += static_cast<char>(c >> 8);
                    p.data += static_cast<char>(c & 0xFF);
                }
                break;
            case 3:
                p.kind = 'S';
                ok = take(4, &p.index) && take(4, &p.total) && take(8, &p.parity);
                p.index += 1;
                p.total += 1;
                break;
            case 7: {
                p.kind = 'E';
                int first = 0;
                ok = take(8, &first);
                if (ok && (first & 0x80) == 0) {
                    p.number = first;
                } else if (ok && (first & 0xC0) == 0x80) {
                    ok = take(8, &v);
                    p.number = ((first & 0x3F) << 8) | v;
                } else if (ok) {
                    ok = take(16, &v);
                    p.number = ((first & 0x1F) << 16) | v;
                }
                break;
            }
            case 5:
                p.kind = 'F';
                break;
            case 9:
                p.kind = 'G';
                ok = take(8, &p.number);
                break;
            default:
                ok = false;
                break;
        }
        if (!ok) p.kind = '?';
        parts.push_back(p);
        if (!ok) break;
    }
    return parts;
}

// Compact description of the segments: "A11", "B2 N7", "S E26 F B3" ...
inline std::string Describe(const std::vector<StreamPart>& parts) {
    std::string s;
    for (const StreamPart& p : parts) {
        if (!s.empty()) s += ' ';
        s += p.kind;
        if (p.kind == 'N' || p.kind == 'A' || p.kind == 'B' || p.kind == 'K')
            s += std::to_string(p.count);
        else if (p.kind == 'E' || p.kind == 'G')
            s += std::to_string(p.number);
    }
    return s;
}

}  // namespace qrsym_test

#endif
