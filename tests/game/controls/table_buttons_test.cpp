// The table's buttons: pictures, bars, enabling, layout and events; the
// system buttons' tips, the skin-style switch and the screenshot.
#include <gtest/gtest.h>

#include <malloc.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/ui/advanced_button.h"
#include "engine/ui/button_frame.h"
#include "engine/entities/picture_entity.h"
#include "game/controls/table_buttons.h"
#include "tests/game/table_fixture.h"

namespace {

using Frame = EngineSystem::FrameRect;

int ImageId(EngineSystem& scene, const char* name) { return scene.GetResourceManager()->FindImageId(name); }

// The hover rest is 500 ms of 100 ms mouse ticks: ten times that is the
// deadline for a tip.
const int kRestTickLimit = 50;

// The CRT's heap and the process heap are whole.
bool HeapsValid() {
    return HeapValidate(reinterpret_cast<HANDLE>(_get_heap_handle()), 0, nullptr) &&
           HeapValidate(GetProcessHeap(), 0, nullptr);
}

class TableButtons : public TableTest {
protected:
    // The system bar once the table's layout has settled.
    BUTTONFRAME* SettledSystemBar() {
        Enter();
        scene.LayoutButtons();
        Run(300);
        return scene.Bar(1);
    }
    // The mouse moved onto system button i through the host window and left
    // there for hover ticks only (no frame tick, so nothing is pumped) until
    // the button has queued its tip; false when it never did.
    bool RestOnSystemButton(int i) {
        Entity* button = EntityOf(scene.SystemButton(i));
        if (!button) return false;
        POINT at = {button->GetX(), button->GetY()};
        host->Send(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        ClientToScreen(host->hwnd(), &at);
        host->SetCursorPoint(at);
        CoreManager* core = scene.GetCoreManager();
        const int queued = core->GetQueuedCommandCount();
        for (int tick = 0; tick < kRestTickLimit; ++tick) {
            host->HoverTick();
            if (core->GetQueuedCommandCount() > queued) return true;
        }
        return false;
    }
};

TEST_F(TableButtons, EveryButtonHasItsPictureCell) {
    Enter();
    struct Case {
        int code;
        const char* picture;
        int x, w, h;
    };
    // Cells of 40 x 40 in the operation sheet, 30 x 30 in the system sheet.
    const Case cases[] = {
        {210023, "开始", 0, 80, 30},
        {210024, "看牌", 0, 80, 30},
        {210026, "碰杠吃胡过", 0, 40, 40},
        {210027, "碰杠吃胡过", 40, 40, 40},
        {210025, "碰杠吃胡过", 80, 40, 40},
        {210028, "碰杠吃胡过", 120, 40, 40},
        {210029, "碰杠吃胡过", 160, 40, 40},
        {210065, "碰杠吃胡过", 7 * 40, 40, 40},
        {210066, "碰杠吃胡过", 6 * 40, 40, 40},
        {210030, "BUFF", 2 * 30, 30, 30},
        {210031, "BUFF", 3 * 30, 30, 30},
        {210032, "BUFF", 4 * 30, 30, 30},
        {210033, "BUFF", 5 * 30, 30, 30},
        {210037, "BUFF", 6 * 30, 30, 30},
    };
    for (const Case& c : cases) {
        const Frame f = scene.GetButtonFrame(c.code);
        EXPECT_EQ(ImageId(scene, c.picture), f.pictureId) << c.code;
        EXPECT_NE(0, f.pictureId) << c.code;
        EXPECT_EQ(c.x, f.sourceX) << c.code;
        EXPECT_EQ(0, f.sourceY) << c.code;
        EXPECT_EQ(c.w, f.width) << c.code;
        EXPECT_EQ(c.h, f.height) << c.code;
    }
    for (int other : {210034, 210036, 210038, 0}) {
        const Frame f = scene.GetButtonFrame(other);
        EXPECT_EQ(0, f.pictureId) << other;
        EXPECT_EQ(0, f.width) << other;
    }
}

TEST_F(TableButtons, BarsHoldTheirButtonsInPlaceOrder) {
    Enter();
    BUTTONFRAME* ops = scene.Bar(0);
    ASSERT_NE(nullptr, ops);
    ASSERT_EQ(7, ops->GetPlaceCount());
    // Places 0..6: 过 (5), 胡 (4), 杠 (2), 碰 (1), 吃 (3), 韶 (6), 摊 (7).
    const int numbers[] = {5, 4, 2, 1, 3, 6, 7};
    for (int place = 0; place < 7; ++place) {
        Control* button = scene.GetButtonControl(numbers[place]);
        ASSERT_NE(nullptr, button) << place;
        EXPECT_EQ(button->GetId(), ops->GetPlace(place)->controlId) << place;
    }
    BUTTONFRAME* system = scene.Bar(1);
    ASSERT_NE(nullptr, system);
    ASSERT_EQ(5, system->GetPlaceCount());
    const char* const captions[] = {"音乐", "换肤", "排序", "托管", "截屏"};
    for (int i = 0; i < 5; ++i) {
        Control* button = scene.SystemButton(i);
        ASSERT_NE(nullptr, button) << i;
        EXPECT_EQ(button->GetId(), system->GetPlace(i)->controlId) << i;
        auto* object = dynamic_cast<AdvancedButton*>(button->GetOwner());
        ASSERT_NE(nullptr, object) << i;
        EXPECT_STREQ(captions[i], object->GetRecord().tipText);
        EXPECT_EQ((2 + i) * 30, object->GetRecord().picture.sourceX) << i;
        // Its hover rest and its end come back to the button itself.
        for (int slot : {12, 13}) {
            const EngineCommand* e = button->GetEvent(slot);
            ASSERT_NE(nullptr, e);
            EXPECT_EQ(slot, e->code);
            EXPECT_EQ(button->GetId(), e->target);
        }
    }
}

TEST_F(TableButtons, EnablingRestoresTheNormalCellAndDisablingGoesThroughAll) {
    Enter();
    const int w = scene.TileLayoutAt(TileLayout::ButtonCellW);
    struct Case {
        int number;
        int cell;  // the cell shown once enabled
    };
    // 杠, 吃, 韶 and 摊 leave a running choice's cell; 碰, 胡 and 过 have none.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}, {6, 7}, {7, 6}};
    for (const Case& c : cases) {
        Control* control = scene.GetButtonControl(c.number);
        ASSERT_NE(nullptr, control);
        Entity* sprite = control->GetEntity();
        // A running choice shows cell 5.
        BitSingle::SetPicture(sprite, ImageId(scene, "碰杠吃胡过"), 5 * w, 0, w, w, 0, 0xff00ff);
        scene.enabled.clear();
        scene.EnableButton(c.number, 1);
        ASSERT_EQ(1u, scene.enabled.size());
        EXPECT_EQ(control->GetId(), scene.enabled[0].first);
        EXPECT_EQ(1, scene.enabled[0].second);
        const int expected = c.cell ? c.cell : 5;
        EXPECT_EQ(expected * w, BitSingle::Data(sprite)->sourceX) << c.number;
    }
    scene.enabled.clear();
    scene.DisableAllButtons();
    ASSERT_EQ(7u, scene.enabled.size());
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(scene.GetButtonControl(n)->GetId(), scene.enabled[n - 1].first);
        EXPECT_EQ(0, scene.enabled[n - 1].second);
    }
}

struct Point {
    int x, y;
};
Point Centre(Entity* e) { return e ? Point{e->GetX(), e->GetY()} : Point{-1, -1}; }

TEST_F(TableButtons, LayoutOfANormalScreen) {
    Enter();
    scene.LayoutButtons();
    const int w = scene.GetViewWidth();
    const int h = scene.GetViewHeight();
    RECT own, left;
    scene.GetHandRect(3, &own);
    scene.GetHandRect(2, &left);
    const int fromBottom = scene.GetWorldHeight() - own.top;
    const Point start = Centre(EntityOf(scene.GetStartControl()));
    EXPECT_EQ(w / 2, start.x);
    EXPECT_EQ(6 * h / 7, start.y);
    const Point seeHand = Centre(EntityOf(scene.GetSeeHandControl()));
    EXPECT_EQ(40, seeHand.x);
    EXPECT_EQ(h - 16, seeHand.y);
    BUTTONFRAME* system = scene.Bar(1);
    const Point bar = Centre(system->GetRoot());
    EXPECT_EQ(system->GetWidth() / 2 + 50, bar.x);
    EXPECT_EQ(h - (30 / 2 + 7), bar.y);
    EXPECT_EQ(3u, system->GetStyle() & 3u);
    BUTTONFRAME* ops = scene.Bar(0);
    const Point opBar = Centre(ops->GetRoot());
    EXPECT_EQ(w - ops->GetWidth() / 2 - (left.right - left.left) - 40 / 2 - 20, opBar.x);
    EXPECT_EQ(h - fromBottom - 40 / 2 - 10, opBar.y);
}

// The operation buttons start hidden; the first turn's set-up shows both
// bars with their buttons (else no claim can be clicked), the settlement's
// close hides them again.
TEST_F(TableButtons, ShowingTheBarsShowsTheirButtons) {
    Enter();
    auto shown = [this](int which) {
        BUTTONFRAME* bar = scene.Bar(which);
        std::vector<int> visible;
        if (!bar) return visible;
        visible.push_back(bar->GetRoot() ? bar->GetRoot()->IsVisible() : -1);
        for (int place = 0; place < bar->GetPlaceCount(); ++place) {
            Control* button = bar->GetButton(place);
            Entity* e = button ? button->GetEntity() : nullptr;
            visible.push_back(e ? e->IsVisible() : -1);
        }
        return visible;
    };
    const std::vector<int> ops0 = shown(0);
    ASSERT_EQ(8u, ops0.size());
    EXPECT_EQ(0, ops0[1]) << "an operation button shown before its bar";
    scene.ShowButtonBars(1);
    EXPECT_EQ(std::vector<int>(8, 1), shown(0));
    EXPECT_EQ(std::vector<int>(6, 1), shown(1));
    scene.ShowButtonBars(0);
    EXPECT_EQ(std::vector<int>(8, 0), shown(0));
    EXPECT_EQ(std::vector<int>(6, 0), shown(1));
}

TEST_F(TableButtons, LayoutOfASmallScreenSlidesTheSystemBar) {
    small = 1;
    Enter();
    scene.LayoutButtons();
    const int h = scene.GetViewHeight();
    RECT own;
    scene.GetHandRect(3, &own);
    BUTTONFRAME* system = scene.Bar(1);
    const Point bar = Centre(system->GetRoot());
    const int rightPiece = scene.GetImageFrameByName("系统栏右", 0).width;
    EXPECT_EQ(rightPiece - system->GetWidth() / 2, bar.x);
    EXPECT_EQ(h - system->GetHeight() / 2 - (scene.GetWorldHeight() - own.top), bar.y);
    Control* own_control = system->GetOwnControl();
    ASSERT_NE(nullptr, own_control);
    EXPECT_EQ(210050, own_control->GetEvent(2)->code);
    EXPECT_EQ(210051, own_control->GetEvent(3)->code);
}

// The system bar's pieces from the skin: left, one per place, right.
struct BarPieces {
    int left, middle, right;
};
BarPieces SystemBarPieces(EngineSystem& scene) {
    return {scene.GetImageFrameByName("系统栏左", 0).width, scene.GetImageFrameByName("系统栏中", 0).width,
            scene.GetImageFrameByName("系统栏右", 0).width};
}

TEST_F(TableButtons, SmallScreenSystemBarSlidesInAndOutWithTheMouse) {
    small = 1;
    BUTTONFRAME* system = SettledSystemBar();
    Entity* root = system->GetRoot();
    Entity* arrow = scene.SystemBarArrow();
    ASSERT_NE(nullptr, arrow);
    const BarPieces p = SystemBarPieces(scene);
    const int w = p.left + 5 * p.middle + p.right;
    ASSERT_EQ(w, system->GetWidth());
    const int outX = p.right - w / 2;
    const int inX = w / 2;
    const int y = root->GetY();
    // At rest the bar is out and its arrow lies on the right piece left on screen.
    const int rightPieceX = outX - (w + 1) / 2 + p.left + 5 * p.middle + (p.right + 1) / 2;
    auto expectOut = [&](const char* when) {
        EXPECT_EQ(0, scene.SystemBarIn()) << when;
        EXPECT_EQ(outX, root->GetX()) << when;
        EXPECT_EQ(y, root->GetY()) << when;
        EXPECT_TRUE(arrow->IsVisible()) << when;
        EXPECT_EQ(rightPieceX, arrow->GetX()) << when;
        EXPECT_EQ(y, arrow->GetY()) << when;
    };
    auto expectIn = [&](const char* when) {
        EXPECT_EQ(1, scene.SystemBarIn()) << when;
        EXPECT_EQ(inX, root->GetX()) << when;
        EXPECT_EQ(y, root->GetY()) << when;
        EXPECT_FALSE(arrow->IsVisible()) << when;
    };
    expectOut("after the layout");

    // Entering elsewhere than on the bar, or leaving while out, changes nothing.
    Fire(210050, rightPieceX + p.right + 5, y);
    Fire(210051, 300, 300);
    Run(300);
    expectOut("enter off the bar, leave while out");

    // The mouse on the strip: the bar slides in, 50 pixels a step, no faster.
    Fire(210050, rightPieceX, y);
    EXPECT_EQ(1, scene.SystemBarIn());
    EXPECT_FALSE(arrow->IsVisible());
    Run(30);
    EXPECT_LE(outX, root->GetX());
    EXPECT_GE(outX + 50, root->GetX());
    Run(300);
    expectIn("slid in");

    // Entering again while in, and leaving onto a button of the bar, keep it in.
    Fire(210050, inX, y);
    Fire(210051, inX - w / 2 + 1, y);
    Run(300);
    expectIn("still on the bar");

    // Leaving the bar: it slides back and the arrow shows at the end.
    Fire(210051, inX, y + system->GetHeight());
    EXPECT_EQ(0, scene.SystemBarIn());
    Run(30);
    EXPECT_FALSE(arrow->IsVisible());
    Run(300);
    expectOut("slid out");
}

TEST_F(TableButtons, NormalScreenSystemBarOnlyMarksItsSlide) {
    BUTTONFRAME* system = SettledSystemBar();
    Entity* root = system->GetRoot();
    Entity* arrow = scene.SystemBarArrow();
    const int x = system->GetWidth() / 2 + 50;
    EXPECT_EQ(x, root->GetX());
    EXPECT_EQ(0, scene.SystemBarIn());
    EXPECT_FALSE(arrow->IsVisible());
    EXPECT_EQ(-100, arrow->GetX());
    scene.ShowEntity(root, 0);
    scene.SlideSystemBarIn();
    Run(300);
    EXPECT_EQ(1, scene.SystemBarIn());
    EXPECT_TRUE(root->IsVisible());
    EXPECT_EQ(x, root->GetX());
    scene.SlideSystemBarOut();
    Run(300);
    EXPECT_EQ(0, scene.SystemBarIn());
    EXPECT_EQ(x, root->GetX());
    EXPECT_FALSE(arrow->IsVisible());
}

TEST_F(TableButtons, BarsShowForAPlayerAndOnlyTheOperationBarForALooker) {
    for (int looker : {0, 1}) {
        SCOPED_TRACE(looker);
        if (!host) Enter();
        app.lookingOn = looker;
        scene.ShowButtonBars(1);
        EXPECT_TRUE(scene.Bar(0)->GetRoot()->IsVisible());
        EXPECT_EQ(!looker, scene.Bar(1)->GetRoot()->IsVisible());
        scene.ShowButtonBars(0);
        EXPECT_FALSE(scene.Bar(0)->GetRoot()->IsVisible());
        EXPECT_FALSE(scene.Bar(1)->GetRoot()->IsVisible());
    }
}

TEST_F(TableButtons, ButtonEventsReachTheirActions) {
    Enter();
    struct Case {
        int code;
        const char* action;
    };
    const Case cases[] = {{210023, "start"},    {210024, "seehand"},  {210025, "chi"},     {210026, "peng"},
                          {210027, "gang"},     {210028, "hu"},       {210029, "pass"},    {210032, "sort"},
                          {210033, "autoplay"}, {210034, "autoplay"}, {210035, "autoplay"}};
    for (const Case& c : cases) {
        scene.actions.clear();
        scene.SetTimeoutCount(2);
        EXPECT_EQ(1, Fire(c.code, 0, 0));
        ASSERT_EQ(1u, scene.actions.size()) << c.code;
        EXPECT_EQ(c.action, scene.actions[0]);
        EXPECT_EQ(0, scene.TimeoutCount()) << c.code;
    }
    // The mouse on an enabled button: its sound and full alpha, the count kept.
    Control* peng = scene.GetButtonControl(1);
    EntityOf(peng)->SetAlpha(0.8);
    scene.SetTimeoutCount(2);
    app.sounds.clear();
    Fire(210036, 0, 0, 0, 0, peng->GetId());
    EXPECT_DOUBLE_EQ(1.0, EntityOf(peng)->GetAlpha());
    ASSERT_EQ(1u, app.sounds.size());
    EXPECT_EQ(29011, app.sounds[0].first);
    EXPECT_EQ(1u, app.sounds[0].second);
    EXPECT_EQ(2, scene.TimeoutCount());
}

TEST_F(TableButtons, TipAboveItsSystemButtonFadesIn) {
    Enter();
    const Frame note = scene.GetImageFrameByName("说明板", 0);
    // The command's copy of the caption: the handler takes it over and frees it.
    const long live = CommandDataLiveCount();
    EXPECT_EQ(0, scene.OnEvent(EngineCommand{210053, CopyCommandText("换肤"), 0}));
    EXPECT_EQ(live, CommandDataLiveCount());
    Entity* board = scene.NoteBoard();
    ASSERT_NE(nullptr, board);
    EXPECT_TRUE(board->IsVisible());
    Entity* button = EntityOf(scene.SystemButton(1));
    EXPECT_EQ(button->GetLeft() + button->GetWidth() / 2, board->GetX());
    EXPECT_EQ(button->GetTop() - note.height / 2, board->GetY());
    Run(300);
    EXPECT_NEAR(0.8, board->GetAlpha(), 1e-9);
    EXPECT_EQ(0, scene.OnEvent(EngineCommand{210054, nullptr, 0}));
    EXPECT_FALSE(board->IsVisible());
}

// A tip queued by the real hover rest and the pane closed before the next
// frame pumps it: the core frees the caption's copy with its queue, and
// nothing it did not hand out is freed.
TEST_F(TableButtons, ATipStillQueuedWhenTheTableCloses) {
    const long liveAtStart = CommandDataLiveCount();
    const long foreign = CommandDataForeignFreeCount();
    SettledSystemBar();
    scene.ShowButtonBars(1);
    const long live = CommandDataLiveCount();
    ASSERT_TRUE(RestOnSystemButton(1));
    EXPECT_EQ(live + 1, CommandDataLiveCount());  // the caption's copy, queued
    EXPECT_FALSE(scene.NoteBoard()->IsVisible());
    DestroyTable();
    EXPECT_EQ(liveAtStart, CommandDataLiveCount());
    EXPECT_EQ(foreign, CommandDataForeignFreeCount());
    EXPECT_TRUE(HeapsValid());
}

// The tip pumped by the next frame: shown over its button and the copy freed
// once, also when its button or the note board has gone meanwhile.
enum class TipGone { Nothing, Button, NoteBoard };

class TipRoute : public TableButtons, public ::testing::WithParamInterface<TipGone> {};

TEST_P(TipRoute, APumpedTipFreesItsCaptionOnce) {
    const TipGone gone = GetParam();
    const long foreign = CommandDataForeignFreeCount();
    SettledSystemBar();
    scene.ShowButtonBars(1);
    const long live = CommandDataLiveCount();
    ASSERT_TRUE(RestOnSystemButton(1));
    Entity* button = EntityOf(scene.SystemButton(1));
    const int buttonX = button->GetLeft() + button->GetWidth() / 2;
    CoreManager* core = scene.GetCoreManager();
    if (gone == TipGone::Button) core->DeleteControl(scene.SystemButton(1)->GetId());
    if (gone == TipGone::NoteBoard) core->DeleteEntity(scene.NoteBoard());
    Run(10);
    EXPECT_EQ(0, core->GetQueuedCommandCount());
    EXPECT_EQ(live, CommandDataLiveCount());
    EXPECT_EQ(foreign, CommandDataForeignFreeCount());
    if (gone != TipGone::NoteBoard) {
        ASSERT_NE(nullptr, scene.NoteBoard());
        EXPECT_TRUE(scene.NoteBoard()->IsVisible());
        // Over its button; at the cursor, which rests on the button's centre
        // too, when the button has gone.
        EXPECT_EQ(buttonX, scene.NoteBoard()->GetX());
    }
    Run(300);
    EXPECT_EQ(foreign, CommandDataForeignFreeCount());
    EXPECT_TRUE(HeapsValid());
}

INSTANTIATE_TEST_SUITE_P(Routes, TipRoute,
                         ::testing::Values(TipGone::Nothing, TipGone::Button, TipGone::NoteBoard));

struct SkinCase {
    const char* styles[3];
    int from;
    const char* loaded;
    int index;
};

class SkinSwitch : public TableTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinSwitch, LoadsTheNextDistinctStyleAndKeepsIt) {
    const SkinCase& c = GetParam();
    iniText = "[SKIN]\r\n";
    for (int i = 0; i < 3; ++i) iniText += "Style" + std::to_string(i) + "=" + c.styles[i] + "\r\n";
    iniText += "Default=" + std::to_string(c.from) + "\r\n";
    Enter();
    Fire(210031, 0, 0);
    EXPECT_STREQ(c.loaded, scene.GetLoadedStyleName());
    EXPECT_EQ(c.index, scene.GetSkinStyle());
    if (c.index != c.from) {
        // The style's folder was the last one read, and both bars are shown.
        const std::string root = scene.GetResourceManager()->GetRootDir();
        const std::string tail = std::string("skins\\") + c.loaded + "\\";
        EXPECT_EQ(tail, root.substr(root.size() - tail.size()));
        EXPECT_TRUE(scene.Bar(0)->GetRoot()->IsVisible());
        EXPECT_TRUE(scene.Bar(1)->GetRoot()->IsVisible());
    }
    // Leaving the table writes the style back.
    scene.Cleanup();
    app.tableView = nullptr;
    host.reset();
    EXPECT_EQ(c.index, static_cast<int>(GetPrivateProfileIntA("SKIN", "Default", -1, app.iniPath.c_str())));
}

