/*
 * Splits a batch input into numbered records, lines or two-field CSV rows, and builds each
 * record's file name. Both parsers read through one buffer and bound what they store, yet consume
 * the whole record, so the next one starts at the right place. A malformed row still comes back as
 * a record, with its error set, so numbering goes on. The counting and same-name passes run
 * readers of their own over the stream and seek back, so they belong before the main reader starts
 * buffering.
 */
#include "batch_input.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qrsym_cli {

namespace {

constexpr size_t kBufferSize = 1 << 16;

// Appends c to a field unless it is already past the limit; a field that
// grows past it is marked by holding limit + 1 bytes.
inline void Keep(std::string* field, size_t limit, char c) {
    if (field->size() <= limit) field->push_back(c);
}

}  // namespace

RecordReader::RecordReader(std::FILE* in, bool csv, size_t limit)
    : in_(in), csv_(csv), limit_(limit), buffer_(kBufferSize) {}

int RecordReader::Get() {
    if (at_ == end_) {
        end_ = std::fread(buffer_.data(), 1, buffer_.size(), in_);
        at_ = 0;
        if (end_ == 0) {
            // A short read can be an error or the plain end; the flag stays set once an error is
            // seen.
            failed_ = failed_ || std::ferror(in_) != 0;
            return -1;
        }
    }
    return static_cast<unsigned char>(buffer_[at_++]);
}

// The caller may pass a record that held an earlier one, as the batch ring does by swapping, so
// old text and errors are cleared first.
bool RecordReader::Next(Record* record) {
    record->name.clear();
    record->data.clear();
    record->error.clear();
    return csv_ ? NextRow(record) : NextLine(record);
}

bool RecordReader::NextLine(Record* r) {
    // The line is found a buffer at a time; bytes past the limit (and room
    // for a CR before the line end) are skipped.
    bool any = false;
    size_t length = 0;  // the line's whole length
    for (;;) {
        if (at_ == end_) {
            if (Get() < 0) break;
            // Get refilled the buffer but also took a byte; step back so that the search sees it.
            --at_;
        }
        any = true;
        const char* start = buffer_.data() + at_;
        const void* nl = std::memchr(start, '\n', end_ - at_);
        const size_t n = nl != nullptr ? static_cast<const char*>(nl) - start : end_ - at_;
        // With limit 5, up to 7 bytes are kept: "12345" and CR fits and is not cut, while "123456"
        // and CR loses its CR and is still too long.
        if (r->data.size() <= limit_ + 1)
            r->data.append(start, std::min(n, limit_ + 2 - r->data.size()));
        at_ += n;
        length += n;
        if (nl != nullptr) {
            ++at_;
            break;
        }
    }
    // An empty line is a record with no data; only the end of the input with nothing read is none.
    if (!any) return false;
    r->number = ++count_;
    // The lengths match only if nothing was skipped, so a CR in the middle of a long line is not
    // taken for its end.
    if (length == r->data.size() && !r->data.empty() && r->data.back() == '\r') r->data.pop_back();
    r->cut = r->data.size() > limit_;
    if (r->cut) r->data.resize(limit_ + 1);
    return true;
}

bool RecordReader::NextRow(Record* r) {
    std::string* field = &r->name;
    int fields = 1;
    bool quoted = false;     // inside a quoted field
    bool wasQuoted = false;  // the field began with a quote
    bool stray = false;      // text after a closing quote, or a quote inside a bare field
    int c = Get();
    if (c < 0) return false;
    for (; c >= 0; c = Get()) {
        if (quoted) {
            if (c != '"') {
                Keep(field, limit_, static_cast<char>(c));
                continue;
            }
            // The byte after a quote decides: in "a""b" the pair gives one quote and the field
            // goes on; anything else closes it.
            c = Get();
            if (c == '"') {
                Keep(field, limit_, '"');
                continue;
            }
            quoted = false;
            if (c < 0) break;
        }
        if (c == ',') {
            ++fields;
            // The error string serves as scratch space here; a row with over two fields has it
            // overwritten by a message below.
            field = fields == 2 ? &r->data : &r->error;  // extra fields are only counted
            wasQuoted = false;
            continue;
        }
        if (c == '\n') break;
        if (c == '\r') {
            // A CR ends the row when an LF follows; otherwise it is data.
            int next = Get();
            if (next == '\n') break;
            Keep(field, limit_, '\r');
            if (next < 0) break;
            c = next;
        }
        if (c == '"') {
            if (field->empty() && !wasQuoted) {
                quoted = wasQuoted = true;
                continue;
            }
            stray = true;
        }
        if (wasQuoted && c != '"') stray = true;
        Keep(field, limit_, static_cast<char>(c));
    }
    r->number = ++count_;
    r->cut = r->data.size() > limit_;
    if (quoted) {
        r->error = "a quoted field is not closed before the end of the input";
    } else if (stray) {
        r->error = "a quote inside a field: quote the whole field and double the quotes in it";
    } else if (fields != 2) {
        r->error = std::to_string(fields) + (fields == 1 ? " field" : " fields") +
                   ", 2 (name,data) wanted";
    } else if (r->name.size() > limit_) {
        r->error = "the name is too long";
    }
    return true;
}

