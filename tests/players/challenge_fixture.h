// An opened visit for the challenge dialogues: challenges stored straight
// into the data file, the keys the caller types, and the screen the caller
// is left with.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "datafile/data_file_fixture.h"
#include "datafile/store.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

class ChallengeTest : public VisitTest {
protected:
    // The caller is player 1, "Sysop", with record 1.
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
    }

    // A player added after the caller's record links it to the caller's
    // record in the file; caller_record takes the new link, so that writing
    // it keeps the list whole.
    int add_player(int user_number, const std::string& name, int won = 0, int lost = 0, int drawn = 0) {
        const int n = VisitTest::add_player(user_number, name, won, lost, drawn);
        visit.caller_record.next_record = stored_player(visit.caller_record.record_number).next_record;
        return n;
    }

    // Stores a challenge on the challenge list (no slot is changed); its
    // record number.
    int add_challenge(int challenger, const char* challenger_name, int challengee, const char* challengee_name,
                      char colour = 'a', std::int16_t answer = 0) {
        ChallengeRecord challenge =
            make_challenge(challenger, challenger_name, challengee, challengee_name, static_cast<char>(answer), colour);
        return visit_store().add(challenge);
    }

    // Puts the slot value into the first free slot of player record n, in
    // the file and, for the caller, in caller_record.
    void give_slot(int record_number, std::uint16_t slot) {
        PlayerRecord player = stored_player(record_number);
        for (auto& held : player.slots)
            if (held == 0) {
                held = slot;
                break;
            }
        visit_store().write(record_number, player);
        if (record_number == visit.caller_record.record_number) visit.caller_record = player;
    }

    // A challenge issued by `challenger` to `challengee` (user numbers equal
    // to their record numbers here) and held in both players' slots.
    int held_challenge(int challenger, const char* challenger_name, int challengee, const char* challengee_name,
                       char colour = 'a') {
        const int n = add_challenge(challenger, challenger_name, challengee, challengee_name, colour);
        give_slot(challenger, k_challenge_mark | n);
        give_slot(challengee, k_challenge_mark | n);
        return n;
    }

    template <class Record>
    Record stored(int n) {
        Record record {};
        const std::string file = stored_data(dir);
        const std::size_t offset = static_cast<std::size_t>(n) * k_record_size;
        if (offset + k_record_size <= file.size()) std::memcpy(&record, file.data() + offset, k_record_size);
        return record;
    }

    // Types the keys and runs the step, which is expected to return.
    void play(const std::string& keys, const std::function<void()>& step) {
        fake.line_output.clear();
        fake.type_on_line(keys);
        ASSERT_EQ(exit_code_of(step), -1) << fake.line_output;
    }

    // Types the keys, then the line hangs up: the caller's screen as the step
    // left it, at its last prompt or when it returned. Ends the visit, so it
    // comes last in a test.
    Screen screen_after(const std::string& keys, const std::function<void()>& step) {
        fake.line_output.clear();
        fake.type_on_line(keys);
        fake.pause(1000);
        fake.hang_up();
        exit_code = exit_code_of(step);
        Screen screen;
        screen.feed(fake.line_output.substr(0, fake.line_output.find("\r\n\r\n\r\r\nQUORVEL: lost carrier")));
        return screen;
    }

    // The menu box's text rows 6 to 15, blanks trimmed, up to the last
    // non-empty one.
    static std::vector<std::string> box_lines(const Screen& screen) {
        std::vector<std::string> lines;
        for (int row = 6; row <= 15; ++row) {
            std::string text = screen.text(row, 22, 36);
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            lines.push_back(text);
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    int exit_code = -1;
};

} // namespace quorvel::testing
