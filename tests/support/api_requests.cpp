/*
 * Builds a fixed table of encode requests and turns each request into a plain result that can be
 * compared with ==. The table builder starts every entry from the library's defaults, overrides a
 * few options and appends it, so the order is the same on each call. The runner copies the
 * request's options, points the diagnostic callback at a counter in its own result, encodes, and
 * then fills in either the failure details or the symbol's data. Working state stays in locals, so
 * calls on several threads share nothing here.
 */
#include "support/api_requests.h"

namespace qrsym_test {

namespace {

qrsym_options Options(int kind, int level, int version, int fixed, int mode) {
    qrsym_options o;
    // Init comes first because it fills the fields that are not parameters here; the assignments
    // below then override its values.
    qrsym_options_init(&o);
    o.kind = kind;
    o.level = level;
    o.version = version;
    o.fixed_version = fixed;
    o.mode = mode;
    return o;
}

// The context is the address of an int. The text of the line is dropped, so outcomes compare how
// many lines came, not their wording.
void CountLine(void* context, const char*) {
    ++*static_cast<int*>(context);
}

}  // namespace

std::vector<ApiRequest> MixedApiRequests() {
    // Two Shift JIS characters of two bytes each, so the twenty repeats below make 40 characters
    // in 80 bytes.
    const std::string kanji = "\x93\x5F\xE4\xAA";
    std::string kanjiText;
    for (int i = 0; i < 20; ++i) kanjiText += kanji;
    std::vector<ApiRequest> table;
    auto add = [&](qrsym_options o, const std::string& data, bool bmp = false) {
        table.push_back({o, data, bmp});
    };
    const int qr = QRSYM_KIND_QR, micro = QRSYM_KIND_MICRO;
    add(Options(qr, 0, 0, 0, QRSYM_MODE_AUTO), "HELLO WORLD", true);
    add(Options(qr, 1, 0, 0, QRSYM_MODE_AUTO), "https://example.com/path?q=1234567890");
    add(Options(qr, 2, 0, 0, QRSYM_MODE_AUTO), std::string(300, '7') + "abc DEF 123");
    add(Options(qr, 3, 0, 0, QRSYM_MODE_BYTE), std::string(200, '\xA5'), true);
    add(Options(qr, 0, 5, 1, QRSYM_MODE_NUMERIC), "31415926535897932384626433");
    add(Options(qr, 1, 12, 0, QRSYM_MODE_ALPHANUMERIC), "LOWEST VERSION 12");
    add(Options(qr, 0, 0, 0, QRSYM_MODE_KANJI), kanjiText);
    add(Options(qr, 0, 20, 1, QRSYM_MODE_AUTO), std::string(500, 'x'));
    qrsym_options eci = Options(qr, 0, 0, 0, QRSYM_MODE_AUTO);
    eci.eci = QRSYM_ECI_AUTO;
    add(eci, "gr\xC3\xBC\xC3\x9F dich");
    qrsym_options sa = Options(qr, 1, 0, 0, QRSYM_MODE_AUTO);
    sa.sa_index = 2;
    sa.sa_total = 4;
    sa.fnc1 = QRSYM_FNC1_SECOND;
    // 97 + 100 = 197: an FNC1 second-position indicator carries a letter as its ASCII value plus
    // 100.
    sa.app_indicator = 'a' + 100;
    add(sa, "PART TWO");
    qrsym_options tilde = Options(qr, 0, 0, 0, QRSYM_MODE_BYTE);
    tilde.tilde = 1;
    add(tilde, "ab~e000026c~d200d");
    // Runs with masks 0, 3 and 6, and asks for the BMP with the last.
    for (int mask = 0; mask < 8; mask += 3) {
        qrsym_options forced = Options(qr, 2, 0, 0, QRSYM_MODE_AUTO);
        forced.mask = mask;
        add(forced, "FORCED MASK", mask == 6);
    }
    add(Options(micro, 0, 0, 0, QRSYM_MODE_AUTO), "12345", true);
    add(Options(micro, 1, 0, 0, QRSYM_MODE_AUTO), "MICRO-QR");
    add(Options(micro, 2, 0, 0, QRSYM_MODE_AUTO), "abc");
    add(Options(micro, 0, 3, 1, QRSYM_MODE_KANJI), kanji);
    add(Options(micro, 0, 2, 0, QRSYM_MODE_AUTO), "9876543210");
    qrsym_options microMask = Options(micro, 0, 0, 0, QRSYM_MODE_AUTO);
    microMask.mask = 2;
    add(microMask, "MASK2", true);
    // Failures: too long, mode data, options, what a kind cannot carry.
    add(Options(qr, 3, 0, 0, QRSYM_MODE_AUTO), std::string(3000, 'a'));
    // A fixed version cannot grow, and version 1 holds at most 17 bytes in byte mode, so 18 are
    // one too many.
    add(Options(qr, 0, 1, 1, QRSYM_MODE_BYTE), std::string(18, 'b'));
    add(Options(qr, 0, 0, 0, QRSYM_MODE_NUMERIC), "12A4");
    // The second pair ends in 0x20, below the 0x40 where Shift JIS trail bytes begin, so it is no
    // kanji.
    add(Options(qr, 0, 0, 0, QRSYM_MODE_KANJI), "\x93\x5F\x8A\x20");
    add(Options(qr, 4, 0, 0, QRSYM_MODE_AUTO), "bad level");
    // The largest Micro QR symbol holds 35 digits, one fewer than this.
    add(Options(micro, 0, 0, 0, QRSYM_MODE_AUTO), std::string(36, '1'));
    add(Options(micro, 3, 0, 0, QRSYM_MODE_AUTO), "1");
    // Lower-case letters need byte mode, which Micro QR has from version M3 on, and the version is
    // fixed at 2.
    add(Options(micro, 0, 2, 1, QRSYM_MODE_AUTO), "abc");
    const int rmqr = QRSYM_KIND_RMQR;
    add(Options(rmqr, 1, 0, 0, QRSYM_MODE_AUTO), "Mix 0123456789 END", true);
    add(Options(rmqr, 3, 20, 1, QRSYM_MODE_BYTE), "rMQR R13x77");
    qrsym_options low = Options(rmqr, 1, 0, 0, QRSYM_MODE_AUTO);
    low.rmqr_height = 7;
    low.fnc1 = QRSYM_FNC1_FIRST;
    add(low, "0109501101530003");
    add(Options(rmqr, 0, 0, 0, QRSYM_MODE_AUTO), "level L");
    add(Options(rmqr, 3, 0, 0, QRSYM_MODE_AUTO), std::string(200, 'z'));
    return table;
}

ApiOutcome RunApiRequest(const ApiRequest& request) {
    ApiOutcome out;
    // A copy, because the request is const and the callback context has to point into this call's
    // own result.
    qrsym_options o = request.options;
    o.diagnostic = CountLine;
    o.diagnostic_context = &out.diagnosticLines;
    qrsym_error_details d;
    d.size = sizeof d;
    qrsym_symbol* s = nullptr;
    out.code = qrsym_encode_detailed(&o, request.data.data(), request.data.size(), &s, &d);
    // A null symbol marks failure. The mask then stays -1 and the modules and BMP stay empty.
    if (s == nullptr) {
        out.field = d.field;
        out.version = d.version;
        out.given = d.given;
        out.capacity = d.capacity;
        out.offset = d.offset;
        out.message = d.message;
        return out;
    }
    out.version = qrsym_symbol_version(s);
    out.mask = qrsym_symbol_mask(s);
    out.segments = qrsym_symbol_segment_count(s);
    const uint8_t* m = qrsym_symbol_modules(s);
    // The modules are copied, so the outcome stays valid after the symbol is freed below.
    out.modules.assign(m, m + size_t(qrsym_symbol_width(s)) * size_t(qrsym_symbol_height(s)));
    if (request.bmp) {
        qrsym_bmp_style style;
        qrsym_bmp_style_init(&style);
        size_t size = 0;
        // The first call passes no buffer and gets the size, the second fills a buffer of that
        // size. If either fails, the BMP stays empty.
        if (qrsym_bmp_to_memory(s, &style, nullptr, 0, &size) == QRSYM_OK) {
            out.bmp.resize(size);
            if (qrsym_bmp_to_memory(s, &style, out.bmp.data(), size, &size) != QRSYM_OK)
                out.bmp.clear();
        }
    }
    qrsym_symbol_free(s);
    return out;
}

}  // namespace qrsym_test
