#include "rmqr/rmqr_encode.h"


#include "core/capacity.h"
#include "core/optimal_segment.h"
#include "core/segment_rules.h"
#include "core/stream_rules.h"
#include "rmqr/rmqr_codewords.h"

namespace qrsym {

namespace {

// Version indexes by area, ties to the lower height: the order of the
// automatic choice.
struct AreaOrder {
    int8_t index[kRmqrVersionCount];
};

constexpr int Area(int i) {
    return rmqrVersions[i].nHeight * rmqrVersions[i].nWidth;
}

constexpr AreaOrder BuildAreaOrder() {
    AreaOrder order{};
    for (int i = 0; i < kRmqrVersionCount; ++i) order.index[i] = static_cast<int8_t>(i);
    for (int i = 1; i < kRmqrVersionCount; ++i)
        for (int j = i; j > 0; --j) {
            const int a = order.index[j - 1];
            const int b = order.index[j];
            const bool before =
                Area(b) < Area(a) ||
                (Area(b) == Area(a) && rmqrVersions[b].nHeight < rmqrVersions[a].nHeight);
            if (!before) break;
            order.index[j - 1] = static_cast<int8_t>(b);
            order.index[j] = static_cast<int8_t>(a);
        }
    return order;
}

constexpr AreaOrder kAreaOrder = BuildAreaOrder();
static_assert(kAreaOrder.index[0] == 10 && kAreaOrder.index[kRmqrVersionCount - 1] == 31,
              "R11x27 is the smallest area, R17x139 the largest");

bool AppIndicatorInRange(int value) {
    return (value >= 0 && value <= 99) || (value >= 'A' + 100 && value <= 'Z' + 100) ||
           (value >= 'a' + 100 && value <= 'z' + 100);
}

bool HeightAllowed(int height) {
    return height == 0 || (height >= 7 && height <= kRmqrMaxHeight && height % 2 == 1);
}

bool SizeAllowed(const RmqrRequest& request, int index) {
    const RmqrVersion& v = rmqrVersions[index];
    return index + 1 >= request.nMinVersion &&
           (request.nHeight == 0 || v.nHeight == request.nHeight) &&
           (request.nMaxWidth == 0 || v.nWidth <= request.nMaxWidth);
}

// The stream of one request: its headers and data segments.
struct Plan {
    RmqrSegment segments[kRmqrMaxSegments];
    int count;
    int headers;     // segments before the data
    int headerBits;  // their bits (the same in every version)
};

// Bits of the whole stream before the terminator in the version, or -1 when
// a count does not fit its field.
int StreamBits(const RmqrSegment* segments, int count, int index) {
    int bits = 0;
    for (int k = 0; k < count; ++k) {
        const int b = RmqrSegmentBits(segments[k], index);
        if (b < 0) return -1;
        bits += b;
    }
    return bits;
}

int DataBitsOf(int index, int level) {
    return 8 * rmqrVersions[index].level[level].nDataCodewords;
}

// Most characters of the mode one data segment can hold after the headers.
constexpr int Capacity(int mode, int headerBits, int index, int level) {
    const RmqrVersion& v = rmqrVersions[index];
    const int width = v.countBits[mode - 1];
    const int bits = 8 * v.level[level].nDataCodewords - headerBits - kRmqrModeBits - width;
    const int n = CharactersInBits(RmqrSegmentMode(mode), bits);
    const int most = (1 << width) - 1;
    return n < most ? n : most;
}

// The longest data any size holds: digits in the largest symbol. Longer
// data fails without a search.
constexpr int kMostBytes = Capacity(RMQR_NUMERIC, 0, kRmqrVersionCount - 1, RMQR_LEVEL_M);
static_assert(kMostBytes == 361, "R17x139-M holds 361 digits");

// The segment search's mode ids and rMQR's modes.
constexpr int kSearchModes[4] = {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI};
int RmqrModeOf(int searchMode) {
    for (int m = 0; m < 4; ++m)
        if (kSearchModes[m] == searchMode) return m + 1;
    return RMQR_BYTE;
}

// The shortest segmentation of the data for each set of count widths the
// sizes use, found once per set.
class OptimalSearch {
   public:
    OptimalSearch(const RmqrRequest& r, bool kanji) : r_(r), kanji_(kanji) {
        for (int i = 0; i < r.nLength; ++i) values_[i] = r.pData[i];
    }

