// The seat plates in the client: the application holds the game's plates and
// hands them to the engine side and the shell side, the counts and styles it
// sets reach them, and the dispatcher marks them as rounds start and players
// get ready.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "fake_table_game.h"
#include "game/scene/seat_plates.h"
#include "shell/final/main_app.h"
#include "shell/final/main_msg_handler.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/mj_game_table_view2.h"
#include "tests/fixtures/temp_folder.h"

namespace {

void Put32(std::vector<uint8_t>& body, size_t offset, int32_t value) {
    if (body.size() < offset + 4) body.resize(offset + 4);
    std::memcpy(body.data() + offset, &value, 4);
}

class PlatesApp : public CMainApp {
public:
    PlatesApp() { offline_ = true; }
    void SetMe(int32_t userId, int chair) {
        hallLine_.myUserId = userId;
        hallLine_.myChair = chair;
    }
};

TEST(SeatPlatesWiringTest, TheApplicationsPlatesReachBothSides) {
    PlatesApp app;
    app.SetMe(42, 1);
    CGameSeatPlates* plates = app.GetGameSeatPlates();
    ASSERT_NE(plates, nullptr);
    EXPECT_EQ(GetAppServices()->GetSeatPlates(), plates);

    app.SetPlayerCount(3);
    app.SetTableViewStyle(2);
    app.SetOperateStyle(2);
    app.SetSeatLayoutCount(3);
    EXPECT_EQ(plates->GetPlayerCount(), 3);
    EXPECT_EQ(plates->GetTableViewStyle(), 2);
    EXPECT_EQ(plates->GetMode(), 2);
    EXPECT_EQ(plates->GetSecondCount(), 3);

    // The table pane's plates are the application's: a chair's plate index,
    // its name, the ready mark.
    SeatPlateServices* shellSide = ResolveTableServices(TableGameServices{}).plates;
    ASSERT_EQ(shellSide, app.GetSeatPlates());
    EXPECT_EQ(shellSide->GetPlateIndex(1), kViewOwn);
    EXPECT_EQ(shellSide->GetPlateIndex(2), kViewNext);
    EXPECT_EQ(shellSide->GetPlateIndex(0), kViewPrev);
    EXPECT_EQ(shellSide->GetPlateIndex(5), -1);
    shellSide->SetPlateName(kViewNext, "next one");
    EXPECT_STREQ(plates->GetPlate(kViewNext)->userName, "next one");
    EXPECT_EQ(shellSide->MarkReady(0), kViewPrev);
    EXPECT_EQ(plates->GetPlate(kViewPrev)->active, 1);
    EXPECT_EQ(shellSide->MarkReady(6), -1);
    shellSide->SetRoundMarks(1);
    for (int v = 0; v < kViewCount; ++v) EXPECT_EQ(plates->GetPlate(v)->dealer, 1);
    shellSide->SetRoundMarks(0);
    for (int v = 0; v < kViewCount; ++v)
        EXPECT_EQ(plates->GetPlate(v)->active + plates->GetPlate(v)->dealer, 0);
}

// The plates choose their voice folders from the program folder's voice
// folders, which the application lists.
TEST(SeatPlatesWiringTest, ThePlatesVoiceFoldersAreTheOnesTheApplicationLists) {
    const std::string program = FreshTempFolder("mrlk-plates-voices-");
    for (const char* name : {"Sound", "Sound\\00", "Sound\\10", "Sound\\12", "Sound\\Ocean"})
        ASSERT_TRUE(CreateDirectoryA((program + name).c_str(), nullptr)) << name;
    PlatesApp app;
    app.Services().SetExeFolder(program.c_str());
    std::vector<std::string> list0, list1;
    GetAppServices()->LoadVoiceFolders(&list0, &list1);
    std::sort(list1.begin(), list1.end());
    EXPECT_EQ(list0, std::vector<std::string>{"00"});
    EXPECT_EQ(list1, (std::vector<std::string>{"10", "12"}));

    app.SetMe(42, 1);
    app.SetPlayerCount(3);
    CGameSeatPlates* plates = app.GetGameSeatPlates();
    plates->SetDialect(1);  // "01" and "11" are missing: the lowest of each kind
    plates->LoadSeatNames();
    EXPECT_EQ(std::string(plates->GetPlate(kViewOwn)->voiceFolder), program + "sound\\00\\");
    RemoveFolderTree(program);
}

// Plates that keep the order of the calls beside the scene's.
struct OrderLog {
    std::vector<std::string> calls;
};

class OrderedPlates : public FakeSeatPlates {
public:
    explicit OrderedPlates(OrderLog* log) : log_(log) {}
    void ResetForRound() override { log_->calls.push_back("plates.ResetForRound"); }
    int MarkReady(int chair) override {
        log_->calls.push_back("plates.MarkReady " + std::to_string(chair));
        return 0;
    }

private:
    OrderLog* log_;
};

class OrderedScene : public FakeTableScene {
public:
    explicit OrderedScene(OrderLog* log) : log_(log) {}
    void OnRoundStart() override { log_->calls.push_back("scene.OnRoundStart"); }
    void ShowReadyIcon(int chair) override {
        log_->calls.push_back("scene.ShowReadyIcon " + std::to_string(chair));
    }

private:
    OrderLog* log_;
};

class DispatchApp : public CMJGameApp {
public:
    DispatchApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0), plates(&log), scene(&log) {
        tableViewStyle_ = 2;
    }
    TableSceneServices* GetTableScene() override { return &scene; }
    SeatPlateServices* GetSeatPlates() override { return &plates; }
    OrderLog log;
    OrderedPlates plates;
    OrderedScene scene;
};

class QuietHandler : public CMainMsgHandler {
protected:
    void ShowChatLine(const char*) override {}
};

TEST(SeatPlatesWiringTest, RoundStartAndReadyMarkThePlatesBeforeTheScene) {
    DispatchApp app;
    QuietHandler handler;
    handler.SetApp(&app);

    std::vector<uint8_t> start(928, 0);
    handler.Dispatch(211040, start.data(), start.size());
    std::vector<uint8_t> ready(16, 0);
    Put32(ready, 0, 43);
    Put32(ready, 12, 2);
    handler.Dispatch(201160, ready.data(), ready.size());
    // A ready body too short for its chair marks nothing.
    handler.Dispatch(201160, ready.data(), 12);
    EXPECT_EQ(app.log.calls, (std::vector<std::string>{"plates.ResetForRound", "scene.OnRoundStart",
                                                       "plates.MarkReady 2", "scene.ShowReadyIcon 2"}));
}

}  // namespace
