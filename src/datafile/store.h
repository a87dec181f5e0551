// The record store: the only code that touches QUORVEL.DAT. It opens or
// creates the file, reads and writes 128-byte records by number, hands out
// record numbers (released records first), keeps the type lists and the free
// list, and checks every record before it is written. Every failure ends the
// program.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/records.h"

namespace quorvel::datafile {

// The program's directory followed by the name, found whatever its case.
std::string program_file_path(const std::string& name);

int open_data_file();
int close_data_file();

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
