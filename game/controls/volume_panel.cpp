// The volume panel of the 音乐 button: the sound and music sliders with their
// knobs and switches, and the label of the value being set.
#include <string>

#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/scene_event_ids.h"

namespace {

const int kPanelLayer = 2;
const int kOffScreen = -100;
// Magenta colour key for the transparent parts of every plane and picture.
const COLORREF kKey = 0xff00ff;
const int kPanelW = 90, kPanelH = 155;
const int kPanelZ = 5010;
const int kKnobW = 19, kKnobH = 10;
const int kKnobZ = 5020;
const int kLabelW = 30, kLabelH = 14;
const int kLabelFontSize = 14;
const int kLabelFontWeight = 400;
const char kLabelFont[] = "宋体";
const COLORREF kLabelColour = 0xFFFFFF;
// Knobs follow the panel's z and rotation through this link; their positions are still set by
// DrawVolumePanel and the slider handlers.
const uint32_t kKnobLinks = LINK_Z | LINK_ROTATE;
// Control event slots.
const int kSlotLeftDown = 4;
const int kSlotLeftUp = 5;
const int kSlotClick = 8;
const int kSlotLeftDrag = 10;

// Panel geometry, from its top-left corner.
const int kSliderW = 12, kSliderH = 110;
const int kSliderY = 12;
const int kSoundSliderX = 23, kMusicSliderX = 62;
const int kSwitchW = 13, kSwitchH = 13;
const int kSwitchY = 130;
const int kSoundSwitchX = 29, kMusicSwitchX = 71;
// Knob centres: x, and y = kKnobBottom - value for values 0..100.
const int kSoundKnobX = 27, kMusicKnobX = 67;
// A value v puts a knob centre at y = 117 - v, so 100 sits at 17 (kKnobTop) and 0 at 117;
// PressVolumeSlider inverts this.
const int kKnobBottom = 117;
const int kKnobTop = 17;
const int kMaxVolume = 100;
// Hit areas of the switches and the sliders.
const int kSwitchHitTop = 131, kSwitchHitBottom = 142;
const int kSoundSwitchLeft = 30, kSoundSwitchRight = 41;
const int kMusicSwitchLeft = 72, kMusicSwitchRight = 83;
const int kSoundSliderLeft = 24, kSoundSliderRight = 34;
const int kMusicSliderLeft = 63, kMusicSliderRight = 73;
// Anchor of the panel's bottom-left corner in the view.
const int kAnchorXNormal = 49;
const int kAnchorXCompact = 10;
const int kAnchorAboveBottom = 42;
// The label beside its knob, and its text's x by the value's digits.
const int kLabelLeftOfKnob = 15;
const int kLabelBelowKnobTop = 7;
// A value of 100 starts at x 7, one digit at 21 and two digits at 14, so shorter numbers start
// further right within the 30-pixel label.
const int kLabelXFull = 7, kLabelXOneDigit = 21, kLabelXTwoDigits = 14;

struct PanelPicture {
    const char* file;
    const char* name;
};
const PanelPicture kPanelPictures[] = {
    {"volumeplane.png", "volumeplane"}, {"open.png", "open"}, {"slidergreen.png", "slidergreen"},
    {"sliderdark.png", "sliderdark"},   {"drag.png", "drag"}, {"dragdark.png", "dragdark"},
};

// Inclusive on both ends.
bool Within(int v, int low, int high) { return v >= low && v <= high; }

// Gives id 0 for a plane that was not created.
uint32_t IdOf(Entity* entity) { return entity ? static_cast<uint32_t>(entity->GetId()) : 0; }

}  // namespace

void GameTableScene::LoadVolumePanelPictures() {
    for (const PanelPicture& p : kPanelPictures) LoadKeyedImage(p.file, 1, p.name, kKey, 1);
}

