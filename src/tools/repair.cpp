// Repair in two stages. The image is mended in memory record by record, so
// that everything the record store reads afterwards passes its checks; the
// result goes to a temporary file, where the record store rebuilds the
// lists (as the upgrade does), releases what nothing reaches and renumbers
// the games. Only a temporary file that check then finds sound is renamed
// over the data file.
#include "tools/repair.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "datafile/journal.h"
#include "datafile/store.h"
#include "datafile/upgrade.h"
#include "game/board.h"
#include "game/game_record.h"
#include "game/move_chain.h"
#include "game/notation.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "tools/check_file.h"
#include "tools/tool_access.h"

namespace quorvel::tools {

namespace {

constexpr const char* k_backup_name = "QUORVEL.BAK";


// The record's type must be right before the call, because the filler is chosen by it. A note gets
// its mark back as well.
void restore_filler(AnyRecord& record) {
    set_filler(record, static_cast<RecordType>(record.record_type));
    if (record.record_type == type_note) reinterpret_cast<NoteRecord&>(record).mark = 'M';
}

// The passes over one image and what they share. They run in the order header, records, slots,
// games, release: each relies on what the earlier ones mended, and the last reads the finished
// `claimed` and `in_slot`. Both tables are sized from the image when the Mender is made, so the
// image must have its final length by then.
struct Mender {
    DataImage& image;
    Mending& mending;
    // 0 means that no game has reached the record yet; record 0 is the header and so no game's
    // number. A claimed record is refused to any chain that comes to it later, so two games cannot
    // end up sharing one.
    std::vector<int> claimed; // move or note record -> the game that reaches it
    std::vector<bool> in_slot; // challenge record -> a slot holds it

    Mender(DataImage& i, Mending& m)
        : image(i), mending(m), claimed(static_cast<std::size_t>(i.count()), 0),
          in_slot(static_cast<std::size_t>(i.count()), false) {}

    void change(std::string done, std::string noticed) { mending.changes.push_back({std::move(done), std::move(noticed)}); }

