// The application's table scene: the adapter the shell talks to forwards to
// the real scene, and the application's services reach it. (The table pane
// hosting it, with or without the program's pictures: the end-to-end tests.)
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "game/scene/game_table_scene.h"
#include "shell/final/main_app.h"
#include "shell/controls/screenshot_writer.h"
#include "shell/final/table_scene_adapter.h"

namespace {

TEST(HostingAdapterTest, ForwardsToTheScene) {
    GameTableScene scene;
    TableSceneAdapter adapter(&scene);

    EXPECT_EQ(adapter.GetRenderMode(), kSceneRenderEngine);
    adapter.SetPlayerCount(3);
    EXPECT_EQ(scene.GetPlayerCount(), 3);
    adapter.SetSeatLayoutCount(2);
    EXPECT_EQ(scene.GetSecondCount(), 2);
    EXPECT_FALSE(adapter.IsRoundInProgress());
    EXPECT_EQ(adapter.GetWaitState(), scene.GetWaitState());

    // A 229080 echo is kept by the scene's move history: id and body bytes.
    std::vector<uint8_t> body(48);
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i + 1);
    adapter.AppendMoveRecord(229080, body.data(), body.size());
    ASSERT_EQ(scene.GetMoveHistory().Count(), 1u);
    EXPECT_EQ(scene.GetMoveHistory().At(0)->echoId, 229080);
    EXPECT_EQ(scene.GetMoveHistory().At(0)->body[47], 48);
    adapter.AppendMoveRecord(201160, body.data(), body.size());  // not a move
    EXPECT_EQ(scene.GetMoveHistory().Count(), 1u);
}

// The fields the shell writes reach the scene.
TEST(HostingAdapterTest, ForwardsTheFields) {
    GameTableScene scene;
    TableSceneAdapter adapter(&scene);
    EXPECT_TRUE(adapter.GetTanFlag());
    adapter.SetTanFlag(false);
    EXPECT_EQ(scene.MayDeclareOpening(), 0);
    EXPECT_FALSE(adapter.GetTanFlag());
    adapter.SetThirdTableValue(5);
    EXPECT_EQ(scene.GetThirdTableValue(), 5);
}

// The application as start-up leaves it, without connecting.
class HostingApp : public CMainApp {
public:
    HostingApp() { offline_ = true; }
};

std::vector<std::string> g_boxes;
// The engine and the scene reach the application through the services the
// application registers when it is made.
TEST(HostingFrameTest, TheApplicationRegistersItsServices) {
    AppServices* before = GetAppServices();
    {
        HostingApp app;
        AppServices* services = GetAppServices();
        ASSERT_EQ(services, app.GetAppServicesObject());
        EXPECT_EQ(services->GetTableScene(), &app.Scene());
        EXPECT_EQ(services->GetGameProfile(), app.GetGameProfile());
        EXPECT_EQ(services->GetGameSnapshot(), app.GetGameSnapshot());
        EXPECT_EQ(&services->GetGameSettings(), app.Settings());
        EXPECT_EQ(services->IsSmallScreen(), app.IsSmallScreen() ? 1 : 0);
        // This game always runs with the hall and the server.
        EXPECT_EQ(app.IsStandAloneMode(), 0);
        EXPECT_EQ(services->IsStandAloneMode(), 0);
        app.CommandLine().myChair = 2;
        app.CommandLine().myUserId = 4711;
        app.CommandLine().lookerFlag = 1;
        EXPECT_EQ(services->GetMyChair(), 2);
        EXPECT_EQ(services->GetRequestHeader().userId, 4711);
        EXPECT_EQ(services->IsLookingOn(), 1);
        std::string ini;
        services->GetGameIniPath(ini);
        EXPECT_EQ(ini, std::string((const char*)app.Services().GetGameIniPath()));
        EXPECT_EQ(ini.substr(ini.size() - 8), "Mrlk.ini");
        std::string name;
        services->GetAppName(name);
        EXPECT_EQ(name, "Mrlk");
        char id[kMachineIdFieldSize];
        services->GetMachineUniqueId(id, 4);
        EXPECT_EQ(std::strlen(id), 3u);
        // Without a frame there is no table pane and no chat to write to.
        EXPECT_EQ(services->GetTableView(), nullptr);
        services->AppendChatLine("<c=255>x");
        // The scene's getters go through them.
        EXPECT_EQ(app.Scene().GetGameProfile(), app.GetGameProfile());
    }
    EXPECT_EQ(GetAppServices(), before);
}

// The table's screenshot through the application's services: a JPEG of the
// desktop under the program's temp folder, announced only when written.
TEST(HostingFrameTest, TheTableScreenshotIsARealJpegFile) {
    HostingApp app;
    AppServices* services = GetAppServices();
    ASSERT_NE(services, nullptr);
    std::string folder;
    services->GetExeFolder(folder);
    folder += "temp\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    auto shots = [&folder]() {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = ::FindFirstFileA((folder + "Mrlk_*.jpg").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return names;
        do names.push_back(found.cFileName);
        while (::FindNextFileA(find, &found));
        ::FindClose(find);
        return names;
    };
    for (const std::string& old : shots()) ::DeleteFileA((folder + old).c_str());

    TableSceneAdapter adapter(&app.Scene());
    EXPECT_FALSE(adapter.IsVolumePanelShown());
    adapter.SaveScreenshot();
    const std::vector<std::string> written = shots();
    ASSERT_EQ(written.size(), 1u);
    FILE* file = std::fopen((folder + written[0]).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char head[3] = {};
    EXPECT_EQ(std::fread(head, 1, 3, file), 3u);
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 1000L);
    std::fclose(file);
    EXPECT_EQ(head[0], 0xFF);
    EXPECT_EQ(head[1], 0xD8);
    EXPECT_EQ(head[2], 0xFF);
    ::DeleteFileA((folder + written[0]).c_str());

    // A folder that is not there: nothing written, and the writer says so.
    g_boxes.clear();
    SetScreenshotMessageBox([](const char* text) { g_boxes.push_back(text ? text : ""); });
    EXPECT_FALSE(services->SaveDesktopScreenshot((folder + "missing\\shot.jpg").c_str(), 75));
    SetScreenshotMessageBox(nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
    // Without a frame there is no chat pane for the folder's link.
    EXPECT_FALSE(services->AppendChatLinkLine("<c=255>x"));
}

}  // namespace
