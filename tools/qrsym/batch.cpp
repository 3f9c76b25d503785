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
#include "print_size.h"
#include "qrsym/qrsym.h"
#include "symbol.h"
#include "terminal.h"
#include "writers.h"

namespace qrsym_cli {

namespace {

// ---- Files -----------------------------------------------------------------

// A file gets its name only when it is complete, so that a failure or a
// signal never leaves a partial file under it: it is written unnamed and
// linked into place, or, where the file system has no unnamed files or an
// earlier file is replaced, written under a temporary name of the worker's
// own and renamed. A TERM, INT or HUP signal removes the temporary files:
// the workers block those signals, so the handler runs on the reading
// thread, and each worker says through its slot when it is creating one, so
// that the handler waits for the file to exist before it removes it.
constexpr size_t kPathRoom = 4096;

enum TempPhase { kNoTemp, kCreating, kTempExists };

struct TempSlot {
    std::atomic<int> phase{kNoTemp};
    char path[kPathRoom] = {};
};

TempSlot* g_tempSlots = nullptr;
int g_tempSlotCount = 0;
std::atomic<bool> g_ending{false};  // a signal is ending the program: no new files

void RemoveTemporaries(int sig) {
    g_ending = true;
    for (int i = 0; i < g_tempSlotCount; ++i) {
        while (g_tempSlots[i].phase == kCreating) {
        }
        if (g_tempSlots[i].phase == kTempExists) unlink(g_tempSlots[i].path);
    }
    std::signal(sig, SIG_DFL);
    raise(sig);
}

void InstallSignalCleanup(std::vector<TempSlot>* slots) {
    g_tempSlots = slots->data();
    g_tempSlotCount = static_cast<int>(slots->size());
    CatchEndingSignals(RemoveTemporaries);
}

// Blocks the ending signals in the threads started while it lives.
class EndingSignalsBlocked {
   public:
    EndingSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

   private:
    sigset_t old_;
};

std::string CannotWrite(const std::string& path, int err) {
    return "cannot write '" + path + "': " + std::strerror(err);
}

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
    int id = 0;
    std::string madeDir;       // the last folder known to exist
    uint64_t temps = 0;        // temporary names used
    bool unnamedFiles = true;  // the folder takes O_TMPFILE files
    TempSlot* slot = nullptr;
};

// Names a temporary file beside path and marks the slot as creating it;
// false when a signal is ending the program or the name is too long.
bool ArmTemporary(const std::string& dir, const std::string& path, Worker* w, std::string* temp,
                  std::string* why) {
    *temp = (dir.empty()  ? ""
             : dir == "/" ? "/"
                          : dir + "/") +
            ".qrsym-" + std::to_string(getpid()) + "-" + std::to_string(w->id) + "-" +
            std::to_string(w->temps++);
    if (temp->size() >= kPathRoom) {
        *why = CannotWrite(path, ENAMETOOLONG);
        return false;
    }
    std::memcpy(w->slot->path, temp->c_str(), temp->size() + 1);
    w->slot->phase = kCreating;
    if (g_ending) {
        w->slot->phase = kNoTemp;
        *why = "stopped by a signal";
        return false;
    }
    return true;
}

// Renames a complete temporary file to path and clears the slot.
bool CommitTemporary(const std::string& temp, const std::string& path, Worker* w,
                     std::string* why) {
    const bool ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        *why = CannotWrite(path, errno);
        unlink(temp.c_str());
    }
    w->slot->phase = kNoTemp;
    return ok;
}

// Writes the grid into fd and closes it; false with *why set.
bool WriteDescriptor(const Options& o, const ModuleGrid& grid, int fd, const std::string& path,
                     std::string* why) {
    std::FILE* out = fdopen(fd, "wb");
    if (out == nullptr) {
        *why = CannotWrite(path, errno);
        close(fd);
        return false;
    }
    errno = 0;
    bool ok = WriteForm(o, grid, out);
    const int err = errno != 0 ? errno : EIO;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) *why = CannotWrite(path, err);
    return ok;
}

