// snprintf and vsnprintf for the WebAssembly module, in place of the C
// library's: the library formats its messages and picture text with a few
// conversions only (d i u x X c s % with flags, width, precision and the
// hh h l ll z j t lengths; f e g for doubles), and the C library's
// formatted printing, built for every conversion and for long double, is
// several times larger than this. Doubles are converted exactly (the binary
// value's decimal expansion, rounded half to even), so the text is the same
// as the C library's.
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

// Bytes written into the caller's buffer, at most room - 1 of them, and the
// length the whole text takes.
struct Out {
    char* at;
    size_t room;
    size_t length;

    void Put(char c) {
        if (length + 1 < room) at[length] = c;
        ++length;
    }
    void Put(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void Repeat(char c, int n) {
        for (; n > 0; --n) Put(c);
    }
};

// A non-negative integer of up to 36 32-bit words (above 2^1100: a double's
// integer part, or its fraction scaled by a power of two).
struct Big {
    uint32_t w[36];
    int n;  // words in use; the highest is non-zero

    void Set(uint64_t v) {
        n = 0;
        while (v != 0) {
            w[n++] = uint32_t(v);
            v >>= 32;
        }
    }
    void Shift(int bits) {  // times 2^bits
        const int words = bits / 32, b = bits % 32;
        if (n == 0) return;
        w[n] = 0;
        for (int i = n; i > 0; --i) w[i] = b ? (w[i] << b) | (w[i - 1] >> (32 - b)) : w[i];
        w[0] <<= b;
        n += 1;
        for (int i = n - 1; i >= 0; --i) w[i + words] = w[i];
        for (int i = 0; i < words; ++i) w[i] = 0;
        n += words;
        while (n > 0 && w[n - 1] == 0) --n;
    }
    // Divides by d, returns the remainder.
    uint32_t Divide(uint32_t d) {
        uint64_t r = 0;
        for (int i = n - 1; i >= 0; --i) {
            const uint64_t v = (r << 32) | w[i];
            w[i] = uint32_t(v / d);
            r = v % d;
        }
        while (n > 0 && w[n - 1] == 0) --n;
        return uint32_t(r);
    }
    // Times 10; returns what passes bit `bits` (the digit of a fraction
    // scaled by 2^bits), keeping the bits below.
    int TimesTen(int bits) {
        uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t v = uint64_t(w[i]) * 10 + carry;
            w[i] = uint32_t(v);
            carry = v >> 32;
        }
        if (carry) w[n++] = uint32_t(carry);
        const int word = bits / 32, b = bits % 32;
        int digit = 0;
        if (word < n) {
            digit = int(w[word] >> b);
            if (b != 0)
                for (int i = word + 1; i < n; ++i) digit |= int(w[i] << (32 - b));
            w[word] &= (uint32_t(1) << b) - 1;
            n = word + 1;
        }
        while (n > 0 && w[n - 1] == 0) --n;
        return digit;
    }
};

// A non-negative finite double rounded half to even to `wanted`
// significant digits, or (fixed) to `wanted` digits after the point:
// digits[0..count), the first standing for 10^exponent. count 0: the value
// rounds to zero.
struct Decimal {
    char digits[800];
    int count;
    int exponent;
};

