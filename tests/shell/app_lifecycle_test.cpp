// The application object's own operations over its frame and records: the
// room words of the command line until the hall's start data, the round test
// from the table pane, leaving the table, the operate style and the relaunch
// when the application goes with its flag set.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "game/scene/seat_plates.h"
#include "shell/final/main_app.h"
#include "shell/final/main_frame.h"
#include "shell/framework/game_doc.h"
#include "shell/framework/game_view.h"
#include "shell/framework/hall_messages.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "tests/fixtures/temp_folder.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

// The application as start-up leaves it, offline, with no engine in the table pane.
class LifecycleApp : public CMainApp {
public:
    LifecycleApp() { offline_ = true; }
    EngineSystem* GetTableEngine() override { return nullptr; }
    void SetRelaunchPending() { relaunchPending_ = true; }
};

// The hall's start data: the room record, the table record and my seat.
std::vector<uint8_t> StartData(int32_t userId, int32_t chair, int32_t optionsA, int32_t optionsB,
                               int32_t enterValue, int32_t word308) {
    std::vector<uint8_t> data(kStartRecordsOffset + sizeof(PlayerRecord), 0);
    Put32(data, 16, optionsA);
    Put32(data, 292, optionsB);
    Put32(data, 304, enterValue);
    Put32(data, 308, word308);
    Put32(data, kStartTableOffset + 8, 1);  // one seat, no looker-on
    Put32(data, kStartRecordsOffset + 0, userId);
    Put32(data, kStartRecordsOffset + 144, chair);
    return data;
}

TEST(AppLifecycleTest, TheCommandLinesRoomWordsHoldUntilTheStartDataReplacesThem) {
    LifecycleApp app;
    // Fields 12 to 14: options A with the no-leave bit, B with the random-seat bit, word 308.
    ASSERT_TRUE(app.TakeHallCommandLine("7|127.0.0.1|3|0|9|12345|4|2|0|0|T|8000|16384|64|77"));
    EXPECT_TRUE(app.Roster().IsNoLeaveRoom());
    EXPECT_TRUE(app.Roster().IsRandomSeatRoom());
    EXPECT_TRUE(app.IsRandomSeatRoom());
    EXPECT_EQ(app.Roster().Room().word308, 77);
    // The enter request's value is the room record's own, not field 14.
    EXPECT_EQ(app.GetRoomEnterValue(), 0);

    std::vector<uint8_t> start = StartData(12345, 2, 4, 0, 30411, 88);
    ASSERT_TRUE(TakeHallStartData(start.data(), start.size(), app.CommandLine(), &app.Roster()));
    EXPECT_FALSE(app.Roster().IsNoLeaveRoom());
    EXPECT_FALSE(app.IsRandomSeatRoom());
    EXPECT_TRUE(app.Roster().IsSilverFirstRoom());
    EXPECT_EQ(app.GetRoomEnterValue(), 30411);
    EXPECT_EQ(app.Roster().Room().word308, 88);
}

TEST(AppLifecycleTest, OperateStyleReachesThePlatesTheSceneAndTheProfile) {
    LifecycleApp app;
    for (int style : {2, 1}) {
        app.SetOperateStyle(style);
        EXPECT_EQ(app.GetOperateStyle(), style);
        EXPECT_EQ(app.Scene().GetMode(), style);
        EXPECT_EQ(app.GetGameSeatPlates()->GetMode(), style);
        EXPECT_EQ(app.GetGameProfile()->GetMode(), style);
    }
}

// The game window as the class library makes it, over the application.
class AppFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetPlayerCount(kMainPlayerCount);
        docTemplate = new CSingleDocTemplate(kGameDocTemplateId, RUNTIME_CLASS(CGameDoc),
                                             RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CGameView));
        ASSERT_TRUE(docTemplate->OpenDocumentFile(nullptr, FALSE));
        frame = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        pane = dynamic_cast<CMJGameTableView2*>(frame->GetTableView());
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override {
        if (docTemplate) {
            docTemplate->CloseAllDocuments(TRUE);
            delete docTemplate;
        }
        app.m_pMainWnd = nullptr;
    }

    LifecycleApp app;
    CSingleDocTemplate* docTemplate = nullptr;
    CMJGameFrameWnd* frame = nullptr;
    CMJGameTableView2* pane = nullptr;
};

