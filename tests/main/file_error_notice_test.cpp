// The sysop's notice of a logged file error at the start of a visit.
#include <gtest/gtest.h>

#include <filesystem>

#include "main/file_error_notice.h"
#include "session/visit.h"
#include "support/screen.h"
#include "support/visit_fixture.h"

namespace quorvel {
namespace {

class FileErrorNotice : public testing::VisitTest {};

TEST_F(FileErrorNotice, OnlyTheSysopIsToldAndOnlyWhileTheLogExists) {
    struct Case {
        const char* what;
        int security;
        const char* log; // the name the log has, "" for none
        bool shown;
    };
    const Case cases[] = {
        {"the sysop, log as written", 255, "quorvel.er1", true},
        {"the sysop, log renamed in capitals", 255, "QUORVEL.ER1", true},
        {"another caller", 254, "quorvel.er1", false},
        {"the sysop without a log", 255, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        visit.door.security_level = static_cast<std::uint8_t>(c.security);
        for (const char* name : {"quorvel.er1", "QUORVEL.ER1"}) std::filesystem::remove(dir.file(name));
        if (*c.log) dir.write(c.log, "\r\nMon Nov 21 11:31:54 1988\r\n");
        open_visit();
        if (c.shown) fake.type_on_line("x ");
        // Without the notice no key is asked for, so an unanswered wait
        // would end the visit.
        EXPECT_EQ(exit_code_of([] { door::show_file_error_notice(); }), -1);
        EXPECT_EQ(fake.line_output.empty(), !c.shown);
        if (!c.shown) continue;
        testing::Screen caller;
        caller.feed(fake.line_output);
        const std::pair<int, const char*> lines[] = {
            {6, "A file error has occurred!"}, {8, "Please read the RECOVER.TXT"}, {9, "file in your Quorvel"},
            {10, "directory!"}};
        for (const auto& [row, text] : lines) EXPECT_NE(caller.row(row).find(text), std::string::npos) << caller.dump();
        EXPECT_NE(caller.row(16).find("Spacebar to continue"), std::string::npos);
    }
}

} // namespace
} // namespace quorvel
