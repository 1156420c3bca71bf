// The skin manager against skin folders made here and against the skins the
// build generated into the program folder.
#include <gtest/gtest.h>

#include "tests/fixtures/program_folder.h"
#include "tests/fixtures/temp_folder.h"

#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>

#include "shell/framework/skin_library.h"
#include "shell/framework/skin_manager.h"
#include "shell/controls/icon_menu.h"

namespace {

// Records load, change and end calls as text with their path and flag. Load answers 7, a value no
// BOOL result would give by chance, so the tests can see that the manager's Load passes on the
// library's result.
struct RecordingSkinLibrary : SkinLibrary {
    std::vector<std::string> calls;
    BOOL loadResult = 7;
    BOOL LoadSkin(const char* p, int f) override {
        calls.push_back("load " + std::string(p) + " " + std::to_string(f));
        return loadResult;
    }
    BOOL ChangeSkin(const char* p, int f) override {
        calls.push_back("change " + std::string(p) + " " + std::to_string(f));
        return TRUE;
    }
    BOOL EndSkin() override {
        calls.push_back("end");
        return TRUE;
    }
    // The painting hooks succeed and do nothing; these tests only watch the skin calls.
    BOOL SkinFrame(HWND, int) override { return TRUE; }
    BOOL PrepareButton(HWND, int) override { return TRUE; }
    BOOL BeforeHideChild(HWND) override { return TRUE; }
    HBITMAP GetBitmapRes(const char*) override { return nullptr; }
    BOOL SetBackgroundDC(HWND, HDC) override { return TRUE; }
    BOOL SetDialogEraseBkgnd(HWND, BOOL) override { return TRUE; }
};

struct MenuItem {
    UINT id;
    std::string text;
    bool checked;
    bool separator;
};

// Reads each item by position. A second query fetches the item data, because owner-drawn items
// keep their label in an IconMenuItem record rather than in the menu's string.
std::vector<MenuItem> ReadMenu(HMENU menu) {
    std::vector<MenuItem> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, i, TRUE, &info);
        std::string label = text;
        // an owner-drawn item keeps its text in its record
        MENUITEMINFOA data = {};
        data.cbSize = sizeof data;
        data.fMask = MIIM_DATA | MIIM_FTYPE;
        GetMenuItemInfoA(menu, i, TRUE, &data);
        // The item data is read as an IconMenuItem pointer only when the item is owner-drawn and
        // the data is not zero.
        if ((data.fType & MFT_OWNERDRAW) && data.dwItemData)
            label = reinterpret_cast<const IconMenuItem*>(data.dwItemData)->GetText().GetString();
        items.push_back(
            {info.wID, label, (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_SEPARATOR) != 0});
    }
    return items;
}

class SkinManagerTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder with an empty skins folder and its own ini. The recorder is
    // installed before the manager is used, so every library call is seen; TearDown clears it
    // before the folder goes.
    void SetUp() override {
        dir_ = FreshTempFolder("mrlk-skin-");
        CreateDirectoryA((dir_ + "skins").c_str(), nullptr);
        ini_ = dir_ + "Mrlk.ini";
        SetSkinLibrary(&library_);
        manager_.SetFolders(dir_.c_str(), ini_.c_str());
    }
    void TearDown() override {
        SetSkinLibrary(nullptr);
        RemoveFolderTree(dir_);
    }
    // A skin folder; a null name writes a skin.ini without [SKIN] Name.
    std::string AddSkin(const char* folder, const char* name, bool withIni = true) {
        std::string path = dir_ + "skins\\" + folder;
        CreateDirectoryA(path.c_str(), nullptr);
        path += "\\skin.ini";
        // Without an ini the folder is not listed as a skin. BTNWidth is written so the file
        // exists even when no name is given; a later test reads this 60 back.
        if (withIni) {
            WritePrivateProfileStringA("DLGBAR", "BTNWidth", "60", path.c_str());
            if (name) WritePrivateProfileStringA("SKIN", "Name", name, path.c_str());
        }
        return path;
    }

    std::string dir_, ini_;
    RecordingSkinLibrary library_;
    CGameSkinManager manager_;
};

