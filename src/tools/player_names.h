// The players' names by user number, from an image of the data file, for
// the tools that name the players of every game.
#pragma once

#include <string>
#include <vector>

#include "tools/data_image.h"

namespace quorvel::tools {

class PlayerNames {
public:
    // Reads the image's record types once; the image must outlive the table.
    explicit PlayerNames(const DataImage& image);
    // The name in the first player record, in record order, that has the
    // number; "" when there is none.
    std::string operator()(int user_number) const;

private:
    const DataImage& image_;
    // By user number (all 65 536 of them, from -32 768): the first player
    // record that has it, 0 for none. A name is made only when asked for.
    std::vector<int> record_of_;
};

} // namespace quorvel::tools
