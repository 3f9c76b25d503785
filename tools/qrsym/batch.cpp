#include "batch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch_input.h"
#include "messages.h"
#include "output.h"
#include "qrsym/qrsym.h"
#include "symbol.h"
#include "draw.h"
#include "terminal.h"

namespace qrsym_cli {

namespace {

// ---- Signals ---------------------------------------------------------------

// The signals that end the program (TERM, INT, HUP) are held back in every
// thread of a batch; one thread waits for them, lets the files being written
// finish (each is complete or not there, never partial or a temporary file
// left over), and ends the program with the signal. Signals the program was
// started with ignored stay ignored.
std::atomic<int> g_writing{0};      // files being written
std::atomic<bool> g_ending{false};  // a signal is ending the program: no new files

void HoldEndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaddset(&set, sig);
    }
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread([set] {
        int sig = 0;
        if (sigwait(&set, &sig) != 0) return;
        g_ending = true;
        while (g_writing > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
    }).detach();
}

// ---- Files -----------------------------------------------------------------

// Makes dir and the folders above it that are missing.
bool MakeDirectories(const std::string& dir, std::string* error) {
    struct stat st;
    if (dir.empty() || (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return true;
    for (size_t at = 1;; ++at) {
        at = dir.find('/', at);
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make the folder '" + part + "': " + std::strerror(errno);
            return false;
        }
        if (at == std::string::npos) return true;
    }
}

// What one worker keeps between its files.
struct Worker {
    std::string madeDir;  // the last folder known to exist
    Bytes bytes;          // the drawing of the current record
};

// Writes the grid's form to path through the library's file writer, with
// the same rules as a single symbol's file.
bool WriteSymbolFile(const Options& o, const ModuleGrid& grid, const std::string& path, Worker* w,
                     std::string* why) {
    const size_t slash = path.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    if (dir != w->madeDir) {
        if (!MakeDirectories(dir, why)) return false;
        w->madeDir = dir;
    }
    Bytes* bytes = &w->bytes;
    bytes->Clear();
    if (!DrawSymbol(o, grid, bytes, why)) return false;
    ++g_writing;
    bool ok = false;
    if (g_ending) {
        *why = "stopped by a signal";
    } else {
        ok = WriteFileBytes(path, bytes->data(), bytes->size(), why);
    }
    --g_writing;
    return ok;
}

// ---- Symbols ---------------------------------------------------------------

// Encodes one record; the qrsym API encodes on any thread, so the workers
// run side by side. False with the reason, worded as for a single symbol.
bool EncodeRecord(const Options& o, const qrsym_options& options, const std::string& data, bool cut,
                  ModuleGrid* grid, std::string* why) {
    qrsym_error_details details{};
    const int code = EncodeModuleGrid(options, data, grid, &details);
    if (code == QRSYM_OK) return true;
    Input input;
    input.bytes = data;
    input.cut = cut;
    *why = ExplainFailure(o, input, code, details);
    return false;
}

// ---- The run ---------------------------------------------------------------

struct Slot {
    Record record;
    bool done = false;
    bool ok = false;
    std::string message;
    std::vector<std::string> warnings;
};

// Writes a record's symbol under its name, sized as asked.
bool WriteRecordFile(const Options& o, const Record& r, int64_t total, const ModuleGrid& grid,
                     Worker* w, std::string* why) {
    return WriteSymbolFile(o, grid, ExpandNameTemplate(o.output, r, total), w, why);
}

// Makes one record's file; false with slot->message saying why not.
bool MakeRecord(const Options& o, const qrsym_options& options, int64_t total, Slot* slot,
                Worker* w, ModuleGrid* grid) {
    Record& r = slot->record;
    std::string* why = &slot->message;
    if (!r.error.empty()) {
        *why = r.error;
        return false;
    }
    if (r.data.empty()) {
        *why = "no data";
        return false;
    }
    std::string folded;
    const std::string* data = &r.data;
    if (o.ignoreCase) {
        folded = r.data;
        ApplyCase(o, &folded);
        data = &folded;
    }
    if (o.gs1 && r.cut) {
        Input input;
        input.bytes = r.data;
        *why = Gs1TooLong(input);
        return false;
    }
    if (!o.gs1) {
        if (!EncodeRecord(o, options, *data, r.cut, grid, why)) return false;
    } else {
        // The library's GS1 warnings are kept with the record and reported
        // in order, each once.
        qrsym_options own = options;
        own.warning = [](void* context, const char* sentence) {
            static_cast<std::vector<std::string>*>(context)->push_back(sentence);
        };
        own.warning_context = &slot->warnings;
        if (!EncodeRecord(o, own, *data, r.cut, grid, why)) return false;
    }
    return WriteRecordFile(o, r, total, *grid, w, why);
}

int ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// The progress bar: count, rate and time left, redrawn at most ten times a
// second on one terminal line.
class Progress {
   public:
    Progress(bool shown, int64_t total) : shown_(shown), total_(total) {}

    void Update(uint64_t done) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        const double seconds = Seconds();
        const double rate = seconds > 0 ? done / seconds : 0;
        // The line stays within the terminal's width (one column spare, so
        // that no terminal wraps it): a wrapped bar would be redrawn on a new
        // line each time. A narrow terminal gets a shorter bar, then none.
        const int columns = TerminalColumns(STDERR_FILENO);
        const size_t room = static_cast<size_t>(columns > 1 ? columns - 1 : 79);
        char figures[128];
        std::string text;
        if (total_ > 0) {
            // The input may have grown since it was counted.
            const uint64_t total = std::max<uint64_t>(done, static_cast<uint64_t>(total_));
            const long left = rate > 0 ? static_cast<long>((total - done) / rate + 0.5) : 0;
            std::snprintf(figures, sizeof figures, " %llu/%llu  %.0f/s  %ld:%02ld left",
                          static_cast<unsigned long long>(done),
                          static_cast<unsigned long long>(total), rate, left / 60, left % 60);
            const size_t length = std::strlen(figures);
            const int width =
                room >= length + 12 ? static_cast<int>(std::min<size_t>(30, room - length - 2)) : 0;
            if (width > 0) {
                const int filled = static_cast<int>(done * width / total);
                text = "[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "]";
            }
            text += width > 0 ? figures : figures + 1;
        } else {
            std::snprintf(figures, sizeof figures, "%llu done  %.0f/s",
                          static_cast<unsigned long long>(done), rate);
            text = figures;
        }
        if (text.size() > room) text.resize(room);
        const std::string line = "\r" + text + "\x1b[K";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        drawing_ = true;
    }