    std::string mend_header();
    void mend_records();
    void mend_slots();
    void mend_history(int n, GameRecord& game);
    void mend_notes(int n, GameRecord& game);
    void mend_games();
    void release_unreached();
};

// The prefix and the filler are two separate signs of a header. If one of them is right, the other
// is restored from it; if both are wrong, nothing shows that the record is a header, and the
// reason is returned with the image unchanged.
std::string Mender::mend_header() {
    AnyRecord header = image.record<AnyRecord>(0);
    const bool prefix_right = header.record_number == 0 && header.record_type == type_header;
    // Set before the filler is looked at, so that the filler is judged as a header's even when the
    // type was damaged. prefix_right has already kept what the type was.
    header.record_type = type_header;
    const bool filler_right = datafile::filler_is_intact(&header);
    if (!prefix_right && !filler_right)
        return "record 0 is no header: neither its number and type nor its filler are a header's";
    if (!prefix_right) {
        header.record_number = 0;
        change("set the header's number and type back to 0", "nothing");
    }
    if (!filler_right) {
        restore_filler(header);
        change("restored the header's filler", "visits no longer end with a file error");
    }
    image.put(0, header);
    return "";
}

// Mends each record by itself: number, then type, then filler. The filler comes last because it
// depends on the type. The later passes pick records by type, so they must run after this one.
void Mender::mend_records() {
    for (int n = 1; n < image.count(); ++n) {
        AnyRecord r = image.record<AnyRecord>(n);
        if (r.record_number != n) {
            change(format("record %d carried the number %d: set it to %d", n, r.record_number, n),
                   "visits that read it no longer end with a file error");
            r.record_number = static_cast<std::int16_t>(n);
        }
        // A header type past record 0 counts as unknown too, since the scan starts at record 1.
        if (r.record_type <= type_header || r.record_type >= k_type_count) {
            change(format("record %d had no known type (%d): made it a free record", n, r.record_type),
                   "nothing: nothing in the game could read it");
            r.record_type = type_free;
            restore_filler(r);
            // The record has just become free, but no list was told of it; a rebuild from the
            // record types has to take it in.
            mending.lists_broken = true;
        } else if (!datafile::filler_is_intact(&r)) {
            change(format("record %d (%s): restored its filler", n, type_name(r.record_type).c_str()),
                   "visits that write it no longer end with a file error");
            restore_filler(r);
        }
        image.put(n, r);
    }
}

// Clears the slots that slot_fault objects to and notes in `in_slot` the challenges that the good
// ones hold. release_unreached needs that table complete, or it would release challenges still in
// use.
void Mender::mend_slots() {
    for (int n = 1; n < image.count(); ++n) {
        if (image.type_of(n) != type_player) continue;
        PlayerRecord p = image.record<PlayerRecord>(n);
        bool changed = false;
        for (int s = 0; s < k_slot_count; ++s) {
            const std::uint16_t slot = p.slots[s];
            if (slot == 0) continue;
            // A slot packs two things: the mark bit tells a challenge from a game, and the other
            // bits are the record number. A slot of 0 is empty.
            const bool challenge = (slot & k_challenge_mark) != 0;
            const int target = slot & ~k_challenge_mark;
            // The check gets the copy p, in which the faulty slots before this one are already
            // cleared.
            if (slot_fault(image, p, s).empty()) {
                if (challenge) in_slot[static_cast<std::size_t>(target)] = true;
                continue;
            }
            change(format("player %d, %s: cleared slot %d, which named %s record %d", p.user_number,
                          field_text(p.name, sizeof p.name).c_str(), s + 1, challenge ? "challenge" : "game", target),
                   format("the player has one game or challenge fewer in his lists and may start another"));
            p.slots[s] = 0;
            changed = true;
        }
        if (changed) image.put(n, p);
    }
}

// Keeps the longest run of moves from the start that can be read and played, then makes the
// blocks, the count and, where needed, the board agree with it. Move blocks are written to the
// image at once, but `game` is the caller's copy, which mend_games puts back.
void Mender::mend_history(int n, GameRecord& game) {
    const int count = std::max<int>(game.move_count, 0);
    // An upper bound for any chain in this image: with 100 records of eight moves it is 800. It is
    // taken from the image's size because the game's own count may be wrong.
    const int chain_limit = image.count() * k_moves_per_record; // every move the chain may hold
    // The whole chain is read, beyond the count too: a count that fell
    // short of its moves is mended by counting them. What lies past the
    // counted moves is no break: the history ends there as the door reads it.
    const game::MoveRecordSource image_records = move_records(image);
    // A block that an earlier game claimed is refused here as if it were no move record. This
    // chain's own blocks are claimed only after the read, so a loop within it is left to
    // read_move_chain to find.
    game::MoveChain chain = game::read_move_chain(
        game.first_move_record, static_cast<std::size_t>(chain_limit), [&](int m, MoveRecord& block) {
            return image_records(m, block) && claimed[static_cast<std::size_t>(m)] == 0;
        });
    std::vector<MoveEntry>& moves = chain.moves;
    std::vector<int>& blocks = chain.records;
    // The last block read has a count that cannot be believed. Taken off the list, it is neither
    // claimed nor reused, and release_unreached frees it unless another game reaches it.
    if (chain.broken == game::ChainBreak::bad_count) blocks.pop_back(); // no block of the history
    for (int m : blocks) claimed[static_cast<std::size_t>(m)] = n;
    std::string broken;
    // A break matters only if it costs counted moves. With a count of 10, a chain that breaks
    // after 12 moves still has all it needs, and `broken` stays empty.
    if (static_cast<int>(moves.size()) < count) {
        switch (chain.broken) {
        case game::ChainBreak::none: break;
        case game::ChainBreak::ended: broken = "its chain of move records ends early"; break;
        case game::ChainBreak::not_a_move:
        case game::ChainBreak::loop:
            broken = format("its chain of move records leads to record %d, which is no move record of its own",
                            chain.at_record);
            break;
        case game::ChainBreak::bad_count:
            broken = format("move record %d holds %d moves", chain.at_record, chain.entry_count);
            break;
        case game::ChainBreak::off_board:
            // Moves are numbered from 1 in the messages: after 12 good moves, the one that failed
            // is move 13.
            broken = format("move %zu names a square off the board", moves.size() + 1);
            break;
        }
    }

    // All the moves when they lead to the board, else those counted.
    const std::size_t collected = moves.size();
    checkers::Board board;
    // play_from_start gives the number of moves from the beginning that are legal, and leaves the
    // position after them in `board`.
    std::size_t legal = game::play_from_start(moves, board);
    const bool all_reach = legal == moves.size() && std::memcmp(board, game.board, checkers::k_squares) == 0;
    // Say the count is 10 and the chain holds 12 moves. If all 12 are legal and end at the stored
    // board, the count was wrong and 12 are kept; otherwise the two extra moves are dropped and
    // the first 10 are played again.
    if (!all_reach && static_cast<int>(moves.size()) > count) {
        moves.resize(static_cast<std::size_t>(count));
        legal = game::play_from_start(moves, board);
    }
    // Compares the count with the chain as it was read, not with `moves`, which may just have been
    // cut to the count and would then seem to agree.
    const bool exact = static_cast<int>(collected) == count;
    // An illegal move lies before the place where the chain broke, so its message replaces the
    // earlier one. The text must be made before the resize, which removes moves[legal]. The board
    // needs no second replay, as it already stands after the last legal move.
    if (legal < moves.size()) {
        broken = format("move %zu, %s, is not a legal move", legal + 1, checkers::move_notation(moves[legal]).c_str());
        moves.resize(legal);
    }
    const bool board_right = std::memcmp(board, game.board, checkers::k_squares) == 0;
    const bool to_move_valid = game.to_move == game::k_black_to_move || game.to_move == game::k_red_to_move;
    // With nothing to mend, the blocks are left exactly as they are, even if some are only partly
    // filled.
    if (broken.empty() && exact && board_right && to_move_valid) return;

    // The chain again, eight moves a block, in the blocks it had; blocks
    // left over are reached by nothing and released.
    const std::size_t needed = (moves.size() + k_moves_per_record - 1) / k_moves_per_record;
    // `needed` is rounded up: 17 moves take (17 + 7) / 8 = 3 blocks, 16 take 2 and none take 0.
    // Partly filled blocks are packed on the way, so a chain can need fewer than it had.
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (b >= needed) {
            // Back to 0, so that release_unreached sees the block as unreached, unless a later
            // game's chain takes it first.
            claimed[static_cast<std::size_t>(blocks[b])] = 0;
            continue;
        }
        MoveRecord block = image.record<MoveRecord>(blocks[b]);
        // Cleared first, so that a last block with fewer moves than before keeps no old ones
        // behind its new count.
        std::memset(block.move_entries, 0, sizeof block.move_entries);
        block.entry_count = 0;
        // Block b starts at move index b times eight: with 17 moves, block 2 starts at index 16
        // and takes one move.
        for (std::size_t i = b * k_moves_per_record; i < moves.size() && block.entry_count < k_moves_per_record; ++i)
            block.move_entries[block.entry_count++] = moves[i];
        // The last block needed gets 0, which ends the chain and cuts off the blocks left over.
        block.next_move_record = static_cast<std::int16_t>(b + 1 < needed ? blocks[b + 1] : 0);
        image.put(blocks[b], block);
    }
    const std::string name = game_name(n, game);
    const int kept = static_cast<int>(moves.size());
    game.first_move_record = static_cast<std::int16_t>(needed > 0 ? blocks[0] : 0);
    game.move_count = static_cast<std::int16_t>(kept);
    // When only the count was wrong, the board and the side to move are sound and stay as they
    // are.
    if (!board_right || !broken.empty() || !to_move_valid) {
        std::memcpy(game.board, board, checkers::k_squares);
        // Black moves first, so the turn follows from the number of moves kept: black after 12,
        // red after 13. A finished game keeps its side if that is a valid one.
        if (game.result == game::k_result_running || !to_move_valid)
            game.to_move = kept % 2 == 0 ? game::k_black_to_move : game::k_red_to_move;
    }
    const char* side = game.to_move == game::k_black_to_move ? "black" : "red";
    // A finished game has no turn to take: what changes is what its replay,
    // its board and its PDN show.
    const bool finished = game.result != game::k_result_running;
    const std::string lost = kept == 0 ? format("moves 1 to %d are lost", count)
                                       : format("moves %d to %d are lost", kept + 1, count);
    const std::string after = kept == 0 ? std::string("the start position") : format("the position after move %d", kept);
    // Here `kept` is below `count`: a chain break is noted only when moves are missing, and an
    // illegal move shortens a list already cut to the count. With 5 kept of 9, the text says that
    // moves 6 to 9 are lost. The cases below go from the widest damage to the narrowest, and each
    // relies on those above having failed.
    if (!broken.empty()) {
        change(format("%s: its move history broke (%s); kept its first %d of %d moves", name.c_str(), broken.c_str(),
                      kept, count),
               board_right ? format("(R)eplay shows %d moves", kept)
               : finished  ? format("the game keeps its result, but its replay and its PDN end at %s: %s",
                                    after.c_str(), lost.c_str())
                           : format("the game goes back to %s: %s, and it is %s's turn", after.c_str(), lost.c_str(),
                                    side));
    } else if (!board_right) {
        change(format("%s: its board did not match its %d moves; set it to the position they lead to", name.c_str(),
                      kept),
               finished ? std::string("the game keeps its result; its final board shows the position its moves lead to")
                        : format("the board shows the position the moves lead to, %s to move", side));
    } else if (kept > count) {
        // More moves than counted are kept only if all of them together lead to the stored board.
        change(format("%s: it counted %d moves, but its history holds the %d that lead to its board; counted them",
                      name.c_str(), count, kept),
               format("the game shows %d moves", kept));
    } else if (!exact) {
        // The opposite case: the moves past the count did not lead to the board, while the counted
        // ones do.
        change(format("%s: its move history held moves past its count; cut it to its %d moves", name.c_str(), kept),
               "nothing");
    } else {
        change(format("%s: the side to move was no side; set it to %s", name.c_str(), side),
               finished ? std::string("nothing: the game has ended") : format("it is %s's turn", side));
    }
}

// Follows each of the game's four note chains and cuts it before the first record that does not
// belong there. The sound notes before the cut are claimed and stay as they were.
void Mender::mend_notes(int n, GameRecord& game) {
    for (int chain = 0; chain < 4; ++chain) {
        int previous = 0;
        for (int m = game.note_chains[chain]; m != 0;) {
            const NoteRecord note = image.record<NoteRecord>(m);
            // A note must name this game and this chain itself, so a link that strays into another
            // game's notes is caught. The claim check catches a loop: on the second visit the note
            // is already claimed.
            const bool sound = image.holds(m) && image.type_of(m) == type_note && note.game_record == n &&
                               note.chain_index == chain && claimed[static_cast<std::size_t>(m)] == 0;
            if (sound) {
                claimed[static_cast<std::size_t>(m)] = n;
                previous = m;
                m = note.next_note;
                continue;
            }
            // The link to cut is in the game record if the very first note is bad, else in the
            // last sound note. The game is only a copy here, written by mend_games, while the note
            // is put back at once.
            if (previous == 0) {
                game.note_chains[chain] = 0;
            } else {
                NoteRecord last = image.record<NoteRecord>(previous);
                last.next_note = 0;
                image.put(previous, last);
            }
            change(format("%s: its chain of %s led to record %d, which is no note of it; cut it there",
                          game_name(n, game).c_str(), note_chain_name(chain), m),
                   "the lines of that note after the cut are gone");
            // What lies behind the cut is not followed. Notes there that no chain claims are
            // released later.
            break;
        }
    }
}

// Works on a copy of each game, passes it through all the mends and writes it back once at the
// end. Games come in record order, so when two chains lead to the same block, the game with the
// lower record number gets it.
void Mender::mend_games() {
    for (int n = 1; n < image.count(); ++n) {
        if (image.type_of(n) != type_game) continue;
        GameRecord game = image.record<GameRecord>(n);
        const std::string name = game_name(n, game);
        // The result has to be settled before mend_history, which treats a running game
        // differently from a finished one when it sets the side to move.
        if (!result_is_known(game.result)) {
            change(format("%s: its result %d meant nothing; set it to in progress", name.c_str(), game.result),
                   "the game can be played on");
            game.result = game::k_result_running;
        }
        if (!draw_offer_is_known(game.draw_state)) {
            change(format("%s: its draw offer %d meant nothing; cleared it", name.c_str(), game.draw_state),
                   "no draw offer is pending");
            game.draw_state = game::k_no_draw_offer;
        }
        mend_history(n, game);
        mend_notes(n, game);
        image.put(n, game);
    }
}

// Must run last, because a record counts as unreached only when all slots and games have been gone
// through. It changes nothing in the image: the numbers go into mending.released, and store_stage
// frees them.
void Mender::release_unreached() {
    std::vector<int> moves, notes;
    for (int n = 1; n < image.count(); ++n) {
        const int t = image.type_of(n);
        if ((t == type_move || t == type_note) && claimed[static_cast<std::size_t>(n)] == 0)
            (t == type_move ? moves : notes).push_back(n);
        if (t == type_challenge && !in_slot[static_cast<std::size_t>(n)]) {
            const ChallengeRecord c = image.record<ChallengeRecord>(n);
            change(format("released challenge record %d, from player %d to player %d, which no slot holds", n,
                          c.challenger, c.challengee),
                   "nothing: neither player could see it");
            mending.released.push_back(n);
        }
    }
    // Move records and notes are reported as one change per kind, since there may be many;
    // challenges get a line each above, as each names two players.
    auto report = [&](const std::vector<int>& records, const char* what, const char* noticed) {
        if (records.empty()) return;
        change(format("released %zu %s that no game reaches: record%s %s", records.size(), what,
                      records.size() == 1 ? "" : "s", record_numbers_text(records).c_str()),
               noticed);
        mending.released.insert(mending.released.end(), records.begin(), records.end());
    };
    report(moves, moves.size() == 1 ? "move record" : "move records", "nothing");
    report(notes, notes.size() == 1 ? "note line" : "note lines", "nothing: no one could read them");
}

// The records past those a number can name, cut off, with what they held.
void cut_to_numbered_records(DataImage& image, Mending& mending) {
    // Indexed by record type. The header's entry is empty because the loop below counts that type
    // as unknown.
    static const char* const k_kinds[k_type_count] = {"", "player", "challenge", "game", "move record", "note line",
                                                       "free record"};
    int of_type[k_type_count] = {};
    int unknown = 0;
    std::vector<std::string> players;
    // These records have not been through mend_records, so their types may be anything and are
    // checked before they serve as an index.
    for (int n = k_numbered_records; n < image.count(); ++n) {
        const int t = image.type_of(n);
        if (t <= type_header || t >= k_type_count) {
            ++unknown;
            continue;
        }
        ++of_type[t];
        // At most ten players are named, but all are counted: with 13, the text names ten and ends
        // with "and 3 more".
        if (t == type_player && players.size() < 10) {
            const PlayerRecord p = image.record<PlayerRecord>(n);
            players.push_back(format("%d %s", p.user_number, field_text(p.name, sizeof p.name).c_str()));
        }
    }
    std::string held;
    auto add = [&held](int count, const std::string& what) {
        // Kinds with no records are left out, and the comma comes only once something stands
        // before it, as in "2 players, 1 game".
        if (count > 0) held += format("%s%d %s%s", held.empty() ? "" : ", ", count, what.c_str(), count == 1 ? "" : "s");
    };
    for (int t = type_player; t < k_type_count; ++t) add(of_type[t], k_kinds[t]);
    add(unknown, "record of no known type");
    std::string noticed = "nothing: no list, slot or chain can reach those records";
    if (!players.empty()) {
        noticed = "these players are gone from the game, with their scores:";
        for (const std::string& player : players) noticed += " " + player + ";";
        if (of_type[type_player] > 10) noticed += format(" and %d more", of_type[type_player] - 10);
    }
    mending.changes.push_back(
        {format("cut the file from %d to %d records, as many as record numbers can name; records %d to %d held %s",
                image.count(), k_numbered_records, k_numbered_records, image.count() - 1, held.c_str()),
         noticed});
    // Cut only after the message is made, which still needs the old record count.
    image.bytes.resize(static_cast<std::size_t>(k_numbered_records) * k_record_size);
}

// QUORVEL-<date>.BAK, or with -2, -3 ... after the date for the second and
// later of one second.
std::string dated_backup_name(const std::string& directory, std::int64_t time, int i) {
    const std::string date = local_time_text(time, "%Y%m%d-%H%M%S", "undated");
    return directory + (i == 1 ? format("QUORVEL-%s.BAK", date.c_str()) : format("QUORVEL-%s-%d.BAK", date.c_str(), i));
}

// QUORVEL.BAK, an older one first renamed after its date. A symbolic link
// (or anything else that is no regular file) under that name is left alone
// and never followed: the backup then takes a dated name of its own.
bool make_backup(const std::string& directory, int original, std::string_view bytes, std::string& out,
                 std::string& err) {
    const std::string backup = platform::find_file(directory, k_backup_name);
    std::string target = directory + k_backup_name;
    switch (platform::entry_kind(backup)) {
    case platform::Entry::none: break;
    case platform::Entry::regular:
        // rename_if_new does not replace a file that has the dated name already, so the loop tries
        // the next number: no suffix, then -2, -3 and so on. A real failure, or the hundredth name
        // without success, ends the repair before the data file is touched.
        for (int i = 1;; ++i) {
            const std::string dated = dated_backup_name(directory, platform::file_time(backup), i);
            const platform::Placed placed = platform::rename_if_new(backup, dated);
            if (placed == platform::Placed::placed) {
                out += format("kept the older backup as %s\n", dated.c_str());
                break;
            }
            if (placed == platform::Placed::failed || i == 100) {
                err += format("%s: the older backup cannot be renamed; nothing was changed\n", backup.c_str());
                return false;
            }
        }
        break;
    case platform::Entry::other:
        // The date is the present time here, not that of the entry, which is no backup of ours. If
        // all the names tried are taken, the last one stays in `target` and the save below fails.
        for (int i = 1; i <= 100 && platform::entry_kind(target) != platform::Entry::none; ++i)
            target = dated_backup_name(directory, platform::os().wall_time(), i);
        out += format("%s is a symbolic link or no regular file: not followed, left alone\n", backup.c_str());
        break;
    }
    // The copy goes only to a name that is still free, so a file that appeared since the checks
    // above is not overwritten; the repair stops instead.
    if (platform::save_file(target, {bytes}, original, platform::Naming::only_new) != platform::Placed::placed) {
        err += format("%s: the backup cannot be written; nothing was changed\n", target.c_str());
        return false;
    }
    out += format("copied the data file to %s\n", target.c_str());
    return true;
}

// Game numbers by record, to tell the players' numbers that changed.
std::vector<std::pair<int, int>> game_numbers(const DataImage& image) {
    std::vector<std::pair<int, int>> numbers;
    for (int n = 1; n < image.count(); ++n)
        if (image.type_of(n) == type_game) numbers.emplace_back(n, image.record<GameRecord>(n).game_number);
    return numbers;
}

// The record store's stage on the temporary file: lists, releases, game
// numbers, the header, through a store of its own. Nobody else sees the
// file yet, so no journal is needed; false when it cannot be written. The
// stage is one action, so that the upgrade's own action ends nothing: that
// would go through a journal beside the data file, which names the data
// file and which a visit would roll over it after a repair killed there.
bool store_stage(int fd, const std::string& directory, const Mending& mending) {
    datafile::Store store;
    store.attach(fd, directory);
    // Lives until the function returns, so every step below falls within this one action.
    datafile::Store::Action stage(store);
    HeaderRecord& header = store.header();
    store.read(0, header);
    // Only for a file already at the current version; for an older one the upgrade on the next
    // line rebuilds the lists.
    if (mending.lists_broken && header.file_version >= k_current_version) datafile::rebuild_lists(store);
    datafile::upgrade_data_file(store);
    // Comes after the rebuild, so that the records are released into lists that are sound again.
    for (int n : mending.released) store.free(n);
    datafile::renumber_games(store);
    // `header` is the store's own copy, read at the start. Written after the other steps, it
    // carries whatever they changed in it.
    store.write(0, header);
    return store.write_new_file();
}

// Rolls the hot journal back for real, as a start does, so that no visit
// later rolls its old records back over the mended file; then reads the
// file again.
bool roll_back(LockedFile& file, const std::string& directory) {
    datafile::Store store;
    store.attach(file.fd, directory);
    store.lock_for_writing();
    store.recover_journal();
    store.unlock_after_writing();
    file.image.mapped = {}; // the file as it was, perhaps of another length
    return read_whole(file.fd, file.image);
}

} // namespace