// Folder a has no skin.ini, so only b and c are listed, in that order. The built menu expects the
// skins from 20001 upward, the current one checked, then a separator, then 20000 "more skins"; the
// template item does not remain.
TEST_F(SkinManagerTest, ListsOnlyFoldersWithSkinIniAndBuildsTheMenu) {
    AddSkin("a", "A", false);
    std::string b = AddSkin("b", "乙");
    std::string c = AddSkin("c", "丙");
    // No skins\skin1 means no default skin, so nothing is loaded and the result is 0.
    EXPECT_EQ(manager_.Load(), 0);  // no skins\skin1: no current skin
    ASSERT_EQ(manager_.Skins().size(), 2u);
    EXPECT_EQ(manager_.Skins().at(0).CompareNoCase(b.c_str()), 0);
    EXPECT_EQ(manager_.Skins().at(1).CompareNoCase(c.c_str()), 0);

    manager_.SetSkinPath(c.c_str());
    CIconMenu popup;
    popup.CreatePopupMenu();
    // The template item is the placeholder BuildSkinMenu expects; after the build the menu holds
    // four items and none of them is it.
    popup.AppendMenu(MF_STRING, kSkinMenuTemplateItem, "template");
    manager_.BuildSkinMenu(popup);
    std::vector<MenuItem> items = ReadMenu(popup.m_hMenu);
    popup.DestroyMenu();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 20001u);
    EXPECT_EQ(items[0].text, "乙");
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[1].id, 20002u);
    EXPECT_EQ(items[1].text, "丙");
    EXPECT_TRUE(items[1].checked);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].id, 20000u);
    EXPECT_EQ(items[3].text, "更多皮肤...");
}

TEST_F(SkinManagerTest, NoSkinsLoadsNothingAndTheMenuHoldsOnlyMore) {
    EXPECT_EQ(manager_.Load(), 0);
    EXPECT_TRUE(library_.calls.empty());
    EXPECT_FALSE(manager_.HasSkin());
    CIconMenu popup;
    popup.CreatePopupMenu();
    manager_.BuildSkinMenu(popup);
    std::vector<MenuItem> items = ReadMenu(popup.m_hMenu);
    popup.DestroyMenu();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, 20000u);
    EXPECT_EQ(items[0].text, "更多皮肤...");
    // Unload with no skin loaded makes no library call.
    manager_.Unload();
    EXPECT_TRUE(library_.calls.empty());  // nothing to end
}

// An empty saved path and one that does not exist both fall back to skin1; a saved path to an
// existing skin is kept. In every case the chosen path is written back to [SKIN] Path and loaded
// once with flag 1.
TEST_F(SkinManagerTest, LoadTakesTheSavedSkinElseTheDefaultAndWritesIt) {
    std::string skin1 = AddSkin("skin1", "一");
    std::string other = AddSkin("other", "二");
    struct Case {
        const char* saved;
        std::string expected;
    } cases[] = {
        {"", skin1},
        {"C:\\no\\such\\skin.ini", skin1},
        {other.c_str(), other},
    };
    for (const Case& c : cases) {
        // The ini is removed each round so the path written by one case cannot become the next
        // case's saved skin.
        DeleteFileA(ini_.c_str());
        if (c.saved[0]) WritePrivateProfileStringA("SKIN", "Path", c.saved, ini_.c_str());
        CGameSkinManager manager;
        manager.SetFolders(dir_.c_str(), ini_.c_str());
        library_.calls.clear();
        EXPECT_EQ(manager.Load(), 7) << c.saved;
        EXPECT_EQ(std::string(manager.GetSkinPath()), c.expected);
        char written[MAX_PATH] = {};
        GetPrivateProfileStringA("SKIN", "Path", "", written, MAX_PATH, ini_.c_str());
        EXPECT_EQ(std::string(written), c.expected);
        ASSERT_EQ(library_.calls.size(), 1u);
        EXPECT_EQ(library_.calls[0], "load " + c.expected + " 1");
        manager.Unload();
        EXPECT_EQ(library_.calls.back(), "end");
        EXPECT_FALSE(manager.HasSkin());
    }
}