void Expand(double x, Decimal* d, int wanted, bool fixed) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    int e = int((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((uint64_t(1) << 52) - 1);
    if (e == 0) {
        e = 1;
    } else {
        m |= uint64_t(1) << 52;
    }
    e -= 1075;  // x = m * 2^e
    d->count = 0;
    d->exponent = 0;
    if (m == 0) return;

    // The integer part and the fraction scaled by 2^fracBits.
    static Big whole, frac;
    const int fracBits = e < 0 ? -e : 0;
    if (e >= 0) {
        whole.Set(m);
        whole.Shift(e);
        frac.n = 0;
    } else if (fracBits >= 64) {
        whole.n = 0;
        frac.Set(m);
    } else {
        whole.Set(m >> fracBits);
        frac.Set(m & ((uint64_t(1) << fracBits) - 1));
    }
    char intDigits[330];  // lowest first
    int nInt = 0;
    while (whole.n > 0) {
        uint32_t group = whole.Divide(1000000000);
        for (int i = 0; i < 9; ++i, group /= 10) intDigits[nInt++] = char('0' + group % 10);
    }
    while (nInt > 0 && intDigits[nInt - 1] == '0') --nInt;
    int count = 0;
    for (int i = nInt - 1; i >= 0; --i) d->digits[count++] = intDigits[i];
    int exponent = nInt - 1;
    if (nInt == 0) {
        // Below 1: the fraction's leading zeros move the exponent.
        for (exponent = -1;; --exponent) {
            const int digit = frac.TimesTen(fracBits);
            if (digit != 0) {
                d->digits[count++] = char('0' + digit);
                break;
            }
        }
    }
    int keep = fixed ? exponent + 1 + wanted : wanted;
    if (keep < 0) return;  // below a tenth of the last place: zero
    if (keep > int(sizeof d->digits) - 2) keep = int(sizeof d->digits) - 2;
    while (count < keep + 1) d->digits[count++] = char('0' + frac.TimesTen(fracBits));
    const int next = d->digits[keep] - '0';
    bool beyond = frac.n != 0;
    for (int i = keep + 1; i < count; ++i) beyond = beyond || d->digits[i] != '0';
    const bool odd = keep > 0 && ((d->digits[keep - 1] - '0') & 1);
    d->exponent = exponent;
    d->count = keep;
    if (next > 5 || (next == 5 && (beyond || odd))) {
        int i = keep - 1;
        while (i >= 0 && d->digits[i] == '9') d->digits[i--] = '0';
        if (i >= 0) {
            ++d->digits[i];
        } else {
            // 9.99 became 10.0: a place more in front (fixed notation keeps
            // the places after the point).
            d->digits[0] = '1';
            for (int j = 1; j <= keep; ++j) d->digits[j] = '0';
            ++d->exponent;
            if (fixed) d->count = keep + 1;
        }
    }
}

// One double in %f, %e or %g, with flags and width.
void FormatDouble(Out* out, double x, char conv, int precision, int width, bool left, bool zeroPad,
                  char sign, bool alternate) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    const bool negative = bits >> 63;
    if (negative) x = -x;
    if (negative) sign = '-';
    const bool upper = conv >= 'A' && conv <= 'Z';
    conv = char(conv | 0x20);
    char text[820];
    int len = 0;
    if (x != x || x > 1.7976931348623157e308) {
        const char* word = x != x ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        memcpy(text, word, 3);
        len = 3;
        zeroPad = false;
    } else {
        if (precision < 0) precision = 6;
        bool strip = false;
        if (conv == 'g') {
            if (precision == 0) precision = 1;
            static Decimal probe;
            Expand(x, &probe, precision, false);
            const int X = probe.count == 0 ? 0 : probe.exponent;
            if (precision > X && X >= -4) {
                conv = 'f';
                precision = precision - 1 - X;
            } else {
                conv = 'e';
                precision = precision - 1;
            }
            strip = !alternate;
        }
        static Decimal d;
        if (conv == 'f') {
            Expand(x, &d, precision, true);
            // digits[0..count) stand for 10^exponent down to 10^-precision.
            const int first = d.count > 0 && d.exponent > 0 ? d.exponent : 0;  // highest place
            for (int p = first; p >= -precision; --p) {
                if (p == -1) text[len++] = '.';
                const int i = d.exponent - p;
                text[len++] = i >= 0 && i < d.count ? d.digits[i] : '0';
            }
            if (precision == 0 && alternate) text[len++] = '.';
        } else {
            Expand(x, &d, precision + 1, false);
            text[len++] = d.count > 0 ? d.digits[0] : '0';
            if (precision > 0 || alternate) text[len++] = '.';
            for (int i = 1; i <= precision; ++i) text[len++] = i < d.count ? d.digits[i] : '0';
            if (strip) {
                int dot = 1;
                while (len > dot + 1 && text[len - 1] == '0') --len;
                if (len == dot + 1 && text[dot] == '.') --len;
            }
            int X = d.count > 0 ? d.exponent : 0;
            text[len++] = upper ? 'E' : 'e';
            text[len++] = X < 0 ? '-' : '+';
            if (X < 0) X = -X;
            char ex[4];
            int n = 0;
            do {
                ex[n++] = char('0' + X % 10);
                X /= 10;
            } while (X != 0);
            if (n < 2) ex[n++] = '0';
            while (n > 0) text[len++] = ex[--n];
            strip = false;
        }
        if (strip) {
            int dot = 0;
            while (dot < len && text[dot] != '.') ++dot;
            if (dot < len) {
                while (len > dot + 1 && text[len - 1] == '0') --len;
                if (len == dot + 1) --len;
            }
        }
    }
    const int total = len + (sign ? 1 : 0);
    if (!left && !zeroPad) out->Repeat(' ', width - total);
    if (sign) out->Put(sign);
    if (!left && zeroPad) out->Repeat('0', width - total);
    out->Put(text, size_t(len));
    if (left) out->Repeat(' ', width - total);
}

