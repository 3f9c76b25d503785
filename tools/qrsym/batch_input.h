// The input of a batch: one record per line, or name,data rows of CSV, read
// as a stream so that memory stays flat however long the input is; and the
// output file names made from them.
#ifndef QRSYM_TOOLS_BATCH_INPUT_H
#define QRSYM_TOOLS_BATCH_INPUT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qrsym_cli {

// One symbol's worth of input.
struct Record {
    uint64_t number = 0;  // 1-based line or row number
    std::string name;     // CSV: the first field
    std::string data;
    bool cut = false;   // the data goes on past its limit + 1 bytes kept, as a
                        // single symbol's input is cut
    std::string error;  // why the record cannot be a symbol ("" when it can)
};

class RecordReader {
   public:
    // Reads from in (not closed here). csv: RFC 4180 rows of two fields,
    // name and data, quoted with '"' where they hold commas, quotes or line
    // ends; otherwise each line is a record, without its "\n" or "\r\n".
    // Of data longer than limit bytes the first limit + 1 are kept and the
    // record is marked cut, as a single symbol's input is read.
    RecordReader(std::FILE* in, bool csv, size_t limit);

    // The next record; false at the end of the input or on a read error.
    bool Next(Record* record);

    // True when reading stopped on an error rather than the end.
    bool Failed() const { return failed_; }

   private:
    int Get();  // the next byte, or -1
    bool NextLine(Record* record);
    bool NextRow(Record* record);

    std::FILE* in_;
    bool csv_;
    size_t limit_;
    uint64_t count_ = 0;
    std::vector<char> buffer_;
    size_t at_ = 0;
    size_t end_ = 0;
    bool failed_ = false;
};

// Counts the records of a seekable input and rewinds it; -1 when the input
// cannot be rewound (a pipe or terminal), which leaves it unread.
int64_t CountRecords(std::FILE* in, bool csv);

// Reads the records of a seekable input and rewinds it: when two records
// that can be symbols (no error, some data) get the same file name from the
// pattern, true with their numbers and the name. The records are read as
// RecordReader(in, csv, limit) reads them; header: the first is not one.
bool FindSameName(std::FILE* in, bool csv, size_t limit, bool header, const std::string& pattern,
                  int64_t total, uint64_t* first, uint64_t* second, std::string* name);

// Checks an output name template: %n (the record number), %s (the CSV
// name) and %% (a '%') are its only escapes, and it names each record
// apart (%n or %s). False with *error set.
bool CheckNameTemplate(const std::string& pattern, bool csv, std::string* error);

// Whether the template holds the escape %<escape> (not a %% before it).
bool NameTemplateUses(const std::string& pattern, char escape);

// The file name for a record: %n zero-padded to the digits of total (when
// total > 0), %s the record's name made safe for a file name.
std::string ExpandNameTemplate(const std::string& pattern, const Record& record, int64_t total);

// A name usable as one file-name component: '/', '\\', control characters
// and the characters other systems refuse (<>:"|?*) become '_'; a name
// that is empty or begins with '.' gets a '_' in front; at most 200 bytes
// are kept.
std::string SafeFileName(const std::string& name);

}  // namespace qrsym_cli

#endif
