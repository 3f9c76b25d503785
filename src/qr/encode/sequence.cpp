#include "qr/encode/sequence.h"

#include <cstddef>
#include <cstring>

#include "base/allocation.h"
#include "base/utf8.h"
#include "core/segment_rules.h"
#include "core/stream_rules.h"
#include "qr/ecc/version_tables.h"
#include "qr/encode/bit_stream.h"
#include "qr/encode/input_prep.h"

namespace qrsym {

namespace {

constexpr int kEciUtf8 = 26;

// Marks where a piece may not start.
void MarkCuts(const QrRequest* request, SequenceMessage* m) {
    const int n = m->nLength;
    for (int p = 0; p <= n; ++p) m->pCut[p] = 1;
    if (request->nMode == MODE_KANJI) {
        // Fixed Kanji mode pairs the bytes from the start of the data.
        for (int p = 1; p < n; p += 2) m->pCut[p] = 0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int eci = m->pEci[i];
        if (eci == kEciUtf8 && i > 0 && (m->pData[i] & 0xC0) == 0x80) m->pCut[i] = 0;
        if (EciReadsKanji(eci) && i + 1 < n && m->pEci[i + 1] == eci &&
            IsKanji(m->pData[i] * 256 + m->pData[i + 1])) {
            m->pCut[i + 1] = 0;
            ++i;
        }
    }
}

// Writes the request of bytes [from, to) of the message into *piece.
void FillPiece(const QrRequest* request, const SequenceMessage* m, int from, int to, int version,
               int index, int total, QrRequest* piece) {
    std::memcpy(piece, request, offsetof(QrRequest, szData));
    piece->pEciMarks = nullptr;
    piece->nVersion = version;
    piece->bAutoVersion = 0;
    piece->bStructuredAppend = 1;
    piece->nSaIndex = index;
    piece->nSaTotal = total;
    piece->bExplicitParity = 1;
    piece->nSaParity = m->nParity;
    piece->bOptimalSegments = request->bOptimalSegments;
    piece->nEci = m->pEci[from];
    int length = 0;
    char* out = piece->szData;
    // A piece longer than one request takes fits no symbol: it is marked
    // with a length the stream builder refuses as too long.
    constexpr int kRoom = static_cast<int>(sizeof piece->szData) - 1;
    auto overlong = [&]() {
        out[0] = '\0';
        piece->nDataLength = -1;
    };
    if (request->bTilde != 0) {
        // Tilde escapes again: "~~" for a '~', an ECI escape where the ECI
        // changes.
        for (int p = from; p < to; ++p) {
            if (length + 10 > kRoom) return overlong();
            if (p > from && m->pEci[p] != m->pEci[p - 1]) {
                out[length++] = '~';
                out[length++] = 'e';
                int eci = m->pEci[p];
                for (int d = 5; d >= 0; --d, eci /= 10)
                    out[length + d] = static_cast<char>('0' + eci % 10);
                length += 6;
            }
            if (m->pData[p] == '~') out[length++] = '~';
            out[length++] = static_cast<char>(m->pData[p]);
        }
    } else {
        if (to - from > kRoom) return overlong();
        std::memcpy(out, m->pData + from, static_cast<size_t>(to - from));
        length = to - from;
    }
    out[length] = '\0';
    piece->nDataLength = length;
}

// The measuring context of one plan.
struct Planner {
    const QrRequest* request;
    const SequenceMessage* m;
    const QrSettings* settings;
    QrRequest* piece;
    BitString* bits;
    int* cuts;  // the positions where a piece may start, ascending, ending with nLength
    int nCuts;
    EncodeFailure failure;  // of the last build

    // Index 1 and total 16 are placeholders: both fields take 4 bits whatever they hold, so the
    // stream is as long as with the real numbers.
    bool Build(int from, int to, int version) {
        FillPiece(request, m, from, to, version, 1, kMaxSequenceSymbols, piece);
        ClearFailure(&failure);
        return QRCodeBuildBitStream(piece, bits, *settings, &failure);
    }

    bool Fits(int from, int to, int version) {
        if (!Build(from, to, version)) return false;
        const int capacity = CapacityRow(version, request->nEcLevel)[CAPACITY_DATA_CODEWORDS];
        // Bits are rounded up to whole codewords: 137 bits need (137 + 7) / 8 = 18.
        return (bits->nLength + 7) / 8 <= capacity;
    }

