// The hooks a GDI-hosting table pane calls on the scene: its common pictures
// and the show switch of the two button bars.
#include <gtest/gtest.h>

#include <string>

#include "engine/media/resource_manager.h"
#include "engine/ui/button_frame.h"
#include "tests/game/table_fixture.h"

namespace {

class PaneHooks : public TableTest {
protected:
    // Reports whether the bar's root entity is visible, or -1 when the bar or its root is missing,
    // so a missing bar fails both an expected 0 and an expected 1.
    int BarShown(int which) {
        BUTTONFRAME* bar = scene.Bar(which);
        Entity* root = bar ? bar->GetRoot() : nullptr;
        return root ? root->IsVisible() : -1;
    }
};

TEST_F(PaneHooks, CommonPicturesAndBarSwitch) {
    Load();  // the resource hook only: no sprite is made yet
    ResourceManager* rm = scene.GetResourceManager();
    struct Picture {
        const char* file;
        const char* name;
    };
    const Picture pictures[] = {
        {"ready.png", "准备图标"},          {"volumeplane.png", "volumeplane"}, {"open.png", "open"},
        {"slidergreen.png", "slidergreen"}, {"sliderdark.png", "sliderdark"},   {"drag.png", "drag"},
        {"dragdark.png", "dragdark"},
    };
    // No picture name is registered before the hook runs; FindImageId answers 0 for each of them.
    for (const Picture& p : pictures) EXPECT_EQ(0, rm->FindImageId(p.name)) << p.name;
    MahjongTableSceneBase& base = scene;
    base.LoadCommonPictures();
    for (const Picture& p : pictures) {
        ResourceRecord* record = rm->FindById(rm->FindImageId(p.name));
        ASSERT_NE(nullptr, record) << p.name;
        // Each record's path must hold the file under a "\common\" folder, not just end in its
        // name.
        EXPECT_NE(std::string::npos, record->path.find(std::string("\\common\\") + p.file)) << record->path;
        EXPECT_NE(nullptr, rm->GetImageByName(p.name)) << p.name;
    }

    host->EnterGame();
    Run(60);
    struct Step {
        int looker, show, shown;
    };
    // A looker-on's request to show is refused (looker 1, show 1 leaves the bars hidden), while
    // hiding works for both; the fourth step shows them again so the last step hides visible bars.
    const Step steps[] = {{0, 1, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 0}};
    for (const Step& s : steps) {
        app.lookingOn = s.looker;
        base.ShowSceneControls(s.show);
        EXPECT_EQ(s.shown, BarShown(0)) << "looker " << s.looker << " show " << s.show;
        EXPECT_EQ(s.shown, BarShown(1)) << "looker " << s.looker << " show " << s.show;
    }
}

}  // namespace