    // Bits of the data segments in the version (-1: a count does not fit,
    // -2: no memory). The search runs again only when the widths change.
    int Bits(int index) {
        if (!Search(index)) return -2;
        for (int k = 0; k < found_; ++k)
            if (RmqrSegmentBits(Segment(k), index) < 0) return -1;
        return bits_;
    }

    int Count() const { return found_; }
    RmqrSegment Segment(int k) const {
        const DataSegment& s = segments_[k];
        return RmqrDataSegment(RmqrModeOf(s.nMode), r_.pData, s.nStart, s.nLength, r_.nFnc1 != 0);
    }

   private:
    bool Search(int index) {
        const int8_t* widths = rmqrVersions[index].countBits;
        bool same = searched_;
        for (int m = 0; m < 4; ++m) same = same && widths_[m] == widths[m];
        if (same) return true;
        SegmentCosts costs{};
        costs.nModeBits = kRmqrModeBits;
        for (int m = 0; m < 4; ++m) {
            costs.nCountBits[kSearchModes[m]] = widths[m];
            widths_[m] = widths[m];
        }
        costs.bFnc1 = r_.nFnc1 != 0;
        costs.bFnc1Gs = r_.nFnc1 != 0;
        costs.bKanji = kanji_;
        costs.pKanjiMarks = r_.pKanjiMarks;
        found_ = OptimalSegments(values_, r_.nLength, costs, segments_, &bits_);
        searched_ = found_ >= 0;
        return searched_;
    }

