// The status as lines for the sysop or as one JSON document.
#include "league/status.h"

#include <nlohmann/json.hpp>

#include "core/format.h"
#include "league/inbox.h"
#include "league/outbox.h"

namespace quorvel::league {

namespace {

// Both the text and the JSON take their counts from here, so they agree. figures_of fills the
// members by position, and as all have one type, a swapped pair would compile unnoticed.
struct Figures {
    std::int64_t in, out, waiting, held, refused, newer;
};

// The first four figures come from the loaded state, while the last two are looked up in the
// inbox's folders on each call and so follow what lies there now.
Figures figures_of(const Link& link) {
    return {link.packets_in,
            link.packets_out,
            static_cast<std::int64_t>(link.waiting.size()),
            static_cast<std::int64_t>(link.held.size()),
            packet_files_in(path_in(link.inbox, k_bad_folder)),
            packet_files_in(path_in(link.inbox, k_newer_folder))};
}

std::string heard_text(std::int64_t heard, std::int64_t now) {
    if (heard == 0) return "never heard from";
    // Whole days are counted, rounded down: 90000 seconds give 1 and "1 day ago", while 86399 give
    // 0 and show the local time instead. A time ahead of `now` also falls under 1 and is shown as
    // a time.
    const std::int64_t days = (now - heard) / 86400;
    if (days < 1) return "heard from " + local_time_text(heard, "%Y-%m-%d %H:%M", "");
    return format("heard from %lld day%s ago", static_cast<long long>(days), days == 1 ? "" : "s");
}

} // namespace

std::string status_text(const LeagueState& state, std::int64_t now) {
    std::string text = format("league %s: this board is %s, %s\n", state.league.c_str(), board_text(state.self).c_str(),
                              state.hub ? "the hub" : "a member");
    if (state.links.empty()) text += "no boards linked yet: \"quorvel league add-board\" adds one\n";
    for (const Link& link : state.links) {
        const Figures f = figures_of(link);
        // On a member the line starts with "hub ", because its one link leads there. The casts
        // match %lld whatever type std::int64_t is on the platform.
        text += format("%s%s: %lld in, %lld out, %lld waiting for an answer, %lld held, %lld refused", state.hub ? "" : "hub ",
                       board_text(link.board).c_str(), static_cast<long long>(f.in), static_cast<long long>(f.out),
                       static_cast<long long>(f.waiting), static_cast<long long>(f.held),
                       static_cast<long long>(f.refused));
        // This figure is named only when there is something to tell; the JSON carries it even when
        // it is 0.
        if (f.newer > 0) text += format(", %lld kept for a newer Quorvel", static_cast<long long>(f.newer));
        text += "; " + heard_text(link.heard, now) + "\n";
    }
    return text;
}

std::string status_json(const LeagueState& state) {
    using Json = nlohmann::ordered_json;
    Json links = Json::array();
    for (const Link& link : state.links) {
        const Figures f = figures_of(link);
        // The time last heard goes out as raw seconds, 0 meaning never, which is why this form
        // needs no `now`.
        links.push_back({{"tag", link.board.tag},
                         {"address", link.board.address},
                         {"outbox", link.outbox},
                         {"inbox", link.inbox},
                         {"in", f.in},
                         {"out", f.out},
                         {"waiting", f.waiting},
                         {"held", f.held},
                         {"refused", f.refused},
                         {"newer", f.newer},
                         {"heard", link.heard}});
    }
    const Json document {{"league", state.league},
                         {"tag", state.self.tag},
                         {"address", state.self.address},
                         {"hub", state.hub},
                         {"links", links}};
    return document.dump(2) + "\n";
}

} // namespace quorvel::league
