// What is wrong with a data file: every fault found in an image of it, each
// in plain words and naming the record it concerns. Looks only; the image
// is never changed.
#pragma once

#include <string>
#include <vector>

#include "tools/data_image.h"

namespace quorvel::tools {

struct Fault {
    int record; // the record the fault is in, 0 for the header or the file
    std::string text;
    bool in_lists = false; // a fault of the type lists, which a rebuild of them mends
};

// Records 0 to 32767: as many as a record number can name. A file holds no
// more; records beyond are reached by nothing.
constexpr int k_numbered_records = k_highest_record + 1;

// Empty for a sound file. A file without a whole header gives that one fault.
// A file of more records than can be numbered gives that fault, and those
// found in the records that can be.
std::vector<Fault> find_faults(const DataImage& image);

// "a player", "a game", ... for a record type; "no known type" otherwise.
std::string type_name(int type);

// "game <number> (record <n>)".
std::string game_name(int n, const GameRecord& game);

// A game's result and draw offer are among those the door writes.
bool result_is_known(int result);
bool draw_offer_is_known(int draw_state);

// What is wrong with slot s (0 the first) of the player, which is not 0:
// "" when it names a record of its kind in the file that is his.
std::string slot_fault(const DataImage& image, const PlayerRecord& player, int s);

// "3, 4, 9": the first ten numbers, then " and <k> more".
std::string record_numbers_text(const std::vector<int>& records);

} // namespace quorvel::tools