// Creates the panel, two knobs and the value label off screen at (-100, -100) and stores their
// ids; DrawVolumePanel later positions and paints them. The panel reports click, press and
// release; each knob reports drag, press and release.
void GameTableScene::CreateVolumePanel() {
    Entity* panel = CreatePlane(kPanelLayer, kOffScreen, kOffScreen, kPanelW, kPanelH, kKey, "");
    m_volumePanelId = IdOf(panel);
    if (panel) {
        panel->SetZ(kPanelZ);
        if (Control* c = CreateControl(m_volumePanelId, 0)) {
            SetControlEvent(c, kSlotClick, kEventVolumeClick);
            SetControlEvent(c, kSlotLeftDown, kEventVolumePress);
            SetControlEvent(c, kSlotLeftUp, kEventVolumeRelease);
        }
    }
    struct Knob {
        uint32_t* id;
        int drag, press, release;
    };
    const Knob knobs[] = {
        {&m_soundKnobId, kEventSoundKnobDrag, kEventSoundKnobPress, kEventSoundKnobRelease},
        {&m_musicKnobId, kEventMusicKnobDrag, kEventMusicKnobPress, kEventMusicKnobRelease},
    };
    for (const Knob& k : knobs) {
        Entity* knob = CreatePlane(kPanelLayer, kOffScreen, kOffScreen, kKnobW, kKnobH, kKey, "");
        *k.id = IdOf(knob);
        // A missing knob keeps id 0 and gets no control.
        if (!knob) continue;
        knob->SetZ(kKnobZ);
        // Linked only when the panel exists.
        if (panel) LinkEntity(panel, knob, kKnobLinks);
        if (Control* c = CreateControl(*k.id, 0)) {
            SetControlEvent(c, kSlotLeftDrag, k.drag);
            SetControlEvent(c, kSlotLeftDown, k.press);
            SetControlEvent(c, kSlotLeftUp, k.release);
        }
    }
    Entity* label = CreatePlane(kPanelLayer, kOffScreen, kOffScreen, kLabelW, kLabelH, kKey, "");
    m_volumeLabelId = IdOf(label);
    if (label) {
        label->SetZ(kKnobZ);
        PlaneEntity::SetFont(label, kLabelFontSize, kLabelFontWeight, kLabelFont);
        PlaneEntity::SetTextColour(label, kLabelColour);
    }
}

int GameTableScene::IsVolumePanelShown() {
    Entity* panel = Sprite(m_volumePanelId);
    return panel && panel->IsVisible() ? 1 : 0;
}

void GameTableScene::ToggleVolumePanel() {
    if (IsVolumePanelShown())
        HideVolumePanel();
    else
        DrawVolumePanel();
}

void GameTableScene::HideVolumePanel() {
    const uint32_t ids[] = {m_soundKnobId, m_musicKnobId, m_volumePanelId, m_volumeLabelId};
    for (uint32_t id : ids) ShowEntity(Sprite(id), 0);
}