// Offline the Mahjong layer asks the framework's test: the table pane's round flag.
TEST_F(AppFrameTest, IsGamePlayingFollowsTheTablePanesRound) {
    EXPECT_FALSE(app.IsGamePlaying());
    app.Scene().SetRoundRunning();
    EXPECT_TRUE(pane->IsRoundRunning());
    EXPECT_TRUE(app.IsGamePlaying());
    app.Scene().ClearRoundRunning();
    EXPECT_FALSE(app.IsGamePlaying());

    // Without a game window there is no table pane: no round.
    app.Scene().SetRoundRunning();
    CWnd* main = app.m_pMainWnd;
    app.m_pMainWnd = nullptr;
    EXPECT_FALSE(app.IsGamePlaying());
    app.m_pMainWnd = main;
    app.Scene().ClearRoundRunning();
}

TEST_F(AppFrameTest, LeavingTheTableStopsTheTablePanesClock) {
    pane->StartClockTimer();
    ASSERT_NE(pane->GetClockTimerId(), 0u);
    app.LeaveTable();
    EXPECT_EQ(pane->GetClockTimerId(), 0u);
    EXPECT_FALSE(app.GetRequester()->IsAlive());
}

// The relaunched program is this test program again: run with only the test
// below, it writes down how it was started.
const char kRelaunchMarkVariable[] = "MRLK_RELAUNCH_MARK";

TEST(AppRelaunchChild, WritesHowItWasStarted) {
    char mark[MAX_PATH] = {};
    if (!GetEnvironmentVariableA(kRelaunchMarkVariable, mark, MAX_PATH))
        GTEST_SKIP() << "only run by a relaunch of the test below";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    GetStartupInfoA(&si);
    std::string temp = std::string(mark) + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << "show=" << ((si.dwFlags & STARTF_USESHOWWINDOW) ? int(si.wShowWindow) : -1) << "\n"
            << "line=" << GetCommandLineA() << "\n";
    }
    MoveFileA(temp.c_str(), mark);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetVariable(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

std::string Variable(const char* name) {
    char value[256] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? value : "";
}

// Gone with the relaunch flag set, the application starts its own program
// maximised with the hall's line rebuilt: looker flag 0, restart flag 1, the
// room words of the room record.
TEST(AppRelaunchTest, TheApplicationStartsItselfAgainWhenItGoesWithTheFlagSet) {
    const std::string dir = FreshTempFolder("mrlk-relaunch-");
    const std::string mark = dir + "mark.txt";
    const std::string shards = Variable("GTEST_TOTAL_SHARDS"), index = Variable("GTEST_SHARD_INDEX"),
                      filter = Variable("GTEST_FILTER");
    SetVariable(kRelaunchMarkVariable, mark.c_str());
    SetVariable("GTEST_FILTER", "AppRelaunchChild.*");
    SetVariable("GTEST_TOTAL_SHARDS", nullptr);
    SetVariable("GTEST_SHARD_INDEX", nullptr);
    {
        LifecycleApp app;
        ASSERT_TRUE(app.TakeHallCommandLine("\"7|127.0.0.1|3|0|9|12345|4|2|1|0|T|8000|1|2|3\""));
        app.SetRelaunchPending();
        // No exit report while a relaunch is pending.
        EXPECT_FALSE(app.SendExitReport(nullptr));
    }
    SetVariable(kRelaunchMarkVariable, nullptr);
    SetVariable("GTEST_FILTER", filter.empty() ? nullptr : filter.c_str());
    SetVariable("GTEST_TOTAL_SHARDS", shards.empty() ? nullptr : shards.c_str());
    SetVariable("GTEST_SHARD_INDEX", index.empty() ? nullptr : index.c_str());

    DWORD start = GetTickCount();
    while (GetFileAttributesA(mark.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000)
        Sleep(50);
    std::string text = ReadAll(mark);
    EXPECT_NE(text.find("show=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("line=\"7|127.0.0.1|3|0|9|12345|4|2|0|1|T|8000|1|2|3\"\n"), std::string::npos)
        << text;
    RemoveFolderTree(dir);
}

}  // namespace
