// Join codes through nlohmann-json and libsodium's base64.
#include "league/join_code.h"

#include <nlohmann/json.hpp>

namespace quorvel::league {

namespace {

// Packs six strings into a join code and unpacks them again. join_code_text encodes a JSON array
// together with its checksum. read_join_code undoes those steps in reverse and gives up at the
// first that fails, so its caller gets a whole code or none.
constexpr const char* k_prefix = "QVL1-";
constexpr std::size_t k_checksum_size = 4;

} // namespace

std::string join_code_text(const JoinCode& code) {
    const std::string body = nlohmann::json::array({code.league, code.hub.address, code.hub.tag, code.board.address,
                                                    code.board.tag, key_text(code.key)})
                                 .dump();
    return k_prefix + to_base64(body + checksum_of(body), true);
}

std::optional<JoinCode> read_join_code(const std::string& text) {
    const std::string prefix = k_prefix;
    if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const auto bytes = from_base64(text.substr(prefix.size()), true);
    // At least one byte of JSON must be left once the four of the checksum are cut off.
    if (!bytes || bytes->size() <= k_checksum_size) return std::nullopt;
    const std::string body = bytes->substr(0, bytes->size() - k_checksum_size);
    if (checksum_of(body) != bytes->substr(body.size())) return std::nullopt;
    // With exceptions off, broken JSON gives a discarded value, which is_array then rejects.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_array() || json.size() != 6) return std::nullopt;
    // The conversions to std::string below would throw on anything but a string.
    for (const auto& item : json)
        if (!item.is_string()) return std::nullopt;
    JoinCode code {json[0], {json[1], json[2]}, {json[3], json[4]}, {}};
    const auto key = key_of(json[5]);
    if (!key || !league_name_fault(code.league).empty() || !address_fault(code.hub.address).empty() ||
        !tag_fault(code.hub.tag).empty() || !address_fault(code.board.address).empty() ||
        !tag_fault(code.board.tag).empty())
        return std::nullopt;
    code.key = *key;
    return code;
}

} // namespace quorvel::league