int Format(char* buffer, size_t room, const char* f, va_list args) {
    Out out{buffer, room, 0};
    while (*f != 0) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        bool left = false, zeroPad = false, alternate = false;
        char sign = 0;
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zeroPad = true;
            else if (*f == '+') sign = '+';
            else if (*f == ' ') sign = sign ? sign : ' ';
            else if (*f == '#') alternate = true;
            else break;
        }
        int width = 0;
        if (*f == '*') {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                width = -width;
            }
            ++f;
        }
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = 0;
            if (*f == '*') {
                precision = va_arg(args, int);
                ++f;
            }
            while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
        }
        int size = 0;  // 0 int, 1 long, 2 long long (and the 64-bit sizes)
        bool narrow = false;
        for (;; ++f) {
            if (*f == 'l') ++size;
            else if (*f == 'j' || *f == 'L') size = 2;
            else if (*f == 'z' || *f == 't') size = sizeof(size_t) == 8 ? 2 : 1;
            else if (*f == 'h') narrow = true;
            else break;
        }
        const char conv = *f;
        if (conv == 0) break;
        ++f;
        if (left) zeroPad = false;
        switch (conv) {
            case '%':
                out.Put('%');
                break;
            case 'c': {
                const char c = char(va_arg(args, int));
                if (!left) out.Repeat(' ', width - 1);
                out.Put(c);
                if (left) out.Repeat(' ', width - 1);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (s == nullptr) s = "(null)";
                size_t n = 0;
                while (s[n] != 0 && (precision < 0 || n < size_t(precision))) ++n;
                if (!left) out.Repeat(' ', width - int(n));
                out.Put(s, n);
                if (left) out.Repeat(' ', width - int(n));
                break;
            }
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            case 'p': {
                uint64_t v;
                bool negative = false;
                const bool isSigned = conv == 'd' || conv == 'i';
                if (conv == 'p') {
                    v = uintptr_t(va_arg(args, void*));
                } else if (size >= 2) {
                    v = va_arg(args, unsigned long long);
                } else if (size == 1) {
                    v = isSigned ? uint64_t(int64_t(va_arg(args, long))) : va_arg(args, unsigned long);
                } else {
                    v = isSigned ? uint64_t(int64_t(va_arg(args, int))) : va_arg(args, unsigned int);
                    (void)narrow;
                }
                if (isSigned && int64_t(v) < 0) {
                    negative = true;
                    v = 0 - v;
                }
                const unsigned base = conv == 'x' || conv == 'X' || conv == 'p' ? 16 : conv == 'o' ? 8 : 10;
                const char* alphabet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
                char digits[24];
                int n = 0;
                while (v != 0) {
                    digits[n++] = alphabet[v % base];
                    v /= base;
                }
                const int minimum = precision < 0 ? 1 : precision;
                if (precision >= 0) zeroPad = false;
                const char lead = negative ? '-' : isSigned ? sign : 0;
                const bool prefix = (alternate && base == 16) || conv == 'p';
                const int body = (n > minimum ? n : minimum) + (lead ? 1 : 0) + (prefix ? 2 : 0);
                if (!left && !zeroPad) out.Repeat(' ', width - body);
                if (lead) out.Put(lead);
                if (prefix) out.Put(conv == 'X' ? "0X" : "0x", 2);
                if (!left && zeroPad) out.Repeat('0', width - body);
                out.Repeat('0', minimum - n);
                while (n > 0) out.Put(digits[--n]);
                if (left) out.Repeat(' ', width - body);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
                FormatDouble(&out, va_arg(args, double), conv, precision, width, left, zeroPad, sign,
                             alternate);
                break;
            default:
                out.Put('%');
                out.Put(conv);
                break;
        }
    }
    if (room > 0) buffer[out.length < room ? out.length : room - 1] = 0;
    return int(out.length);
}

}  // namespace

extern "C" {

int vsnprintf(char* buffer, size_t room, const char* format, va_list args) {
    return Format(buffer, room, format, args);
}

int snprintf(char* buffer, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = Format(buffer, room, format, args);
    va_end(args);
    return n;
}
}
