// The engine's line protocol.
#include "tools/engine_command.h"

#include "checkers/notation.h"
#include "core/format.h"
#include "engine/door_board.h"
#include "engine/endgame.h"
#include "engine/fen.h"

namespace quorvel::tools {

std::string engine_answer(const std::string& line, const EnginePlay& play) {
    engine::Position position;
    std::string error;
    if (!engine::parse_fen(line, position, error)) return "error: " + error;
    const engine::SearchResult result = engine::best_move(position, play.limits, play.level);
    if (!result.has_move) return "none";
    return format("%s %d depth %d nodes %lld ms %lld",
                  checkers::move_notation(engine::move_entry(result.move)).c_str(), result.score, result.depth,
                  static_cast<long long>(result.nodes), static_cast<long long>(result.ms));
}

int run_engine(const EnginePlay& play, const std::function<bool(std::string&)>& read_line,
               const std::function<void(const std::string&)>& write) {
    engine::prepare_endgame_tables(); // before the first reply's clock starts
    std::string line;
    while (read_line(line)) write(engine_answer(line, play) + "\n");
    return 0;
}

} // namespace quorvel::tools
