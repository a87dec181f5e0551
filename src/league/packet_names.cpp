// Packet file names from the board's counter.
#include "league/packet_names.h"

#include <cctype>
#include <stdexcept>

namespace quorvel::league {

namespace {

constexpr int k_digits = 8;
constexpr const char* k_extension = ".QVL";
constexpr const char* k_base36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

} // namespace

std::string packet_file_name(std::int64_t counter) {
    std::string digits(k_digits, '0');
    // Filled from the right: 46 gives 46 % 36 = 10, "A", then 1, so the name is "0000001A.QVL".
    for (int i = k_digits - 1; i >= 0 && counter > 0; --i, counter /= 36) digits[i] = k_base36[counter % 36];
    // Something left after eight digits means a counter of 36^8 or more; cutting it would repeat
    // an earlier name.
    if (counter > 0) throw std::length_error("the packet counter ran past eight base-36 digits");
    return digits + k_extension;
}

bool is_packet_file_name(const std::string& name) {
    // Eight digits and the four characters of ".QVL", so 12.
    const std::size_t length = k_digits + 4;
    // A mailer that finds the name taken in its inbound adds ".1", ".2" ...
    if (name.size() > length + 1 && name[length] == '.') {
        // At least one digit stands here, as the size is past 13: "0000001A.QVL." fails on its
        // length instead.
        for (std::size_t i = length + 1; i < name.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    } else if (name.size() != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        if (i < k_digits ? !std::isalnum(static_cast<unsigned char>(c)) : c != k_extension[i - k_digits]) return false;
    }
    return true;
}

} // namespace quorvel::league
