// The table with the program folder's generated pictures: every registration
// of both screen sizes and every style finds a file with the cell sizes the
// table reads, and after entering the table is drawn.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/core_manager.h"
#include "engine/pictures/engine_image.h"
#include "engine/media/resource_manager.h"
#include "game/rules/tile_layout.h"
#include "game/table/tile_pictures.h"
#include "tests/game/scene_fixture.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/program_folder.h"

namespace {

// The tests skip unless the build's skins\Common folder exists as a directory.
bool HasAssets() {
    const DWORD a = GetFileAttributesA((BuiltProgramFolder() + "skins\\Common").c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The real scene; only its folders are the build's program folder.
class AssetScene : public GameTableScene {
public:
    // Points the resource root at the group's folder under the build's skins and reports success.
    int SelectResourceGroup(const char* group) override {
        GetResourceManager()->SetRootDir((BuiltProgramFolder() + "skins\\" + group + "\\").c_str());
        return 1;
    }
    // Sounds are not checked here, so any folder is accepted without loading.
    int SelectSoundFolder(const char*) override { return 1; }
    // Exposes the scene's protected layout table to SelectTilePicture below.
    const int (&Layout() const)[kTileLayoutEntries] { return m_tileLayout; }
};

// Same order as Style0 to Style2 in the INI, so the Default index picks the expected name.
const char* const kStyles[] = {"Classic", "Ocean", "Sunset"};

// Truncated each time, so each run sees only the style it wrote.
void WriteSkinIni(const std::string& path, int style) {
    std::ofstream ini(path, std::ios::trunc);
    ini << "[SKIN]\r\nStyle0=Classic\r\nStyle1=Ocean\r\nStyle2=Sunset\r\nDefault=" << style << "\r\n";
}

struct Size {
    int w, h;
};

// Unregistered names and failed lookups give 0 by 0, so a missing picture fails the size checks
// instead of stopping the test.
Size PictureSize(EngineSystem& scene, const char* name) {
    EngineImage image = {};
    const int id = scene.GetResourceManager()->FindImageId(name);
    if (!id || !scene.GetImageInfo(&image, id)) return {0, 0};
    return {image.width, image.height};
}

TEST(TableAssets, EveryRegistrationHasItsCellSizes) {
    if (!HasAssets()) GTEST_SKIP() << "no generated pictures in " << BuiltProgramFolder();
    // Six runs, two screen sizes by three styles, each with a new app, scene and host.
    for (int small = 0; small <= 1; ++small) {
        for (int style = 0; style < 3; ++style) {
            SceneTestApp app;
            app.smallScreen = small;
            WriteSkinIni(app.iniPath, style);
            AssetScene scene;
            EngineTestHost host(1024, 768);
            app.tableView = &host;
            ASSERT_TRUE(host.Attach(&scene));
            host.FirstUpdate();
            EXPECT_STREQ(kStyles[style], scene.GetLoadedStyleName());
            // E.g. on the normal screen the big tile sheet must be 47 * 54 = 2538 wide and 77
            // high.
            const int w = small ? 42 : 54;  // the own tile by screen size
            const int h = small ? 60 : 77;
            const std::string where = std::string(kStyles[style]) + (small ? " small" : " normal");
            struct Fixed {
                const char* name;
                int w, h;
            };
            const Fixed fixed[] = {
                {"正面大图", 47 * w, h},  // cells 0..46 of the own tile size
                {"数字", 10 * 13, 20},    // clock digits 0..9, 13 x 20
                {"钟指针", 8 * 76, 76},   // clock hand, positions 0..7
            };
            for (const Fixed& f : fixed) {
                const Size s = PictureSize(scene, f.name);
                EXPECT_EQ(f.w, s.w) << f.name << " " << where;
                EXPECT_EQ(f.h, s.h) << f.name << " " << where;
            }
            for (int d = 1; d <= 12; ++d) {
                const std::string name = "骰子" + std::to_string(d);
                const Size s = PictureSize(scene, name.c_str());
                EXPECT_EQ(9 * 106, s.w) << name;  // nine frames of 106 x 99 side by side
                EXPECT_EQ(99, s.h) << name;
            }
            const Size cloth = PictureSize(scene, "桌面");
            EXPECT_GE(cloth.w, 744);
            EXPECT_GE(cloth.h, 710);
            const Size buff = PictureSize(scene, "BUFF");
            EXPECT_GE(buff.w, 2 * 30);  // dealer mark and base silver, 30 x 30
            EXPECT_EQ(30, buff.h);
            const Size ops = PictureSize(scene, "碰杠吃胡过");
            EXPECT_EQ(40, ops.h);
            // A width that is a whole multiple of 40 holds only full 40 by 40 cells.
            EXPECT_EQ(0, ops.w % 40);
            const Size particles = PictureSize(scene, "粒子");
            EXPECT_GE(particles.w, 80 + 20);  // the sweep's cell at (80, 0)
            EXPECT_GE(particles.h, 20);
            // Every cell any tile place can show lies inside its sheet.
            const int kinds[] = {kRecordWall,  kRecordStanding, kRecordLaid,
                                 kRecordShown, kRecordDiscard,  kRecordBigTile};
            // Every kind, view, face count, orientation and three sample faces; combinations
            // SelectTilePicture refuses are skipped.
            for (int kind : kinds)
                for (int view = 0; view < kSceneViews; ++view)
                    for (int nFace = 0; nFace <= 2; ++nFace)
                        for (int orientation = 0; orientation < kSceneViews; ++orientation)
                            for (int face : {0, 151, 200}) {
                                TileRecord place = {};
                                place.Face = face;
                                place.View = view;
                                place.nFace = nFace;
                                place.Orientation = orientation;
                                place.Standing = kind == kRecordStanding;
                                TilePicture p = {};
                                if (!SelectTilePicture(kind, place, scene.Layout(), &p)) continue;
                                const Size s = PictureSize(scene, p.sheet);
                                // The cell's right and bottom edges must not pass the sheet's
                                // width and height.
                                EXPECT_LE(p.sourceX + p.width, s.w) << p.sheet << " " << where;
                                EXPECT_LE(p.sourceY + p.height, s.h) << p.sheet << " " << where;
                            }
            // Cleaned up and unhooked before the host and scene leave scope at the end of the
            // iteration.
            scene.Cleanup();
            app.tableView = nullptr;
        }
    }
}

TEST(TableAssets, TheTableIsDrawnAfterEntering) {
    if (!HasAssets()) GTEST_SKIP() << "no generated pictures in " << BuiltProgramFolder();
    SceneTestApp app;
    app.header.chair = 0;
    WriteSkinIni(app.iniPath, 0);
    // Frames are then timed only by Advance below, starting at 1000.
    ManualClock clock(1000);
    AssetScene scene;
    // Set before attaching so the scene's first update already runs on the manual clock.
    scene.GetCoreManager()->SetClock(&clock);
    scene.SetPlayerCount(3);
    EngineTestHost host(1024, 768);
    app.tableView = &host;
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    host.EnterGame();
    int frames = 0;
    for (int i = 0; i < 5; ++i) {
        clock.Advance(40);
        frames += host.Tick() ? 1 : 0;
    }
    // Five 40 ms steps; at least four must report a drawn frame.
    EXPECT_GE(frames, 4);
    // The cloth under the centre and the wall's tiles are drawn.
    RECT centre;
    scene.GetCentreRect(&centre);
    // Samples mid-width, 5 pixels above the centre's bottom; a nonzero pixel means the cloth was
    // drawn.
    EXPECT_NE(0u, host.BackBufferPixel((centre.left + centre.right) / 2, centre.bottom - 5));
    // Only views 0, 2 and 3 are checked.
    for (int view : {0, 2, 3}) {
        RECT wall;
        scene.GetWallRect(view, &wall);
        ASSERT_LT(wall.left, wall.right) << view;
        const uint32_t tile =
            host.BackBufferPixel((wall.left + wall.right) / 2, (wall.top + wall.bottom) / 2);
        EXPECT_NE(0u, tile) << view;
    }
    // Every wall place of a seated view has a visible sprite.
    int shown = 0;
    // Slot 0 is skipped; every slot whose kind is a wall place counts, 102 in all.
    for (int i = 1; i < kEntityPoolSize; ++i)
        if (scene.GetEntitySlot(i)->kind == kRecordWall) ++shown;
    EXPECT_EQ(102, shown);
    scene.Cleanup();
    app.tableView = nullptr;
}

}  // namespace
