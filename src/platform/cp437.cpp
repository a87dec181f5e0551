// Code page 437 to UTF-8 and back.
#include "platform/cp437.h"

#include <string.h>
#include <strings.h>

#include "platform/files.h"

namespace quorvel::platform {

namespace {

// Indexed by the byte less 0x80, so the order is the code page itself and must not change. The
// last entry, 0xFF, is a no-break space, written as an escape because it would look like a blank.
const char* const k_high_half[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};

// The length of the character a UTF-8 lead byte starts; 0 for any other byte.
int utf8_length(unsigned char lead) {
    // 0xC0, 0xC1 and 0xF5 upwards begin no valid character, and 0x80 to 0xBF only continue one.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

bool names_utf8(const std::string& value) {
    // A match anywhere in the value is enough, so a locale such as en_US.UTF-8 counts.
    return strcasestr(value.c_str(), "utf-8") != nullptr || strcasestr(value.c_str(), "utf8") != nullptr;
}

int Utf8Reader::feed(unsigned char byte) {
    // A continuation byte counts only while a character is open. For "é", 0xC3 sets length_ to 2
    // and gives -1; 0xA9 then completes it, and entry 2 of the table gives 0x82.
    if (length_ != 0 && (byte & 0xC0) == 0x80) {
        bytes_[have_++] = static_cast<char>(byte);
        if (have_ < length_) return -1;
        const std::string character(bytes_, static_cast<std::size_t>(length_));
        length_ = 0;
        for (int i = 0; i < 128; ++i)
            if (character == k_high_half[i]) return 0x80 + i;
        return -1;
    }
    // Anything else ends a character that was not complete.
    length_ = utf8_length(byte);
    if (length_ != 0) {
        bytes_[0] = static_cast<char>(byte);
        have_ = 1;
        return -1;
    }
    // Plain ASCII passes through at once, even when it breaks off an unfinished character: 0xC3
    // followed by "a" gives "a".
    return byte < 0x80 ? byte : -1;
}

void append_cp437_as_utf8(std::string& out, unsigned char byte) {
    if (byte >= 0x80)
        out += k_high_half[byte - 0x80];
    else if (byte == 0x1E)
        out += "▲";
    else if (byte == 0x1F)
        out += "▼";
    else
        out += static_cast<char>(byte);
}

bool console_wants_utf8() {
    std::string chosen = environment("QUORVEL_CONSOLE");
    // Only the whole word cp437 refuses here; a value that names neither set falls through to the
    // locale.
    if (strcasecmp(chosen.c_str(), "cp437") == 0) return false;
    if (names_utf8(chosen)) return true;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = environment(name);
        // The first variable that is not empty decides, even against UTF-8: LC_ALL=C with
        // LANG=en_US.UTF-8 gives false.
        if (!value.empty()) return names_utf8(value);
    }
    return false;
}

} // namespace quorvel::platform
