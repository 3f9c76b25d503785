// The identity run: a large, fixed, mixed table of encode requests sent
// through every export, each outcome reduced to one digest line. Two builds
// of the library that must behave the same (before and after a change of
// internals) give the same digest file and the same printed lines, which the
// fixed exports write to standard output and are left there.
//
//   identity_run DIGEST-FILE [REQUESTS] [SCRATCH-DIR]
//
// The table comes from a fixed seed, so every run makes the same requests.
// Only the public headers are used, so the program builds against any
// version of the library that has them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"

namespace {

// FNV-1a, 64 bits.
struct Digest {
    uint64_t h = 1469598103934665603ULL;
    // Bytes are folded in order and call boundaries leave no trace: adding "ab" and then "c" gives
    // the same value as adding "abc". With n at zero the loop does not run, so data may be null,
    // as it can be for an empty vector.
    void Add(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    }
    // Takes the eight bytes as they lie in memory, so digests compare only between machines of the
    // same byte order.
    void Add(int64_t v) { Add(&v, sizeof v); }
};

// A file that cannot be opened gives the same empty result as an empty file, and adds nothing to
// the caller's digest.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

// The random choices of the run come from the one generator in here, in call order. Adding,
// dropping or moving a single draw shifts the requests after it, so digest files from before and
// after such an edit cannot be compared.
class Requests {
   public:
    explicit Requests(uint32_t seed) : rng_(seed) {}