    const RmqrRequest& r_;
    bool kanji_;
    int values_[kMostBytes];
    DataSegment segments_[kMostBytes];
    int8_t widths_[4] = {};
    bool searched_ = false;
    int found_ = 0;
    int bits_ = 0;
};

int Fail(RmqrFailure* failure, int status) {
    *failure = RmqrFailure{};
    failure->nStatus = status;
    failure->nPair = -1;
    return status;
}

int CheckRequest(const RmqrRequest& r, RmqrFailure* failure) {
    if (r.nLevel != RMQR_LEVEL_M && r.nLevel != RMQR_LEVEL_H) return Fail(failure, RMQR_ERR_LEVEL);
    if (r.nVersion < 0 || r.nVersion > kRmqrVersionCount) return Fail(failure, RMQR_ERR_VERSION);
    if (r.nMode < 0 || r.nMode > RMQR_KANJI) return Fail(failure, RMQR_ERR_MODE);
    if (r.nEci < -1 || r.nEci > kMaxEci) return Fail(failure, RMQR_ERR_ECI);
    if (r.nFnc1 < 0 || r.nFnc1 > 2) return Fail(failure, RMQR_ERR_FNC1);
    if (r.nFnc1 == 2 && !AppIndicatorInRange(r.nAppIndicator))
        return Fail(failure, RMQR_ERR_APP_INDICATOR);
    if (r.nMinVersion < 0 || r.nMinVersion > kRmqrVersionCount)
        return Fail(failure, RMQR_ERR_VERSION);
    if (r.nVersion == 0) {
        if (!HeightAllowed(r.nHeight) || r.nMaxWidth < 0) return Fail(failure, RMQR_ERR_SIZE);
        bool any = false;
        for (int i = 0; i < kRmqrVersionCount && !any; ++i) any = SizeAllowed(r, i);
        if (!any) return Fail(failure, RMQR_ERR_SIZE);
    }
    return RMQR_OK;
}

void AddHeaders(const RmqrRequest& r, Plan* plan) {
    plan->count = 0;
    // FNC1 stands first in the stream, before an ECI header.
    if (r.nFnc1 == 1) plan->segments[plan->count++] = {RMQR_FNC1_FIRST, 0, 0, 0, false};
    if (r.nFnc1 == 2)
        plan->segments[plan->count++] = {RMQR_FNC1_SECOND, r.nAppIndicator, 0, 0, false};
    if (r.nEci >= 0) plan->segments[plan->count++] = {RMQR_ECI, r.nEci, 0, 0, false};
    plan->headers = plan->count;
    plan->headerBits = StreamBits(plan->segments, plan->count, 0);
}

// Sizes in the order they are tried: the fixed one, or the allowed ones by
// area. Returns how many.
int Candidates(const RmqrRequest& r, int* out) {
    if (r.nVersion != 0) {
        out[0] = r.nVersion - 1;
        return 1;
    }
    int n = 0;
    for (int k = 0; k < kRmqrVersionCount; ++k)
        if (SizeAllowed(r, kAreaOrder.index[k])) out[n++] = kAreaOrder.index[k];
    return n;
}

// The first candidate that holds the stream (its segments then in the plan),
// -1 when none does, -2 without memory.
int ChooseIndex(const RmqrRequest& r, int mode, Plan* plan) {
    int candidates[kRmqrVersionCount];
    const int n = Candidates(r, candidates);
    if (mode != 0 || r.nLength == 0) {
        // One segment of the fixed mode (none for empty data).
        if (r.nLength > 0)
            plan->segments[plan->count++] =
                RmqrDataSegment(mode, r.pData, 0, r.nLength, r.nFnc1 != 0);
        for (int k = 0; k < n; ++k) {
            const int bits = StreamBits(plan->segments, plan->count, candidates[k]);
            if (bits >= 0 && bits <= DataBitsOf(candidates[k], r.nLevel)) return candidates[k];
        }
        return -1;
    }
    // Kanji mode joins the search where the data is read as Shift JIS.
    OptimalSearch search(r, EciReadsKanji(r.nEci));
    for (int k = 0; k < n; ++k) {
        const int index = candidates[k];
        const int bits = search.Bits(index);
        if (bits == -2) return -2;
        if (bits < 0 || plan->headerBits + bits > DataBitsOf(index, r.nLevel)) continue;
        if (plan->count + search.Count() > kRmqrMaxSegments) continue;
        for (int j = 0; j < search.Count(); ++j) plan->segments[plan->count++] = search.Segment(j);
        return index;
    }
    return -1;
}

// The allowed size that holds the most data: the one a too-long failure
// reports.
int LargestAllowed(const RmqrRequest& r) {
    if (r.nVersion != 0) return r.nVersion - 1;
    int best = -1;
    for (int k = 0; k < kRmqrVersionCount; ++k) {
        const int i = kAreaOrder.index[k];
        if (!SizeAllowed(r, i)) continue;
        if (best < 0 || rmqrVersions[i].level[r.nLevel].nDataCodewords >=
                            rmqrVersions[best].level[r.nLevel].nDataCodewords)
            best = i;
    }
    return best;
}

// Whether the first n bytes of the data, in automatic mode, fit the size:
// the size's index, -1 when they do not, -2 without memory.
int PrefixFits(const RmqrRequest& r, int index, int n) {
    RmqrRequest prefix = r;
    prefix.nVersion = index + 1;
    prefix.nLength = n;
    Plan plan;
    AddHeaders(prefix, &plan);
    return ChooseIndex(prefix, 0, &plan);
}

// The data does not fit: the largest allowed size, the data's length in the
// unit of the mode (bytes in automatic mode) and the most that fits there:
// for a fixed mode what one segment holds, for automatic mode the longest
// prefix of the data that fits; -1 when the headers alone do not fit.
int TooLong(const RmqrRequest& r, const Plan& plan, int length, RmqrFailure* failure) {
    Fail(failure, RMQR_ERR_TOO_LONG);
    const int index = LargestAllowed(r);
    int candidates[kRmqrVersionCount];
    Candidates(r, candidates);
    failure->nIndex = index;
    failure->nFirstIndex = candidates[0];
    failure->nLevel = r.nLevel;
    failure->nMode = r.nMode;
    if (plan.headerBits > DataBitsOf(index, r.nLevel)) {
        failure->nCapacity = -1;
    } else if (r.nMode == 0 && !r.bLongestPrefix) {
        failure->nCapacity = -1;
    } else if (r.nMode != 0) {
        failure->nCapacity = Capacity(r.nMode, plan.headerBits, index, r.nLevel);
    } else {
        // A longer prefix never needs fewer bits, but for a Kanji pair cut
        // in two: so the search is for the last n where n or n + 1 bytes fit.
        const int most = length < kMostBytes ? length : kMostBytes;
        bool memory = true;
        auto fits = [&](int n) {
            const int got = n <= most ? PrefixFits(r, index, n) : -1;
            memory = memory && got != -2;
            return got == index;
        };
        int lo = 0;
        int hi = most + 1;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (fits(mid) || fits(mid + 1) ? lo : hi) = mid;
        }
        failure->nCapacity = fits(lo + 1) ? lo + 1 : lo;
        if (!memory) return Fail(failure, RMQR_ERR_NO_MEMORY);
    }
    // Characters as the unit counts them ('%' twice under FNC1).
    failure->nGiven = r.nMode == 0 ? length
                      : length > kMostBytes
                          ? (r.nMode == RMQR_KANJI ? length / 2 : length)
                          : RmqrDataSegment(r.nMode, r.pData, 0, length, r.nFnc1 != 0).nCount;
    return RMQR_ERR_TOO_LONG;
}

}  // namespace