INSTANTIATE_TEST_SUITE_P(Styles, SkinSwitch,
                         ::testing::Values(SkinCase{{"Classic", "Ocean", "Sunset"}, 0, "Ocean", 1},
                                           SkinCase{{"Classic", "Ocean", "Sunset"}, 2, "Classic", 0},
                                           SkinCase{{"Classic", "Classic", "Sunset"}, 0, "Sunset", 2},
                                           // No other name: nothing changes.
                                           SkinCase{{"Classic", "Classic", "Classic"}, 0, "Classic", 0}));

TEST(ScreenshotNames, FromTheLocalTime) {
    struct Case {
        int year, month0, day, hour, minute, second;
        const char* app;
        int user;
        const char* name;
    };
    const Case cases[] = {
        {2012, 2, 5, 9, 5, 3, "A", 1234, "A_1234_2012305_90503"},
        {2026, 11, 31, 23, 59, 59, "Mrlk", 7, "Mrlk_7_20261231_235959"},
        {2027, 0, 1, 0, 0, 0, "Mrlk", 7, "Mrlk_7_2027101_0"},
    };
    for (const Case& c : cases) {
        std::tm t = {};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month0;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        EXPECT_EQ(c.name, ScreenshotName(c.app, c.user, t));
    }
}

TEST_F(TableButtons, ScreenshotAnnouncedOnlyWhenWritten) {
    Enter();
    for (bool written : {true, false}) {
        app.screenshots.clear();
        app.linkLines.clear();
        app.chatLines.clear();
        app.screenshotWritten = written;
        const std::time_t before = std::time(nullptr);
        Fire(210037, 0, 0);
        ASSERT_EQ(1u, app.screenshots.size());
        const std::string folder = app.exeFolder + "temp\\";
        const std::string& path = app.screenshots[0];
        ASSERT_EQ(0u, path.find(folder));
        const std::string file = path.substr(folder.size());
        // The name of this second (or the next, when the clock turned meanwhile).
        std::string expected[2];
        for (int i = 0; i < 2; ++i) {
            const std::time_t at = before + i;
            expected[i] = ScreenshotName("Mrlk", app.header.userId, *std::localtime(&at)) + ".jpg";
        }
        EXPECT_TRUE(file == expected[0] || file == expected[1]) << file;
        if (!written) {
            EXPECT_TRUE(app.linkLines.empty());
            EXPECT_TRUE(app.chatLines.empty());
            continue;
        }
        ASSERT_EQ(1u, app.linkLines.size());
        EXPECT_EQ("<c=255>[系统]：<c=16711680>游戏截图已保存到<e=l>file:///" + folder, app.linkLines[0]);
        ASSERT_EQ(1u, app.chatLines.size());
        EXPECT_EQ("<c=16711680>" + file + "\r\n", app.chatLines[0]);
    }
}

}  // namespace