    // The standard fixes the output of mt19937 but not that of its distributions, so taking the
    // remainder keeps draws equal across standard libraries. n must be positive, as zero would
    // divide by zero. A raw value of 10 with n = 4 gives 2.
    int Below(int n) { return int(rng_() % uint32_t(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

    // Data of one of several kinds; lengths mostly short, some near the
    // largest symbols' capacity.
    std::string Data(int most) {
        static const char* kAlnum = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
        static const char* kText = "abcdefghijklmnopqrstuvwxyz ABC0123456789.,-/:";
        int length;
        switch (Below(6)) {
            case 0:
                length = Below(4);
                break;
            case 1:
            case 2:
                length = Below(40);
                break;
            case 3:
                length = Below(300);
                break;
            case 4:
                length = Below(1500);
                break;
            default:
                length = Below(most + 1);
                break;
        }
        // The fixed ranges above ignore most: with most at 12, a length of 250 from case 3 becomes
        // 12 here.
        if (length > most) length = most;
        std::string s;
        // Drawn once, so one kind holds for the whole string; 7 falls to the default case.
        const int kind = Below(8);
        for (int i = 0; i < length; ++i) {
            switch (kind) {
                case 0:
                    s += char('0' + Below(10));
                    break;
                case 1:
                    s += kAlnum[Below(45)];
                    break;
                case 2:
                    s += char(1 + Below(255));
                    break;  // any byte but zero
                case 3: {   // Shift JIS Kanji pairs
                    const int high = OneIn(2) ? 0x81 + Below(0x1F) : 0xE0 + Below(0x0B);
                    s += char(high);
                    s += char(0x40 + Below(0xBD));
                    // A pair takes two positions, so i moves here and again in the loop header. An
                    // odd length still ends on a whole pair: 5 gives six bytes.
                    ++i;
                    break;
                }
                case 4:
                    s += OneIn(3) ? kAlnum[Below(45)] : char('0' + Below(10));
                    break;
                case 5:
                    s += kText[Below(46)];
                    break;
                case 6:
                    // The tilde text adds five bytes for one step of the loop, so the string can
                    // grow beyond length.
                    s += OneIn(20) ? "~d065" : std::string(1, kText[Below(46)]);
                    break;
                default: {  // runs of digits, letters and bytes mixed
                    const int run = 1 + Below(12);
                    const int what = Below(3);
                    for (int k = 0; k < run && i < length; ++k, ++i)
                        s += what == 0   ? char('0' + Below(10))
                             : what == 1 ? kAlnum[10 + Below(26)]
                                         : char(0x80 + Below(128));
                    // The inner loop leaves i on the next free position, and stepping back offsets
                    // the outer increment. From i = 0, a run of 3 ends at 3, goes back to 2 and
                    // resumes at 3.
                    --i;
                }
            }
        }
        // Pairs and tilde texts can overshoot. The cut holds the result to most bytes, which the
        // copy into szData relies on, and may split a pair.
        if (int(s.size()) > most) s.resize(size_t(most));
        return s;
    }

    COLORREF Colour() {
        switch (Below(4)) {
            case 0:
                return 0x00FFFFFF;
            case 1:
                return 0;
            default:
                return COLORREF(rng_() & 0x00FFFFFF);
        }
    }

    // InitWorkSpace runs first, so fields not set here keep its values. For Micro requests the
    // "!micro &&" tests stop before OneIn, so the skipped settings use up no draws either.
    void FillWorkSpace(WorkSpace* ws, bool micro) {
        InitWorkSpace(ws);
        // szData must have room for QRSYM_MAX_DATA bytes plus the zero written after them.
        const std::string data = Data(micro ? (OneIn(2) ? 12 : 40) : QRSYM_MAX_DATA);
        std::copy(data.begin(), data.end(), ws->szData);
        ws->szData[data.size()] = '\0';
        ws->nDataLength = OneIn(3) ? 0 : int32_t(data.size());
        ws->nEcLevel = Below(4);
        ws->nMode = OneIn(2) ? 4 : Below(4);
        ws->nVersion = micro ? Below(6) : 1 + Below(40);
        ws->bAutoVersion = uint8_t(micro || !OneIn(4));
        if (!micro && OneIn(6)) ws->nEci = Below(1000);
        if (!micro && OneIn(8)) ws->nFnc1 = 1 + Below(2);
        ws->nAppIndicator = Below(256);
        if (!micro && OneIn(8)) {
            ws->bStructuredAppend = 1;
            ws->nSaTotal = 1 + Below(16);
            // Drawn from the total just chosen, so the index stays within it: a total of 5 gives 1
            // to 5.
            ws->nSaIndex = 1 + Below(ws->nSaTotal);
        }
        ws->bTilde = uint8_t(!micro && OneIn(5));
        ws->nMargin = uint8_t(Below(4) == 0 ? Below(256) : Below(12));
        ws->nModuleSize = uint8_t(OneIn(30) ? 0 : 1 + Below(4));
        ws->crBackground = Colour();
        ws->crForeground = Colour();
    }

    void FillOptions(qrsym_options* o) {
        qrsym_options_init(o);
        // Three in five are QR, one in five Micro and one in five rMQR. The kind has to be settled
        // first because the ranges below depend on it.
        o->kind = Below(5) < 3 ? QRSYM_KIND_QR : Below(2) ? QRSYM_KIND_MICRO : QRSYM_KIND_RMQR;
        // QR draws 0 to 3. Micro normally draws 0 to 2 and rMQR 1 or 3, but one time in five they
        // draw from 0 to 3 as well.
        o->level = o->kind == QRSYM_KIND_QR || OneIn(5) ? Below(4)
                   : o->kind == QRSYM_KIND_MICRO        ? Below(3)
                                                        : 1 + 2 * Below(2);
        o->version = OneIn(3) ? Below(o->kind == QRSYM_KIND_QR      ? 41
                                      : o->kind == QRSYM_KIND_MICRO ? 5
                                                                    : 33)
                              : 0;
        o->fixed_version = OneIn(3);
        o->mode = OneIn(2) ? QRSYM_MODE_AUTO : Below(5);
        o->segmentation = Below(2);
        o->eci = OneIn(5) ? (OneIn(2) ? QRSYM_ECI_AUTO : Below(1000)) : QRSYM_ECI_NONE;
        if (o->kind != QRSYM_KIND_MICRO && OneIn(8)) o->fnc1 = 1 + Below(2);
        // Either 0 to 99, or 100 plus the code of a capital letter: 165 for 'A' up to 190 for 'Z'.
        o->app_indicator = OneIn(2) ? Below(100) : 100 + 'A' + Below(26);
        if (o->kind == QRSYM_KIND_QR && OneIn(8)) {
            o->sa_total = 1 + Below(16);
            o->sa_index = 1 + Below(o->sa_total);
            o->sa_parity = OneIn(2) ? QRSYM_SA_PARITY_OWN : Below(256);
        }
        o->tilde = o->kind == QRSYM_KIND_QR && OneIn(6);
        o->mask = OneIn(4) ? Below(o->kind == QRSYM_KIND_MICRO ? 4 : 8) : QRSYM_MASK_AUTO;
        // The mask draws above are made for rMQR too and then dropped; skipping them would shift
        // the later requests.
        if (o->kind == QRSYM_KIND_RMQR) o->mask = QRSYM_MASK_AUTO;
        if (o->kind == QRSYM_KIND_RMQR && OneIn(3)) o->rmqr_height = 7 + 2 * Below(6);
    }

   private:
    std::mt19937 rng_;
};

// The context must point to a Digest that lives through the encode call. The line end keeps the
// lines "ab", "c" apart from "a", "bc", which have the same bytes.
void AddDiagnostic(void* context, const char* line) {
    Digest* d = static_cast<Digest*>(context);
    d->Add(line, std::string(line).size());
    d->Add(int64_t('\n'));
}

// The digest of a symbol's records, modules, segments and BMP bytes.
void AddSymbol(Digest* d, const qrsym_symbol* symbol, Requests* requests) {
    d->Add(qrsym_symbol_kind(symbol));
    d->Add(qrsym_symbol_version(symbol));
    d->Add(qrsym_symbol_level(symbol));
    d->Add(qrsym_symbol_mask(symbol));
    const int w = qrsym_symbol_width(symbol), h = qrsym_symbol_height(symbol);
    d->Add(w);
    d->Add(h);
    d->Add(qrsym_symbol_modules(symbol), size_t(w) * size_t(h));
    const int segments = qrsym_symbol_segment_count(symbol);
    for (int i = 0; i < segments; ++i) {
        qrsym_segment segment;
        if (qrsym_symbol_segment(symbol, i, &segment) == QRSYM_OK) d->Add(&segment, sizeof segment);
    }
    // This draws from the shared generator, and only when a symbol came back, so later requests
    // depend on earlier outcomes. When two digest files differ, start from the first differing
    // line; those after it may come from different requests.
    if (requests->OneIn(4)) {
        qrsym_bmp_style style;
        qrsym_bmp_style_init(&style);
        style.module_size = 1 + requests->Below(3);
        style.quiet_zone = requests->Below(5);
        size_t size = 0;
        // The first call passes no buffer and only asks for the size; the second fills the buffer,
        // and its result code is digested too.
        if (qrsym_bmp_to_memory(symbol, &style, nullptr, 0, &size) == QRSYM_OK) {
            std::vector<unsigned char> bmp(size);
            d->Add(qrsym_bmp_to_memory(symbol, &style, bmp.data(), bmp.size(), &size));
            d->Add(bmp.data(), bmp.size());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: identity_run DIGEST-FILE [REQUESTS] [SCRATCH-DIR]\n");
        return 2;
    }
    // Text that is not a number gives 0, and the run then leaves an empty digest file.
    const long count = argc > 2 ? std::atol(argv[2]) : 20000;
    const std::string dir = argc > 3 ? argv[3] : ".";
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "identity_run: cannot write %s\n", argv[1]);
        return 2;
    }
    const std::string path = dir + "/identity_symbol.bmp";
    Requests requests(20261225);
    for (long i = 0; i < count; ++i) {
        Digest d;
        // Values 0 to 2 go to the QR file export, 3 to the Micro one, 4 to Encode2File, 5 to the
        // bitmaps, 6 to 8 to the qrsym API and 9 to sequences.
        const int call = requests.Below(10);
        int result = 0;
        if (call <= 4) {  // the fixed file exports
            WorkSpace ws;
            const bool micro = call == 3;
            requests.FillWorkSpace(&ws, micro);
            // Otherwise an export that fails before writing would be digested with the file of an
            // earlier request.
            std::remove(path.c_str());
            if (call == 4) {
                result =
                    Encode2File(ws.szData, ws.nEcLevel, ws.nMargin, ws.nModuleSize, path.c_str());
            } else if (micro) {
                result = MicroQREncode2File(&ws, path.c_str());
            } else {
                result = QRCodeEncode2File(&ws, path.c_str());
            }
            const std::vector<unsigned char> file = ReadFile(path);
            d.Add(file.data(), file.size());
        } else if (call == 5) {  // a held bitmap, then the workspace freed
            WorkSpace ws;
            const bool micro = requests.OneIn(3);
            requests.FillWorkSpace(&ws, micro);
            HBITMAP bitmap = micro ? MicroQREncode2Bitmap(&ws) : QRCodeEncode2Bitmap(&ws);
            // A handle's value can differ from run to run, so only its presence is recorded.
            result = bitmap != nullptr;
            d.Add(FreeWorkSpace());
        } else if (call <= 8) {  // the qrsym API
            qrsym_options options;
            requests.FillOptions(&options);
            // Diagnostics arrive while the encoder runs. They gather in their own digest, which
            // enters d as a single value after the symbol or error fields.
            Digest lines;
            options.diagnostic = AddDiagnostic;
            options.diagnostic_context = &lines;
            const int most = options.kind == QRSYM_KIND_QR      ? QRSYM_MAX_DATA
                             : options.kind == QRSYM_KIND_MICRO ? (requests.OneIn(2) ? 12 : 40)
                                                                : 300;
            const std::string data = requests.Data(most);
            qrsym_symbol* symbol = nullptr;
            qrsym_error_details details{};
            details.size = sizeof details;
            result = qrsym_encode_detailed(&options, data.data(), data.size(), &symbol, &details);
            if (symbol != nullptr) AddSymbol(&d, symbol, &requests);
            qrsym_symbol_free(symbol);
            if (result != QRSYM_OK) {
                d.Add(details.field);
                d.Add(details.reason);
                d.Add(details.given);
                d.Add(details.capacity);
                d.Add(details.offset);
                d.Add(details.message, std::string(details.message).size());
            }
            d.Add(int64_t(lines.h));
        } else {  // Structured Append sequences
            qrsym_options options;
            requests.FillOptions(&options);
            // The kind is replaced after the other options were drawn, so a level, version or
            // rmqr_height chosen for another kind stays in the request.
            options.kind = QRSYM_KIND_QR;
            options.sa_index = options.sa_total = 0;
            const std::string data = requests.Data(QRSYM_MAX_DATA);
            qrsym_symbol* symbols[16] = {};
            int n = 0;
            // The drawn argument goes up to 16, the number of slots in symbols. The first n
            // entries are then freed in the loop below.
            result = qrsym_encode_sequence(&options, data.data(), data.size(), requests.Below(17),
                                           symbols, &n, nullptr);
            for (int k = 0; k < n; ++k) {
                AddSymbol(&d, symbols[k], &requests);
                qrsym_symbol_free(symbols[k]);
            }
        }
        std::fprintf(out, "%ld %d %d %016llx\n", i, call, result,
                     static_cast<unsigned long long>(d.h));
    }
    std::remove(path.c_str());
    std::fflush(stdout);
    // Buffered lines may reach the disk only at the close, so a failed write can first show here,
    // as exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
