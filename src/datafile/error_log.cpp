// The evidence a damaged record leaves for the sysop before the visit ends
// (Store::file_error): a report appended to quorvel.er1 and, at the first
// failure, a byte copy of the data file in quorvel.er2. The log is a DOS
// text file: its lines end in CR LF.
#include "datafile/error_log.h"

#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/records.h"
#include "core/visit_stop.h"
#include "datafile/store.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quorvel::datafile {

namespace {

constexpr int k_dump_width = 16;
constexpr const char* k_error_log_name = "quorvel.er1";

// As ctime() writes it, without its line end: "Mon Nov 21 11:31:54 1988".
std::string date_text() { return local_time_text(platform::os().wall_time(), "%a %b %e %H:%M:%S %Y", ""); }

std::string report(const Worker& worker, int n, const char* text, const std::uint8_t* bytes) {
    std::string out = "\r\n" + date_text() + "\r\n";
    out += format("Error in record %d\r\n", n);
    out += format("%s\r\n", text);
    out += format("Menu path is ->%s<-\r\n", worker.menu_path ? worker.menu_path->c_str() : "");
    out += format("Current user is ->%s<-\r\n", worker.door ? worker.door->user_name : "");
    for (int line = 0; line < k_record_size; line += k_dump_width) {
        std::string characters;
        for (int i = line; i < line + k_dump_width; ++i) {
            out += format("%02x ", bytes[i]);
            characters += bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : '.';
        }
        out += "    " + characters + "\r\n";
    }
    return out;
}

} // namespace

void Store::file_error(int n, const char* text, const void* buffer) {
    // The action under way falls: the file and its copy stay as it found them.
    rollback();
    // A log that cannot be written does not keep the visit from ending, but
    // the sysop is told where it should have been.
    const std::string error_log = file_path(k_error_log_name);
    if (!platform::append_file(error_log, report(worker, n, text, static_cast<const std::uint8_t*>(buffer)))) {
        std::string notice = format("\r\n\r\nThe error log %s can't be written: %s\r\n", error_log.c_str(),
                                    platform::last_error_text().c_str());
        platform::os().console_write(notice.data(), notice.size());
    }
    // Records 0 up to the last whole one, as the file holds them now: read
    // straight from the file, so that a damaged record is copied as it is.
    int copy = platform::create_new_file(file_path("quorvel.er2"));
    if (copy >= 0) { // else a copy exists already, or none can be made
        std::uint8_t record[k_record_size];
        for (std::int64_t i = 0; i < record_count(); ++i) {
            std::int64_t offset = i * k_record_size;
            if (platform::read_at(fd_, offset, record, sizeof record) != k_record_size) break;
            platform::write_at(copy, offset, record, sizeof record); // evidence only: errors do not matter
        }
        platform::close_file(copy);
    }
    log_now(format("file error in record %d: %s", n, text));
    fatal_error(format("%s, aborting . . .", text));
}

void Store::log_line(const std::string& text) { log_line_in(directory_, text); }

void log_line_in(const std::string& directory, const std::string& text) {
    platform::append_file(platform::find_file(directory, k_error_log_name),
                          "\r\n" + date_text() + "  " + text + "\r\n");
}

} // namespace quorvel::datafile
