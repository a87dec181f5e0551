// The records of QUORVEL.DAT: every type is exactly 128 bytes with its
// fields at fixed offsets, little-endian, and moves between memory and the
// file as a whole. The static_asserts below pin every offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvel {

// Makes the memory layout of plain structs the file format itself, which is why byte order, field
// sizes and field order all matter here. The full records share their first 12 bytes and refer to
// one another by 16-bit record numbers, while the header keeps a head and a tail for each record
// type. A type's value is at once what the file stores, the index into those lists and the index
// into k_fillers. A change to a struct therefore has to be carried through its filler, its
// k_fillers entry and its asserts together, and files already written would still have the old
// layout.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the data file is little-endian");

constexpr int k_record_size = 128;
// The largest value of the std::int16_t fields that hold record numbers.
constexpr int k_highest_record = 32767;
constexpr int k_slot_count = 24;
// The one bit of a 16-bit word that no number up to k_highest_record (0x7FFF) uses, so mark and
// number share a slot: 0x8005 is the mark with 5.
constexpr std::uint16_t k_challenge_mark = 0x8000; // a slot naming a challenge
constexpr int k_current_version = 15;

// The values are stored in files and index arrays, so existing ones must not be renumbered.
enum RecordType : std::int16_t {
    type_header = 0,
    type_player = 1,
    type_challenge = 2,
    type_game = 3,
    type_move = 4,
    type_note = 5,
    type_free = 6,
};
// Sizes both list arrays in the header: an eighth type would lengthen each by 2 bytes and push
// daily_minutes from offset 42 to 46.
constexpr int k_type_count = 7;

// Time fields are 32 bits on disk; they are read as unsigned so that the
// program keeps counting after January 2038.
using StoredTime = std::uint32_t;

// The 12 bytes with which the records begin. PlayerRecord calls the time last_on, but it lies at
// the same offset 8.
struct RecordPrefix {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
};

struct HeaderRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    // Indexed by RecordType, like list_tail: for games the head is list_head[3] at offset 12 + 6 =
    // 18 and the tail list_tail[3] at 26 + 6 = 32.
    std::int16_t list_head[k_type_count];
    std::int16_t list_tail[k_type_count];
    std::int16_t reserved_40;
    std::int16_t daily_minutes;
    std::int16_t idle_minutes;
    std::int16_t max_games;
    std::int16_t keep_days;
    // Reserved words in the layout; a file whose changes are counted keeps
    // the count here, low word first (datafile/store.h). 0 in any other.
    std::uint16_t change_count[2];
    std::int16_t reserved_54;
    StoredTime reserved_time;
    std::uint32_t loops_per_second;
    std::int16_t file_version;
    std::uint16_t comm_base;
    std::int16_t comm_irq;
    std::int16_t upgrade_pending;
    char filler[56];
};

// option_bits of a player
constexpr std::int16_t k_show_captured = 0x0002;
// Each option is a bit of its own, so they combine: this one with k_black_and_white gives 0x000C.
constexpr std::int16_t k_refuses_challenges = 0x0004;
constexpr std::int16_t k_black_and_white = 0x0008;

struct PlayerRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime last_on;
    std::int16_t user_number;
    std::int16_t games_won;
    std::int16_t games_lost;
    std::int16_t games_drawn;
    std::int16_t minutes_today;
    std::int16_t option_bits;
    std::int16_t blink_delay;
    std::uint8_t reserved_26[4];
    // Unsigned, unlike the other record numbers, because k_challenge_mark takes the top bit. The
    // 24 slots fill 48 bytes, from 30 up to the name at 78.
    std::uint16_t slots[k_slot_count];
    // Room for 30 characters and a NUL. log_player_event reads no further than this size and does
    // not count on the NUL being there.
    char name[31];
    char piece_chars[5];
    std::uint8_t reserved_114[2];
    char team_identifiers[5];
    char filler[7];
};

struct ChallengeRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    std::int16_t challenger;
    std::int16_t challengee;
    std::int16_t answer;
    std::int16_t game_record;
    // The four 16-bit fields before it end at offset 20, a multiple of four, so the compiler adds
    // no padding here.
    StoredTime answer_time;
    char colour_choice;
    char toss_result;
    char challenger_name[31];
    char challengee_name[31];
    char filler[40];
};

