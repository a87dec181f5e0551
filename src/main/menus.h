// The main menu, the first the caller sees and the last before the board.
#pragma once

namespace quorvel::door {

// The main menu, until the caller quits to the board.
void main_menu();

} // namespace quorvel::door
