// An opened sysop visit for the settings dialogues: keys typed on the line,
// the screen the caller saw, and the records as the file holds them.
#pragma once

#include <functional>
#include <string>

#include "datafile/data_file_fixture.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"
#include "terminal/visit_store.h"

namespace quorvel::testing {

class SettingsTest : public VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        open_visit();
    }

    // Types the keys and runs the step; the exit code, or -1 when it
    // returned.
    int run(const std::string& keys, const std::function<void()>& step) {
        fake.type_on_line(keys);
        return exit_code_of(step);
    }

    // Types the keys, then the line hangs up: the screen is the one the
    // last key left.
    Screen screen_after(const std::string& keys, const std::function<void()>& step) {
        fake.type_on_line(keys);
        fake.pause(1000);
        fake.hang_up();
        exit_code_of(step);
        Screen screen;
        screen.feed(fake.line_output.substr(0, fake.line_output.find("\r\n\r\n\r\r\nQUORVEL: lost carrier")));
        return screen;
    }

    // A menu box row's text without the blanks around it.
    static std::string box_text(const Screen& screen, int row) {
        std::string text = screen.text(row, 22, 36);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static std::vector<std::string> box_texts(const Screen& screen) {
        std::vector<std::string> texts;
        for (int row = 6; row <= 15; ++row) texts.push_back(box_text(screen, row));
        while (!texts.empty() && texts.back().empty()) texts.pop_back();
        return texts;
    }

    PlayerRecord stored_caller() { return stored_player(visit.caller_record.record_number); }
    HeaderRecord stored_header() { return record_at<HeaderRecord>(stored_data(dir), 0); }

    // A change made in memory only, which any later write of the record
    // carries into the file.
    static constexpr std::int16_t k_unsaved_draws = 77;
    static constexpr std::uint32_t k_unsaved_loops = 4242;
    void mark_caller_unsaved() { visit.caller_record.games_drawn = k_unsaved_draws; }
    bool caller_written() { return stored_caller().games_drawn == k_unsaved_draws; }
    void mark_header_unsaved() { visit_store().header().loops_per_second = k_unsaved_loops; }
    bool header_written() { return stored_header().loops_per_second == k_unsaved_loops; }
};

} // namespace quorvel::testing
