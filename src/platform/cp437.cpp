// Code page 437 to UTF-8.
#include "platform/cp437.h"

#include <string.h>
#include <strings.h>

#include "platform/files.h"

namespace quorvel::platform {

namespace {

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

bool names_utf8(const std::string& value) {
    return strcasestr(value.c_str(), "utf-8") != nullptr || strcasestr(value.c_str(), "utf8") != nullptr;
}

} // namespace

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
    if (strcasecmp(chosen.c_str(), "cp437") == 0) return false;
    if (names_utf8(chosen)) return true;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        std::string value = environment(name);
        if (!value.empty()) return names_utf8(value);
    }
    return false;
}

} // namespace quorvel::platform
