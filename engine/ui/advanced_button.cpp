/*
 * Implements a push button as a control object bound to a plane entity that is held only by its
 * entity id. Init or InitPlain creates the plane, records its id, binds the control and stores the
 * click command; the setters change the state record and can call Redraw, which repaints the whole
 * plane from that record. OnCommand turns mouse events and notifications into low-byte state bits,
 * plane alpha and sounds, and a click hands the stored command to the core. OnCommandDelete wraps
 * this for buttons whose click deletes their entity.
 */
#include "engine/ui/advanced_button.h"

#include <cstring>

#include "engine/render/blit.h"  // kNoBackColor
#include "engine/core/control.h"
#include "engine/core/core_manager.h"
#include "engine/entities/entity.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/plane_entity.h"
#include "engine/text/text_layout.h"

namespace {

constexpr const char* kPlainButtonName = "高级按钮";
constexpr int kButtonZ = 1;

// Copies at most kButtonCaptionBytes - 1 bytes and always terminates; a null text becomes empty. A
// 300-byte text keeps 255 bytes plus the NUL.
void CopyCaption(char* out, const char* text) {
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n >= static_cast<size_t>(kButtonCaptionBytes)) n = kButtonCaptionBytes - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

// Both the hovered and idle bits start set, and a colour of kNoBackColor means no border is drawn
// by Redraw.
AdvancedButton::AdvancedButton(int style) {
    record_.style = style;
    record_.planeColour = 0;
    record_.backColour = kNoBackColor;
    record_.borderColour = kNoBackColor;
    record_.pictureAlpha = 1.0;
    record_.state = BUTTON_HOVERED | BUTTON_IDLE;
}

// Frees the owned user data and any click data that Click has not yet handed out.
AdvancedButton::~AdvancedButton() {
    FreeUserData();
    FreeCommandData(record_.clickCommand.data);
    record_.clickCommand.data = nullptr;
}

Entity* AdvancedButton::GetPlane() const {
    // The plane is found by id on each call rather than held as a pointer; an id of 0 means no
    // plane.
    return core_ && record_.planeId ? core_->FindEntity(static_cast<uint32_t>(record_.planeId)) : nullptr;
}

void AdvancedButton::OnRegister() {
    // Each event is registered with a code equal to its slot, so OnCommand sees them under their
    // own codes.
    for (int slot :
         {MOUSE_EVENT_ENTER, MOUSE_EVENT_LEAVE, MOUSE_EVENT_LDOWN, MOUSE_EVENT_LUP, MOUSE_EVENT_CLICK})
        ControlObject::SetEvent(slot, slot, nullptr);
}

void AdvancedButton::AfterPlaneMade(Entity* plane) {
    record_.planeId = plane->GetId();
    // Applies a plane colour set before the plane existed.
    PlaneEntity::SetSecondColour(plane, record_.planeColour);
}

int AdvancedButton::Init(int target, int code, void* data, int x, int y, int width, int height, int shown) {
    Entity* plane =
        engine_ ? engine_->CreatePlane(kButtonLayer, x, y, width, height, kNoBackColor, "") : nullptr;
    if (!plane) {
        FreeCommandData(data);  // the click command would have owned it
        return 0;
    }
    AfterPlaneMade(plane);
    if (shown)
        plane->Show();
    else
        plane->Hide();
    plane->Commit();
    OnLayout();
    core_->BindControl(GetOwnControl(), plane, kControlObjectBinding);
    // Data of an earlier click command is freed before it is replaced, so calling Init again does
    // not leak it.
    FreeCommandData(record_.clickCommand.data);
    record_.clickCommand = {code, data, target};
    OnInitDone();
    return 1;
}

// Creates the plane directly through the core; only the command code is set, and any earlier
// command data and target stay.
int AdvancedButton::InitPlain(int code, int x, int y, int width, int height, int visible) {
    if (!core_) return 0;
    Entity* plane =
        core_->CreateEntity(ENTITY_PLANE, kPlainButtonName, x, y, width, height, 0.0, kButtonZ, visible, 1.0);
    if (!plane) return 0;
    PlaneEntity::Create(plane, width, height, 0, kNoBackColor);
    // A plane that cannot join the layer is deleted, so no entity is left unbound.
    if (plane->AddToLayer(core_->GetRenderer(), kButtonLayer) == 0) {
        core_->DeleteEntity(plane);
        return 0;
    }
    AfterPlaneMade(plane);
    OnLayout();
    core_->BindControl(GetOwnControl(), plane, kControlObjectBinding);
    record_.clickCommand.code = code;
    OnInitDone();
    return 1;
}

void AdvancedButton::OnLayout() { SetPlaneAlpha(kButtonAlphaIdle); }

void AdvancedButton::SetPlaneAlpha(double alpha) {
    if (Entity* plane = GetPlane()) {
        plane->SetAlpha(alpha);
        plane->Commit();
    }
}

void AdvancedButton::PlaySound(int id) {
    if (id != 0 && core_) core_->GetSoundManager()->PlayResource(id, kButtonSoundType);
}

// Only the low byte changes, clear before set, so a bit in both ends up set. State 0x103 with set
// 4 and clear 2 gives low (0x03 & ~2) | 4 = 0x05, state 0x105.
void AdvancedButton::SetLowState(uint32_t set, uint32_t clear) {
    const uint32_t low = ((record_.state & 0xffu) & ~clear) | set;
    record_.state = (record_.state & ~0xffu) | (low & 0xffu);
}

// --- setters ----------------------------------------------------------------

void AdvancedButton::SetCaption(int x, int y, const char* text, int redraw) {
    record_.captionX = x;
    record_.captionY = y;
    CopyCaption(record_.caption, text);
    if (redraw) Redraw();
}

void AdvancedButton::SetCaptionCentred(const char* text, int marginX, int marginY, int redraw, int size) {
    CopyCaption(record_.caption, text);
    Entity* plane = GetPlane();
    // When the plane or its style is missing, the caption is stored but its position is left as it
    // was.
    TextStyle* style = PlaneEntity::GetTextStyle(plane);
    if (plane && style)
        FitTextToBox(plane->GetWidth(), plane->GetHeight(), record_.caption, style, marginX, marginY, size,
                     &record_.captionX, &record_.captionY);
    if (redraw) Redraw();
}

void AdvancedButton::SetTextColour(COLORREF colour, int redraw) {
    if (Entity* plane = GetPlane()) PlaneEntity::SetTextColour(plane, colour);
    if (redraw) Redraw();
}

void AdvancedButton::SetPlaneColour(COLORREF colour) {
    Entity* plane = GetPlane();
    if (!plane) return;
    record_.planeColour = colour;
    PlaneEntity::SetSecondColour(plane, colour);
}

void AdvancedButton::SetBackColour(COLORREF colour, int redraw) {
    if (!GetPlane()) return;
    // Setting a back colour switches the style to fill, replacing a picture.
    record_.style = BUTTON_STYLE_FILL;
    record_.backColour = colour;
    if (redraw) Redraw();
}

void AdvancedButton::SetBorderColour(COLORREF colour, int redraw) {
    if (!GetPlane()) return;
    record_.borderColour = colour;
    if (redraw) Redraw();
}

// Needs no plane: the record is updated and the style switches to picture.
void AdvancedButton::SetImage(const EngineSystem::FrameRect& picture, double angle, double alpha,
                              int redraw) {
    record_.picture = picture;
    record_.pictureAngle = angle;
    record_.pictureAlpha = alpha;
    record_.style = BUTTON_STYLE_PICTURE;
    if (redraw) Redraw();
}

// Repaints in a fixed order: plane colour, clear, fill or picture, border, alpha from state, then
// the caption on top, then one Commit.
void AdvancedButton::Redraw() {
    Entity* plane = GetPlane();
    if (!plane) return;
    PlaneEntity::SetSecondColour(plane, record_.planeColour);
    PlaneEntity::Clear(plane);
    if (record_.style == BUTTON_STYLE_FILL)
        PlaneEntity::SetBackColour(plane, record_.backColour);
    else if (record_.style == BUTTON_STYLE_PICTURE)
        PlaneEntity::DrawImage(plane, 0, 0, record_.picture.pictureId, record_.picture.sourceX,
                               record_.picture.sourceY, record_.picture.width, record_.picture.height, 0, 0,
                               record_.pictureAngle, record_.pictureAlpha, kNoBackColor);
    if (record_.borderColour != kNoBackColor) PlaneEntity::DrawBorder(plane, record_.borderColour);

    // A hidden plane is forced back to idle; its alpha looks idle if the control is clickable,
    // otherwise pressed (disabled).
    if (!plane->IsVisible()) {
        SetLowState(BUTTON_IDLE, BUTTON_HOVERED);
        Control* control = GetOwnControl();
        plane->SetAlpha(control && control->IsClickable() ? kButtonAlphaIdle : kButtonAlphaPressed);
    } else if (record_.state & BUTTON_PRESSED) {
        plane->SetAlpha(kButtonAlphaPressed);
    } else if (record_.state & BUTTON_HOVERED) {
        plane->SetAlpha(kButtonAlphaHover);
    } else if (record_.state & BUTTON_IDLE) {
        plane->SetAlpha(kButtonAlphaIdle);
    }
    PlaneEntity::DrawText(plane, record_.captionX, record_.captionY, record_.caption);
    plane->Commit();
}

void AdvancedButton::FreeUserData() {
    // User data counts as owned only while its size is not zero.
    if (record_.userDataSize != 0) {
        FreeCommandData(record_.userData);
        record_.userData = nullptr;
        record_.userDataSize = 0;
    }
}

// --- commands ---------------------------------------------------------------

void AdvancedButton::Click() {
    if (!core_) return;
    // The data goes with the first dispatch; later clicks carry none.
    EngineCommand command = record_.clickCommand;
    record_.clickCommand.data = nullptr;
    core_->DispatchCommand(&command, 0);
    // A delivery at once may have deleted this button: nothing more here.
}

// Returns 1 for the input events so the sender frees their data, and 0 for the state and user-data
// notifications, whose block belongs to the caller.
int AdvancedButton::OnCommand(EngineCommand* command) {
    if (!command) return 1;
    const auto* state = static_cast<const MouseState*>(command->data);
    switch (command->code) {
        case MOUSE_EVENT_ENTER:
            SetLowState(BUTTON_HOVERED, BUTTON_IDLE);
            PlaySound(record_.enterSound);
            SetPlaneAlpha(kButtonAlphaHover);
            return 1;
        case MOUSE_EVENT_LEAVE:
            SetLowState(BUTTON_IDLE, BUTTON_HOVERED);
            PlaySound(record_.leaveSound);
            SetPlaneAlpha(kButtonAlphaIdle);
            return 1;
        case MOUSE_EVENT_LDOWN:
            SetLowState(BUTTON_PRESSED, 0);
            PlaySound(record_.pressSound);
            SetPlaneAlpha(kButtonAlphaPressed);
            return 1;
        case MOUSE_EVENT_LUP:
            // All low bits are cleared and idle set, but the alpha is hover's, since the cursor is
            // still on the button after release.
            SetLowState(BUTTON_IDLE, 0xff);
            SetPlaneAlpha(kButtonAlphaHover);
            return 1;
        case MOUSE_EVENT_CLICK:
            Click();
            return 1;
        case MOUSE_EVENT_LDRAG:
            if (state) MoveTo(state->x, state->y);
            return 1;
        case BUTTON_NOTIFY_REDRAW:
            Redraw();
            return 1;
        case MOUSE_EVENT_KEY_DOWN: {
            // Only a matching, non-zero hot key clicks, and only while the button is clickable and
            // visible; the press sound plays because no button-down came.
            if (!state || record_.hotKey == 0 || state->keyDown != record_.hotKey) return 1;
            Control* control = GetOwnControl();
            Entity* plane = GetPlane();
            if (control && control->IsClickable() && plane && plane->IsVisible()) {
                PlaySound(record_.pressSound);
                Click();
            }
            return 1;
        }
        // Disabled shares the pressed bit; NOTIFY_ENABLED clears just that bit.
        case NOTIFY_DISABLED:
            SetLowState(BUTTON_PRESSED, 0);
            SetPlaneAlpha(kButtonAlphaPressed);
            return 1;
        case NOTIFY_ENABLED:
            SetLowState(0, BUTTON_PRESSED);
            SetPlaneAlpha(kButtonAlphaIdle);
            return 1;
        case BUTTON_NOTIFY_CAPTION:
            SetCaptionCentred(static_cast<const char*>(command->data), 0, 0, 1, 0);
            return 1;
        case BUTTON_NOTIFY_GET_STATE:
            // The record is copied as it stands, pointers included, so the receiver gets the same
            // user-data and command-data pointers, not copies.
            if (command->data) std::memcpy(command->data, &record_, sizeof record_);
            return 0;
        case BUTTON_NOTIFY_SET_STATE:
            if (command->data) {
                // The plane and the owned user data stay this button's: a record
                // taken from another button must not make two owners of either.
                const int planeId = record_.planeId;
                void* userData = record_.userData;
                const int userDataSize = record_.userDataSize;
                void* clickData = record_.clickCommand.data;
                std::memcpy(&record_, command->data, sizeof record_);
                // Keeps the caption terminated even if the incoming record's was not.
                record_.caption[kButtonCaptionBytes - 1] = '\0';
                record_.planeId = planeId;
                record_.userData = userData;
                record_.userDataSize = userDataSize;
                record_.clickCommand.data = clickData;
            }
            return 0;
        case BUTTON_NOTIFY_GET_USER:
            // Exactly userDataSize bytes are copied, so the caller's block must be at least that
            // size.
            if (command->data && record_.userData && record_.userDataSize > 0)
                std::memcpy(command->data, record_.userData, static_cast<size_t>(record_.userDataSize));
            return 0;
        case BUTTON_NOTIFY_SET_USER:
            if (command->data && record_.userData && record_.userDataSize > 0)
                std::memcpy(record_.userData, command->data, static_cast<size_t>(record_.userDataSize));
            return 0;
        default:
            return 1;
    }
}

int AdvancedButton::OnCommandDelete(EngineCommand* command) {
    // The code is read before dispatch, since the command block may not outlive the handling.
    const int code = command ? command->code : 0;
    // The click may delete this button (a handler reached at once): what the
    // deletion needs is read first, and the button is found again by id.
    CoreManager* core = core_;
    const int controlId = controlId_;
    const int deleteParent = deleteParentOnClick_;
    const int result = AdvancedButton::OnCommand(command);
    // Only a click leads to deletion.
    if (code != MOUSE_EVENT_CLICK || !core) return result;
    Control* control = core->GetControl(controlId);
    if (!control || control->GetEntityId() == 0) return result;
    Entity* entity = core->FindEntity(static_cast<uint32_t>(control->GetEntityId()));
    if (!entity) return result;
    Entity* parent = entity->GetParent();
    // With delete-parent set and a parent present the parent's id is taken, otherwise the bound
    // entity's own.
    const uint32_t target = static_cast<uint32_t>(deleteParent && parent ? parent->GetId() : entity->GetId());
    core->DeleteEntityById(target);  // takes the control and this object
    return result;
}
