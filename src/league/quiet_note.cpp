// The quiet note's bytes: the tag, the numbers and names in a fixed order,
// the CRC-32 of all before it (zlib's).
#include "league/quiet_note.h"

#include <zlib.h>

#include <cstring>

namespace quorvel::league {

namespace {

constexpr char k_tag[4] = {'Q', 'V', 'Q', '1'};
// The checksum closes the note and does not cover itself: writing takes it over everything put so
// far, and reading takes it over all but these last four bytes.
constexpr std::size_t k_crc_size = 4;

std::uint32_t crc_of(const char* bytes, std::size_t size) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

template <class Number>
void put(std::string& bytes, Number value) {
    // This copies the number's memory as it stands, so the argument's type decides how many bytes
    // go out. That is why sizes are cast to 32 bits first, and why each put needs a take of the
    // same type.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void put_text(std::string& bytes, const std::string& text) {
    put(bytes, static_cast<std::uint32_t>(text.size()));
    bytes += text;
}
void put_mark(std::string& bytes, const platform::FileMark& mark) {
    // Reader::take_mark lists the same five parts in the same order, and a change to one must be
    // made in the other.
    for (std::int64_t part : {mark.device, mark.inode, mark.length, mark.modified_ns, mark.changed_ns})
        put(bytes, part);
}

// Takes the bytes in order; a take past the end leaves zeros and clears `whole`.
struct Reader {
    const std::string& bytes;
    // `at` never passes `end`, since it moves only after a check, so `end - at` cannot wrap
    // around.
    std::size_t end, at = sizeof k_tag;
    bool whole = true;

    template <class Number>
    Number take() {
        Number value {};
        if (end - at < sizeof value) {
            whole = false;
            return value;
        }
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string take_text() {
        const auto size = take<std::uint32_t>();
        // Comparing with what is left, rather than adding `size` to `at`, keeps a huge length from
        // overflowing.
        if (end - at < size) {
            whole = false;
            return {};
        }
        at += size;
        return bytes.substr(at - size, size);
    }
    platform::FileMark take_mark() {
        platform::FileMark mark;
        for (std::int64_t* part : {&mark.device, &mark.inode, &mark.length, &mark.modified_ns, &mark.changed_ns})
            *part = take<std::int64_t>();
        return mark;
    }
    // A count of entries of at least `least` bytes each that the bytes can hold.
    std::uint32_t take_count(std::size_t least) {
        const auto count = take<std::uint32_t>();
        // Bounding the count before the caller resizes a vector keeps a nonsense count from
        // claiming memory. With 100 bytes left and entries of at least 44, a count of 2 passes and
        // 3 does not.
        if (count > (end - at) / least) whole = false;
        return whole ? count : 0;
    }
};

} // namespace

std::string note_bytes(const QuietNote& note) {
    std::string bytes(k_tag, sizeof k_tag);
    put(bytes, note.changes);
    put(bytes, note.resend_at);
    put(bytes, note.marked_ns);
    put_text(bytes, note.state_name);
    put_mark(bytes, note.state_mark);
    put_text(bytes, note.ledger_name);
    put_mark(bytes, note.ledger_mark);
    put(bytes, static_cast<std::uint32_t>(note.inboxes.size()));
    for (const NotedFolder& inbox : note.inboxes) {
        put_text(bytes, inbox.path);
        put_mark(bytes, inbox.mark);
    }
    put(bytes, static_cast<std::uint32_t>(note.tidings.size()));
    for (const std::string& player : note.tidings) put_text(bytes, player);
    put(bytes, crc_of(bytes.data(), bytes.size()));
    return bytes;
}

std::optional<QuietNote> note_of_bytes(const std::string& bytes) {
    // The size test must come first: it covers the memcmp and keeps the subtraction below from
    // wrapping.
    if (bytes.size() < sizeof k_tag + k_crc_size || std::memcmp(bytes.data(), k_tag, sizeof k_tag) != 0)
        return std::nullopt;
    const std::size_t end = bytes.size() - k_crc_size;
    std::uint32_t crc;
    std::memcpy(&crc, bytes.data() + end, k_crc_size);
    if (crc != crc_of(bytes.data(), end)) return std::nullopt;
    Reader in {bytes, end};
    QuietNote note;
    note.changes = in.take<std::uint32_t>();
    note.resend_at = in.take<std::int64_t>();
    note.marked_ns = in.take<std::int64_t>();
    note.state_name = in.take_text();
    note.state_mark = in.take_mark();
    note.ledger_name = in.take_text();
    note.ledger_mark = in.take_mark();
    // The smallest entry is 44 bytes: a four-byte length for an empty path and five eight-byte
    // mark parts.
    note.inboxes.resize(in.take_count(4 + 5 * 8));
    for (NotedFolder& inbox : note.inboxes) {
        inbox.path = in.take_text();
        inbox.mark = in.take_mark();
    }
    note.tidings.resize(in.take_count(4));
    for (std::string& player : note.tidings) player = in.take_text();
    // Failed takes are judged only here, once for all, and bytes left over before the checksum
    // also make it no note.
    if (!in.whole || in.at != end) return std::nullopt;
    return note;
}

} // namespace quorvel::league