int RmqrVersionIndex(int height, int width) {
    for (int i = 0; i < kRmqrVersionCount; ++i)
        if (rmqrVersions[i].nHeight == height && rmqrVersions[i].nWidth == width) return i;
    return -1;
}

void RmqrRequestInit(RmqrRequest* request) {
    *request = RmqrRequest{};
    request->nLevel = RMQR_LEVEL_M;
    request->nEci = -1;
    request->bLongestPrefix = true;
}

int RmqrEncode(const RmqrRequest* request, RmqrSymbol* symbol, RmqrFailure* failure) {
    const RmqrRequest& r = *request;
    const int checked = CheckRequest(r, failure);
    if (checked != RMQR_OK) return checked;
    const int length = r.nLength < 0 ? 0 : r.nLength;
    Plan plan;
    AddHeaders(r, &plan);
    // Past every capacity: no search.
    if (length > kMostBytes) return TooLong(r, plan, length, failure);
    if (r.nMode != 0) {
        const int at = FirstUncarried(RmqrSegmentMode(r.nMode), r.pData, length, r.nFnc1 != 0);
        if (at >= 0) {
            Fail(failure, RMQR_ERR_MODE_DATA);
            failure->nMode = r.nMode;
            failure->nOffset = at;
            failure->nValue = r.pData[at];
            failure->nPair =
                r.nMode == RMQR_KANJI && at + 1 < length ? r.pData[at] << 8 | r.pData[at + 1] : -1;
            return RMQR_ERR_MODE_DATA;
        }
    }
    const int index = ChooseIndex(r, r.nMode, &plan);
    if (index == -2) return Fail(failure, RMQR_ERR_NO_MEMORY);
    if (index < 0) return TooLong(r, plan, length, failure);

    RmqrStream stream;
    RmqrStreamStart(&stream);
    for (int k = 0; k < plan.count; ++k)
        RmqrWriteSegment(&stream, plan.segments[k], r.pData, index);
    RmqrFinishStream(&stream, rmqrVersions[index].level[r.nLevel].nDataCodewords);
    uint8_t codewords[kRmqrMaxCodewords];
    // The tables give every level a count with a generator (checked when
    // they are compiled); a count without one would leave the EC codewords
    // unwritten, so it fails rather than make a symbol.
    if (!RmqrInterleaveCodewords(stream.bytes, index, r.nLevel, codewords))
        return Fail(failure, RMQR_ERR_VERSION);

    symbol->nIndex = index;
    symbol->nLevel = r.nLevel;
    symbol->nSegmentCount = plan.count;
    for (int k = 0; k < plan.count; ++k) symbol->segments[k] = plan.segments[k];
    RmqrBuildMatrix(&symbol->matrix, index, r.nLevel, codewords);
    return RMQR_OK;
}

}  // namespace qrsym