struct GameRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    std::int16_t first_move_record;
    std::int16_t red_number;
    std::int16_t black_number;
    std::int16_t closed;
    std::int16_t reserved_20;
    std::int16_t move_count;
    std::int16_t reserved_24;
    // log_game_end reads 1 and 4 as won by black, 2 and 8 as won by red, 16 as a draw, and
    // anything else as no result.
    std::int16_t result;
    std::int16_t game_number;
    std::int16_t note_chains[4];
    std::int16_t draw_state;
    StoredTime started_time;
    StoredTime ended_time;
    char to_move;
    // In red's orientation: save_view turns a black player's view back before it is stored here.
    // Single bytes need no alignment, so the board can start at the odd offset 49.
    std::uint8_t board[64];
    char filler[15];
};

// One move: the start square, whether it captured, up to 12 landing squares.
struct MoveEntry {
    // No step count is kept. take_turn stops at the first 0 among the landing squares, so places
    // that are not used have to be zero.
    std::uint8_t start_square;
    std::uint8_t capture_flag;
    std::uint8_t landing_squares[12];
};

// Eight entries of 14 bytes are 112, which with the 16 bytes before them fill the record exactly.
constexpr int k_moves_per_record = 8;

// The one full record type without a filler. It has no byte to spare, so a wider MoveEntry would
// mean fewer moves in each record.
struct MoveRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    std::int16_t entry_count;
    std::int16_t next_move_record;
    MoveEntry move_entries[k_moves_per_record];
};

constexpr int k_note_length = 70;

struct NoteRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    std::int16_t next_note;
    std::int16_t game_record;
    std::int16_t chain_index;
    // 70 characters and the terminator run from offset 18 to 88, which puts `mark` at 89.
    char text[k_note_length + 1];
    char mark;        // "M", written with the filler but not checked
    char filler[38];
};

// Nothing but the prefix and filler: 12 + 116 = 128.
struct FreeRecord {
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    char filler[116];
};

// A record read before its type is known: the common prefix, the rest as
// bytes.
struct AnyRecord {
    // These fields repeat RecordPrefix one for one, so record_type can be read here whatever the
    // record turns out to be.
    std::int16_t record_number;
    std::int16_t record_type;
    std::int16_t next_record;
    std::int16_t prev_record;
    StoredTime stamp_time;
    std::uint8_t body[116];
};

// The filler of each type: where it starts, how long it is, its letter.
struct Filler {
    int offset;
    int length;
    char letter;
};
// In RecordType order. Offset and length add up to 128 in each entry that has a filler, as in 113
// + 15 for a game; the entry for moves is all zero.
constexpr Filler k_fillers[k_type_count] = {
    {72, 56, 'H'}, {121, 7, 'P'}, {88, 40, 'C'}, {113, 15, 'G'}, {0, 0, 0}, {90, 38, 'M'}, {12, 116, 'F'},
};

// Fills a record's filler with its letter.
template <class Record>
void set_filler(Record& record, RecordType type) {
    // Only the size is checked here. Nothing ties `type` to Record, so the caller must pass the
    // two that belong together.
    static_assert(sizeof(Record) == k_record_size);
    const Filler& f = k_fillers[type];
    // For a game this writes 15 times 'G' at offsets 113 to 127; for type_move the length is 0 and
    // nothing is written.
    std::memset(reinterpret_cast<char*>(&record) + f.offset, f.letter, static_cast<std::size_t>(f.length));
}

// The common prefix
static_assert(sizeof(RecordPrefix) == 12);
static_assert(offsetof(RecordPrefix, record_type) == 2 && offsetof(RecordPrefix, next_record) == 4 &&
              offsetof(RecordPrefix, prev_record) == 6 && offsetof(RecordPrefix, stamp_time) == 8);

// HeaderRecord
static_assert(sizeof(HeaderRecord) == k_record_size);
static_assert(offsetof(HeaderRecord, stamp_time) == 8);
static_assert(offsetof(HeaderRecord, list_head) == 12);
static_assert(offsetof(HeaderRecord, list_tail) == 26);
static_assert(offsetof(HeaderRecord, reserved_40) == 40);
static_assert(offsetof(HeaderRecord, daily_minutes) == 42);
static_assert(offsetof(HeaderRecord, idle_minutes) == 44);
static_assert(offsetof(HeaderRecord, max_games) == 46);
static_assert(offsetof(HeaderRecord, keep_days) == 48);
// 50 is not a multiple of four, so a single 32-bit count would be moved to 52; two 16-bit words
// keep the place.
static_assert(offsetof(HeaderRecord, change_count) == 50);
static_assert(offsetof(HeaderRecord, reserved_54) == 54);
// reserved_54 fills the two bytes that bring this 32-bit time to a multiple of four.
static_assert(offsetof(HeaderRecord, reserved_time) == 56);
static_assert(offsetof(HeaderRecord, loops_per_second) == 60);
static_assert(offsetof(HeaderRecord, file_version) == 64);
static_assert(offsetof(HeaderRecord, comm_base) == 66);
static_assert(offsetof(HeaderRecord, comm_irq) == 68);
static_assert(offsetof(HeaderRecord, upgrade_pending) == 70);
static_assert(offsetof(HeaderRecord, filler) == 72);

