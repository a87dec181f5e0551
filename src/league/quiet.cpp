// The quiet note's checks: the marks of the state and the ledger, the
// inboxes by their settled marks or their listings.
#include "league/quiet.h"

#include <algorithm>

#include "league/outbox.h"
#include "league/packet_names.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace quorvel::league {

namespace {

constexpr const char* k_temporary_name = ".quorvel-lgq.new";
constexpr std::size_t k_note_size_limit = std::size_t {1} << 20;

// Nothing is left for the next round but what comes in or falls due.
bool left_nothing(const LeagueState& state) {
    // Files that could not be written or synced stay in the list after do_chores, and the next
    // round has to try them again.
    if (!state.files.empty() || !state.notes.empty()) return false;
    for (const Link& link : state.links) {
        if (link.ack_owed) return false;
        for (const Waiting& waiting : link.waiting)
            if (waiting.file.empty()) return false;
    }
    return true;
}

std::int64_t first_resend(const LeagueState& state) {
    // 0 says that no packet waits, and nothing_to_do then skips the clock. Packets sent at 1000
    // and 5000 give 87400. Call it only after left_nothing, which makes sure that each waiting
    // packet has been written and so has its time.
    std::int64_t first = 0;
    for (const Link& link : state.links)
        for (const Waiting& waiting : link.waiting)
            if (first == 0 || waiting.sent + k_resend_seconds < first) first = waiting.sent + k_resend_seconds;
    return first;
}

bool holds_packet_file(const std::string& folder) {
    const std::vector<std::string> names = platform::directory_entries(folder.empty() ? "." : folder);
    return std::any_of(names.begin(), names.end(), is_packet_file_name);
}

// The mark, taken after the stamp clock read `marked_ns`, moves with any
// name made in the folder since.
bool settled(const platform::FileMark& mark, std::int64_t marked_ns) {
    // With the clock at 12 s a folder changed at 10 s has not settled, as 10 is not below 9; with
    // the clock at 14 s it has.
    return mark.modified_ns < marked_ns - k_settle_ns;
}

void write_note(const std::string& directory, const QuietNote& note) {
    // When the new note cannot be written, an older one must not stay behind and be taken for it.
    if (!platform::write_cache_file(directory + k_temporary_name, directory + k_quiet_name, note_bytes(note)))
        forget_quiet(directory);
}

} // namespace

std::optional<QuietNote> standing_note(const std::string& directory) {
    std::string bytes;
    if (!platform::read_cache_file(directory + k_quiet_name, bytes, k_note_size_limit)) return std::nullopt;
    std::optional<QuietNote> note = note_of_bytes(bytes);
    // A negative length in the state's mark fails the note even if the file gives the same mark
    // now. The ledger has no such test: a missing one counts as an empty ledger.
    if (!note || note->state_mark.length < 0 || platform::file_mark(directory + note->state_name) != note->state_mark ||
        platform::file_mark(directory + note->ledger_name) != note->ledger_mark)
        return std::nullopt;
    return note;
}

bool nothing_to_do(const std::string& directory, QuietNote& note, std::uint32_t changes, std::int64_t now) {
    // The tests that cost nothing come first, before any folder is touched.
    if (changes != note.changes || (note.resend_at != 0 && now >= note.resend_at)) return false;
    // Read before the marks below: a reading taken after them could make a mark look settled that
    // a later delivery need not move.
    const std::int64_t marked_ns = platform::stamp_clock_ns();
    bool listed = false, all_settled = true;
    for (NotedFolder& inbox : note.inboxes) {
        const platform::FileMark mark = platform::folder_mark(inbox.path.empty() ? "." : inbox.path);
        // Reckoned for every inbox passed, also those skipped on the next line, because one
        // marked_ns serves them all.
        all_settled = all_settled && settled(mark, marked_ns);
        if (mark == inbox.mark && settled(mark, note.marked_ns)) continue;
        if (holds_packet_file(inbox.path)) return false;
        // The mark was taken before the listing, so a packet arriving in between is either listed
        // or moves the folder past this mark.
        inbox.mark = mark;
        listed = true;
    }
    // While some mark is unsettled the file is left as it is, and the new marks live only in the
    // caller's note; that inbox is listed again next time.
    if (listed && all_settled) {
        note.marked_ns = marked_ns;
        write_note(directory, note);
    }
    return true;
}

std::optional<QuietNote> note_round(const std::string& directory, const LeagueState& state, const Ledger& ledger,
                                    std::uint32_t changes) {
    if (changes == 0 || !left_nothing(state)) {
        forget_quiet(directory);
        return std::nullopt;
    }
    QuietNote note;
    note.changes = changes;
    note.resend_at = first_resend(state);
    // The note keeps names without the directory, which is put in front again by plain joining. So
    // `directory` must be empty or end in its separator, as with k_quiet_name.
    note.state_name = state_path(directory).substr(directory.size());
    // Both files must already stand as the round leaves them: writing either after this would
    // change its mark and void the note.
    note.state_mark = platform::file_mark(directory + note.state_name);
    note.ledger_name = ledger_path(directory).substr(directory.size());
    note.ledger_mark = platform::file_mark(directory + note.ledger_name);
    note.marked_ns = platform::stamp_clock_ns();
    for (const Link& link : state.links) {
        // Links may share an inbox; it is marked and listed once.
        if (std::any_of(note.inboxes.begin(), note.inboxes.end(),
                        [&](const NotedFolder& inbox) { return inbox.path == link.inbox; }))
            continue;
        // Marked before it is listed: a packet delivered after the round read
        // the inbox is either in the listing or past the mark.
        note.inboxes.push_back({link.inbox, platform::folder_mark(link.inbox.empty() ? "." : link.inbox)});
        if (holds_packet_file(link.inbox)) {
            forget_quiet(directory);
            return std::nullopt;
        }
    }
    // Only the names of players with something waiting are kept, not the tidings themselves, which
    // stay in the ledger.
    for (const auto& [player, tidings] : ledger.tidings)
        if (!tidings.empty()) note.tidings.push_back(player);
    write_note(directory, note);
    return note;
}

void forget_quiet(const std::string& directory) { platform::remove_file(directory + k_quiet_name); }

} // namespace quorvel::league