// Writes an unnamed file in dir (O_TMPFILE) and gives it its name once it
// is complete: one change to the folder per file, which is what limits many
// threads writing into one folder, and nothing for a signal to remove.
// Returns 1 when written, -1 when it failed (*why set), 0 when the file
// system has no unnamed files or they cannot be linked.
int WriteUnnamed(const Options& o, const ModuleGrid& grid, const std::string& dir,
                 const std::string& path, Worker* w, std::string* why) {
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return 0;
        *why = CannotWrite(path, errno);
        return -1;
    }
    // A second descriptor keeps the file for the link after the writing
    // closes the first.
    const int keep = dup(fd);
    if (keep < 0) {
        *why = CannotWrite(path, errno);
        close(fd);
        return -1;
    }
    if (!WriteDescriptor(o, grid, fd, path, why)) {
        close(keep);
        return -1;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", keep);
    int result = 1;
    if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == ENOENT) {
            result = 0;  // no /proc to link through: named files instead
        } else if (errno != EEXIST) {
            *why = CannotWrite(path, errno);
            result = -1;
        } else {
            // An earlier file of that name is replaced through a named
            // temporary file and a rename, as with no unnamed files.
            std::string temp;
            result = -1;
            if (ArmTemporary(dir, path, w, &temp, why)) {
                if (linkat(AT_FDCWD, self, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    w->slot->phase = kTempExists;
                    if (CommitTemporary(temp, path, w, why)) result = 1;
                } else {
                    w->slot->phase = kNoTemp;
                    *why = CannotWrite(path, errno);
                }
            }
        }
    }
    close(keep);
    return result;
}

bool WriteSymbolFile(const Options& o, const ModuleGrid& grid, const std::string& path, Worker* w,
                     std::string* why) {
    const size_t slash = path.find_last_of('/');
    const std::string dir =
        slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
    if (dir != w->madeDir) {
        if (!MakeDirectories(dir, why)) return false;
        w->madeDir = dir;
        w->unnamedFiles = true;
    }
    if (w->unnamedFiles) {
        const int written = WriteUnnamed(o, grid, dir, path, w, why);
        if (written != 0) return written > 0;
        w->unnamedFiles = false;
    }
    int fd = -1;
    std::string temp;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        if (!ArmTemporary(dir, path, w, &temp, why)) return false;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        const int err = errno;
        w->slot->phase = fd >= 0 ? kTempExists : kNoTemp;
        errno = err;
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *why = CannotWrite(path, errno);
        return false;
    }
    if (!WriteDescriptor(o, grid, fd, path, why)) {
        unlink(temp.c_str());
        w->slot->phase = kNoTemp;
        return false;
    }
    return CommitTemporary(temp, path, w, why);
}

// ---- Symbols ---------------------------------------------------------------

// Encodes one record; the qrsym API encodes on any thread, so the workers
// run side by side. False with the reason, worded as for a single symbol.
bool EncodeRecord(const Options& o, const qrsym_options& options, const std::string& data,
                  ModuleGrid* grid, std::string* why) {
    qrsym_error_details details{};
    const int code = EncodeModuleGrid(options, data, grid, &details);
    if (code == QRSYM_OK) return true;
    Input input;
    input.bytes = data;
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
    const std::string path = ExpandNameTemplate(o.output, r, total);
    if (o.sideInches > 0) {
        Options sized = o;
        std::string report;
        return ChooseModuleSize(&sized, std::max(grid.width, grid.height), &report, why) &&
               WriteSymbolFile(sized, grid, path, w, why);
    }
    return WriteSymbolFile(o, grid, path, w, why);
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
    if (!o.gs1) {
        if (!EncodeRecord(o, options, *data, grid, why)) return false;
    } else {
        // The library's GS1 warnings are kept with the record and reported
        // in order, each once.
        qrsym_options own = options;
        own.warning = [](void* context, const char* sentence) {
            static_cast<std::vector<std::string>*>(context)->push_back(sentence);
        };
        own.warning_context = &slot->warnings;
        if (!EncodeRecord(o, own, *data, grid, why)) return false;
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
        std::vector<TempSlot> temps(static_cast<size_t>(workers));
        InstallSignalCleanup(&temps);
        std::vector<std::thread> threads;
        {
            EndingSignalsBlocked blocked;
            for (int i = 0; i < workers; ++i)
                threads.emplace_back(
                    [this, i, &temps] { Work(i, &temps[static_cast<size_t>(i)]); });
        }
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
    void Work(int id, TempSlot* temp) {
        Worker w;
        w.id = id;
        w.slot = temp;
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
    const int workers = o.jobs > 0 ? o.jobs : ProcessorCount();
    // The most data any symbol takes: 7089 digits in a version 40 QR Code at
    // level L, 35 in Micro QR M4. GS1 data loses its brackets on the way.
    const size_t largest = o.micro ? 35 : 7089;
    const size_t limit = o.gs1 ? 2 * largest : largest;
    RecordReader reader(in, o.batchCsv, limit);
    // --csv-header: the first row names the columns; the rows keep their
    // numbers in the file (the first data row is row 2).
    if (o.csvHeader) {
        Record header;
        if (reader.Next(&header) && total > 0) --total;
    }
    Pipeline pipeline(o, workers, total);
    const int status = pipeline.Run(&reader, workers);
    if (in != stdin) std::fclose(in);
    return status;
}

}  // namespace qrsym_cli