    // Takes the bar off its line, so that a message can be printed there.
    void Clear() {
        if (!drawing_) return;
        std::fputs("\r\x1b[K", stderr);
        drawing_ = false;
    }

    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

   private:
    bool shown_;
    int64_t total_;
    bool drawing_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_{};
};

// The records move through a ring of slots: the reading thread fills them
// in order, the workers take them in order and mark them done, and the
// reading thread reports them in order. The ring bounds the memory, and the
// order keeps the messages the same whatever the number of threads.
class Pipeline {
   public:
    Pipeline(const Options& o, int workers, int64_t total)
        : o_(o),
          options_(MakeOptions(o)),
          total_(total),
          ring_(static_cast<size_t>(64 * workers + 256)),
          progress_(!o.quiet && isatty(STDERR_FILENO), total),
          unit_(o.batchCsv ? "row" : "line") {}

    int Run(RecordReader* reader, int workers) {
        HoldEndingSignals();
        std::vector<std::thread> threads;
        for (int i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
        Record record;
        while (reader->Next(&record)) {
            std::unique_lock<std::mutex> lock(mutex_);
            while (read_ - reported_ >= ring_.size()) {
                ReportDone();
                if (read_ - reported_ >= ring_.size()) WaitForDone(&lock);
            }
            Slot& s = ring_[read_ % ring_.size()];
            std::swap(s.record, record);
            s.done = false;
            ++read_;
            // Waking a thread costs more than a record: only idle ones are.
            if (idle_ > 0) ready_.notify_one();
            ReportDone();
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            end_ = true;
            ready_.notify_all();
            for (;;) {
                ReportDone();
                if (reported_ == read_) break;
                WaitForDone(&lock);
            }
        }
        for (std::thread& t : threads) t.join();
        progress_.Clear();
        if (reader->Failed()) {
            ReportError("cannot read the batch input '" + o_.batchInput + "'");
            ++failed_;
        }
        if (!o_.quiet) Summary();
        return failed_ == 0 ? kExitOk : kExitFailed;
    }

   private:
    void Work() {
        Worker w;
        ModuleGrid grid;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            while (taken_ == read_ && !end_) {
                ++idle_;
                ready_.wait(lock);
                --idle_;
            }
            if (taken_ == read_) return;
            Slot& s = ring_[taken_ % ring_.size()];
            ++taken_;
            lock.unlock();
            s.message.clear();
            s.warnings.clear();
            s.ok = MakeRecord(o_, options_, total_, &s, &w, &grid);
            lock.lock();
            s.done = true;
            ++finished_;
            if (readerWaiting_ && finished_ >= wakeAt_) done_.notify_one();
        }
    }

    // Waits for a quarter of the ring to finish (or all that is in it), so
    // that the reading thread wakes once per many records rather than per
    // record. Called with the front record not finished.
    void WaitForDone(std::unique_lock<std::mutex>* lock) {
        const uint64_t quarter = std::max<uint64_t>(1, ring_.size() / 4);
        wakeAt_ = finished_ + std::min<uint64_t>(quarter, read_ - finished_);
        readerWaiting_ = true;
        done_.wait(*lock, [this] { return finished_ >= wakeAt_; });
        readerWaiting_ = false;
    }

