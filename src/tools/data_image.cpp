// Reading games and players out of an image of the data file, guarded at
// every link against a damaged file.
#include "tools/data_image.h"

#include "core/format.h"

namespace quorvel::tools {

// Entry n belongs to record n. The header keeps its place at 0, so callers can index by record
// number without an offset.
std::vector<std::int16_t> record_types(const DataImage& image) {
    std::vector<std::int16_t> types(static_cast<std::size_t>(image.count()));
    for (int n = 0; n < image.count(); ++n) types[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(image.type_of(n));
    return types;
}

game::MoveRecordSource move_records(const DataImage& image) {
    // Holds the image by reference, so the image must outlive the returned source. For a number
    // outside the file or a record of another type it returns false and leaves `record` untouched.
    return [&image](int n, MoveRecord& record) {
        if (!image.holds(n) || image.type_of(n) != type_move) return false;
        record = image.record<MoveRecord>(n);
        return true;
    };
}

GameHistory game_history(const DataImage& image, const GameRecord& game) {
    game::MoveChain chain = game::read_game_moves(game, move_records(image));
    GameHistory history;
    // The moves read before a break are kept, so a damaged game still shows its history up to
    // there.
    history.moves = std::move(chain.moves);
    switch (chain.broken) {
    case game::ChainBreak::none: break;
    case game::ChainBreak::ended:
        history.broken = format("the chain of move records ends after %zu moves", history.moves.size());
        break;
    case game::ChainBreak::not_a_move:
    case game::ChainBreak::loop:
        history.broken =
            format("the chain of move records leads to record %d, which is no move record", chain.at_record);
        break;
    case game::ChainBreak::bad_count:
        history.broken = format("move record %d holds %d moves", chain.at_record, chain.entry_count);
        break;
    case game::ChainBreak::off_board:
        // The moves held are the good ones before the bad one, hence the + 1: after 12 good moves,
        // move 13 is named.
        history.broken = format("move %zu in move record %d names a square off the board's dark squares",
                                history.moves.size() + 1, chain.at_record);
        break;
    }
    return history;
}

std::vector<int> game_list(const DataImage& image) {
    std::vector<int> games;
    std::vector<bool> seen(static_cast<std::size_t>(image.count()), false);
    // holds(n) must be tested before seen[n], as it keeps the index in range. It also ends the
    // list at 0. Each pass marks a new record, so a list that runs 5, 9, 5 gives 5 and 9 and
    // stops.
    for (int n = image.header().list_head[type_game]; image.holds(n) && !seen[static_cast<std::size_t>(n)];) {
        if (image.type_of(n) != type_game) break;
        seen[static_cast<std::size_t>(n)] = true;
        games.push_back(n);
        n = image.record<RecordPrefix>(n).next_record;
    }
    return games;
}

const char* note_chain_name(int chain) {
    static const char* const names[4] = {"messages from red", "messages from black", "red's reminders",
                                         "black's reminders"};
    return chain >= 0 && chain < 4 ? names[chain] : "no chain";
}

// A field filled to its last byte has no NUL, so `size` has to bound the search as well.
std::string field_text(const char* field, std::size_t size) {
    std::size_t length = 0;
    while (length < size && field[length] != 0) ++length;
    return std::string(field, length);
}

} // namespace quorvel::tools
