// The variant's pictures: the common set, the skin styles and the tile
// layout table.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "engine/ui/button_frame.h"
#include "engine/media/resource_manager.h"
#include "game/scene/game_table_scene.h"
#include "game/rules/tile_layout.h"

namespace {

// The colour key passed with every picture except the dice, which pass kDiceKey.
const COLORREF kPictureKey = 0xff00ff;
const COLORREF kDiceKey = 0xff0000;
const int kDiceFaces = 12;
// Copied into m_autoPlayWait on each resource load.
const int kAutoPlayPace = 2;
const char kCommonGroup[] = "Common";
const char kDefaultStyle[] = "Classic";
const char kBackgroundName[] = "桌面";

struct PictureFile {
    const char* file;
    const char* name;
};

const PictureFile kCommonPictures[] = {
    {"DestTop.pps", kBackgroundName},
    {"start.bmp", "开始"},
    {"AskKanPai.bmp", "看牌"},
    {"clock_digit.bmp", "数字"},
    {"buff.bmp", "BUFF"},
    {"arrowhead.bmp", "系统栏箭头"},
    {"Autoplay.bmp", "托管"},
    {"hu.bmp", "胡牌"},
    {"note.bmp", "说明板"},
    {"hand.png", "手"},
    {"partical.png", "粒子"},
    {"waitsolo.pps", "等待"},
};

const char kLargeCompact[] = "mj_large800.bmp";
const char kLargeNormal[] = "mj_large1024.bmp";
const char kLargeName[] = "正面大图";

// The style pictures after the large sheet.
const PictureFile kStylePictures[] = {
    {"mj_smallback0.bmp", "牌墙背面0"}, {"mj_smallback1.bmp", "牌墙背面1"}, {"mj_small0.bmp", "牌墙正面0"},
    {"mj_small1.bmp", "牌墙正面1"},     {"mj_back0.bmp", "背面0"},          {"mj_back1.bmp", "背面1"},
    {"mj_middle0.bmp", "正面中图0"},    {"mj_middle1.bmp", "正面中图1"},    {"mj_middle2.bmp", "正面中图2"},
    {"mj_middle3.bmp", "正面中图3"},    {"mj_side0.bmp", "侧面0"},          {"mj_side1.bmp", "侧面1"},
    {"mj_side2.bmp", "侧面2"},          {"clock_hand.png", "钟指针"},       {"mj_joker.bmp", "财神"},
    {"PGCHG.png", "碰杠吃胡过"},        {"frame0_left.bmp", "操作栏左"},    {"frame0_main.bmp", "操作栏中"},
    {"frame0_right.bmp", "操作栏右"},   {"frame1_left.bmp", "系统栏左"},    {"frame1_main.bmp", "系统栏中"},
    {"frame1_right.bmp", "系统栏右"},
};

// Skin pieces in the order left, right, main.
const char* const kOperationPieces[3] = {"操作栏左", "操作栏右", "操作栏中"};
const char* const kSystemPieces[3] = {"系统栏左", "系统栏右", "系统栏中"};

// Slot layout: 12 dice faces and 12 common pictures fill slots 0..23, so kCommonPictureSlots is
// 24. A style adds the large sheet and 22 more, 23 slots at 24..46. The static_assert keeps all 47
// within kScenePictureCount.
const int kDicePictureSlots = kDiceFaces;
const int kCommonPictureSlots =
    kDicePictureSlots + static_cast<int>(sizeof kCommonPictures / sizeof kCommonPictures[0]);
const int kStylePictureSlots = 1 + static_cast<int>(sizeof kStylePictures / sizeof kStylePictures[0]);
static_assert(kCommonPictureSlots + kStylePictureSlots <= kScenePictureCount, "picture ids fit");

// Empty when no application services are present.
std::string IniPath() {
    std::string ini;
    if (AppServices* app = GetAppServices()) app->GetGameIniPath(ini);
    return ini;
}

}  // namespace