    // Reports the finished records at the front of the ring (lock held).
    void ReportDone() {
        while (reported_ < read_) {
            Slot& s = ring_[reported_ % ring_.size()];
            if (!s.done) break;
            const std::string where = unit_ + " " + std::to_string(s.record.number) + ": ";
            for (const std::string& w : s.warnings)
                if (warned_.insert(w).second) {
                    progress_.Clear();
                    ReportError(where + "warning: " + w);
                }
            if (s.ok) {
                ++written_;
            } else {
                ++failed_;
                progress_.Clear();
                ReportError(where + s.message);
            }
            ++reported_;
        }
        progress_.Update(reported_);
    }

    void Summary() {
        const double seconds = progress_.Seconds();
        std::string line =
            std::to_string(written_) + (written_ == 1 ? " symbol" : " symbols") + " written";
        if (failed_ > 0)
            line += " and " + std::to_string(failed_) + " " + unit_ + (failed_ == 1 ? "" : "s") +
                    " failed";
        char timing[64];
        std::snprintf(timing, sizeof timing, " in %.2f s (%.0f symbols/s)", seconds,
                      seconds > 0 ? written_ / seconds : 0.0);
        ReportError(line + timing);
    }

    const Options& o_;
    const qrsym_options options_;
    const int64_t total_;
    std::vector<Slot> ring_;
    Progress progress_;
    const std::string unit_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a record to take, or the end
    std::condition_variable done_;   // a record finished
    uint64_t read_ = 0;
    uint64_t taken_ = 0;
    uint64_t reported_ = 0;
    bool end_ = false;
    uint64_t finished_ = 0;       // records finished (reported or not)
    uint64_t wakeAt_ = 0;         // the reading thread waits for finished_ to reach this
    int idle_ = 0;                // workers waiting for a record
    bool readerWaiting_ = false;  // the reading thread waits for a record to finish
    uint64_t written_ = 0;
    uint64_t failed_ = 0;
    std::set<std::string> warned_;  // each warning is given once
};

// Copies an input that cannot be read twice (a pipe) into an unnamed
// temporary file and reads from that instead, so that the names can be
// checked before any file is written.
bool SpoolInput(std::FILE** in, std::string* error) {
    std::FILE* spool = std::tmpfile();
    if (spool == nullptr) {
        *error =
            std::string("cannot keep the batch input to check its names: ") + std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(1 << 16);
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), *in)) > 0;)
        if (std::fwrite(chunk.data(), 1, n, spool) != n) {
            *error = std::string("cannot keep the batch input to check its names: ") +
                     std::strerror(errno);
            std::fclose(spool);
            return false;
        }
    const bool failed = std::ferror(*in) != 0;
    if (*in != stdin) std::fclose(*in);
    if (failed || std::fflush(spool) != 0 || std::fseek(spool, 0, SEEK_SET) != 0) {
        *error = "cannot read the batch input";
        std::fclose(spool);
        *in = nullptr;
        return false;
    }
    *in = spool;
    return true;
}

}  // namespace

int RunBatch(const Options& o) {
    std::string error;
    if (!CheckNameTemplate(o.output, o.batchCsv, &error)) {
        ReportUsageError(error);
        return kExitBadUsage;
    }
    std::FILE* in = o.batchInput == "-" ? stdin : std::fopen(o.batchInput.c_str(), "rb");
    if (in == nullptr) {
        ReportError("cannot read '" + o.batchInput + "': " + std::strerror(errno));
        return kExitFailed;
    }
    int64_t total = CountRecords(in, o.batchCsv);
    // --csv-header: the first row names the columns; the rows keep their
    // numbers in the file (the first data row is row 2).
    if (o.csvHeader && total > 0) --total;
    const int workers = o.jobs > 0 ? o.jobs : ProcessorCount();
    // The same data gives the same result as a single symbol: each record is
    // read to the same limit and judged by the library.
    const size_t limit = DataLimit(o);
    if (NameTemplateUses(o.output, 's')) {
        // Names from the data may repeat: two records that would write one
        // file fail the batch before any file is written.
        if (total < 0 && !SpoolInput(&in, &error)) {
            ReportError(error);
            return kExitFailed;
        }
        uint64_t first = 0, second = 0;
        std::string name;
        if (FindSameName(in, o.batchCsv, limit, o.csvHeader, o.output, total, &first, &second,
                         &name)) {
            const std::string unit = o.batchCsv ? "rows " : "lines ";
            ReportError(unit + std::to_string(first) + " and " + std::to_string(second) +
                        " would both write '" + name +
                        "': give each its own name (or put %n in -o); nothing was written");
            if (in != stdin) std::fclose(in);
            return kExitFailed;
        }
    }
    RecordReader reader(in, o.batchCsv, limit);
    if (o.csvHeader) {
        Record header;
        reader.Next(&header);
    }
    Pipeline pipeline(o, workers, total);
    const int status = pipeline.Run(&reader, workers);
    if (in != stdin) std::fclose(in);
    return status;
}

}  // namespace qrsym_cli
