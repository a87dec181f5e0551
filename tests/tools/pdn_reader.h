// Reading PDN back as a reader of the format would: the tags of each game,
// its moves in numeric notation (move numbers and comments passed over)
// and its result, so that the tests can replay what export wrote.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/notation.h"

namespace quorvel::testing {

struct ReadGame {
    std::map<std::string, std::string> tags;
    std::vector<MoveEntry> moves;
    std::vector<std::string> unread; // tokens that were no move
    std::string result;
    std::string comments;
};

inline std::vector<ReadGame> read_pdn(const std::string& text) {
    std::vector<ReadGame> games;
    std::istringstream in(text);
    std::string line;
    bool in_moves = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '[') {
            if (in_moves || games.empty()) games.emplace_back();
            in_moves = false;
            const std::size_t space = line.find(' ');
            std::string value;
            for (std::size_t i = line.find('"') + 1; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\') ++i;
                value += line[i];
            }
            games.back().tags[line.substr(1, space - 1)] = value;
            continue;
        }
        in_moves = true;
        ReadGame& game = games.back();
        for (std::size_t at = 0; at < line.size();) {
            if (line[at] == ' ') {
                ++at;
            } else if (line[at] == '{') {
                const std::size_t end = line.find('}', at);
                game.comments += line.substr(at + 1, end - at - 1);
                at = end + 1;
            } else {
                std::size_t end = line.find(' ', at);
                if (end == std::string::npos) end = line.size();
                const std::string token = line.substr(at, end - at);
                at = end;
                MoveEntry move;
                if (token == "*" || token == "1-0" || token == "0-1" || token == "1/2-1/2")
                    game.result = token;
                else if (token.back() == '.')
                    continue;
                else if (checkers::parse_move(token, move))
                    game.moves.push_back(move);
                else
                    game.unread.push_back(token);
            }
        }
    }
    return games;
}

} // namespace quorvel::testing
