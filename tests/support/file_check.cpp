// The file checker and the journal reader of the tests.
#include "support/file_check.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>

#include "core/records.h"

namespace quorvel::testing {

namespace {

constexpr int k_header = 64;
// An entry is a four-byte record number followed by the 128 bytes saved for that record: 4 + 128 =
// 132.
constexpr int k_entry = 132;

// A stretch of a record in which every byte must be one letter. Each one in the table below runs
// to the record's end, as 72 + 56 = 128.
struct Filler {
    int offset;
    int length;
    char letter;
};
// By record type; moves have none.
const std::map<int, Filler> k_fillers = {{0, {72, 56, 'H'}},  {1, {121, 7, 'P'}}, {2, {88, 40, 'C'}},
                                         {3, {113, 15, 'G'}}, {5, {90, 38, 'M'}}, {6, {12, 116, 'F'}}};

// Copies the record out, so the bytes need no alignment. The caller must have checked that n lies
// within the file.
template <class Record>
Record at(const std::string& file, int n) {
    Record r;
    std::memcpy(&r, file.data() + static_cast<std::size_t>(n) * 128, 128);
    return r;
}

std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Leaves out bytes 60 to 63, where the checksum itself is stored, so the result is the same before
// and after it is written there. `end` must be at least 64, or the unsigned subtraction would
// wrap.
std::uint32_t crc_of(const std::string& journal, std::size_t end) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(journal.data()), 60);
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(journal.data()) + k_header, static_cast<uInt>(end - k_header)));
}

std::string text(const char* what, int n) { return std::string(what) + " (record " + std::to_string(n) + ")"; }

} // namespace

