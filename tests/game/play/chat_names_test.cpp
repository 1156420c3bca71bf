// Names from the server in every chat line the table writes: mark-up in a
// name is shown as text and never opens a tag (a size, a colour, a face).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/action_scene.h"

namespace {

const char kMarkupName[] = "<s=900,c=255>X<z=5>";

// The name as a line shows it where the format `tag` is in force: each '<'
// of the name stays text up to its '>', and the format goes on after it.
std::string Shown(const std::string& tag) { return "<s=900,c=255" + tag + ">X<z=5" + tag + ">"; }

class ChatNamesTest : public ::testing::Test {
protected:
    ChatNamesTest() {
        app_.profile = &profile_;
        app_.requester = &requester_;
        for (int chair = 0; chair < 3; ++chair) app_.SetSeatName(chair, kMarkupName);
        scene_.SetPlayerCount(3);
        scene_.FillLayout(0);
    }
    ~ChatNamesTest() override {
        app_.profile = nullptr;
        app_.requester = nullptr;
    }
    // A round start of round 4 dealt by chair 1, in points.
    void StartRound() {
        std::vector<uint8_t> body(kRoundStartBodySize, 0);
        std::memcpy(&body[32], "\x04\0\0\0", 4);
        std::memcpy(&body[44], "\x01\0\0\0", 4);
        ASSERT_TRUE(profile_.SetRoundStart(body.data(), body.size()));
    }
    // A 229500 notice of a type about a chair; the line it writes.
    std::string SystemNotice(int chair, int type) {
        std::vector<uint8_t> body = BodyBytes(32).Int(12, chair).Int(16, type).bytes();
        scene_.OnSystemNotify(body.data(), body.size());
        return LastLine();
    }
    std::string LastLine() const { return app_.chatLines.empty() ? "(none)" : app_.chatLines.back(); }

    SceneTestApp app_;
    CGameProfile profile_;
    RecordingRequester requester_;
    ActionScene scene_;
};

TEST_F(ChatNamesTest, MarkupInEveryNameIsShownAsText) {
    struct Case {
        const char* name;
        std::function<std::string()> line;
        std::string expected;
    };
    const Case cases[] = {
        {"round result, the winner",
         [&] {
             StartRound();
             std::vector<uint8_t> result(kRoundResultSize, 0);
             result[kResultWinFlagsOffset + 4] = 1;  // chair 1 won
             EXPECT_EQ(0, profile_.SetRoundResult(result.data(), result.size()));
             return profile_.GetResultLine();
         },
         "【第4局】胡：<c=255>" + Shown("<c=255>") + " <>\r\n"},
        {"round start, the dealer",
         [&] {
             StartRound();
             return profile_.GetRoundStartChatText();
         },
         "【第4局】庄：<c=255>" + Shown("<c=255>") + " <>\r\n         番：<c=255>0<> 分\r\n"},
        {"see-hand request, the watched seat",
         [&] {
             app_.lookingOn = 1;
             scene_.SetOwnHand({kFaceDownTile, kFaceDownTile}, kFaceDownTile);
             PutProfileInt(profile_, kProfileStateWord, kStateRoundRunning);
             scene_.RequestSeeHand();
             app_.lookingOn = 0;
             return LastLine();
         },
         " <c=2906200>请求" + Shown("<c=2906200>") + "给我看牌\r\n"},
        {"a seat offline", [&] { return SystemNotice(1, 2); },
         "<c=255>[系统]<c=4953725>" + Shown("<c=4953725>") + "断线!\r\n"},
        {"a seat back", [&] { return SystemNotice(1, 1); },
         "<c=255>[系统]<c=4953725>" + Shown("<c=4953725>") + "重新回到了游戏!\r\n"},
        {"waiting for a seat's 摊风", [&] { return SystemNotice(2, 8); },
         " <c=0>等待 " + Shown("<c=0>") + " 摊风！\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.line()) << c.name;
}

}  // namespace