    // Fewest pieces of the version, each as long as it can be: 0 when more
    // than 16 are needed or a piece cannot hold even one character. *reach:
    // how far 16 pieces get (the whole message when they hold it).
    int Greedy(int version, int* starts, int* reach = nullptr) {
        int count = 0;
        int from = 0;
        if (reach != nullptr) *reach = 0;
        int first = 0;  // index in cuts of the first cut after from
        while (cuts[first] <= from && first < nCuts - 1) ++first;
        for (;;) {
            if (reach != nullptr) *reach = from;
            if (count == kMaxSequenceSymbols) return 0;
            starts[count++] = from;
            if (Fits(from, m->nLength, version)) break;
            // The last cut before the end that still fits.
            int lo = first;
            int hi = nCuts - 2;
            int found = -1;
            while (lo <= hi) {
                const int mid = lo + (hi - lo) / 2;
                if (Fits(from, cuts[mid], version)) {
                    found = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            if (found < 0) return 0;
            from = cuts[found];
            if (reach != nullptr && count == kMaxSequenceSymbols) *reach = from;
            first = found + 1;
        }
        starts[count] = m->nLength;
        if (reach != nullptr) *reach = m->nLength;
        return count;
    }
};

}  // namespace

bool QRCodePrepareSequence(const QrRequest* request, const unsigned char* data, int length,
                           bool autoEci, SequenceMessage* message) {
    *message = SequenceMessage{};
    if (length < 0 || length > kMaxSequenceData) return false;
    const size_t n = static_cast<size_t>(length);
    message->pData = static_cast<unsigned char*>(AllocateBlock(n + 1));
    message->pEci = static_cast<int32_t*>(AllocateBlock((n + 1) * sizeof(int32_t)));
    message->pCut = static_cast<uint8_t*>(AllocateBlock(n + 1));
    if (message->pData == nullptr || message->pEci == nullptr || message->pCut == nullptr) {
        QRCodeReleaseSequenceMessage(message);
        return false;
    }
    // The ECI escapes land in pEci first; the ECI in effect replaces them.
    int32_t* marks = message->pEci;
    if (request->bTilde != 0) {
        length = QRCodeExpandTildeAll(data, length, message->pData, marks);
    } else {
        if (n > 0) std::memcpy(message->pData, data, n);
        for (int p = 0; p <= length; ++p) marks[p] = -1;
    }
    message->nLength = length;
    int eci = request->nEci < 0 ? -1 : request->nEci;
    if (autoEci) eci = IsUtf8BeyondAscii(message->pData, static_cast<size_t>(length)) ? 26 : -1;
    int parity = 0;
    for (int p = 0; p <= length; ++p) {
        if (marks[p] >= 0) eci = marks[p];
        message->pEci[p] = eci;
        if (p < length) parity ^= message->pData[p];
    }
    message->nParity = parity;
    MarkCuts(request, message);
    return true;
}

// Also called after a partial allocation, so some pointers may be null.
void QRCodeReleaseSequenceMessage(SequenceMessage* message) {
    ReleaseBlock(message->pData);
    ReleaseBlock(message->pEci);
    ReleaseBlock(message->pCut);
    *message = SequenceMessage{};
}

bool QRCodePlanSequence(const QrRequest* request, const SequenceMessage* message, int symbols,
                        const QrSettings& settings, SequencePlan* plan, EncodeFailure* f) {
    if (symbols < 0 || symbols > kMaxSequenceSymbols) return Fail(f, QRSYM_ERR_ARGUMENT);
    if (symbols == 0 && (request->nVersion < 1 || request->nVersion > 40))
        return Fail(f, QRSYM_ERR_OPTION, QRSYM_FIELD_VERSION);
    const int n = message->nLength;
    Planner planner{request, message, &settings, nullptr, nullptr, nullptr, 0, EncodeFailure{}};
    planner.piece = static_cast<QrRequest*>(AllocateBlock(sizeof(QrRequest)));
    planner.bits = static_cast<BitString*>(AllocateBlock(sizeof(BitString)));
    planner.cuts = static_cast<int*>(AllocateBlock((static_cast<size_t>(n) + 1) * sizeof(int)));
    bool ok = true;
    if (planner.piece == nullptr || planner.bits == nullptr || planner.cuts == nullptr) {
        ok = Fail(f, QRSYM_ERR_NO_MEMORY);
    } else {
        for (int p = 1; p <= n; ++p)
            if (message->pCut[p] != 0) planner.cuts[planner.nCuts++] = p;
        if (n == 0) planner.cuts[planner.nCuts++] = 0;
        // The message in streams of the largest version, a few thousand
        // bytes each: what the encoder refuses there (options, bytes a fixed
        // mode cannot carry) no split mends. Length alone is left to the
        // split.
        constexpr int kCheckSpan = 3500;
        int from = 0;
        int next = 0;  // index in cuts
        do {
            int to = n;
            if (n - from > kCheckSpan) {
                while (next + 1 < planner.nCuts && planner.cuts[next + 1] <= from + kCheckSpan)
                    ++next;
                to = planner.cuts[next] > from ? planner.cuts[next] : n;
            }
            if (!planner.Build(from, to, 40) && planner.failure.code != QRSYM_ERR_TOO_LONG) {
                *f = planner.failure;
                if (from > 0 && f->code == QRSYM_ERR_MODE_DATA) {
                    f->offset += from;
                    if (request->bTilde == 0) f->inputOffset += from;
                }
                ok = false;
                break;
            }
            from = to;
        } while (from < n);
    }
    int starts[kMaxSequenceSymbols + 1];
    int count = 0;
    int version = request->nVersion;
    if (ok && symbols == 0) {
        count = planner.Greedy(version, starts);
    } else if (ok) {
        // The smallest version whose fewest pieces are not more than asked.
        int lo = request->bAutoVersion == 0 || (version >= 1 && version <= 40) ? version : 1;
        int hi = request->bAutoVersion == 0 ? lo : 40;
        int found = 0;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            const int c = planner.Greedy(mid, starts);
            if (c != 0 && c <= symbols) {
                found = mid;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        version = found;
        if (found != 0) count = planner.Greedy(version, starts);
        // Then cut the longest pieces in two near their middles until there
        // are as many as asked; a part of a piece that fits fits.
        while (count != 0 && count < symbols) {
            int widest = -1;
            int cut = 0;
            for (int k = 0; k < count; ++k) {
                const int from = starts[k];
                const int to = starts[k + 1];
                if (widest >= 0 && to - from <= starts[widest + 1] - starts[widest]) continue;
                int best = 0;
                for (int p = from + 1; p < to; ++p) {
                    const int off = 2 * p - from - to;
                    if (message->pCut[p] == 0) continue;
                    if (best == 0 || (off < 0 ? -off : off) < from + to - 2 * best) best = p;
                    if (off >= 0) break;
                }
                if (best != 0) {
                    widest = k;
                    cut = best;
                }
            }
            if (widest < 0) {
                ok = Fail(f, QRSYM_ERR_ARGUMENT, QRSYM_FIELD_DATA);
                f->reason = QRSYM_REASON_SPLIT_SHORT;
                break;
            }
            for (int k = count; k > widest; --k) starts[k + 1] = starts[k];
            starts[widest + 1] = cut;
            ++count;
            if (!planner.Fits(starts[widest], cut, version) ||
                !planner.Fits(cut, starts[widest + 2], version))
                count = 0;
        }
    }
    if (ok && count == 0) {
        ok = Fail(f, QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA);
        f->reason = QRSYM_REASON_SEQUENCE_LIMIT;
        f->kind = QRSYM_KIND_QR;
        f->level = request->nEcLevel;
        f->version = symbols == 0 || request->bAutoVersion == 0 ? request->nVersion : 40;
        f->mode = QRSYM_MODE_BYTE;
        f->given = n;
        int reach = 0;
        planner.Greedy(f->version, starts, &reach);
        f->capacity = reach;
    }
    ReleaseBlock(planner.piece);
    ReleaseBlock(planner.bits);
    ReleaseBlock(planner.cuts);
    if (!ok) return false;
    plan->nCount = count;
    plan->nVersion = version;
    for (int k = 0; k <= count; ++k) plan->nStart[k] = starts[k];
    return true;
}

// k counts from 0 while the header's index counts from 1; the segment writer subtracts the 1
// again.
void QRCodeSequencePiece(const QrRequest* request, const SequenceMessage* message,
                         const SequencePlan* plan, int k, QrRequest* piece) {
    FillPiece(request, message, plan->nStart[k], plan->nStart[k + 1], plan->nVersion, k + 1,
              plan->nCount, piece);
}

}  // namespace qrsym