// Runs the mends in the order they depend on and collects the changes to report. It works on
// memory alone, so when it returns a reason, the caller can drop the image and nothing on disk has
// changed.
std::string mend_image(DataImage& image, Mending& mending) {
    if (image.count() == 0) return find_faults(image).front().text;
    // image.count() is the number of whole records: a file of 40 records and 10 bytes more counts
    // 40 and loses the 10 bytes.
    if (image.bytes.size() % k_record_size != 0) {
        mending.changes.push_back({format("cut off the partial record of %zu bytes at the end of the file",
                                          image.bytes.size() % k_record_size),
                                   "nothing: no visit reads it"});
        image.bytes.resize(static_cast<std::size_t>(image.count()) * k_record_size);
    }
    // Before the Mender is made, whose tables take their size from the image.
    if (image.count() > k_numbered_records) cut_to_numbered_records(image, mending);
    Mender mender(image, mending);
    std::string reason = mender.mend_header();
    if (!reason.empty()) return reason;
    mender.mend_records();
    // Checked again after the records are mended, as new types may upset the lists. Only faults in
    // the lists are noted here; slots, histories and notes have passes of their own below.
    for (const Fault& fault : find_faults(image))
        if (fault.in_lists) mending.lists_broken = true;
    mender.mend_slots();
    mender.mend_games();
    mender.release_unreached();
    // From here on the changes are only announced. The rebuild, the upgrade and the renumbering
    // are done by store_stage, on the temporary file.
    if (mending.lists_broken)
        mending.changes.push_back({"rebuilt the type lists from the record types, in ascending record order",
                                   "nothing, unless a game's number changes (below)"});
    const HeaderRecord h = image.header();
    if (h.file_version != k_current_version)
        mending.changes.push_back({format("upgraded the file from version %d to %d", h.file_version, k_current_version),
                                   "nothing"});
    else if (h.upgrade_pending != 0)
        mending.changes.push_back({"renumbered the games, as the header asked", "games may carry new numbers (below)"});
    return "";
}

