// The activity log: one line per event with the time, the node, the
// caller's number and name, appended beside the data file; names that
// would break a line are escaped, and a log that cannot be written passes
// unnoticed by the visit; a link in its place is never followed, and the
// error log names it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/visit_stop.h"
#include "datafile/activity_log.h"
#include "datafile/data_file_fixture.h"
#include "main/lifecycle.h"
#include "terminal/visit_store.h"

namespace quorvel {
namespace {

using namespace testing;

class ActivityLog : public DataFileTest {};

TEST_F(ActivityLog, EachEventIsOneLineWithTimeNodeUserAndName) {
    setenv("TZ", "UTC", 1);
    visit.door.node = 2;
    visit.door.user_number = 7;
    std::strcpy(visit.door.user_name, "Rita \"Red\"\x1b[2J\r\nnext");
    open(FileBuilder {});
    visit_store().log_now("visit start");
    visit_store().log_now("challenge issued to user 9 \"Bert\"");
    const std::string log = dir.read("quorvel.log");
    const std::string when = log.substr(0, 20);
    EXPECT_EQ(when.size(), 20u);
    EXPECT_EQ(log, when + "node 2 user 7 \"Rita \\\"Red\\\"\\x1b[2J\\x0d\\x0anext\" visit start\n" + when +
                       "node 2 user 7 \"Rita \\\"Red\\\"\\x1b[2J\\x0d\\x0anext\" challenge issued to user 9 \"Bert\"\n");
}

TEST_F(ActivityLog, AVisitEndIsLoggedOnlyAfterItsStart) {
    open(FileBuilder {});
    door::log_visit_end(0); // a run that never started a visit, as the log-on notices
    EXPECT_FALSE(dir.exists("quorvel.log"));
    door::log_visit_start();
    door::log_visit_end(100);
    door::log_visit_end(0);
    const std::string log = dir.read("quorvel.log");
    EXPECT_TRUE(contains(log, "visit start (local)\n")) << log;
    EXPECT_TRUE(contains(log, "visit end, exit code 100\n")) << log;
    EXPECT_FALSE(contains(log, "exit code 0")) << log;
}

// The lines of what an action changes are appended once it stands, after
// the outermost Action of it, and never for an action that falls.
TEST_F(ActivityLog, TheLinesOfAnActionFollowItIntoTheFileOrOutOfIt) {
    open(FileBuilder {});
    visit_store().log("move 1: 11-15");
    EXPECT_FALSE(dir.exists("quorvel.log")) << "nothing before the action stands";
    visit_store().commit();
    visit_store().log("move 2: 22-18");
    visit_store().rollback();
    {
        datafile::Store::Action whole(visit_store());
        visit_store().log("player deleted");
        visit_store().commit(); // a wait for a key inside it
        EXPECT_FALSE(contains(dir.read("quorvel.log"), "player deleted"));
    }
    const int ended = exit_code_of([] {
        datafile::Store::Action unit(visit_store());
        visit_store().log("draw offered");
        stop_visit("", 100); // the line drops inside it
    });
    EXPECT_EQ(ended, 100);
    const std::string log = dir.read("quorvel.log");
    EXPECT_TRUE(contains(log, " move 1: 11-15\n")) << log;
    EXPECT_FALSE(contains(log, "move 2")) << log;
    EXPECT_TRUE(contains(log, " player deleted\n")) << log;
    EXPECT_FALSE(contains(log, "draw offered")) << log;
}

TEST_F(ActivityLog, ALogThatCannotBeWrittenNeverStopsAVisit) {
    std::filesystem::create_directory(dir.file("quorvel.log"));
    FakePlatform visitor;
    visitor.type_locally(" qn "); // past the file-error notice that the sysop is shown
    EXPECT_EQ(run_visit(visitor, dir), 0) << visitor.console_output;
    platform::install(&fake);
    EXPECT_TRUE(contains(dir.read("quorvel.er1"), dir.file("quorvel.log") +
                                                      " is a symbolic link or no regular file: not followed, nothing "
                                                      "written to it"));
}

TEST_F(ActivityLog, ALinkInPlaceOfTheLogIsNotFollowedAndIsNamedOnce) {
    dir.write("elsewhere", "another user's file\n");
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("quorvel.log"));
    open(FileBuilder {});
    visit_store().log_now("visit start");
    visit_store().log_now("visit end, exit code 0");
    EXPECT_EQ(dir.read("elsewhere"), "another user's file\n") << "nothing is written through the link";
    const std::string report = dir.read("quorvel.er1");
    const std::string named = dir.file("quorvel.log") + " is a symbolic link";
    EXPECT_TRUE(contains(report, named)) << report;
    EXPECT_EQ(report.find(named), report.rfind(named)) << "once, not at every event:\n" << report;
}

} // namespace
} // namespace quorvel