void GameTableScene::LoadResources() {
    SelectResourceGroup(kCommonGroup);
    int slot = 0;
    // Faces are numbered from 1 in the file and picture names, dice1.bmp to dice12.bmp, but stored
    // from slot 0.
    for (int i = 1; i <= kDiceFaces; ++i) {
        char file[32];
        char name[32];
        std::snprintf(file, sizeof file, "dice%d.bmp", i);
        std::snprintf(name, sizeof name, "骰子%d", i);
        m_pictureIds[slot++] = LoadKeyedImage(file, 1, name, kDiceKey, 1);
    }
    for (const PictureFile& p : kCommonPictures)
        m_pictureIds[slot++] = LoadKeyedImage(p.file, 1, p.name, kPictureKey, 1);

    m_operationSkin = NewFrameSkin(0);
    m_systemSkin = NewFrameSkin(0);

    const std::string ini = IniPath();
    for (int i = 0; i < kSkinStyles; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Style%d", i);
        // Each of the kSkinStyles names gets a value: a missing key yields kDefaultStyle, cut to
        // kStyleNameSize.
        GetPrivateProfileStringA("SKIN", key, kDefaultStyle, m_styleNames[i], kStyleNameSize, ini.c_str());
    }
    int style = static_cast<int>(GetPrivateProfileIntA("SKIN", "Default", 0, ini.c_str()));
    if (style < 0 || style >= kSkinStyles) style = 0;  // no such style: the first
    m_skinStyle = style;
    // The chosen style's pictures go into the slots after the common ones.
    LoadStyle(m_styleNames[style]);

    m_musicOn = static_cast<int>(GetPrivateProfileIntA("GAMESET", "Music", 0, ini.c_str()));
    m_autoPlayWait = kAutoPlayPace;

    // The background is looked up by name among the loaded images. When its info cannot be read no
    // background is set; otherwise the whole image is used from its top-left corner.
    const int background = GetResourceManager()->FindImageId(kBackgroundName);
    EngineImage info = {};
    if (GetImageInfo(&info, background)) {
        BackgroundSpec spec = {background, 0, 0, info.width, info.height};
        SetBackgroundImage(spec);
    }
}

void GameTableScene::LoadStyle(const char* styleName) {
    // A null name is treated as an empty one.
    const char* name = styleName ? styleName : "";
    // A style whose folder cannot be named keeps the pictures loaded before.
    if (!SelectResourceGroup(name)) return;
    // m_loadedStyle and the sound folder change only after the group was selected.
    std::snprintf(m_loadedStyle, sizeof m_loadedStyle, "%s", name);
    SelectSoundFolder(name);

    AppServices* app = GetAppServices();
    // Without application services the normal-size sheet and layout are chosen.
    const int small = app ? app->IsSmallScreen() : 0;
    // Slots are rewritten from kCommonPictureSlots on every call, so switching style replaces the
    // previous style's ids without touching the dice and common ones.
    int slot = kCommonPictureSlots;
    m_pictureIds[slot++] =
        LoadKeyedImage(small ? kLargeCompact : kLargeNormal, 1, kLargeName, kPictureKey, 1);
    for (const PictureFile& p : kStylePictures)
        m_pictureIds[slot++] = LoadKeyedImage(p.file, 1, p.name, kPictureKey, 1);

    // The layout table follows the same small flag as the large sheet, so sheet and layout match.
    FillTileLayoutTable(m_tileLayout, small);

    struct SkinPieces {
        FrameSkin* skin;
        EngineSystem::FrameRect* pieces;
        const char* const* names;
    };
    const SkinPieces skins[] = {{m_operationSkin, m_operationPieces, kOperationPieces},
                                {m_systemSkin, m_systemPieces, kSystemPieces}};
    for (const SkinPieces& s : skins) {
        // Pieces are looked up by name in the left, right, main order of the name arrays. They are
        // filled even when the skin is null.
        for (int i = 0; i < kFrameSkinPieces; ++i) s.pieces[i] = GetImageFrameByName(s.names[i], 0);
        // The skin is pointed at the scene's own piece array rather than given a copy.
        if (s.skin) s.skin->pieces = s.pieces;
    }
}
