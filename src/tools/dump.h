// The whole data file as one document: the settings, every player with his
// statistics and slots, every challenge, every game with its players,
// state, result, board and moves in numeric notation, and the notes. The
// text form and the JSON form print the same document.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/data_image.h"

namespace quorvel::tools {

nlohmann::ordered_json dump_document(const DataImage& image);

// One JSON document, indented, ending in a newline.
std::string json_text(const nlohmann::ordered_json& document);
// The document as indented lines of "name: value"; strings in double quotes
// with \" \\ and \xNN for control bytes.
std::string plain_text(const nlohmann::ordered_json& document);

} // namespace quorvel::tools
