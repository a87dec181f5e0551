// Checks of addresses, tags and league names, by regular expressions and
// the range of each number of an address.
#include "league/boards.h"

#include <cctype>
#include <regex>

namespace quorvel::league {

namespace {

constexpr unsigned long k_largest_number = 65535; // each part of an address is 16 bits

} // namespace

std::string address_fault(const std::string& address) {
    static const std::regex form(R"(([0-9]{1,5}):([0-9]{1,5})/([0-9]{1,5})(\.([0-9]{1,5}))?(@[A-Za-z0-9_-]{1,8})?)");
    std::smatch parts;
    if (!std::regex_match(address, parts, form))
        return "\"" + address + "\" is no FTN address (zone:net/node[.point][@domain], e.g. 21:1/100@league)";
    if (std::stoul(parts[1]) == 0) return "\"" + address + "\": zone 0 is no zone";
    // Groups 1, 2, 3 and 5 are zone, net, node and point; group 4 is the point with its dot. A
    // point left out is not matched and is passed over. The form allows five digits at most, so
    // stoul cannot overflow, and 70000 gets as far as this check.
    for (int part : {1, 2, 3, 5})
        if (parts[part].matched && std::stoul(parts[part]) > k_largest_number)
            return "\"" + address + "\": " + parts[part].str() + " is past 65535";
    return "";
}

std::string tag_fault(const std::string& tag) {
    static const std::regex form("[A-Za-z0-9]{3,8}");
    if (std::regex_match(tag, form)) return "";
    return "\"" + tag + "\" is no board tag (3 to 8 letters or digits)";
}

std::string league_name_fault(const std::string& name) {
    static const std::regex form("[A-Za-z0-9-]{1,16}");
    if (std::regex_match(name, form)) return "";
    return "\"" + name + "\" is no league name (1 to 16 letters, digits or '-')";
}

std::string tag_of(const std::string& typed) {
    std::string tag = typed;
    // toupper takes the value of an unsigned char, or EOF; without the inner cast a byte above 127
    // could go in as a negative number.
    for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tag;
}

std::string board_text(const Board& board) { return board.tag + " (" + board.address + ")"; }

} // namespace quorvel::league