// Notes the type of every record first, then checks lists, games and slots against those types, so
// a number can be tested before its record is read. Faults are gathered; only a bad length returns
// at once, as no record could be placed.
std::vector<std::string> file_problems(const std::string& file) {
    std::vector<std::string> problems;
    auto problem = [&](const char* what, int n) { problems.push_back(text(what, n)); };
    if (file.size() < 128 || file.size() % 128 != 0) return {"length " + std::to_string(file.size())};
    const int count = static_cast<int>(file.size() / 128);
    const auto header = at<HeaderRecord>(file, 0);
    if (header.record_number != 0 || header.record_type != 0) problem("header", 0);

    // -1 stays for a record whose number or type is wrong, so that no list, chain or slot accepts
    // it.
    std::vector<int> type(count, -1);
    for (int n = 0; n < count; ++n) {
        const auto r = at<AnyRecord>(file, n);
        if (n > 0 && (r.record_number != n || r.record_type < 1 || r.record_type > 6)) {
            problem("number or type", n);
            continue;
        }
        type[n] = r.record_type;
        if (n > 0 && (r.next_record == n || r.prev_record == n)) problem("links to itself", n);
        auto f = k_fillers.find(r.record_type);
        if (f != k_fillers.end())
            for (int i = f->second.offset; i < f->second.offset + f->second.length; ++i)
                if (file[static_cast<std::size_t>(n) * 128 + i] != f->second.letter) {
                    problem("filler", n);
                    break;
                }
    }

    // The lists.
    for (int t = 1; t <= 6; ++t) {
        std::vector<int> forward;
        int previous = 0;
        // The size limit ends the walk when the links form a circle. With 3 records and links 1,
        // 2, 1 the walk gathers 1, 2, 1, 2 and stops; the set below then holds 2 numbers against
        // 4, which shows the loop.
        for (int n = header.list_head[t]; n != 0 && forward.size() <= static_cast<std::size_t>(count);) {
            if (n < 0 || n >= count || type[n] != t) {
                problem("list reaches a record of another type", n);
                break;
            }
            // `previous` starts at 0, so a list's first record must have no backward link and an
            // empty list must have a tail of 0.
            if (at<AnyRecord>(file, n).prev_record != previous) problem("backward link differs", n);
            forward.push_back(n);
            previous = n;
            n = at<AnyRecord>(file, n).next_record;
        }
        if (previous != header.list_tail[t]) problem("list does not end at its tail", header.list_tail[t]);
        std::set<int> on_list(forward.begin(), forward.end());
        if (on_list.size() != forward.size()) problem("list loops", t);
        for (int n = 1; n < count; ++n)
            if (type[n] == t && !on_list.count(n)) problem("on no list", n);
    }

    // Games: their numbers, their moves and notes.
    std::set<int> reached;
    int position = 0;
    for (int g = header.list_head[type_game]; g > 0 && g < count && type[g] == type_game;) {
        const auto game = at<GameRecord>(file, g);
        if (game.game_number != ++position) problem("game number is not its place", g);
        int moves = 0;
        for (int m = game.first_move_record; m != 0;) {
            // `reached` spans all games and both kinds of chain, so a block shared by two games is
            // a fault, and a chain that runs in a circle ends at its first repeated block.
            if (m < 0 || m >= count || type[m] != type_move || reached.count(m)) {
                problem("move chain reaches no fresh move block", g);
                break;
            }
            reached.insert(m);
            const auto block = at<MoveRecord>(file, m);
            moves += block.entry_count;
            m = block.next_move_record;
        }
        if (moves != game.move_count) problem("move_count differs from the moves stored", g);
        for (int c = 0; c < 4; ++c) {
            for (int m = game.note_chains[c]; m != 0;) {
                if (m < 0 || m >= count || type[m] != type_note || reached.count(m)) {
                    problem("note chain reaches no fresh note", g);
                    break;
                }
                reached.insert(m);
                const auto note = at<NoteRecord>(file, m);
                if (note.game_record != g) problem("note of another game", m);
                m = note.next_note;
            }
        }
        g = game.next_record;
    }
    for (int n = 1; n < count; ++n)
        if ((type[n] == type_move || type[n] == type_note) && !reached.count(n)) problem("reached by no game", n);

    // Slots.
    std::map<int, PlayerRecord> players; // by user number
    for (int n = 1; n < count; ++n)
        if (type[n] == type_player) players[at<PlayerRecord>(file, n).user_number] = at<PlayerRecord>(file, n);
    std::set<std::pair<int, int>> holds; // (user, game) held directly or through an accepted challenge
    std::set<int> held_challenges;
    for (const auto& [user, player] : players) {
        for (std::uint16_t slot : player.slots) {
            if (slot == 0) continue;
            // A slot holds a record number, with a mark added when it names a challenge. The mark
            // must come off before the number can index `type`.
            const int n = slot & ~k_challenge_mark;
            if (slot & k_challenge_mark) {
                if (n >= count || type[n] != type_challenge) {
                    problem("slot names no challenge", player.record_number);
                    continue;
                }
                const auto c = at<ChallengeRecord>(file, n);
                if (c.challenger != user && c.challengee != user) problem("slot names another's challenge", n);
                held_challenges.insert(n);
                // An accepted challenge counts as holding the game it names, so a running game is
                // not reported missing for a player whose slot still has the challenge.
                if (c.answer == 'A') holds.insert({user, c.game_record});
            } else {
                if (n >= count || type[n] != type_game) {
                    problem("slot names no game", player.record_number);
                    continue;
                }
                const auto game = at<GameRecord>(file, n);
                if (game.red_number != user && game.black_number != user) problem("slot names another's game", n);
                if (game.closed != 0) problem("slot names a closed game", n);
                holds.insert({user, n});
            }
        }
    }
    for (int n = 1; n < count; ++n) {
        if (type[n] == type_challenge && !held_challenges.count(n)) problem("challenge in nobody's slots", n);
        if (type[n] != type_game) continue;
        const auto game = at<GameRecord>(file, n);
        if (game.closed != 0) continue;
        const bool red = holds.count({game.red_number, n}) > 0;
        const bool black = holds.count({game.black_number, n}) > 0;
        // A running game needs a hold by each player who has a record in this file; a number
        // without one is passed over. Once there is a result one holder is enough, and with none
        // the game must be closed.
        if (game.result == 0) {
            if ((players.count(game.red_number) && !red) || (players.count(game.black_number) && !black))
                problem("running game missing from a player's slots", n);
        } else if (!red && !black) {
            problem("ended game held by nobody yet not closed", n);
        }
    }
    return problems;
}

// Overwrites each time with four zero bytes in a copy, so the length and the other bytes stay
// comparable.
std::string without_times(const std::string& file) {
    std::string result = file;
    auto blank = [&](std::size_t at) {
        if (at + 4 <= result.size()) result.replace(at, 4, 4, '\0');
    };
    for (std::size_t n = 1; (n + 1) * 128 <= file.size(); ++n) {
        const std::size_t base = n * 128;
        blank(base + offsetof(AnyRecord, stamp_time));
        const auto record = at<AnyRecord>(file, static_cast<int>(n));
        if (record.record_type == type_game) {
            blank(base + offsetof(GameRecord, started_time));
            blank(base + offsetof(GameRecord, ended_time));
        } else if (record.record_type == type_challenge) {
            blank(base + offsetof(ChallengeRecord, answer_time));
        }
    }
    return result;
}

