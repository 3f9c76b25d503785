// The qrsym API's encode: checks the options, turns them into the request of
// the symbol kind's encoder (the same core the fixed exports run) and copies
// the finished matrix into a symbol. Each call works in heap records of its
// own and reports through the caller's callback only, so calls may overlap.
#include <cstring>

#include "api/logo_plan.h"
#include "api/symbol.h"
#include "base/allocation.h"
#include "base/module_rows.h"
#include "base/utf8.h"
#include "core/gs1.h"
#include "core/kanji_utf8.h"
#include "core/segment_rules.h"
#include "core/stream_rules.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_segments.h"
#include "microqr/micro_versions.h"
#include "qr/driver.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/bit_stream.h"
#include "qr/encode/segment_list.h"
#include "qr/encode/sequence.h"
#include "rmqr/rmqr_encode.h"

namespace qrsym {

// ApiModeOf and SegmentModeOf read both encoders' segment mode ids by number.
static_assert(MODE_ALPHANUMERIC == 0 && MODE_BYTE == 1 && MODE_NUMERIC == 2 && MODE_KANJI == 3,
              "QR Code segment mode ids");
static_assert(MICRO_MODE_ALPHANUMERIC == 0 && MICRO_MODE_BYTE == 1 && MICRO_MODE_NUMERIC == 2 &&
                  MICRO_MODE_KANJI == 3,
              "Micro QR segment mode ids");

namespace {

constexpr int kMaxDataLength = 7100;

// ---- Diagnostics ---------------------------------------------------------

// Hands each mask-score line to the host's callback, without its tab and
// line end; failure notices are not passed on (the details say it all).
void ForwardLines(void* context, DiagnosticKind kind, const char* text) {
    if (kind != DiagnosticKind::kMaskScores) return;
    const qrsym_options* o = static_cast<const qrsym_options*>(context);
    char line[64];
    while (*text != '\0') {
        size_t n = 0;
        while (text[n] != '\0' && text[n] != '\n') ++n;
        size_t keep = n;
        while (keep > 0 && text[keep - 1] == '\t') --keep;
        if (keep >= sizeof line) keep = sizeof line - 1;
        std::memcpy(line, text, keep);
        line[keep] = '\0';
        o->diagnostic(o->diagnostic_context, line);
        text += n;
        if (*text == '\n') ++text;
    }
}

DiagnosticSink SinkFor(const qrsym_options& o) {
    if (o.diagnostic == nullptr) return NoDiagnostics();
    return DiagnosticSink{ForwardLines, const_cast<qrsym_options*>(&o)};
}

// ---- Options -------------------------------------------------------------

bool BadOption(EncodeFailure* f, int field) {
    return Fail(f, QRSYM_ERR_OPTION, field);
}

bool Unsupported(EncodeFailure* f, const qrsym_options& o, int field) {
    Fail(f, QRSYM_ERR_UNSUPPORTED, field);
    f->kind = o.kind;
    f->level = o.level;
    f->version = o.version;
    f->mode = o.mode;
    return false;
}

// FNC1 second position: two digits, or a letter given as its code + 100.
bool ValidAppIndicator(int value) {
    return (value >= 0 && value <= 99) || (value >= 'A' + 100 && value <= 'Z' + 100) ||
           (value >= 'a' + 100 && value <= 'z' + 100);
}

// Ranges every kind shares.
bool CommonOptionsValid(const qrsym_options& o, int maxVersion, int maxMask, EncodeFailure* f) {
    if (o.level < QRSYM_LEVEL_L || o.level > QRSYM_LEVEL_H) return BadOption(f, QRSYM_FIELD_LEVEL);
    if (o.version < 0 || o.version > maxVersion || (o.fixed_version != 0 && o.version == 0))
        return BadOption(f, QRSYM_FIELD_VERSION);
    if (o.mode < QRSYM_MODE_AUTO || o.mode > QRSYM_MODE_KANJI)
        return BadOption(f, QRSYM_FIELD_MODE);
    // The segmenters the API offers; the encoders choose between them
    // (WriteAutomaticPart for QR Code, MicroQREncodeSymbol for Micro QR).
    if (o.segmentation != QRSYM_SEGMENTATION_CLASSIC &&
        o.segmentation != QRSYM_SEGMENTATION_OPTIMAL)
        return BadOption(f, QRSYM_FIELD_SEGMENTATION);
    if (o.eci != QRSYM_ECI_NONE && o.eci != QRSYM_ECI_AUTO && (o.eci < 0 || o.eci > kMaxEci))
        return BadOption(f, QRSYM_FIELD_ECI);
    if (o.fnc1 < QRSYM_FNC1_NONE || o.fnc1 > QRSYM_FNC1_SECOND)
        return BadOption(f, QRSYM_FIELD_FNC1);
    if (o.fnc1 == QRSYM_FNC1_SECOND && !ValidAppIndicator(o.app_indicator))
        return BadOption(f, QRSYM_FIELD_APP_INDICATOR);
    if (o.sa_index < 0 || o.sa_index > 16 ||
        (o.sa_index > 0 && (o.sa_total < o.sa_index || o.sa_total > 16)) ||
        (o.sa_parity != QRSYM_SA_PARITY_OWN && (o.sa_parity < 0 || o.sa_parity > 255)))
        return BadOption(f, QRSYM_FIELD_STRUCTURED_APPEND);
    if (o.mask < QRSYM_MASK_AUTO || o.mask > maxMask) return BadOption(f, QRSYM_FIELD_MASK);
    return true;
}

// ---- UTF-8 text as Shift JIS ---------------------------------------------

// Which Shift JIS pairs of a stream may go into byte segments. Without ECI
// a reader guesses the character set of byte segments: it takes a pair
// whose first byte is 0x81..0x9F (C1 controls in Latin-1) for Shift JIS, but
// often reads one of 0xE0..0xEA (Latin-1 letters) as two Latin-1 letters.
enum class PairsInBytes { kNone, kLowLeads, kAll };

// Sets KANJI_ONLY on the marks of the pairs that must stay in Kanji mode.
void MarkPairs(const unsigned char* bytes, uint8_t* marks, int length, PairsInBytes pairs) {
    for (int i = 0; i < length; ++i) {
        if (marks[i] == KANJI_FREE) continue;
        const int first = (marks[i] & ~KANJI_ONLY) == KANJI_FIRST ? i : i - 1;
        const bool inBytes = pairs == PairsInBytes::kAll ||
                             (pairs == PairsInBytes::kLowLeads && bytes[first] <= 0x9F);
        marks[i] = static_cast<uint8_t>(inBytes ? marks[i] & ~KANJI_ONLY : marks[i] | KANJI_ONLY);
    }
}

// Whether the options ask for UTF-8 text as Shift JIS and the data is UTF-8
// beyond ASCII: the cheap test made before anything is allocated for it.
bool MayBeShiftJis(const qrsym_options& o, const unsigned char* data, size_t length) {
    return o.utf8_kanji == QRSYM_UTF8_KANJI_AUTO && o.mode == QRSYM_MODE_AUTO && o.tilde == 0 &&
           o.sa_index == 0 && (o.eci == QRSYM_ECI_AUTO || o.eci == QRSYM_ECI_NONE) && length > 0 &&
           IsUtf8BeyondAscii(data, length);
}

// The options' data as Shift JIS into out and marks (room for length
// bytes), when the options ask for it (automatic mode, no tilde escapes or
// Structured Append, the automatic ECI or none) and the text is Shift JIS
// throughout: readers do not return a symbol that mixes Kanji segments with
// UTF-8 under ECI 26, and they read a backslash or tilde beside Kanji as a
// yen sign or an overline.
bool ShiftJisText(const qrsym_options& o, const unsigned char* data, size_t length,
                  unsigned char* out, uint8_t* marks, KanjiConversion* c) {
    return MayBeShiftJis(o, data, length) && KanjiFromUtf8(data, length, out, marks, c) &&
           c->nKanji + c->nHalfWidth > 0 && c->nOtherUtf8 == 0 && c->nShiftedAscii == 0;
}

// ---- QR Code -------------------------------------------------------------

// The symbol of a finished QR Code encode: modules from the rows (as the
// renderers draw them), segments from the stream left in the work record.
qrsym_symbol* QrSymbol(const QrWork& work, const SymbolRows& rows, EncodeFailure* f) {
    const int version = work.request.nVersion;
    const int segments =
        QRCodeListSegments(&work.bits, work.streamLength, version, [](SegmentEntry) {});
    qrsym_symbol* s = NewSymbol(rows.side, rows.side, segments);
    if (s == nullptr) {
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    s->kind = QRSYM_KIND_QR;
    s->version = version;
    s->level = work.request.nEcLevel;
    s->mask = work.maskUsed;
    s->dataBits = work.streamLength;
    s->capacityBits = CapacityRow(version, work.request.nEcLevel)[CAPACITY_DATA_BITS];
    ModuleRowsToBytes(rows.View(), s->modules);
    int k = 0;
    QRCodeListSegments(&work.bits, work.streamLength, version, [&](SegmentEntry e) {
        s->segments[k++] = qrsym_segment{ApiModeOf(e.mode, QRSYM_MODE_ECI), e.count};
    });
    return s;
}

// The request of the options and data (at most 7100 bytes).
void FillQrRequest(const qrsym_options& o, const unsigned char* data, size_t length,
                   QrRequest* request) {
    QrRequest& r = *request;
    r.nVersion = o.version == 0 ? 1 : o.version;
    r.pEciMarks = nullptr;
    r.nEcLevel = o.level;
    r.nMode = SegmentModeOf(o.mode, MODE_AUTOMATIC);
    r.nEci = o.eci >= 0 ? o.eci : -1;
    r.nFnc1 = o.fnc1;
    r.nSaIndex = o.sa_index;
    r.nSaTotal = o.sa_total;
    r.nAppIndicator = o.fnc1 == QRSYM_FNC1_SECOND ? o.app_indicator : 0;
    r.bStructuredAppend = o.sa_index > 0 ? 1 : 0;
    r.bTilde = o.tilde != 0 ? 1 : 0;
    r.bAutoVersion = o.fixed_version != 0 ? 0 : 1;
    r.bOptimalSegments = o.segmentation == QRSYM_SEGMENTATION_OPTIMAL ? 1 : 0;
    r.bExplicitParity = o.sa_index > 0 && o.sa_parity != QRSYM_SA_PARITY_OWN ? 1 : 0;
    r.nSaParity = r.bExplicitParity != 0 ? o.sa_parity : 0;
    if (length > 0) std::memcpy(r.szData, data, length);
    r.szData[length] = '\0';
    r.nDataLength = static_cast<int32_t>(length);
}

// A work record with the options' settings, expanding into its own buffer.
QrWork* NewApiQrWork(const qrsym_options& o, bool autoEci, bool wantDetails, EncodeFailure* f) {
    QrWork* work =
        NewQrWork(QrSettings{SinkFor(o), nullptr, o.mask, autoEci, wantDetails, nullptr});
    if (work == nullptr) {
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    work->settings.expansion = work->expansionStore;
    return work;
}

// Runs the core on work->request and makes the symbol.
qrsym_symbol* EncodeQrWork(QrWork* work, EncodeFailure* f) {
    SymbolRows* rows = QRCodeEncodeSymbol(work);
    qrsym_symbol* symbol = nullptr;
    if (rows != nullptr) {
        symbol = QrSymbol(*work, *rows, f);
        ReleaseBlock(rows);
    } else {
        *f = work->failure;
    }
    return symbol;
}

// The stream of work's request as (version << 32 | bits), built without
// making the symbol; -1 when it cannot be built (*tooLong: for its length).
// The request is left as it was.
int64_t MeasureStream(QrWork* work, bool* tooLong = nullptr) {
    QrRequest& r = work->request;
    const int32_t version = r.nVersion;
    const int32_t eci = r.nEci;
    EncodeFailure g;
    ClearFailure(&g);
    const bool built = QRCodeBuildBitStream(&r, &work->bits, work->settings, &g);
    const int64_t measured = built ? int64_t(r.nVersion) << 32 | work->bits.nLength : -1;
    r.nVersion = version;
    r.nEci = eci;
    if (tooLong != nullptr) *tooLong = !built && g.code == QRSYM_ERR_TOO_LONG;
    return measured;
}

// The data turned into Shift JIS (core/kanji_utf8.h), encoded with optimal
// segmentation in the shortest of three streams: without ECI, each pair in
// Kanji mode only; without ECI, the pairs that readers recognise in a byte
// segment there or in Kanji mode, whichever is shorter; under ECI 20 (Shift
// JIS), any pair there or in Kanji mode, and half-width katakana as their
// single bytes. Null when the text is not Shift JIS throughout, when
// neither stream is shorter than rival (the data as given: its version and
// stream bits as (version << 32 | bits); -1 when it does not fit), or when
// the result does not fit.
qrsym_symbol* EncodeQrKanji(const qrsym_options& o, const unsigned char* data, size_t length,
                            int64_t rival, bool* noMemory) {
    auto* marks = static_cast<uint8_t*>(AllocateBlock(length));
    EncodeFailure f;
    ClearFailure(&f);
    QrWork* work = marks != nullptr ? NewApiQrWork(o, false, false, &f) : nullptr;
    *noMemory = work == nullptr;
    qrsym_symbol* symbol = nullptr;
    KanjiConversion c{};
    qrsym_options k = o;
    k.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    bool ok = work != nullptr;
    if (ok) {
        FillQrRequest(k, data, 0, &work->request);
        QrRequest& r = work->request;
        ok = ShiftJisText(o, data, length, reinterpret_cast<unsigned char*>(r.szData), marks, &c);
        r.szData[ok ? c.nLength : 0] = '\0';
        r.nDataLength = ok ? c.nLength : 0;
        work->settings.kanjiMarks = marks;
    }
    // Each stream's (version, bits), compared as one number.
    auto measure = [&](int eci) -> int64_t {
        work->request.nEci = eci;
        return MeasureStream(work);
    };
    int64_t best = rival;
    int bestEci = -2;  // none of the candidates
    // The candidates by ECI and which pairs may go into byte segments; the
    // first of equal length wins.
    auto* bytes =
        reinterpret_cast<unsigned char*>(work != nullptr ? work->request.szData : nullptr);
    PairsInBytes chosen = PairsInBytes::kNone;
    auto consider = [&](int eci, PairsInBytes pairs) {
        MarkPairs(bytes, marks, c.nLength, pairs);
        const int64_t length = measure(eci);
        if (length >= 0 && (best < 0 || length < best)) {
            best = length;
            bestEci = eci;
            chosen = pairs;
        }
    };
    // Half-width katakana are single bytes 0xA1..0xDF, which a reader
    // without ECI 20 takes for Latin-1. Kanji mode for every pair is never
    // shorter than the choice of byte segments for some, and ECI 20 (a
    // header more) shorter only where it lets half-width katakana or pairs
    // of 0xE0..0xEA into byte segments.
    bool highLeads = false;
    for (int i = 0; ok && i < c.nLength; ++i)
        highLeads = highLeads || (marks[i] == KANJI_FIRST && bytes[i] >= 0xE0);
    if (ok && c.nHalfWidth == 0) consider(-1, PairsInBytes::kLowLeads);
    if (ok && (c.nHalfWidth > 0 || highLeads)) consider(20, PairsInBytes::kAll);
    if (bestEci != -2) MarkPairs(bytes, marks, c.nLength, chosen);
    if (bestEci != -2) {
        work->request.nEci = bestEci;
        symbol = EncodeQrWork(work, &f);
        *noMemory = symbol == nullptr && f.code == QRSYM_ERR_NO_MEMORY;
    }
    ReleaseBlock(work);
    ReleaseBlock(marks);
    return symbol;
}

// Kanji mode asked for with UTF-8 text whose every character has a Kanji
// code: the text as Shift JIS pairs in Kanji mode; null (f untouched) when
// the text is no such UTF-8 or does not fit.
qrsym_symbol* EncodeQrKanjiMode(const qrsym_options& o, const unsigned char* data, size_t length,
                                bool wantDetails, bool* noMemory) {
    auto* marks = static_cast<uint8_t*>(AllocateBlock(length));
    EncodeFailure f;
    ClearFailure(&f);
    QrWork* work = marks != nullptr ? NewApiQrWork(o, false, wantDetails, &f) : nullptr;
    *noMemory = work == nullptr;
    qrsym_symbol* symbol = nullptr;
    KanjiConversion c{};
    if (work != nullptr) {
        FillQrRequest(o, data, 0, &work->request);
        QrRequest& r = work->request;
        if (KanjiFromUtf8(data, length, reinterpret_cast<unsigned char*>(r.szData), marks, &c) &&
            c.nKanji > 0 && c.nLength == 2 * c.nKanji) {
            r.szData[c.nLength] = '\0';
            r.nDataLength = c.nLength;
            r.nEci = -1;
            symbol = EncodeQrWork(work, &f);
            *noMemory = symbol == nullptr && f.code == QRSYM_ERR_NO_MEMORY;
        }
    }
    ReleaseBlock(work);
    ReleaseBlock(marks);
    return symbol;
}

qrsym_symbol* EncodeQr(const qrsym_options& o, const unsigned char* data, size_t length,
                       bool wantDetails, EncodeFailure* f) {
    if (!CommonOptionsValid(o, 40, 7, f)) return nullptr;
    QrWork* work = NewApiQrWork(o, o.eci == QRSYM_ECI_AUTO, wantDetails, f);
    if (work == nullptr) return nullptr;
    FillQrRequest(o, data, length > kMaxDataLength ? kMaxDataLength : length, &work->request);
    qrsym_symbol* kanji = nullptr;
    bool noMemory = false;
    if (length <= kMaxDataLength && MayBeShiftJis(o, data, length)) {
        // The data's own stream first, measured without making its symbol:
        // only the shorter of it and the Shift JIS streams is made.
        bool tooLong = false;
        const int64_t own = MeasureStream(work, &tooLong);
        if (own >= 0 || tooLong) kanji = EncodeQrKanji(o, data, length, own, &noMemory);
    }
    qrsym_symbol* symbol = kanji != nullptr || noMemory ? nullptr : EncodeQrWork(work, f);
    ReleaseBlock(work);
    // Kanji mode asked for with UTF-8 text.
    if (symbol == nullptr && kanji == nullptr && !noMemory && o.mode == QRSYM_MODE_KANJI &&
        f->code == QRSYM_ERR_MODE_DATA && length <= kMaxDataLength && o.tilde == 0 &&
        o.sa_index == 0 && o.utf8_kanji == QRSYM_UTF8_KANJI_AUTO &&
        (o.eci == QRSYM_ECI_AUTO || o.eci == QRSYM_ECI_NONE) && IsUtf8BeyondAscii(data, length))
        kanji = EncodeQrKanjiMode(o, data, length, wantDetails, &noMemory);
    if (kanji != nullptr) {
        qrsym_symbol_free(symbol);
        ClearFailure(f);
        symbol = kanji;
    } else if (noMemory) {
        // Out of memory on the way: no symbol rather than another.
        qrsym_symbol_free(symbol);
        symbol = nullptr;
        ClearFailure(f);
        Fail(f, QRSYM_ERR_NO_MEMORY);
    }
    return symbol;
}

// Data beyond the 7100 bytes an encode takes never fits; the details come
// from its first 7100 bytes, with the whole length given.
qrsym_symbol* EncodeQrBeyondLimit(const qrsym_options& o, const unsigned char* data, size_t length,
                                  bool wantDetails, EncodeFailure* f) {
    qrsym_symbol* symbol = EncodeQr(o, data, length, wantDetails, f);
    if (symbol != nullptr) {
        // The first 7100 bytes fit (tilde escapes shrink data); the whole
        // data is still refused.
        qrsym_symbol_free(symbol);
        ClearFailure(f);
        f->code = QRSYM_ERR_TOO_LONG;
        f->field = QRSYM_FIELD_DATA;
        f->kind = QRSYM_KIND_QR;
        f->level = o.level;
        f->version = 40;
        f->mode = QRSYM_MODE_BYTE;
        f->capacity = kMaxDataLength;
        f->beforeEscapes = o.tilde != 0;
    }
    if (f->code == QRSYM_ERR_TOO_LONG) {
        f->reason = QRSYM_REASON_DATA_LIMIT;
        const int64_t bytes = static_cast<int64_t>(length);
        f->given = f->mode == QRSYM_MODE_KANJI ? (bytes + 1) / 2 : bytes;
        if (o.tilde != 0) f->beforeEscapes = true;
    }
    return nullptr;
}

// ---- Micro QR ------------------------------------------------------------

// The first byte (or pair) a fixed Micro QR mode cannot carry: its offset, or
// -1 when it carries them all.
int MicroModeFault(const unsigned char* data, int length, int mode, EncodeFailure* f) {
    auto fault = [&](int reason, int offset, int pair) {
        f->reason = reason;
        f->offset = f->inputOffset = offset;
        f->value = data[offset];
        f->pair = pair;
        return offset;
    };
    const int at = FirstUncarried(SegmentModeOf(mode, MODE_BYTE), data, length, false);
    if (at < 0) return -1;
    switch (mode) {
        case QRSYM_MODE_NUMERIC:
            return fault(QRSYM_REASON_NOT_NUMERIC, at, -1);
        case QRSYM_MODE_ALPHANUMERIC:
            return fault(QRSYM_REASON_NOT_ALPHANUMERIC, at, -1);
        default:
            if (at + 1 == length) return fault(QRSYM_REASON_HALF_KANJI, at, -1);
            return fault(QRSYM_REASON_NOT_KANJI, at, data[at] * 256 + data[at + 1]);
    }
}

qrsym_symbol* MicroSymbol(const MicroQrSymbol& r, const DataSegment* segments, int count,
                          EncodeFailure* f) {
    qrsym_symbol* s = NewSymbol(r.nSize, r.nSize, count);
    if (s == nullptr) {
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    s->kind = QRSYM_KIND_MICRO;
    s->version = (r.nSize - 9) / 2;
    s->level = r.nLevel - 1;
    s->mask = r.nMaskUsed;
    ModuleRowsToBytes(ModuleRows{r.nRowBits, 1, r.nSize, r.nSize}, s->modules);
    const MicroVersionInfo& v = microVersionTable[s->version - 1];
    s->capacityBits = v.nDataBits[r.nLevel - 1];
    s->dataBits = 0;
    for (int k = 0; k < count; ++k) {
        const DataSegment& g = segments[k];
        const int characters = g.nMode == MICRO_MODE_KANJI ? g.nLength / 2 : g.nLength;
        s->segments[k] = qrsym_segment{ApiModeOf(g.nMode, QRSYM_MODE_BYTE), characters};
        const int mode = g.nMode & 3;  // a segment's mode id, 0..3
        s->dataBits += v.nModeBits + v.nCountBits[mode] + SegmentDataBits(mode, characters);
    }
    return s;
}

qrsym_symbol* EncodeMicroAsGiven(const qrsym_options& o, const unsigned char* data, size_t length,
                                 EncodeFailure* f) {
    if (!CommonOptionsValid(o, 4, 3, f)) return nullptr;
    if (o.level == QRSYM_LEVEL_H) return Unsupported(f, o, QRSYM_FIELD_LEVEL), nullptr;
    if (o.eci >= 0) return Unsupported(f, o, QRSYM_FIELD_ECI), nullptr;
    if (o.fnc1 != QRSYM_FNC1_NONE) return Unsupported(f, o, QRSYM_FIELD_FNC1), nullptr;
    if (o.sa_index != 0) return Unsupported(f, o, QRSYM_FIELD_STRUCTURED_APPEND), nullptr;
    if (o.tilde != 0) return Unsupported(f, o, QRSYM_FIELD_TILDE), nullptr;

    // Longer data than the largest symbol holds in the densest mode.
    const int length32 = length > kMaxDataLength ? kMaxDataLength + 1 : static_cast<int>(length);
    int mode = MicroContentMode(data, length32);
    if (o.mode != QRSYM_MODE_AUTO) {
        if (MicroModeFault(data, length32, o.mode, f) >= 0) {
            Fail(f, QRSYM_ERR_MODE_DATA, QRSYM_FIELD_DATA);
            f->kind = QRSYM_KIND_MICRO;
            f->mode = o.mode;
            return nullptr;
        }
        mode = SegmentModeOf(o.mode, MICRO_MODE_KANJI);
    }
    MicroQrSymbol micro = MicroSymbolInputs(o.level + 1, 0, 0, 0, o.mask + 1);
    MicroQrSymbol* r = &micro;
    // A lowest version for the automatic search: each version from it up
    // until one holds the data.
    const int last = o.version != 0 && o.fixed_version == 0 ? 4 : o.version;
    int code = MICRO_TOO_LONG;
    const bool mixed =
        o.segmentation == QRSYM_SEGMENTATION_OPTIMAL && o.mode == QRSYM_MODE_AUTO && length32 > 0;
    DataSegment segments[kMicroMostBytes];
    int segmentCount = 1;
    auto attempt = [&](bool withMixed) {
        code = MICRO_TOO_LONG;
        for (int v = o.version; code != MICRO_OK; ++v) {
            ClearFailure(f);
            r->nVersion = v;
            code = withMixed ? MicroQREncodeMixed(r, data, length32, segments, &segmentCount, f)
                             : MicroQREncodeSegment(r, data, length32, mode, f);
            if (v >= last || (f->code != QRSYM_ERR_TOO_LONG && f->code != QRSYM_ERR_UNSUPPORTED))
                break;
        }
    };
    bool usedMixed = mixed;
    attempt(mixed);
    // Where no mix fits, one mode for all fits neither; its refusal names the
    // mode the data needs and how much of it fits.
    if (mixed && code != MICRO_OK &&
        (f->code == QRSYM_ERR_TOO_LONG || f->code == QRSYM_ERR_UNSUPPORTED)) {
        usedMixed = false;
        attempt(false);
    }
    if (!usedMixed) segments[0] = DataSegment{mode, 0, length32};
    qrsym_symbol* symbol = code == MICRO_OK ? MicroSymbol(*r, segments, segmentCount, f) : nullptr;
    if (symbol == nullptr && f->code == QRSYM_ERR_TOO_LONG && length > kMaxDataLength) {
        f->given = mode == MICRO_MODE_KANJI ? static_cast<int64_t>(length) / 2
                                            : static_cast<int64_t>(length);
    }
    return symbol;
}

// A symbol's area and stream as one number, smaller first.
int64_t SymbolRank(const qrsym_symbol* s) {
    return (int64_t(s->width) * s->height) << 32 | s->dataBits;
}

// Micro QR has no ECI: UTF-8 text as Shift JIS, its pairs in Kanji mode or
// in byte segments where readers recognise them, when that is the smaller
// symbol (half-width katakana would be read as Latin-1: they stay UTF-8).
qrsym_symbol* EncodeMicro(const qrsym_options& o, const unsigned char* data, size_t length,
                          EncodeFailure* f) {
    qrsym_symbol* symbol = EncodeMicroAsGiven(o, data, length, f);
    if (length > static_cast<size_t>(kMicroMostBytes) * 2 ||
        (symbol == nullptr && f->code != QRSYM_ERR_TOO_LONG && f->code != QRSYM_ERR_UNSUPPORTED))
        return symbol;
    unsigned char bytes[2 * kMicroMostBytes];
    uint8_t marks[2 * kMicroMostBytes];
    KanjiConversion c{};
    if (!ShiftJisText(o, data, length, bytes, marks, &c) || c.nHalfWidth > 0 ||
        c.nLength > kMicroMostBytes)
        return symbol;
    {
        // Kanji mode for every pair is never shorter than this choice.
        MarkPairs(bytes, marks, c.nLength, PairsInBytes::kLowLeads);
        MicroQrSymbol m =
            MicroSymbolInputs(o.level + 1, 0, o.fixed_version != 0 ? o.version : 0, 1, o.mask + 1);
        DataSegment segments[kMicroMostBytes];
        int count = 0;
        EncodeFailure g;
        ClearFailure(&g);
        const int status = MicroQREncodeMixed(&m, bytes, c.nLength, segments, &count, &g, marks);
        qrsym_symbol* kanji = status == MICRO_OK && (m.nSize - 9) / 2 >= o.version
                                  ? MicroSymbol(m, segments, count, &g)
                                  : nullptr;
        if (status == MICRO_OUT_OF_MEMORY || g.code == QRSYM_ERR_NO_MEMORY) {
            // Out of memory on the way: no symbol rather than another.
            qrsym_symbol_free(kanji);
            qrsym_symbol_free(symbol);
            Fail(f, QRSYM_ERR_NO_MEMORY);
            return nullptr;
        }
        if (kanji != nullptr && symbol != nullptr && SymbolRank(kanji) >= SymbolRank(symbol)) {
            qrsym_symbol_free(kanji);
            kanji = nullptr;
        }
        if (kanji != nullptr) {
            qrsym_symbol_free(symbol);
            ClearFailure(f);
            symbol = kanji;
        }
    }
    return symbol;
}

// ---- rMQR ----------------------------------------------------------------

// The API's reason for a byte or pair rMQR's fixed mode cannot carry.
int RmqrModeDataReason(int mode, const RmqrFailure& rf) {
    switch (mode) {
        case QRSYM_MODE_NUMERIC:
            return QRSYM_REASON_NOT_NUMERIC;
        case QRSYM_MODE_ALPHANUMERIC:
            return QRSYM_REASON_NOT_ALPHANUMERIC;
        default:
            return rf.nPair < 0 ? QRSYM_REASON_HALF_KANJI : QRSYM_REASON_NOT_KANJI;
    }
}

// The encoder's failure in the API's terms (its checks of the options come
// first, so only the data's failures and a few ranges reach here).
void RmqrFailureToApi(const qrsym_options& o, const RmqrFailure& rf, EncodeFailure* f) {
    switch (rf.nStatus) {
        case RMQR_ERR_SIZE:
            Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_RMQR_SIZE);
            return;
        case RMQR_ERR_MODE_DATA:
            Fail(f, QRSYM_ERR_MODE_DATA, QRSYM_FIELD_DATA);
            f->kind = QRSYM_KIND_RMQR;
            f->level = o.level;
            f->mode = o.mode;
            f->reason = RmqrModeDataReason(o.mode, rf);
            f->offset = f->inputOffset = rf.nOffset;
            f->value = rf.nValue;
            f->pair = rf.nPair;
            return;
        case RMQR_ERR_TOO_LONG:
            Fail(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA);
            f->kind = QRSYM_KIND_RMQR;
            f->level = o.level;
            f->version = rf.nIndex + 1;
            f->firstVersion = rf.nFirstIndex + 1;
            f->mode = o.mode;
            f->given = rf.nGiven;
            f->capacity = rf.nCapacity;
            return;
        case RMQR_ERR_NO_MEMORY:
            Fail(f, QRSYM_ERR_NO_MEMORY);
            return;
        default:
            Fail(f, QRSYM_ERR_OPTION);
            return;
    }
}

qrsym_symbol* RmqrSymbolOf(const RmqrSymbol& r, int level, EncodeFailure* f) {
    // FNC1 headers are no segments of the list; ECI headers are.
    int listed = 0;
    for (int k = 0; k < r.nSegmentCount; ++k)
        listed += r.segments[k].nMode == RMQR_FNC1_FIRST || r.segments[k].nMode == RMQR_FNC1_SECOND
                      ? 0
                      : 1;
    const RmqrMatrix& m = r.matrix;
    qrsym_symbol* s = NewSymbol(m.nWidth, m.nHeight, listed);
    if (s == nullptr) {
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    s->kind = QRSYM_KIND_RMQR;
    s->version = r.nIndex + 1;
    s->level = level;
    s->mask = 0;  // the one rMQR mask
    s->capacityBits = 8 * rmqrVersions[r.nIndex].level[r.nLevel].nDataCodewords;
    s->dataBits = 0;
    for (int k = 0; k < r.nSegmentCount; ++k)
        s->dataBits += RmqrSegmentBits(r.segments[k], r.nIndex);
    const size_t cells = static_cast<size_t>(m.nWidth) * static_cast<size_t>(m.nHeight);
    for (size_t k = 0; k < cells; ++k) s->modules[k] = m.cell[k] & RMQR_DARK;
    int at = 0;
    for (int k = 0; k < r.nSegmentCount; ++k) {
        const RmqrSegment& seg = r.segments[k];
        if (seg.nMode == RMQR_ECI)
            s->segments[at++] = qrsym_segment{QRSYM_MODE_ECI, seg.nStart};
        else if (seg.nMode >= RMQR_NUMERIC && seg.nMode <= RMQR_KANJI)
            s->segments[at++] = qrsym_segment{seg.nMode, seg.nCount};  // the API's mode numbers
    }
    return s;
}

qrsym_symbol* EncodeRmqr(const qrsym_options& o, const unsigned char* data, size_t length,
                         bool wantDetails, EncodeFailure* f) {
    // rMQR always takes the shortest segmentation: both settings give it.
    qrsym_options common = o;
    if (common.segmentation == QRSYM_SEGMENTATION_OPTIMAL)
        common.segmentation = QRSYM_SEGMENTATION_CLASSIC;
    if (!CommonOptionsValid(common, kRmqrVersionCount, QRSYM_MASK_AUTO, f)) return nullptr;
    if (o.level != QRSYM_LEVEL_M && o.level != QRSYM_LEVEL_H)
        return Unsupported(f, o, QRSYM_FIELD_LEVEL), nullptr;
    if (o.sa_index != 0) return Unsupported(f, o, QRSYM_FIELD_STRUCTURED_APPEND), nullptr;
    if (o.tilde != 0) return Unsupported(f, o, QRSYM_FIELD_TILDE), nullptr;

    RmqrRequest r;
    RmqrRequestInit(&r);
    r.pData = data;
    // Far longer data than any size holds is refused on its length alone.
    r.nLength = length > kMaxDataLength ? kMaxDataLength + 1 : static_cast<int32_t>(length);
    r.nLevel = o.level == QRSYM_LEVEL_H ? RMQR_LEVEL_H : RMQR_LEVEL_M;
    r.nVersion = o.fixed_version != 0 ? o.version : 0;
    r.nMinVersion = o.fixed_version != 0 ? 0 : o.version;
    r.nMode = o.mode;  // the API's numbers are rMQR's mode indicators
    r.nEci = o.eci == QRSYM_ECI_AUTO ? (IsUtf8BeyondAscii(data, length) ? 26 : -1) : o.eci;
    r.nFnc1 = o.fnc1;
    r.nAppIndicator = o.app_indicator;
    r.nHeight = o.rmqr_height;
    r.nMaxWidth = o.rmqr_max_width;
    r.bLongestPrefix = wantDetails;
    auto* symbol = static_cast<RmqrSymbol*>(AllocateBlock(sizeof(RmqrSymbol)));
    if (symbol == nullptr) {
        Fail(f, QRSYM_ERR_NO_MEMORY);
        return nullptr;
    }
    RmqrFailure rf;
    qrsym_symbol* s = nullptr;
    if (RmqrEncode(&r, symbol, &rf) == RMQR_OK) {
        s = RmqrSymbolOf(*symbol, o.level, f);
    } else {
        RmqrFailureToApi(o, rf, f);
        if (f->code == QRSYM_ERR_TOO_LONG && length > kMaxDataLength)
            f->given = o.mode == QRSYM_MODE_KANJI ? static_cast<int64_t>(length) / 2
                                                  : static_cast<int64_t>(length);
    }
    // UTF-8 text as Shift JIS where that makes the smaller symbol: without
    // ECI its pairs in Kanji mode or in byte segments where readers
    // recognise them, under ECI 20 any pair and half-width katakana too.
    const bool tryShiftJis = length <= kMaxDataLength &&
                             (s != nullptr || f->code == QRSYM_ERR_TOO_LONG) &&
                             MayBeShiftJis(o, data, length);
    auto* bytes = static_cast<unsigned char*>(tryShiftJis ? AllocateBlock(2 * length) : nullptr);
    uint8_t* marks = bytes != nullptr ? bytes + length : nullptr;
    if (tryShiftJis && bytes == nullptr) {
        qrsym_symbol_free(s);
        s = nullptr;
        Fail(f, QRSYM_ERR_NO_MEMORY);
    }
    KanjiConversion c{};
    if (bytes != nullptr && ShiftJisText(o, data, length, bytes, marks, &c)) {
        struct Candidate {
            int eci;
            PairsInBytes pairs;
        };
        // As for QR Code: Kanji mode for every pair is never shorter, and
        // ECI 20 only where it lets more into byte segments.
        const Candidate candidates[] = {{-1, PairsInBytes::kLowLeads}, {20, PairsInBytes::kAll}};
        bool highLeads = false;
        for (int i = 0; i < c.nLength; ++i)
            highLeads = highLeads || (marks[i] == KANJI_FIRST && bytes[i] >= 0xE0);
        for (const Candidate& k : candidates) {
            if (k.eci < 0 ? c.nHalfWidth > 0 : c.nHalfWidth == 0 && !highLeads) continue;
            MarkPairs(bytes, marks, c.nLength, k.pairs);
            RmqrRequest t = r;
            t.pData = bytes;
            t.nLength = c.nLength;
            t.nEci = k.eci;
            t.pKanjiMarks = marks;
            t.bLongestPrefix = false;
            const int status = RmqrEncode(&t, symbol, &rf);
            EncodeFailure g;
            ClearFailure(&g);
            qrsym_symbol* kanji = status == RMQR_OK ? RmqrSymbolOf(*symbol, o.level, &g) : nullptr;
            if (status == RMQR_ERR_NO_MEMORY || (status == RMQR_OK && kanji == nullptr)) {
                // Out of memory on the way: no symbol rather than another.
                qrsym_symbol_free(s);
                s = nullptr;
                Fail(f, QRSYM_ERR_NO_MEMORY);
                break;
            }
            if (kanji == nullptr) continue;
            if (s != nullptr && SymbolRank(kanji) >= SymbolRank(s)) {
                qrsym_symbol_free(kanji);
                continue;
            }
            qrsym_symbol_free(s);
            ClearFailure(f);
            s = kanji;
        }
    }
    ReleaseBlock(bytes);
    ReleaseBlock(symbol);
    return s;
}

// ---- GS1 input -----------------------------------------------------------

// GS1 data converted into its element string, with the options it is
// encoded with.
struct Gs1Input {
    qrsym_options options;
    unsigned char* elements;  // the caller releases it (ReleaseBlock)
    size_t length;
};

// Checks the options GS1 input cannot go with and converts the data. GS1
// symbols carry FNC1 in first position, no ECI, in the modes the data needs,
// segmented for the shortest stream (the classic rules would put every GS in
// a byte segment): an explicit FNC1, fixed mode, ECI designator or tilde
// escapes are refused, QRSYM_ECI_AUTO and either segmentation are taken.
bool PrepareGs1(const qrsym_options& o, const unsigned char* data, size_t length, Gs1Input* g,
                EncodeFailure* f) {
    g->elements = nullptr;
    if (o.gs1 != QRSYM_GS1_BRACKETS && o.gs1 != QRSYM_GS1_PARENTHESES)
        return BadOption(f, QRSYM_FIELD_GS1);
    if (o.kind == QRSYM_KIND_MICRO) return Unsupported(f, o, QRSYM_FIELD_GS1);
    const char* refused =
        o.fnc1 != QRSYM_FNC1_NONE
            ? "GS1 data is written with FNC1 in first position: leave fnc1 at none"
        : o.mode != QRSYM_MODE_AUTO
            ? "GS1 data takes the modes its data needs: leave mode automatic"
        : o.eci >= 0   ? "GS1 data carries no ECI designator"
        : o.tilde != 0 ? "GS1 data takes no tilde escapes"
                       : nullptr;
    if (refused != nullptr) return FailWith(f, QRSYM_ERR_OPTION, QRSYM_FIELD_GS1, refused);
    g->elements = static_cast<unsigned char*>(AllocateBlock(length > 0 ? length : 1));
    if (g->elements == nullptr) return Fail(f, QRSYM_ERR_NO_MEMORY);
    char message[sizeof f->message];
    if (!Gs1ElementString(data, length,
                          o.gs1 == QRSYM_GS1_BRACKETS ? Gs1Form::kBrackets : Gs1Form::kParentheses,
                          o.gs1_check != 0, o.warning, o.warning_context, g->elements, &g->length,
                          message, sizeof message)) {
        ReleaseBlock(g->elements);
        g->elements = nullptr;
        return FailWith(f, QRSYM_ERR_GS1, QRSYM_FIELD_GS1, message);
    }
    g->options = o;
    g->options.gs1 = QRSYM_GS1_NONE;
    g->options.fnc1 = QRSYM_FNC1_FIRST;
    g->options.eci = QRSYM_ECI_NONE;
    g->options.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    return true;
}

qrsym_symbol* EncodeKind(const qrsym_options& o, const unsigned char* data, size_t length,
                         bool wantDetails, EncodeFailure* f);

// The longer side in modules of the logo a symbol `side` modules wide must
// hold: odd, rounded up.
int LogoModules(const qrsym_options& o, int side) {
    const int n =
        o.logo_unit == QRSYM_LOGO_UNIT_MODULES ? o.logo_size : (o.logo_size * side + 99) / 100;
    return n % 2 == 0 ? n + 1 : n;
}

LogoShape ShapeOf(const qrsym_logo_request& r) {
    return r.shape == QRSYM_LOGO_CIRCLE ? LogoShape::kCircle : LogoShape::kRectangle;
}

// The longer side of the largest safe logo of the request in the symbol;
// -1 when the budget cannot be worked out (no memory).
int LargestLogoSide(const qrsym_logo_request& r, const qrsym_symbol& s) {
    BudgetMap* map = nullptr;
    if (BuildBudgetMap(s.kind, s.version, s.level, &map) != QRSYM_OK) return -1;
    const CentredArea a = LargestArea(*map, r);
    ReleaseBlock(map);
    return a.width > a.height ? a.width : a.height;
}

// Clears the modules of the logo area whose longer side is `side` and
// records the area in the symbol; false when no memory.
bool ReserveLogo(const qrsym_logo_request& r, int side, qrsym_symbol* s) {
    BudgetMap* map = nullptr;
    if (BuildBudgetMap(s->kind, s->version, s->level, &map) != QRSYM_OK) return false;
    const CentredArea a = CentredBox(*map, ShapeOf(r), r.aspect, side, r.border);
    uint8_t* covered =
        static_cast<uint8_t*>(AllocateZeroed(size_t(map->width), size_t(map->height)));
    if (covered == nullptr) {
        ReleaseBlock(map);
        return false;
    }
    MarkArea(*map, a, kLogoAlignmentRule, covered);
    for (size_t i = 0, n = size_t(map->width) * size_t(map->height); i < n; ++i)
        if (covered[i] != 0) s->modules[i] = 0;
    ReleaseBlock(covered);
    ReleaseBlock(map);
    s->logoShape = r.shape;
    s->logoX = a.x;
    s->logoY = a.y;
    s->logoWidth = a.width;
    s->logoHeight = a.height;
    s->logoBorder = a.border;
    return true;
}

// The symbol of the data at `level` in exactly version `version`, or null.
qrsym_symbol* EncodeAt(const qrsym_options& o, const unsigned char* data, size_t length,
                       int version, int level) {
    qrsym_options at = o;
    at.version = version;
    at.fixed_version = 1;
    at.level = level;
    EncodeFailure ignored;
    ClearFailure(&ignored);
    return EncodeKind(at, data, length, false, &ignored);
}

// Boost and logo: the symbol the options choose without them, then at each
// version from it up the highest level the version holds (with boost) until
// the logo is safe.
qrsym_symbol* EncodePlanned(const qrsym_options& o, const unsigned char* data, size_t length,
                            bool wantDetails, EncodeFailure* f) {
    qrsym_logo_request request;
    const bool logo = o.logo_size != 0;
    if (logo) {
        if (o.kind != QRSYM_KIND_QR) return Unsupported(f, o, QRSYM_FIELD_LOGO), nullptr;
        const int most = o.logo_unit == QRSYM_LOGO_UNIT_MODULES ? 177 : 100;
        if ((o.logo_unit != QRSYM_LOGO_UNIT_PERCENT && o.logo_unit != QRSYM_LOGO_UNIT_MODULES) ||
            o.logo_size < 1 || o.logo_size > most || !ReadLogoRequest(o.logo, &request))
            return BadOption(f, QRSYM_FIELD_LOGO), nullptr;
    }
    // The symbols tried say nothing; the one chosen is made again with the
    // host's diagnostics, so that they are its lines alone.
    qrsym_options plain = o;
    plain.boost = 0;
    plain.logo_size = 0;
    plain.diagnostic = nullptr;
    auto chosen = [&](qrsym_symbol* s) {
        if (o.diagnostic == nullptr) return s;
        qrsym_options told = plain;
        told.diagnostic = o.diagnostic;
        qrsym_symbol* again = EncodeAt(told, data, length, s->version, s->level);
        qrsym_symbol_free(s);
        if (again == nullptr) Fail(f, QRSYM_ERR_NO_MEMORY);
        return again;
    };
    qrsym_symbol* s = EncodeKind(plain, data, length, wantDetails, f);
    const int lastVersion = o.kind == QRSYM_KIND_QR ? 40 : o.kind == QRSYM_KIND_MICRO ? 4 : 32;
    while (s != nullptr) {
        if (o.boost != 0)
            for (int level = QRSYM_LEVEL_H; level > s->level; --level) {
                qrsym_symbol* higher = EncodeAt(plain, data, length, s->version, level);
                if (higher != nullptr) {
                    qrsym_symbol_free(s);
                    s = higher;
                    break;
                }
            }
        if (!logo) return chosen(s);
        const int largest = LargestLogoSide(request, *s);
        if (largest < 0) {
            qrsym_symbol_free(s);
            return Fail(f, QRSYM_ERR_NO_MEMORY), nullptr;
        }
        const int wanted = LogoModules(o, s->width);
        if (largest >= wanted) {
            s = chosen(s);
            if (s == nullptr || ReserveLogo(request, wanted, s)) return s;
            qrsym_symbol_free(s);
            return Fail(f, QRSYM_ERR_NO_MEMORY), nullptr;
        }
        if (o.fixed_version != 0 || s->version == lastVersion) {
            ClearFailure(f);
            f->code = QRSYM_ERR_LOGO;
            f->field = QRSYM_FIELD_LOGO;
            f->kind = s->kind;
            f->version = s->version;
            f->level = s->level;
            f->given = wanted;
            f->capacity = largest;
            qrsym_symbol_free(s);
            return nullptr;
        }
        const int next = s->version + 1;
        qrsym_symbol_free(s);
        s = EncodeAt(plain, data, length, next, plain.level);
        if (s == nullptr) Fail(f, QRSYM_ERR_NO_MEMORY);
    }
    return nullptr;
}

qrsym_symbol* EncodeKind(const qrsym_options& o, const unsigned char* data, size_t length,
                         bool wantDetails, EncodeFailure* f) {
    // The one dispatch by symbol kind. Every kind gets its options checked
    // and its request made by its own function here.
    switch (o.kind) {
        case QRSYM_KIND_QR:
            if (length > kMaxDataLength)
                return EncodeQrBeyondLimit(o, data, length, wantDetails, f);
            return EncodeQr(o, data, length, wantDetails, f);
        case QRSYM_KIND_MICRO:
            return EncodeMicro(o, data, length, f);
        case QRSYM_KIND_RMQR:
            return EncodeRmqr(o, data, length, wantDetails, f);
        default:
            Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_KIND);
            return nullptr;
    }
}

bool EncodeQrSequence(const qrsym_options& o, const unsigned char* data, size_t length, int symbols,
                      qrsym_symbol** out, int* count, EncodeFailure* f) {
    if (o.kind != QRSYM_KIND_QR) return Unsupported(f, o, QRSYM_FIELD_KIND);
    if (!CommonOptionsValid(o, 40, 7, f)) return false;
    // Far more than 16 symbols hold is refused on its length alone.
    if (length > static_cast<size_t>(kMaxSequenceData)) {
        Fail(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA);
        f->reason = QRSYM_REASON_DATA_LIMIT;
        f->kind = QRSYM_KIND_QR;
        f->level = o.level;
        f->version = 40;
        f->mode = QRSYM_MODE_BYTE;
        f->given = static_cast<int64_t>(length);
        f->capacity = kMaxSequenceData;
        return false;
    }
    // One work record measures the pieces, another builds each symbol; the
    // message's ECI is decided once, on the whole message.
    QrWork* plan = NewApiQrWork(o, false, false, f);
    QrWork* piece = plan != nullptr ? NewApiQrWork(o, false, false, f) : nullptr;
    SequenceMessage message{};
    SequencePlan split{};
    bool ok = piece != nullptr;
    if (ok) {
        // The message's data is read where it stands, not from a request.
        FillQrRequest(o, data, 0, &plan->request);
        ok = QRCodePrepareSequence(&plan->request, data, static_cast<int>(length),
                                   o.eci == QRSYM_ECI_AUTO, &message) ||
             Fail(f, QRSYM_ERR_NO_MEMORY);
    }
    ok = ok && QRCodePlanSequence(&plan->request, &message, symbols, plan->settings, &split, f);
    for (int k = 0; ok && k < split.nCount; ++k) {
        QRCodeSequencePiece(&plan->request, &message, &split, k, &piece->request);
        out[k] = EncodeQrWork(piece, f);
        if (out[k] == nullptr) {
            for (int j = 0; j < k; ++j) {
                qrsym_symbol_free(out[j]);
                out[j] = nullptr;
            }
            ok = false;
        }
    }
    if (ok) *count = split.nCount;
    QRCodeReleaseSequenceMessage(&message);
    ReleaseBlock(piece);
    ReleaseBlock(plan);
    return ok;
}

}  // namespace

qrsym_symbol* NewSymbol(int width, int height, int segments) {
    const size_t modules = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t segmentBytes = static_cast<size_t>(segments) * sizeof(qrsym_segment);
    auto* s =
        static_cast<qrsym_symbol*>(AllocateBlock(sizeof(qrsym_symbol) + segmentBytes + modules));
    if (s == nullptr) return nullptr;
    s->width = width;
    s->height = height;
    s->segmentCount = segments;
    s->segments = reinterpret_cast<qrsym_segment*>(s + 1);
    s->modules = reinterpret_cast<uint8_t*>(s->segments + segments);
    s->logoShape = QRSYM_LOGO_RECTANGLE;
    s->logoX = s->logoY = s->logoWidth = s->logoHeight = s->logoBorder = 0;
    return s;
}

qrsym_symbol* EncodeSymbol(const qrsym_options& o, const unsigned char* data, size_t length,
                           bool wantDetails, EncodeFailure* f) {
    auto encode = [&](const qrsym_options& with, const unsigned char* bytes, size_t count) {
        return with.boost != 0 || with.logo_size != 0
                   ? EncodePlanned(with, bytes, count, wantDetails, f)
                   : EncodeKind(with, bytes, count, wantDetails, f);
    };
    if (o.gs1 == QRSYM_GS1_NONE) return encode(o, data, length);
    Gs1Input g;
    if (!PrepareGs1(o, data, length, &g, f)) return nullptr;
    qrsym_symbol* symbol = encode(g.options, g.elements, g.length);
    ReleaseBlock(g.elements);
    return symbol;
}

bool EncodeSequence(const qrsym_options& o, const unsigned char* data, size_t length, int symbols,
                    qrsym_symbol** out, int* count, EncodeFailure* f) {
    *count = 0;
    if (o.gs1 == QRSYM_GS1_NONE) return EncodeQrSequence(o, data, length, symbols, out, count, f);
    Gs1Input g;
    if (!PrepareGs1(o, data, length, &g, f)) return false;
    const bool ok = EncodeQrSequence(g.options, g.elements, g.length, symbols, out, count, f);
    ReleaseBlock(g.elements);
    return ok;
}

}  // namespace qrsym