// Only names that resolve inside the program's skins\ folder are used.
TEST_F(SkinManagerTest, SkinPathsOutsideTheSkinsFolderAreRefused) {
    std::string skin1 = AddSkin("skin1", "一");
    std::string folder = dir_ + "skins\\skin1\\";
    struct Case {
        const char* value;
        std::string expected;
    } names[] = {
        {"x.bmp", folder + "x.bmp"},
        {"sub\\x.bmp", folder + "sub\\x.bmp"},
        {"sub/x.bmp", folder + "sub/x.bmp"},
        {"", folder},
        {"..\\..\\x.bmp", ""},
        {"..\\skin1\\x.bmp", ""},
        {"sub\\..\\x.bmp", ""},
        {"..", ""},
        {"C:\\windows\\x.bmp", ""},
        {"c:x.bmp", ""},
        {"x.bmp:stream", ""},
        {"\\\\127.0.0.1\\share\\x.bmp", ""},
        {"\\x.bmp", ""},
        {"/x.bmp", ""},
    };
    // SkinFilePath joins a name to the skin folder, or gives an empty string when refused. Both
    // separators are accepted inside the name. Any "..", drive, stream, root or UNC form is
    // refused, even "..\\skin1\\x.bmp", which would lead back into the same folder.
    for (const Case& c : names)
        EXPECT_EQ(std::string(SkinFilePath(folder.c_str(), c.value)), c.expected) << c.value;

    std::string skins = dir_ + "skins\\";
    EXPECT_TRUE(IsPathInside(skin1.c_str(), skins.c_str()));
    EXPECT_TRUE(IsPathInside((dir_ + "SKINS\\skin1\\skin.ini").c_str(), skins.c_str()));
    EXPECT_FALSE(IsPathInside(skins.c_str(), skins.c_str()));
    EXPECT_FALSE(IsPathInside((dir_ + "skins\\..\\Mrlk.ini").c_str(), skins.c_str()));
    EXPECT_FALSE(IsPathInside((dir_ + "skinsX\\skin.ini").c_str(), skins.c_str()));
    EXPECT_FALSE(IsPathInside("\\\\127.0.0.1\\share\\skins\\skin.ini", "\\\\127.0.0.1\\share\\skins\\"));
    EXPECT_FALSE(IsPathInside("\\\\?\\C:\\skins\\skin.ini", "C:\\skins\\"));

    // [SKIN] Path outside skins\ (a folder beside it, a UNC path): the default skin instead.
    std::string beside = dir_ + "evil";
    CreateDirectoryA(beside.c_str(), nullptr);
    beside += "\\skin.ini";
    WritePrivateProfileStringA("SKIN", "Name", "evil", beside.c_str());
    // A parent-folder path, a folder beside skins and a UNC path all fall back to skin1 instead of
    // being loaded.
    for (std::string saved : {dir_ + "skins\\..\\evil\\skin.ini", beside,
                              std::string("\\\\127.0.0.1\\share\\skins\\skin1\\skin.ini")}) {
        DeleteFileA(ini_.c_str());
        WritePrivateProfileStringA("SKIN", "Path", saved.c_str(), ini_.c_str());
        CGameSkinManager manager;
        manager.SetFolders(dir_.c_str(), ini_.c_str());
        manager.Load();
        EXPECT_EQ(std::string(manager.GetSkinPath()), skin1) << saved;
        manager.Unload();
    }

    // Values of the skin.ini: only files inside the skin's folder.
    WritePrivateProfileStringA("BitmapResource", "Good", "good.bmp", skin1.c_str());
    // Resource values in a skin.ini go through the same check: a relative climb and an absolute
    // path both resolve to an empty path.
    WritePrivateProfileStringA("BitmapResource", "Up", "..\\..\\..\\x.bmp", skin1.c_str());
    WritePrivateProfileStringA("JPGResource", "Far", "C:\\x.jpg", skin1.c_str());
    manager_.SetSkinPath(skin1.c_str());
    EXPECT_EQ(std::string(manager_.GetBitmapResourcePath("Good")), folder + "good.bmp");
    EXPECT_EQ(std::string(manager_.GetBitmapResourcePath("Up")), "");
    EXPECT_EQ(std::string(manager_.GetJpgResourcePath("Far")), "");
}

// With no [SKIN] Name the displayed name is the default one. Colours are read as "r g b" into a
// COLORREF, which stores red in its lowest byte: "255 0 0" gives 0x0000FF. A blank value keeps the
// default white.
TEST_F(SkinManagerTest, MissingNameShowsTheDefaultAndColoursReadAsRgb) {
    std::string skin = AddSkin("skin1", nullptr);
    EXPECT_EQ(std::string(manager_.GetSkinName(skin.c_str())), "方案");
    manager_.Load();
    COLORREF leftIn, leftOut, rightIn, rightOut;
    manager_.GetFrameColors(&leftIn, &leftOut, &rightIn, &rightOut);
    EXPECT_EQ(leftIn, 0u);
    EXPECT_EQ(leftOut, 0x808080u);
    EXPECT_EQ(rightIn, 0xC8D0D4u);
    EXPECT_EQ(rightOut, 0xFFFFFFu);
    WritePrivateProfileStringA("FRAMECOLOR", "LeftOut", "255 0 0", skin.c_str());
    WritePrivateProfileStringA("FRAMECOLOR", "RightOut", "  ", skin.c_str());
    manager_.GetFrameColors(&leftIn, &leftOut, &rightIn, &rightOut);
    EXPECT_EQ(leftOut, 0x0000FFu);
    EXPECT_EQ(rightOut, 0xFFFFFFu);
    // 60 comes from the BTNWidth that AddSkin writes. The other values are not in this skin.ini,
    // so they are the defaults: height 0, splitter widths 8 and 6, advert left 3.
    EXPECT_EQ(manager_.GetDlgBarButtonWidth(), 60);
    EXPECT_EQ(manager_.GetDlgBarButtonHeight(), 0);
    EXPECT_EQ(manager_.GetSplitterVerWidth(), 8);
    EXPECT_EQ(manager_.GetSplitterHorHeight(), 6);
    EXPECT_EQ(manager_.GetAdvertLeft(), 3);
}

