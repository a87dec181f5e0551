// export of a file of many played games, made on several threads: every
// game once, in the order of the game list, each as it is written alone,
// and the same text whether it stays in the output or is handed out in
// pieces of 64 KiB or more as on the command line.
#include <gtest/gtest.h>

#include "session/visit.h"
#include "support/big_file.h"
#include "tools/commands.h"
#include "tools/pdn.h"

namespace quorvel {
namespace {

using namespace testing;

TEST(Export, ManyGamesComeOnceEachInTheOrderOfTheList) {
    FakePlatform fake;
    TempDir dir;
    make_played_file(fake, dir, 60, 600); // some ten runs of games, 270 KiB of PDN
    const tools::DataImage image {dir.read("QUORVEL.DAT")};
    const tools::PlayerNames names(image);
    std::string expected;
    for (int n : tools::game_list(image)) expected += tools::pdn_game(image, names, n, "");
    ASSERT_GT(expected.size(), 4u * 64 * 1024);

    platform::install(&fake);
    reset_visit();
    tools::ToolOutput kept;
    EXPECT_EQ(tools::run_tool({"export", "--dir", dir.path()}, dir.file("quorvel"), kept), 0) << kept.err;
    EXPECT_EQ(kept.out, expected);

    reset_visit();
    std::vector<std::size_t> pieces;
    std::string handed_out;
    tools::ToolOutput streamed;
    streamed.sink = [&](const std::string& piece) {
        pieces.push_back(piece.size());
        handed_out += piece;
    };
    EXPECT_EQ(tools::run_tool({"export", "--dir", dir.path()}, dir.file("quorvel"), streamed), 0) << streamed.err;
    streamed.flush();
    platform::install(nullptr);
    EXPECT_EQ(handed_out, expected);
    ASSERT_GE(pieces.size(), 4u);
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i], 64u * 1024) << "piece " << i;
}

} // namespace
} // namespace quorvel
