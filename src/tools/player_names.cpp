// The name table: every player record read once, the first of a number kept.
#include "tools/player_names.h"

namespace quorvel::tools {

PlayerNames::PlayerNames(const DataImage& image) {
    names_.reserve(static_cast<std::size_t>(image.count()));
    for (int n = 1; n < image.count(); ++n) {
        if (image.type_of(n) != type_player) continue;
        const PlayerRecord player = image.record<PlayerRecord>(n);
        names_.try_emplace(player.user_number, field_text(player.name, sizeof player.name));
    }
}

const std::string& PlayerNames::operator()(int user_number) const {
    static const std::string none;
    const auto found = names_.find(user_number);
    return found == names_.end() ? none : found->second;
}

} // namespace quorvel::tools
