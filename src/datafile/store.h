// The record store: the door's way to QUORVEL.DAT. It opens or
// creates the file, reads and writes 128-byte records by number, hands out
// record numbers (released records first), keeps the type lists and the free
// list, and checks every record before it is written. Every failure ends the
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/records.h"

namespace quorvel::datafile {

constexpr const char* k_data_file_name = "QUORVEL.DAT";

// The program's directory followed by the name, found whatever its case.
std::string program_file_path(const std::string& name);
// A file the program only reads (a help file, the bulletin): a regular file
// of the name in the program's directory when QUORVEL_DIR names another
// directory for the data (a link there is not followed: another node's user
// may have put it there), else the one installed beside the program, which
// is the sysop's and may be a link; "" when there is neither.
std::string program_text_path(const std::string& name);
// Reads at most `limit` bytes of that file, the data directory's copy
// without following a link; false when there is none.
bool read_program_text(const std::string& name, std::string& content, std::size_t limit);

// A normal visit holds the file alone from open to close (the visit lock):
// while another copy of the program has it, the open begins the visit to
// tell the caller that it waits, waits up to 10 seconds, then says that the
// game is busy and ends the run with 0. Holding it, the open rolls back an
// action that a killed copy left half done (journal.h). Every open removes
// the temporary files of copies killed while they made a file. The log-on
// notices take no visit lock: they share the action lock, waiting up to 2
// seconds for an action to end, and end with 0 and print nothing when they
// cannot have it or a journal says the file holds half an action. A missing
// file is created with the defaults, under its final name only once its
// header is durable.
enum class Access { visit, notices };
int open_data_file(Access access = Access::visit);
int close_data_file();

// Whole records in the file as the action sees it: length / 128.
std::int64_t record_count();
// A walk along one list of a damaged file may loop. Each record visited is
// counted with step(); a walk that has visited more records than the file
// holds has met a loop, which ends the program with an error report on the
// record at hand.
struct ListWalk {
    std::int64_t limit = record_count();
    std::int64_t visited = 0;
    void step(int n, const void* record);
};

int read_record_bytes(int n, void* buffer);
int write_record_bytes(int n, void* buffer);
int add_record_bytes(void* buffer);
void free_record(int n);
void check_before_write(int n, const void* buffer);
bool filler_is_intact(const void* buffer);
int reload_caller_record();

// Typed forms: any record struct of 128 bytes.
template <class Record>
int read_record(int n, Record& record) {
    static_assert(sizeof(Record) == k_record_size);
    return read_record_bytes(n, &record);
}
// n = -1 allocates a number; returns the number written.
template <class Record>
int write_record(int n, Record& record) {
    static_assert(sizeof(Record) == k_record_size);
    return write_record_bytes(n, &record);
}
template <class Record>
int add_record(Record& record) {
    static_assert(sizeof(Record) == k_record_size);
    return add_record_bytes(&record);
}

} // namespace quorvel::datafile