// With two skins the other one's index is 1 - current. ChooseSkin gives an empty string for the
// current skin, the "more" command, an id past the list and one at the menu's maximum. It gives a
// path only for another listed skin.
TEST_F(SkinManagerTest, MenuCommandsPickOnlyAnotherPresentSkin) {
    std::string one = AddSkin("skin1", "一");
    std::string two = AddSkin("skin2", "二");
    manager_.Load();
    ASSERT_EQ(manager_.Skins().size(), 2u);
    int current = manager_.FindSkinIndex();
    ASSERT_GE(current, 0);
    UINT other = kSkinMenuFirst + UINT(1 - current);
    EXPECT_TRUE(manager_.ChooseSkin(kSkinMenuFirst + UINT(current)).IsEmpty());  // the current skin
    EXPECT_EQ(manager_.ChooseSkin(other).CompareNoCase(manager_.Skins().at(1 - current)), 0);
    EXPECT_TRUE(manager_.ChooseSkin(kSkinMenuMore).IsEmpty());
    EXPECT_TRUE(manager_.ChooseSkin(kSkinMenuFirst + 5).IsEmpty());  // not in the list
    EXPECT_TRUE(manager_.ChooseSkin(kSkinMenuFirst + kSkinMenuMaxSkins).IsEmpty());

    CString target = manager_.ChooseSkin(other);
    library_.calls.clear();
    // Switching calls the library's change once with flag 1, then saves the new path as [SKIN]
    // Path.
    manager_.ApplySkinSwitch(target, nullptr);
    EXPECT_TRUE(manager_.IsCurrentSkin(target));
    ASSERT_EQ(library_.calls.size(), 1u);
    EXPECT_EQ(library_.calls[0], "change " + std::string(target) + " 1");
    char written[MAX_PATH] = {};
    GetPrivateProfileStringA("SKIN", "Path", "", written, MAX_PATH, ini_.c_str());
    EXPECT_EQ(std::string(written), std::string(target));

    // After the switch, index current holds the former skin. With its skin.ini deleted, its menu
    // command is refused too.
    DeleteFileA(manager_.Skins().at(current).GetString());  // a skin whose file has gone
    EXPECT_TRUE(manager_.ChooseSkin(kSkinMenuFirst + UINT(current)).IsEmpty());
}

// Skipped when the build did not generate skins. The ini is named after the process id so runs at
// the same time do not share it. The recorder is installed only around Load.
TEST(GeneratedSkinsTest, TheProgramFolderSkinsLoadWithTheirNamesAndBitmaps) {
    std::string program = BuiltProgramFolder();
    if (GetFileAttributesA((program + "skins\\skin1\\skin.ini").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "skins not generated";
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string ini = std::string(temp) + "mrlk-genskin-" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(ini.c_str());
    RecordingSkinLibrary library;
    SetSkinLibrary(&library);
    CGameSkinManager manager;
    manager.SetFolders(program.c_str(), ini.c_str());
    manager.Load();
    SetSkinLibrary(nullptr);
    EXPECT_TRUE(manager.IsCurrentSkin((program + "skins\\skin1\\skin.ini").c_str()));
    ASSERT_GE(manager.Skins().size(), 2u);
    std::vector<std::string> names;
    for (const auto& skin : manager.Skins()) names.push_back(std::string(manager.GetSkinName(skin.second)));
    EXPECT_NE(std::find(names.begin(), names.end(), "翠绿"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "海蓝"), names.end());
    EXPECT_GT(manager.GetDlgBarButtonWidth(), 0);
    EXPECT_GT(manager.GetDlgBarButtonHeight(), 0);
    // Each listed key must resolve to a bitmap file that loads from disk; every handle loaded is
    // deleted again.
    for (const char* key : {"SplitterVerBK", "SplitterHorBK", "OperateBK", "TableCloth", "CommDlgBK"}) {
        CString path = manager.GetBitmapResourcePath(key);
        HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
        EXPECT_NE(bitmap, nullptr) << key;
        if (bitmap) DeleteObject(bitmap);
    }
    HICON icon = manager.LoadSkinIcon(manager.GetSkinPath());
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);
    DeleteFileA(ini.c_str());
}

}  // namespace