// Three images are in play: file.image is the data file as found, `mended` the copy mended in
// memory, and `result` the temporary file read back after the store's stage. Apart from the
// rollback of a hot journal, the data file is not touched until replace_file at the end.
int repair(const std::string& directory, std::string& out, std::string& err) {
    LockedFile file;
    const Opened opened = open_mapped(directory, true, file);
    if (opened != Opened::opened) {
        err += opened_text(opened, file.path);
        return opened_exit_code(opened);
    }
    // The rollback comes before the check, or the half-done action would be taken for damage and
    // mended.
    if (file.journal_hot) {
        if (!roll_back(file, directory)) {
            err += format("%s: the data file cannot be read after its rollback\n", file.path.c_str());
            return k_exit_usage;
        }
        out += format("%s: rolled back the interrupted action that quorvel.jnl held, as the next visit would have\n",
                      file.path.c_str());
    }
    const std::vector<Fault> faults = find_faults(file.image);
    if (faults.empty()) {
        out += format("%s: sound; nothing to mend\n", file.path.c_str());
        return k_exit_sound;
    }
    DataImage mended;
    // A copy, so that file.image keeps the unmended bytes for the backup.
    mended.bytes = file.image.view();
    Mending mending;
    const std::string reason = mend_image(mended, mending);
    if (!reason.empty()) {
        out += format("%s: cannot be mended, left as it was: %s\n", file.path.c_str(), reason.c_str());
        return k_exit_damaged;
    }
    // Made only once the mend is known to work in memory, so a hopeless file does not push an
    // older backup aside.
    if (!make_backup(directory, file.fd, file.image.view(), out, err)) return k_exit_usage;

    std::string temporary;
    // In the same directory as the data file, so that the last step can be a plain rename.
    const int fd = platform::create_temporary_file(directory, temporary);
    if (fd >= 0) platform::copy_file_access(file.fd, fd);
    // A short write counts as a failure too. The file is removed only if it was created.
    if (fd < 0 || platform::write_at(fd, 0, mended.bytes.data(), mended.bytes.size()) !=
                      static_cast<long>(mended.bytes.size())) {
        if (fd >= 0) {
            platform::close_file(fd);
            platform::remove_file(temporary);
        }
        err += format("%s: the repaired file cannot be written; the data file was left as it was\n", temporary.c_str());
        return k_exit_usage;
    }
    DataImage result;
    // Each step runs only if the one before succeeded. The sync comes before the rename, so that
    // the new file's contents reach the disk before it takes the data file's name.
    const bool read = store_stage(fd, directory, mending) && read_whole(fd, result) && platform::sync_file(fd) == 0;
    platform::close_file(fd);
    // A failed stage becomes a fault of its own, so that one branch below handles it together with
    // the faults that the check finds.
    const std::vector<Fault> left = read ? find_faults(result) : std::vector<Fault> {{0, "it cannot be read back"}};
    // replace_file is tried only when no fault is left. If the rename itself fails, the list of
    // faults printed below is empty. The backup stays in either case.
    if (!left.empty() || !platform::replace_file(temporary, file.path)) {
        platform::remove_file(temporary);
        out += format("%s: cannot be mended, left as it was:\n", file.path.c_str());
        for (const Fault& fault : left) out += "  " + fault.text + "\n";
        return k_exit_damaged;
    }

    // The changes are told only now, when the repaired file is in place; after a failure none of
    // them would be true.
    for (const Change& change : mending.changes)
        out += "- " + change.done + "\n  a player notices: " + change.noticed + "\n";
    // Both lists are in ascending record order and are compared place by place, so a game whose
    // number alone changed shows up under the same record.
    const auto before = game_numbers(mended), after = game_numbers(result);
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (before[i].second != after[i].second)
            out += format("- the game in record %d, game %d, is now game %d\n  a player notices: he finds it under "
                          "its new number\n",
                          before[i].first, before[i].second, after[i].second);
    out += format("%s: repaired; \"quorvel check\" finds it sound\n", file.path.c_str());
    return k_exit_sound;
}

} // namespace quorvel::tools
