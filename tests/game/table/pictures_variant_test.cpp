// The variant's pictures: the common set and the style chosen in the game INI
// file, registered from code-made picture files through the resource manager.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/ui/button_frame.h"
#include "engine/core/core_manager.h"
#include "engine/core/file_utils.h"
#include "engine/media/resource_manager.h"
#include "game/scene/game_table_scene.h"
#include "tests/engine/resource_test_dir.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/fixtures/imaging/image_fixtures.h"
#include "tests/fixtures/pps/pps_writer.h"

namespace {

// Resource groups come from the test's folder instead of the program's.
class PictureScene : public GameTableScene {
public:
    // Test folder path ending in a separator; a group name and a separator are appended to it to
    // form the manager's root.
    std::string root;
    std::vector<std::string> groups;
    std::vector<std::string> soundFolders;
    // Records each requested group in order and points the resource manager at that subfolder of
    // the test folder; returning 1 reports success.
    int SelectResourceGroup(const char* group) override {
        groups.push_back(group);
        GetResourceManager()->SetRootDir((root + group + "\\").c_str());
        return 1;
    }
    // Only records the name; unlike the scene's own version checked in VariantFolders, no sound
    // directory is changed.
    int SelectSoundFolder(const char* name) override {
        soundFolders.push_back(name);
        return 1;
    }
};

// A function-local static, because the hooks are plain functions with no other place to log to;
// the fixture constructor clears it.
std::vector<int>& Boxes() {
    static std::vector<int> boxes;
    return boxes;
}
// Stands in for a message box: logs 1 and answers IDOK so loading carries on, and Load fails the
// test if anything was logged.
int RecordBox(HWND, const char*, const char*, UINT) {
    Boxes().push_back(1);
    return IDOK;
}
// Logs 2 instead of ending the process, so a fatal path during loading is seen as an entry in
// Boxes.
void RecordExit(unsigned) { Boxes().push_back(2); }

// Written into Common by every Load, together with dice1.bmp through dice12.bmp.
const char* const kCommonFiles[] = {"DestTop.pps", "start.bmp",     "AskKanPai.bmp", "clock_digit.bmp",
                                    "buff.bmp",    "arrowhead.bmp", "Autoplay.bmp",  "hu.bmp",
                                    "note.bmp",    "hand.png",      "partical.png",  "waitsolo.pps"};
// Each style folder gets this whole set, so any style named in the INI file can load.
const char* const kStyleFiles[] = {
    "mj_smallback0.bmp", "mj_smallback1.bmp", "mj_small0.bmp",    "mj_small1.bmp",   "mj_back0.bmp",
    "mj_back1.bmp",      "mj_large800.bmp",   "mj_large1024.bmp", "mj_middle0.bmp",  "mj_middle1.bmp",
    "mj_middle2.bmp",    "mj_middle3.bmp",    "mj_side0.bmp",     "mj_side1.bmp",    "mj_side2.bmp",
    "clock_hand.png",    "mj_joker.bmp",      "PGCHG.png",        "frame0_left.bmp", "frame0_main.bmp",
    "frame0_right.bmp",  "frame1_left.bmp",   "frame1_main.bmp",  "frame1_right.bmp"};

// Widths that tell the pictures apart.
int WidthOf(const std::string& file) {
    // Distinct widths let Width() show which file a name was registered from: 8 and 10 tell the
    // two large sheets apart, 3 to 13 the six frame pieces, 6 the desktop picture; everything else
    // is 2.
    if (file == "mj_large800.bmp") return 8;
    if (file == "mj_large1024.bmp") return 10;
    if (file == "frame0_left.bmp") return 3;
    if (file == "frame0_right.bmp") return 5;
    if (file == "frame0_main.bmp") return 7;
    if (file == "frame1_left.bmp") return 9;
    if (file == "frame1_right.bmp") return 11;
    if (file == "frame1_main.bmp") return 13;
    if (file == "DestTop.pps") return 6;
    return 2;
}

// The format follows the last four characters: .pps gives a one-frame PPS with codec 1 and four
// 0x40 bytes per pixel, .png a PNG, and anything else a 24-bit BMP, all 2 pixels high.
fixtures::Bytes PictureFile(const std::string& file, int width) {
    const int height = 2;
    // A name shorter than four characters would make substr throw std::out_of_range; every listed
    // name is longer.
    const std::string ext = file.substr(file.size() - 4);
    if (ext == ".pps") {
        fixtures::PpsSpec spec;
        spec.codec = 1;
        spec.width = static_cast<uint16_t>(width);
        spec.height = height;
        fixtures::PpsFrameSpec frame;
        frame.pixels.assign(static_cast<size_t>(width) * height * 4, 0x40);
        spec.frames.push_back(frame);
        return fixtures::WritePps(spec);
    }
    fixtures::ColourPicture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.assign(static_cast<size_t>(width) * height, fixtures::RgbaColor{10, 20, 30, 255});
    if (ext == ".png") return fixtures::EncodePngColour(pic, false);
    fixtures::BmpOptions o;
    o.bits = 24;
    return fixtures::WriteBmp(pic, o);
}

class VariantPictures : public ::testing::Test {
protected:
    // Both the app's program folder and the scene's group root point at the temporary folder, the
    // manager's current root is saved for the destructor, and leftover box entries are cleared
    // before the hooks go in.
    VariantPictures() : host_(744, 600) {
        app_.header.chair = 0;
        app_.exeFolder = dir_.Path();
        scene_.root = dir_.Path();
        scene_.SetPlayerCount(3);
        rm_ = ResourceManager::GetInstance();
        savedRoot_ = rm_->GetRootDir();
        Boxes().clear();
        DeleteFileA(Ini().c_str());  // a folder of an earlier run with this process id
        SetMessageBoxHook(RecordBox);
        SetProcessExitHook(RecordExit);
    }
    ~VariantPictures() override {
        // The scene is cleaned up before the shared singleton is released, its root restored and
        // the hooks removed.
        scene_.Cleanup();
        while (rm_->GetRefCount() >= 2) rm_->ReleaseAll();
        rm_->ReleaseAll();
        rm_->SetRootDir(savedRoot_.c_str());
        SetMessageBoxHook(nullptr);
        SetProcessExitHook(nullptr);
        DeleteFileA(Ini().c_str());
    }
    // The tests write their SKIN and GAMESET settings here before calling Load.
    std::string Ini() const { return dir_.Path() + "Mrlk.ini"; }
    void WriteGroup(const std::string& group, const char* const* files, size_t count) {
        dir_.MakeDir(group);
        for (size_t i = 0; i < count; ++i)
            dir_.Write(group + "\\" + files[i], PictureFile(files[i], WidthOf(files[i])));
    }
    void WriteStyle(const std::string& style) {
        WriteGroup(style, kStyleFiles, sizeof kStyleFiles / sizeof kStyleFiles[0]);
    }
    // Styles must already be written; a missing style file shows up as a logged box and fails the
    // final assertion.
    void Load() {
        WriteGroup("Common", kCommonFiles, sizeof kCommonFiles / sizeof kCommonFiles[0]);
        for (int i = 1; i <= 12; ++i) {
            const std::string name = "dice" + std::to_string(i) + ".bmp";
            dir_.Write("Common\\" + name, PictureFile(name, 2));
        }
        ASSERT_TRUE(host_.Attach(&scene_));
        host_.FirstUpdate();  // runs LoadResources
        ASSERT_TRUE(Boxes().empty()) << "a picture was missing";
    }
    // Gives -1 for an unknown name, which no written picture's width can be.
    int Width(const char* name) {
        EngineImage* image = rm_->GetImageByName(name);
        return image ? image->width : -1;
    }
    // Gives an empty string when the name has no record; the tests compare against Lower() of the
    // expected path, so they expect stored paths in lower case.
    std::string PathOf(const char* name) {
        ResourceRecord* r = rm_->FindById(rm_->FindImageId(name));
        return r ? r->path : std::string();
    }
    // Folds ASCII capitals only; other bytes pass through unchanged.
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    // Members are built in this order, so dir_ exists before the constructor body uses its path,
    // and host_ is destroyed first.
    FakeAppServices app_;
    ResourceTestDir dir_;
    PictureScene scene_;
    EngineTestHost host_;
    ResourceManager* rm_ = nullptr;
    std::string savedRoot_;
};

// With no INI file the scene takes Classic as style 0 with music off and an autoplay wait of 2,
// loads Common before Classic, and on a normal screen uses the 1024 large sheet (width 10) and the
// 54 by 77 layout.
TEST_F(VariantPictures, NoSkinSectionLoadsClassicNormalSize) {
    WriteStyle("Classic");
    Load();
    EXPECT_STREQ("Classic", scene_.GetLoadedStyleName());
    for (int i = 0; i < 3; ++i) EXPECT_STREQ("Classic", scene_.GetStyleName(i));
    EXPECT_EQ(0, scene_.GetSkinStyle());
    EXPECT_EQ(0, scene_.GetMusicOn());
    EXPECT_EQ(2, scene_.GetAutoPlayWait());
    EXPECT_EQ((std::vector<std::string>{"Common", "Classic"}), scene_.groups);
    EXPECT_EQ((std::vector<std::string>{"Classic"}), scene_.soundFolders);
    EXPECT_EQ(10, Width("正面大图"));  // mj_large1024.bmp
    EXPECT_EQ(54, scene_.GetTileLayout()[0]);
    EXPECT_EQ(77, scene_.GetTileLayout()[1]);
    EXPECT_EQ(Lower(dir_.Path() + "Classic\\mj_back0.bmp"), PathOf("背面0"));
    EXPECT_EQ(Lower(dir_.Path() + "Common\\dice12.bmp"), PathOf("骰子12"));
    EXPECT_EQ(6, Width("桌面"));
    // Skin pieces: left, right, main.
    const FrameSkin* op = scene_.GetOperationBarSkin();
    const FrameSkin* sys = scene_.GetSystemBarSkin();
    ASSERT_TRUE(op && op->pieces && sys && sys->pieces);
    EXPECT_EQ(3, op->pieces[0].width);
    EXPECT_EQ(5, op->pieces[1].width);
    EXPECT_EQ(7, op->pieces[2].width);
    EXPECT_EQ(9, sys->pieces[0].width);
    EXPECT_EQ(11, sys->pieces[1].width);
    EXPECT_EQ(13, sys->pieces[2].width);
}

// Default 1 selects Style1, so Jade loads; Style2 is unset and reads back as Classic, and the
// small-screen flag picks the 800 sheet (width 8) and the 42 by 60 layout.
TEST_F(VariantPictures, DefaultStyleAndSmallScreenAndStyleSwitch) {
    WritePrivateProfileStringA("SKIN", "Style0", "Classic", Ini().c_str());
    WritePrivateProfileStringA("SKIN", "Style1", "Jade", Ini().c_str());
    WritePrivateProfileStringA("SKIN", "Default", "1", Ini().c_str());
    WritePrivateProfileStringA("GAMESET", "Music", "1", Ini().c_str());
    app_.smallScreen = 1;
    WriteStyle("Jade");
    WriteStyle("Classic");
    Load();
    EXPECT_STREQ("Jade", scene_.GetLoadedStyleName());
    EXPECT_STREQ("Classic", scene_.GetStyleName(2));
    EXPECT_EQ(1, scene_.GetSkinStyle());
    EXPECT_EQ(1, scene_.GetMusicOn());
    EXPECT_EQ(8, Width("正面大图"));  // mj_large800.bmp
    EXPECT_EQ(42, scene_.GetTileLayout()[0]);
    EXPECT_EQ(60, scene_.GetTileLayout()[1]);
    EXPECT_EQ(Lower(dir_.Path() + "Jade\\mj_middle2.bmp"), PathOf("正面中图2"));

    // The switch registers the same names again from the other style.
    const int id = rm_->FindImageId("正面中图2");
    scene_.LoadStyle("Classic");
    EXPECT_STREQ("Classic", scene_.GetLoadedStyleName());
    EXPECT_EQ(Lower(dir_.Path() + "Classic\\mj_middle2.bmp"), PathOf("正面中图2"));
    // The image id stays the same, so anything holding the id sees the new style's picture.
    EXPECT_EQ(id, rm_->FindImageId("正面中图2"));
    EXPECT_EQ("Classic", scene_.soundFolders.back());
    EXPECT_TRUE(Boxes().empty());
}

// Default 7 names no configured style, so index 0, here Jade, is used.
TEST_F(VariantPictures, DefaultOutsideTheStylesIsTheFirst) {
    WritePrivateProfileStringA("SKIN", "Style0", "Jade", Ini().c_str());
    WritePrivateProfileStringA("SKIN", "Default", "7", Ini().c_str());
    WriteStyle("Jade");
    Load();
    EXPECT_EQ(0, scene_.GetSkinStyle());
    EXPECT_STREQ("Jade", scene_.GetLoadedStyleName());
}

// Uses the scene's own folder selection: groups go under skins and sound under sound in the
// program folder, and a name too long to fit leaves both folders, the loaded style name and the
// resource count unchanged.
TEST(VariantFolders, GroupAndSoundFolderUnderTheProgram) {
    GameTableScene scene;
    ResourceManager* rm = ResourceManager::GetInstance();
    const std::string saved = rm->GetRootDir();
    ASSERT_EQ(1, scene.SelectResourceGroup("Classic"));
    std::string want = std::string(GetProgramDir()) + "skins\\Classic\\";
    EXPECT_STREQ(want.c_str(), rm->GetRootDir());
    ASSERT_EQ(1, scene.SelectSoundFolder("Classic"));
    want = std::string(GetProgramDir()) + "sound\\Classic\\";
    EXPECT_STREQ(want.c_str(), scene.GetCoreManager()->GetSoundManager()->GetSoundDir());
    // A name that would not fit a path changes nothing.
    const std::string longName(300, 'a');
    EXPECT_EQ(0, scene.SelectResourceGroup(longName.c_str()));
    EXPECT_EQ(0, scene.SelectSoundFolder(longName.c_str()));
    want = std::string(GetProgramDir()) + "skins\\Classic\\";
    EXPECT_STREQ(want.c_str(), rm->GetRootDir());
    // Nor does a style of that name load anything.
    const int before = rm->GetResourceCount();
    scene.LoadStyle(longName.c_str());
    EXPECT_STREQ("", scene.GetLoadedStyleName());
    EXPECT_EQ(before, rm->GetResourceCount());
    // The resource manager is a shared singleton, so its root is restored for the tests that
    // follow.
    rm->SetRootDir(saved.c_str());
}

}  // namespace