// The order makes each read possible: the length is tested before the header's fields, and the
// entries' end before the checksum over them. Only version 1 can be hot here. Two entries need at
// least 64 + 2 * 132 = 328 bytes.
JournalKind journal_kind(const std::string& journal, const std::string& file) {
    if (journal.empty()) return JournalKind::none;
    if (journal.size() < k_header || journal.compare(0, 8, "QVJOURNL") != 0 || u32(journal, 8) != 1)
        return JournalKind::spent;
    const std::size_t end = k_header + static_cast<std::size_t>(u32(journal, 12)) * k_entry;
    if (journal.size() < end || crc_of(journal, end) != u32(journal, 60)) return JournalKind::spent;
    // The journal keeps a copy of the four bytes at 8 in its data file; if they differ, its images
    // must not go into this file.
    if (file.size() < 128 || u32(journal, 24) != u32(file, 8)) return JournalKind::spent;
    return JournalKind::hot;
}

std::string rolled_back(const std::string& file, const std::string& journal) {
    if (journal_kind(journal, file) != JournalKind::hot) return file;
    std::string result = file;
    long long length;
    std::memcpy(&length, journal.data() + 16, 8);
    for (std::uint32_t i = 0; i < u32(journal, 12); ++i) {
        const std::size_t entry = k_header + static_cast<std::size_t>(i) * k_entry;
        const std::size_t offset = static_cast<std::size_t>(u32(journal, entry)) * 128;
        if (result.size() < offset + 128) result.resize(offset + 128, '\0');
        result.replace(offset, 128, journal, entry + 4, 128);
    }
    // Comes last, to cut off records the action added. From 640 bytes, with a saved length of 384
    // and an image of record 2, bytes 256 to 383 are put back and the two records after them go.
    result.resize(static_cast<std::size_t>(length), '\0');
    return result;
}

// Builds the layout that `journal_kind` and `rolled_back` read. `file` must have at least 12
// bytes, `name` at most 32 so that it ends before the checksum at 60, and each image exactly 128,
// or the entries after it would shift.
std::string hot_journal(const std::string& file, const std::map<int, std::string>& images, long long length,
                        const std::string& name, unsigned version) {
    std::string journal(k_header, '\0');
    journal.replace(0, 8, "QVJOURNL");
    const std::uint32_t entries = static_cast<std::uint32_t>(images.size());
    std::memcpy(&journal[8], &version, 4);
    std::memcpy(&journal[12], &entries, 4);
    std::memcpy(&journal[16], &length, 8);
    journal.replace(24, 4, file, 8, 4);
    journal.replace(28, name.size(), name);
    for (const auto& [n, image] : images) {
        std::string entry(k_entry, '\0');
        const std::uint32_t number = static_cast<std::uint32_t>(n);
        std::memcpy(&entry[0], &number, 4);
        entry.replace(4, 128, image);
        journal += entry;
    }
    const std::uint32_t crc = crc_of(journal, journal.size());
    std::memcpy(&journal[60], &crc, 4);
    return journal;
}

// Appends a count and then, for each file, 40 bytes of name and length with the old contents
// straight after; a file of 10 bytes takes 50. A name may have at most 32 bytes, as the length
// sits at 32.
std::string with_old_files(std::string journal,
                           const std::vector<std::pair<std::string, std::optional<std::string>>>& files) {
    const std::uint32_t version = 2, count = static_cast<std::uint32_t>(files.size());
    std::memcpy(&journal[8], &version, 4);
    journal.append(reinterpret_cast<const char*>(&count), 4);
    for (const auto& [name, old] : files) {
        std::string entry(40, '\0');
        entry.replace(0, name.size(), name);
        // -1 tells a file that did not exist from an empty one, whose length is 0.
        const std::int64_t length = old ? static_cast<std::int64_t>(old->size()) : -1;
        std::memcpy(&entry[32], &length, 8);
        journal += entry + old.value_or("");
    }
    // The given journal's checksum no longer fits once the version has changed and the files are
    // added.
    const std::uint32_t crc = crc_of(journal, journal.size());
    std::memcpy(&journal[60], &crc, 4);
    return journal;
}

} // namespace quorvel::testing