// PlayerRecord
static_assert(sizeof(PlayerRecord) == k_record_size);
static_assert(offsetof(PlayerRecord, last_on) == 8);
static_assert(offsetof(PlayerRecord, user_number) == 12);
static_assert(offsetof(PlayerRecord, games_won) == 14);
static_assert(offsetof(PlayerRecord, games_lost) == 16);
static_assert(offsetof(PlayerRecord, games_drawn) == 18);
static_assert(offsetof(PlayerRecord, minutes_today) == 20);
static_assert(offsetof(PlayerRecord, option_bits) == 22);
static_assert(offsetof(PlayerRecord, blink_delay) == 24);
static_assert(offsetof(PlayerRecord, reserved_26) == 26);
static_assert(offsetof(PlayerRecord, slots) == 30);
static_assert(offsetof(PlayerRecord, name) == 78);
static_assert(offsetof(PlayerRecord, piece_chars) == 109);
static_assert(offsetof(PlayerRecord, reserved_114) == 114);
static_assert(offsetof(PlayerRecord, team_identifiers) == 116);
static_assert(offsetof(PlayerRecord, filler) == 121);

// ChallengeRecord
static_assert(sizeof(ChallengeRecord) == k_record_size);
static_assert(offsetof(ChallengeRecord, challenger) == 12);
static_assert(offsetof(ChallengeRecord, challengee) == 14);
static_assert(offsetof(ChallengeRecord, answer) == 16);
static_assert(offsetof(ChallengeRecord, game_record) == 18);
static_assert(offsetof(ChallengeRecord, answer_time) == 20);
static_assert(offsetof(ChallengeRecord, colour_choice) == 24);
static_assert(offsetof(ChallengeRecord, toss_result) == 25);
static_assert(offsetof(ChallengeRecord, challenger_name) == 26);
static_assert(offsetof(ChallengeRecord, challengee_name) == 57);
static_assert(offsetof(ChallengeRecord, filler) == 88);

// GameRecord
static_assert(sizeof(GameRecord) == k_record_size);
static_assert(offsetof(GameRecord, first_move_record) == 12);
static_assert(offsetof(GameRecord, red_number) == 14);
static_assert(offsetof(GameRecord, black_number) == 16);
static_assert(offsetof(GameRecord, closed) == 18);
static_assert(offsetof(GameRecord, reserved_20) == 20);
static_assert(offsetof(GameRecord, move_count) == 22);
static_assert(offsetof(GameRecord, reserved_24) == 24);
static_assert(offsetof(GameRecord, result) == 26);
static_assert(offsetof(GameRecord, game_number) == 28);
static_assert(offsetof(GameRecord, note_chains) == 30);
static_assert(offsetof(GameRecord, draw_state) == 38);
static_assert(offsetof(GameRecord, started_time) == 40);
static_assert(offsetof(GameRecord, ended_time) == 44);
static_assert(offsetof(GameRecord, to_move) == 48);
static_assert(offsetof(GameRecord, board) == 49);
static_assert(offsetof(GameRecord, filler) == 113);

// MoveRecord and MoveEntry
static_assert(sizeof(MoveEntry) == 14);
// MoveEntry is made of bytes alone, so entries follow each other every 14 bytes without padding.
static_assert(offsetof(MoveEntry, capture_flag) == 1 && offsetof(MoveEntry, landing_squares) == 2);
static_assert(sizeof(MoveRecord) == k_record_size);
static_assert(offsetof(MoveRecord, entry_count) == 12);
static_assert(offsetof(MoveRecord, next_move_record) == 14);
static_assert(offsetof(MoveRecord, move_entries) == 16);

// NoteRecord
static_assert(sizeof(NoteRecord) == k_record_size);
static_assert(offsetof(NoteRecord, next_note) == 12);
static_assert(offsetof(NoteRecord, game_record) == 14);
static_assert(offsetof(NoteRecord, chain_index) == 16);
static_assert(offsetof(NoteRecord, text) == 18);
static_assert(offsetof(NoteRecord, mark) == 89);
static_assert(offsetof(NoteRecord, filler) == 90);

// FreeRecord
static_assert(sizeof(FreeRecord) == k_record_size);
static_assert(offsetof(FreeRecord, filler) == 12);

// AnyRecord
static_assert(sizeof(AnyRecord) == k_record_size);
static_assert(offsetof(AnyRecord, body) == 12);

} // namespace quorvel
