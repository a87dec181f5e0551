// Reading games and players out of an image of the data file, guarded at
// every link against a damaged file.
#include "tools/data_image.h"

#include "core/format.h"
#include "checkers/notation.h"

namespace quorvel::tools {

GameHistory game_history(const DataImage& image, const GameRecord& game) {
    GameHistory history;
    const std::size_t total = game.move_count > 0 ? static_cast<std::size_t>(game.move_count) : 0;
    int n = game.first_move_record;
    int visited = 0;
    while (history.moves.size() < total) {
        if (n == 0) {
            history.broken = format("the chain of move records ends after %zu moves", history.moves.size());
            break;
        }
        if (!image.holds(n) || image.type_of(n) != type_move || ++visited > image.count()) {
            history.broken = format("the chain of move records leads to record %d, which is no move record", n);
            break;
        }
        const MoveRecord block = image.record<MoveRecord>(n);
        if (block.entry_count < 1 || block.entry_count > k_moves_per_record) {
            history.broken = format("move record %d holds %d moves", n, block.entry_count);
            break;
        }
        for (int k = 0; k < block.entry_count && history.moves.size() < total; ++k) {
            if (checkers::move_notation(block.move_entries[k]).empty()) {
                history.broken = format("move %zu in move record %d names a square off the board's dark squares",
                                        history.moves.size() + 1, n);
                return history;
            }
            history.moves.push_back(block.move_entries[k]);
        }
        n = block.next_move_record;
    }
    return history;
}

std::vector<int> game_list(const DataImage& image) {
    std::vector<int> games;
    std::vector<bool> seen(static_cast<std::size_t>(image.count()), false);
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

std::string field_text(const char* field, std::size_t size) {
    std::size_t length = 0;
    while (length < size && field[length] != 0) ++length;
    return std::string(field, length);
}

} // namespace quorvel::tools