void GameTableScene::DrawVolumePanel() {
    Entity* panel = Sprite(m_volumePanelId);
    AppServices* app = GetAppServices();
    if (!panel || !app) return;
    const GameSettings& settings = app->GetGameSettings();
    const int h = GetViewHeight();
    // The anchor is the panel's bottom-left in view coordinates: normally 49 across and 42 above
    // the view's bottom.
    POINT anchor = {kAnchorXNormal, h - kAnchorAboveBottom};
    if (IsCompactLayout()) {
        RECT own = {};
        GetHandRect(kViewOwn, &own);
        // In the compact layout the panel sits 10 from the left, and its height is shifted by the
        // own hand's top minus the world height.
        anchor = {kAnchorXCompact, own.top - GetWorldHeight() + h - kAnchorAboveBottom};
    }
    POINT at = anchor;
    // Converted into the panel's layer coordinates before the panel is moved.
    panel->ToLayerPoint(&at, anchor.x, anchor.y);

    auto picture = [this](const char* name) { return GetImageFrameByName(name, 0); };
    auto draw = [&](Entity* plane, const char* name, int x, int y, int w, int hh) {
        PlaneEntity::DrawImage(plane, x, y, picture(name), w, hh, 0.0, 1.0, kKey);
    };
    const bool silent = app->IsSilent() != 0;
    const bool music = GetMusicOn() != 0;
    // The panel is repainted from scratch: the sound slider is dark and its switch picture left
    // off while silent, and the music slider likewise while music is off.
    PlaneEntity::Clear(panel);
    draw(panel, "volumeplane", 0, 0, kPanelW, kPanelH);
    draw(panel, silent ? "sliderdark" : "slidergreen", kSoundSliderX, kSliderY, kSliderW, kSliderH);
    if (!silent) draw(panel, "open", kSoundSwitchX, kSwitchY, kSwitchW, kSwitchH);
    draw(panel, music ? "slidergreen" : "sliderdark", kMusicSliderX, kSliderY, kSliderW, kSliderH);
    if (music) draw(panel, "open", kMusicSwitchX, kSwitchY, kSwitchW, kSwitchH);

    panel->Show();
    // MoveEntity is given the centre: half the width right of the anchor and (155 - 1) / 2 = 77 up
    // from it.
    MoveEntity(panel, at.x + kPanelW / 2, at.y - (kPanelH - 1) / 2);
    panel->Commit();
    const int l = panel->GetLeft();
    const int t = panel->GetTop();
    struct KnobLook {
        uint32_t id;
        bool live;
        int x, value;
    };
    const KnobLook knobs[] = {{m_soundKnobId, !silent, kSoundKnobX, settings.Volume},
                              {m_musicKnobId, music, kMusicKnobX, settings.BKVolume}};
    for (const KnobLook& k : knobs) {
        Entity* knob = Sprite(k.id);
        if (!knob) continue;
        PlaneEntity::Clear(knob);
        draw(knob, k.live ? "drag" : "dragdark", 0, 0, kKnobW, kKnobH);
        knob->Show();
        // Each knob is placed from the panel's left and top plus its column and 117 minus the
        // setting; for example, Volume 40 puts it 77 below the panel's top.
        MoveEntity(knob, l + k.x, t + kKnobBottom - k.value);
        knob->Commit();
    }
}

void GameTableScene::ShowVolumeValue(int slider, int value) {
    Entity* label = Sprite(m_volumeLabelId);
    // Slider 1 is the sound slider; any other value selects the music knob.
    Entity* knob = Sprite(slider == 1 ? m_soundKnobId : m_musicKnobId);
    if (!label || !knob) return;
    PlaneEntity::Clear(label);
    const int x = value == kMaxVolume ? kLabelXFull : (value < 10 ? kLabelXOneDigit : kLabelXTwoDigits);
    PlaneEntity::DrawText(label, x, 0, std::to_string(value).c_str());
    // The label goes 15 left of the knob's left edge and 7 below its top, so it follows the knob
    // as it moves.
    MoveEntity(label, knob->GetLeft() - kLabelLeftOfKnob, knob->GetTop() + kLabelBelowKnobTop);
    label->Show();
    label->Commit();
}

void GameTableScene::PressVolumeSlider(int x, int y) {
    AppServices* app = GetAppServices();
    Entity* panel = Sprite(m_volumePanelId);
    // Only presses from 17 to 117 in the panel's y, the knobs' travel, are handled; v = 117 - y,
    // so a press at y 42 sets 75.
    if (!app || !panel || !Within(y, kKnobTop, kKnobBottom)) return;
    GameSettings& settings = app->GetGameSettings();
    const int v = kKnobBottom - y;
    const int l = panel->GetLeft();
    const int t = panel->GetTop();
    if (Within(x, kSoundSliderLeft, kSoundSliderRight)) {
        // Pressing the sound slider while silent clears Silence only when the value changes, and
        // repaints so the slider turns green; the knob is then moved straight to the press height.
        if (app->IsSilent() && v != settings.Volume) {
            settings.Silence = 0;
            DrawVolumePanel();
        }
        settings.Volume = v;
        MoveEntity(Sprite(m_soundKnobId), l + kSoundKnobX, t + y);
        ShowVolumeValue(1, v);
    } else if (Within(x, kMusicSliderLeft, kMusicSliderRight)) {
        // If music is off and the value changes, the music is restarted at the old BKVolume and
        // then set to v below.
        if (!GetMusicOn() && v != settings.BKVolume) {
            ToggleMusic();
            DrawVolumePanel();
        }
        settings.BKVolume = v;
        MoveEntity(Sprite(m_musicKnobId), l + kMusicKnobX, t + y);
        ShowVolumeValue(2, v);
        SetMusicVolume(v);
    }
}

