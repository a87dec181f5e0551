// The checks, in the order a reader of the report wants them: the file and
// its header, each record by itself, the type lists, then what the records
// say of each other (slots, move histories, note chains, boards).
#include "tools/check_file.h"

#include <cstring>

#include "core/format.h"
#include "datafile/store.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/notation.h"

namespace quorvel::tools {

namespace {

// Indexed by record type. The header's entry is empty because find_faults starts its list checks
// at type_player.
const char* const k_list_names[k_type_count] = {"", "player", "challenge", "game", "move", "note", "free"};

// Carries one image through the passes that find_faults runs. Each pass appends to `faults` and
// goes on, so one report can hold many faults. The marks in `list_of`, `owner`, `in_a_slot` and
// `lists_sound` are left by earlier passes for later ones to read. The image is held by reference
// and must outlive the checker.
struct Checker {
    const DataImage& image;
    const std::vector<std::int16_t> types; // by record: the passes below read these, not the file
    std::vector<Fault> faults;
    std::vector<int> list_of;    // record -> the type list it was met on, 0 for none
    std::vector<int> owner;      // move or note record -> the game whose chain reaches it
    std::vector<bool> in_a_slot; // challenge record -> some player's slot names it
    // Cleared by check_list for a list of any type, not only the game list; check_games reads it
    // before it trusts the order of the games.
    bool lists_sound = true;

    // Members are initialised in the order they are declared, not the order written here: `types`
    // has to stay declared ahead of `list_of`, and `list_of` ahead of the two vectors sized from
    // it.
    explicit Checker(const DataImage& i)
        : image(i), types(record_types(i)), list_of(types.size(), 0), owner(list_of.size(), 0),
          in_a_slot(list_of.size(), false) {}

    void fault(int record, std::string text) { faults.push_back({record, std::move(text), false}); }
    // Differs from fault() only in the last field, which marks the fault as one of the type lists
    // or of what they rest on: a record's type and its links.
    void list_fault(int record, std::string text) { faults.push_back({record, std::move(text), true}); }

    // There is no range check, so callers pass numbers from a loop below image.count() or ones
    // that image.holds() has accepted.
    int type_of(int n) const { return types[static_cast<std::size_t>(n)]; }
    // The header's type counts as unknown here: it belongs to record 0 alone, and the callers ask
    // about records from 1 up.
    bool known_type(int n) const {
        const int t = type_of(n);
        return t > type_header && t < k_type_count;
    }