int64_t CountRecords(std::FILE* in, bool csv) {
    const long start = std::ftell(in);
    if (start < 0 || std::fseek(in, 0, SEEK_END) != 0) return -1;
    if (std::fseek(in, start, SEEK_SET) != 0) return -1;
    // Limit 0 stores next to nothing, yet line ends and quotes are parsed as in the real run, so
    // the counts agree.
    RecordReader reader(in, csv, 0);
    Record r;
    int64_t n = 0;
    while (reader.Next(&r)) ++n;
    std::clearerr(in);
    if (std::fseek(in, start, SEEK_SET) != 0) return -1;
    return n;
}

// False also when the input has no position to return to, so it does not prove the names distinct.
// The limit and total must match the run's, as both can change a name.
bool FindSameName(std::FILE* in, bool csv, size_t limit, bool header, const std::string& pattern,
                  int64_t total, uint64_t* first, uint64_t* second, std::string* name) {
    const long start = std::ftell(in);
    if (start < 0) return false;
    RecordReader reader(in, csv, limit);
    Record r;
    std::unordered_map<std::string, uint64_t> seen;
    bool same = false;
    while (!same && reader.Next(&r)) {
        // These records make no file, so their names cannot collide.
        if ((header && r.number == 1) || !r.error.empty() || r.data.empty()) continue;
        std::string path = ExpandNameTemplate(pattern, r, total);
        // Whole paths are compared, since different names can become one: "a/b" and "a:b" both
        // give "a_b".
        const auto made = seen.emplace(std::move(path), r.number);
        if (made.second) continue;
        same = true;
        *first = made.first->second;
        *second = r.number;
        *name = made.first->first;
    }
    std::clearerr(in);
    std::fseek(in, start, SEEK_SET);
    return same;
}

bool CheckNameTemplate(const std::string& pattern, bool csv, std::string* error) {
    bool apart = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        const char e = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (e == 'n' || (e == 's' && csv)) {
            apart = true;
        } else if (e == 's') {
            *error = "%s in -o names the CSV name: give --batch-format csv, or use %n";
            return false;
        } else if (e != '%') {
            *error = "-o '" + pattern + "': after % comes n (the number), s (the CSV name) or %";
            return false;
        }
        // Skips the escape's letter, so "%%n" is a literal percent and an n, not a number.
        ++i;
    }
    if (!apart) {
        *error = "-o '" + pattern + "' gives every symbol the same name: put %n" +
                 (csv ? " or %s" : "") + " in it, as in -o 'out/%n.png'";
        return false;
    }
    return true;
}

bool NameTemplateUses(const std::string& pattern, char escape) {
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[++i] == escape) return true;
    return false;
}

std::string ExpandNameTemplate(const std::string& pattern, const Record& record, int64_t total) {
    std::string name;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            name += pattern[i];
            continue;
        }
        const char e = pattern[++i];
        if (e == 'n') {
            std::string digits = std::to_string(record.number);
            // With a total of 120, record 7 becomes "007". An unknown total (-1) gives no padding,
            // and a number wider than the total keeps its digits.
            const size_t width = total > 0 ? std::to_string(total).size() : 0;
            if (digits.size() < width) name.append(width - digits.size(), '0');
            name += digits;
        } else if (e == 's') {
            name += SafeFileName(record.name);
        } else {
            name += e;
        }
    }
    return name;
}

std::string SafeFileName(const std::string& name) {
    std::string safe = name.substr(0, 200);
    for (char& c : safe) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("/\\<>:\"|?*", c) != nullptr) c = '_';
    }
    // A leading dot would hide the file or form "..": "../a" becomes "_.._a".
    if (safe.empty() || safe[0] == '.') safe.insert(safe.begin(), '_');
    return safe;
}

}  // namespace qrsym_cli