void GameTableScene::DragVolumeKnob(int slider, int dy) {
    AppServices* app = GetAppServices();
    Entity* panel = Sprite(m_volumePanelId);
    if (!app || !panel) return;
    GameSettings& settings = app->GetGameSettings();
    // Binds to the setting itself, so the write below changes GameSettings.
    int& value = slider == 1 ? settings.Volume : settings.BKVolume;
    const int old = value;
    // Dragging up at 100 or down at 0 returns early, so the label is not shown either.
    if ((old == kMaxVolume && dy < 0) || (old == 0 && dy > 0)) return;
    // A drag past either end stops there, with the knob at the end.
    int v = old - dy;
    // A positive dy lowers the value; for example, 95 dragged by -10 gives 105, clamped to 100.
    v = v < 0 ? 0 : (v > kMaxVolume ? kMaxVolume : v);
    value = v;
    Entity* knob = Sprite(slider == 1 ? m_soundKnobId : m_musicKnobId);
    const int x = panel->GetLeft() + (slider == 1 ? kSoundKnobX : kMusicKnobX);
    MoveEntity(knob, x, panel->GetTop() + kKnobBottom - v);
    ShowVolumeValue(slider, v);
    // Only the music volume is applied at once; the sound volume is read from the settings by the
    // next voice played.
    if (slider == 2) SetMusicVolume(v);
}

int GameTableScene::OnVolumePanelEvent(EngineCommand command) {
    AppServices* app = GetAppServices();
    Entity* panel = Sprite(m_volumePanelId);
    const MouseState* mouse = static_cast<const MouseState*>(command.data);
    if (!app || !panel) return 1;
    GameSettings& settings = app->GetGameSettings();
    // Mouse positions are made relative to the panel's top-left; with no mouse data both are -1,
    // which lies outside every hit area.
    const int x = mouse ? mouse->x - panel->GetLeft() : -1;
    const int y = mouse ? mouse->y - panel->GetTop() : -1;
    switch (command.code) {
        case kEventVolumeClick:
            if (!mouse) break;
            // A click in the switch row toggles Silence or the music; any click with mouse data
            // repaints the panel.
            if (Within(y, kSwitchHitTop, kSwitchHitBottom)) {
                if (Within(x, kSoundSwitchLeft, kSoundSwitchRight))
                    settings.Silence = settings.Silence ? 0 : 1;
                else if (Within(x, kMusicSwitchLeft, kMusicSwitchRight))
                    ToggleMusic();
            }
            DrawVolumePanel();
            break;
        case kEventVolumePress:
            if (mouse) PressVolumeSlider(x, y);
            break;
        case kEventSoundKnobDrag:
        case kEventMusicKnobDrag:
            if (mouse) DragVolumeKnob(command.code == kEventSoundKnobDrag ? 1 : 2, mouse->dy);
            break;
        // Pressing a knob shows its value and clears Silence, or for the music knob starts the
        // music, repainting the panel when that state changes.
        case kEventSoundKnobPress:
            ShowVolumeValue(1, settings.Volume);
            if (app->IsSilent()) {
                settings.Silence = 0;
                DrawVolumePanel();
            }
            break;
        case kEventMusicKnobPress:
            ShowVolumeValue(2, settings.BKVolume);
            if (!GetMusicOn()) {
                ToggleMusic();
                DrawVolumePanel();
            }
            break;
        // Releasing the panel or either knob hides the value label.
        case kEventVolumeRelease:
        case kEventSoundKnobRelease:
        case kEventMusicKnobRelease:
            ShowEntity(Sprite(m_volumeLabelId), 0);
            break;
        default:
            break;
    }
    // Always returns 1, including when app services or the panel are missing.
    return 1;
}