    void check_header();
    void check_records();
    void check_list(int t);
    void check_players();
    void check_challenges();
    void check_games();
    void check_unowned();
    void check_moves(int n, const GameRecord& game);
    void check_notes(int n, const GameRecord& game);
    void check_board(int n, const GameRecord& game);
};

// None of these faults stops the later passes. A file of another version still has its lists
// walked, which is why the message warns about what they will say.
void Checker::check_header() {
    const HeaderRecord h = image.header();
    AnyRecord as_any = image.record<AnyRecord>(0);
    if (h.record_number != 0 || h.record_type != type_header)
        fault(0, format("record 0 is no header: it carries number %d and type %d", h.record_number, h.record_type));
    else if (!datafile::filler_is_intact(&as_any))
        fault(0, "the header's filler is damaged");
    if (h.file_version != k_current_version)
        fault(0, format("the file is of version %d, not %d: its lists cannot be trusted until it is upgraded",
                        h.file_version, k_current_version));
    if (h.upgrade_pending != 0) fault(0, "the header asks for the games to be renumbered");
    if (image.view().size() % k_record_size != 0)
        fault(0, format("the file ends in a partial record of %zu bytes", image.view().size() % k_record_size));
}

// Record 0 is left out because check_header deals with it. A record of unknown type gets no filler
// or link check, since no list claims it.
void Checker::check_records() {
    for (int n = 1; n < image.count(); ++n) {
        const AnyRecord r = image.record<AnyRecord>(n);
        if (r.record_number != n) fault(n, format("record %d carries the number %d", n, r.record_number));
        if (!known_type(n)) {
            list_fault(n, format("record %d has no known type (%d)", n, r.record_type));
            continue;
        }
        if (!datafile::filler_is_intact(&r)) fault(n, format("record %d (%s) has a damaged filler", n, type_name(r.record_type).c_str()));
        if (r.next_record == n || r.prev_record == n) list_fault(n, format("record %d links to itself", n));
    }
}

// Walks one type's list from the header's head by the forward links, marking what it meets, and
// then looks for records of that type that the walk missed. It stops at the first link it cannot
// follow.
void Checker::check_list(int t) {
    const HeaderRecord h = image.header();
    const char* list = k_list_names[t];
    // Zero stands for no record, so the first record has to link back to 0, and an empty list
    // needs a tail of 0 in the header.
    int previous = 0;
    bool whole = true;
    for (int n = h.list_head[t]; n != 0;) {
        if (!image.holds(n)) {
            // The fault is put on the record that holds the bad link. When the head itself is bad,
            // `previous` is still 0 and the fault falls on the header.
            list_fault(previous, format("the %s list leads to record %d, which is not in the file", list, n));
            whole = false;
            break;
        }
        if (type_of(n) != t) {
            list_fault(n, format("the %s list leads to record %d, which is %s", list, n, type_name(type_of(n)).c_str()));
            whole = false;
            break;
        }
        // The type test above lets only records of type t be marked t, so finding the mark here
        // means that this same walk has already met the record. Without this test a looped list
        // would never end.
        if (list_of[static_cast<std::size_t>(n)] == t) {
            list_fault(n, format("the %s list loops back to record %d", list, n));
            whole = false;
            break;
        }
        list_of[static_cast<std::size_t>(n)] = t;
        const RecordPrefix r = image.record<RecordPrefix>(n);
        // A wrong back link is reported but the walk goes on, since only next_record decides where
        // it leads.
        if (r.prev_record != previous)
            list_fault(n, format("record %d links back to record %d, but comes after record %d in the %s list", n,
                            r.prev_record, previous, list));
        previous = n;
        n = r.next_record;
    }
    // After a break `previous` is merely the last good record, so comparing it with the tail would
    // add a second, misleading fault.
    if (whole && h.list_tail[t] != previous)
        list_fault(0, format("the %s list ends at record %d, but the header names record %d as its last", list, previous,
                        h.list_tail[t]));
    // Records beyond a break are strays too. If a list runs 3, 7, 9 and the link in 7 is bad, 9 is
    // reported here as well as the bad link. All strays of a type share one fault, placed on the
    // lowest numbered.
    std::vector<int> strays;
    for (int n = 1; n < image.count(); ++n)
        if (type_of(n) == t && list_of[static_cast<std::size_t>(n)] != t) strays.push_back(n);
    if (!strays.empty())
        list_fault(strays[0], format("%zu %s record%s on no list: record%s %s", strays.size(), list,
                                     strays.size() == 1 ? " is" : "s are", strays.size() == 1 ? "" : "s",
                                     record_numbers_text(strays).c_str()));
    // A wrong back link or tail leaves the flag alone, as neither changes which records the
    // forward walk reached.
    if (!strays.empty() || !whole) lists_sound = false;
}

// Checks each filled slot, and marks the challenges that sound slots name for check_challenges to
// read.
void Checker::check_players() {
    for (int n = 1; n < image.count(); ++n) {
        if (type_of(n) != type_player) continue;
        const PlayerRecord p = image.record<PlayerRecord>(n);
        for (int s = 0; s < k_slot_count; ++s) {
            const std::uint16_t slot = p.slots[s];
            if (slot == 0) continue;
            const std::string wrong = slot_fault(image, p, s);
            if (!wrong.empty())
                fault(n, format("player %d, %s (record %d): ", p.user_number, field_text(p.name, sizeof p.name).c_str(),
                                n) + wrong);
            else if (slot & k_challenge_mark)
                in_a_slot[static_cast<std::size_t>(slot & ~k_challenge_mark)] = true;
        }
    }
}

// Relies on the marks that check_players leaves, so it has to run after it.
void Checker::check_challenges() {
    for (int n = 1; n < image.count(); ++n)
        if (type_of(n) == type_challenge && !in_a_slot[static_cast<std::size_t>(n)])
            fault(n, format("challenge record %d is in no player's slots", n));
}

// Claims the game's move records, then replays its moves and compares the outcome with the stored
// board.
void Checker::check_moves(int n, const GameRecord& game) {
    // The whole chain, past the count too: every move record it reaches is
    // the game's, and one that another game's chain reached is a fault.
    const game::MoveRecordSource image_records = move_records(image);
    // The largest std::size_t serves as no limit, so that entries beyond the game's own count are
    // read as well.
    const game::MoveChain whole =
        game::read_move_chain(game.first_move_record, static_cast<std::size_t>(-1), [&](int m, MoveRecord& block) {
            if (!image_records(m, block)) return false;
            const int own = owner[static_cast<std::size_t>(m)];
            if (own == 0 || own == n) return true;
            // Games are taken in record order and the first to reach a block keeps it. If games in
            // records 5 and 9 both lead to block 12, then 5 owns it, and the fault is reported
            // while 9 is checked.
            fault(m, format("move record %d is in the histories of records %d and %d", m, own, n));
            return false;
        });
    for (int m : whole.records) owner[static_cast<std::size_t>(m)] = n;
    const std::size_t entries = whole.moves.size();
    // A chain that holds the game's moves holds its history; only a shorter
    // one is read again, to say why it breaks.
    const std::size_t count = game.move_count > 0 ? static_cast<std::size_t>(game.move_count) : 0;
    GameHistory history;
    if (entries >= count)
        history.moves.assign(whole.moves.begin(), whole.moves.begin() + static_cast<std::ptrdiff_t>(count));
    else
        history = game_history(image, game);
    if (!history.broken.empty()) {
        fault(n, format("%s: its history of %d moves breaks: %s", game_name(n, game).c_str(), game.move_count,
                        history.broken.c_str()));
        // Moves from a broken history are not replayed, as a board that differs would only repeat
        // the same fault.
        return;
    }
    // With 32 entries and a count of 30, the first 30 were kept above, the surplus is reported
    // here, and those 30 are still replayed below.
    if (entries > history.moves.size())
        fault(n, format("%s: its move history holds %zu moves, but the game counts %d", game_name(n, game).c_str(),
                        entries, game.move_count));
    checkers::Board board;
    // The result is the number of moves played before the first illegal one, and so also that
    // move's index: 4 means that moves[4], the fifth, failed. The boards are compared only when
    // all the moves were played.
    const std::size_t legal = game::play_from_start(history.moves, board);
    if (legal < history.moves.size())
        fault(n, format("%s: move %zu, %s, is not a legal move", game_name(n, game).c_str(), legal + 1,
                        checkers::move_notation(history.moves[legal]).c_str()));
    else if (std::memcmp(board, game.board, checkers::k_squares) != 0)
        fault(n, format("%s: its %zu moves, played from the start, do not lead to its board",
                        game_name(n, game).c_str(), history.moves.size()));
}

// Follows the game's four note chains, each until 0 or the first record that does not fit. It
// stops there because the next link of such a record means nothing for this chain.
void Checker::check_notes(int n, const GameRecord& game) {
    for (int chain = 0; chain < 4; ++chain) {
        int visited = 0;
        for (int m = game.note_chains[chain]; m != 0;) {
            const NoteRecord note = image.record<NoteRecord>(m);
            if (!image.holds(m) || type_of(m) != type_note || note.game_record != n ||
                note.chain_index != chain || owner[static_cast<std::size_t>(m)] != 0 || ++visited > image.count()) {
                fault(n, format("%s: its chain of %s leads to record %d, which is no note of that chain",
                                game_name(n, game).c_str(), note_chain_name(chain), m));
                break;
            }
            // Marking the note before moving on exposes loops and shared notes: if 20 leads to 21
            // and 21 back to 20, the second visit to 20 finds an owner and is a fault.
            owner[static_cast<std::size_t>(m)] = n;
            m = note.next_note;
        }
    }
}

// Looks at the stored board by itself, without the history. It ends at the first impossible byte
// or square, so the piece totals are judged only on a board whose every square passed.
void Checker::check_board(int n, const GameRecord& game) {
    int pieces[2] = {};
    for (int s = 0; s < checkers::k_squares; ++s) {
        const std::uint8_t byte = game.board[s];
        if (byte == 0) continue;
        if (checkers::piece_of(byte) == 0) {
            fault(n, format("%s: its board is not a board: square %d holds the byte 0x%02x", game_name(n, game).c_str(),
                            s, byte));
            return;
        }
        if (checkers::square_number(s) == 0) {
            fault(n, format("%s: its board is not a board: a piece stands on the light square %d",
                            game_name(n, game).c_str(), s));
            return;
        }
        // Index 0 counts black and index 1 red, the order in which the message below prints them.
        ++pieces[checkers::colour_of(byte) == checkers::COLOUR_BLACK ? 0 : 1];
    }
    if (pieces[0] > 12 || pieces[1] > 12)
        fault(n, format("%s: its board is not a board: %d black and %d red pieces", game_name(n, game).c_str(),
                        pieces[0], pieces[1]));
}

// Has two parts: the numbering, which needs sound lists, and the checks of each game, which go by
// record type and so also cover games that a broken list has lost.
void Checker::check_games() {
    // With unsound lists the vector is empty and the numbering check says nothing, rather than
    // calling every game after a gap misnumbered.
    const std::vector<int> list = lists_sound ? game_list(image) : std::vector<int> {};
    for (std::size_t position = 0; position < list.size(); ++position) {
        const GameRecord g = image.record<GameRecord>(list[position]);
        // Game numbers count from 1 in list order, so the record at position 0 has to be game 1.
        if (g.game_number != static_cast<int>(position + 1))
            fault(list[position], format("%s is game %zu of the game list", game_name(list[position], g).c_str(),
                                         position + 1));
    }
    for (int n = 1; n < image.count(); ++n) {
        if (type_of(n) != type_game) continue;
        const GameRecord g = image.record<GameRecord>(n);
        if (g.to_move != game::k_black_to_move && g.to_move != game::k_red_to_move)
            fault(n, format("%s: the side to move is neither black nor red (0x%02x)", game_name(n, g).c_str(),
                            static_cast<unsigned char>(g.to_move)));
        if (!result_is_known(g.result))
            fault(n, format("%s: its result %d means nothing", game_name(n, g).c_str(), g.result));
        if (!draw_offer_is_known(g.draw_state))
            fault(n, format("%s: its draw offer %d means nothing", game_name(n, g).c_str(), g.draw_state));
        check_board(n, g);
        check_moves(n, g);
        check_notes(n, g);
    }
}

// Reads the owners set by check_moves and check_notes, so it has to follow check_games. Records
// beyond the break in a chain show up here too, unless another game's chain reached them.
void Checker::check_unowned() {
    for (int n = 1; n < image.count(); ++n) {
        const int t = type_of(n);
        if ((t == type_move || t == type_note) && owner[static_cast<std::size_t>(n)] == 0)
            fault(n, format("%s record %d belongs to no game", t == type_move ? "move" : "note", n));
    }
}

} // namespace

// The names carry their article because messages place them after "which is"; the default case is
// worded to fit there as well.
std::string type_name(int type) {
    switch (type) {
    case type_header: return "the header";
    case type_player: return "a player";
    case type_challenge: return "a challenge";
    case type_game: return "a game";
    case type_move: return "a move record";
    case type_note: return "a note";
    case type_free: return "a free record";
    default: return format("of no known type (%d)", type);
    }
}

std::string game_name(int n, const GameRecord& game) { return format("game %d (record %d)", game.game_number, n); }

bool result_is_known(int result) {
    switch (result) {
    case game::k_result_running:
    case game::k_result_black_won:
    case game::k_result_red_won:
    case game::k_result_red_resigned:
    case game::k_result_black_resigned:
    case game::k_result_drawn: return true;
    default: return false;
    }
}

bool draw_offer_is_known(int draw_state) {
    // A range test, which holds only as long as the draw states are consecutive numbers between
    // these two.
    return draw_state >= game::k_no_draw_offer && draw_state <= game::k_black_refused_draw;
}

// Returns an empty text for a sound slot. `s` counts from 0 while the messages count from 1. The
// caller skips empty slots, since a 0 would be read here as naming game record 0.
std::string slot_fault(const DataImage& image, const PlayerRecord& p, int s) {
    const std::uint16_t slot = p.slots[s];
    const bool challenge = (slot & k_challenge_mark) != 0;
    const int target = slot & ~k_challenge_mark;
    const char* what = challenge ? "challenge" : "game";
    if (!image.holds(target)) return format("slot %d names %s record %d, which is not in the file", s + 1, what, target);
    // The type is settled before the record is read as a challenge or a game, so that its fields
    // are not taken from a record of another kind.
    if (image.type_of(target) != (challenge ? type_challenge : type_game))
        return format("slot %d names %s record %d, which is %s", s + 1, what, target,
                      type_name(image.type_of(target)).c_str());
    if (challenge) {
        const ChallengeRecord c = image.record<ChallengeRecord>(target);
        // Either party may hold the challenge in a slot; a player who is neither has a slot that
        // points at other people's challenge.
        if (c.challenger == p.user_number || c.challengee == p.user_number) return "";
        return format("slot %d names challenge record %d, between players %d and %d", s + 1, target, c.challenger,
                      c.challengee);
    }
    const GameRecord g = image.record<GameRecord>(target);
    if (game::side_of(g, p.user_number) != game::Side::none) return "";
    return format("slot %d names %s, which players %d and %d play", s + 1, game_name(target, g).c_str(), g.red_number,
                  g.black_number);
}

// Lists at most ten numbers to keep the message short: twelve records give the first ten and then
// " and 2 more".
std::string record_numbers_text(const std::vector<int>& records) {
    std::string numbers;
    for (std::size_t i = 0; i < records.size() && i < 10; ++i) numbers += format("%s%d", i ? ", " : "", records[i]);
    if (records.size() > 10) numbers += format(" and %zu more", records.size() - 10);
    return numbers;
}

std::vector<Fault> find_faults(const DataImage& image) {
    // Without a header there are no list heads to follow, so this one fault is the whole report.
    if (image.count() == 0)
        return {{0, format("the file holds no header: it is %zu bytes long, a header takes %d", image.view().size(),
                           k_record_size)}};
    if (image.count() > k_numbered_records) {
        std::vector<Fault> faults = {
            {0, format("the file holds %d records, more than the %d that record numbers can name: records %d to %d "
                       "are reached by nothing",
                       image.count(), k_numbered_records, k_numbered_records, image.count() - 1)}};
        DataImage numbered;
        // The copy is cut to exactly the records that can be numbered, so the call below does not
        // come back into this branch and goes one level deep.
        numbered.bytes = image.view().substr(0, static_cast<std::size_t>(k_numbered_records) * k_record_size);
        for (Fault& fault : find_faults(numbered)) faults.push_back(std::move(fault));
        return faults;
    }
    Checker checker(image);
    // The order matters: check_list settles `lists_sound` before check_games reads it,
    // check_players marks challenges before check_challenges, and check_games sets the owners that
    // check_unowned needs.
    checker.check_header();
    checker.check_records();
    for (int t = type_player; t < k_type_count; ++t) checker.check_list(t);
    checker.check_players();
    checker.check_challenges();
    checker.check_games();
    checker.check_unowned();
    return checker.faults;
}

} // namespace quorvel::tools
