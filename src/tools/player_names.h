// The players' names by user number, read from an image of the data file
// in one pass, for the tools that name the players of every game.
#pragma once

#include <string>
#include <unordered_map>

#include "tools/data_image.h"

namespace quorvel::tools {

class PlayerNames {
public:
    explicit PlayerNames(const DataImage& image);
    // The name in the first player record, in record order, that has the
    // number; "" when there is none.
    const std::string& operator()(int user_number) const;

private:
    std::unordered_map<int, std::string> names_;
};

} // namespace quorvel::tools
