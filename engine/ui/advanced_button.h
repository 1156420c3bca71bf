// AdvancedButton (高级按钮): the engine's push button. A plane on the top
// layer with a caption, colours, a border or a picture; its alpha shows the
// state (hovered, idle, pressed or disabled); optional sounds per state; a
// stored command that a click dispatches.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/core/control_object.h"
#include "engine/core/engine_command.h"
#include "engine/core/engine_system.h"

constexpr int kButtonCaptionBytes = 256;  // caption with its NUL
constexpr int kButtonLayer = 4;
constexpr const char* kButtonSoundType = "sound";

// Button styles.
enum : int {
    BUTTON_STYLE_FILL = 2,     // filled with the back colour
    BUTTON_STYLE_PICTURE = 3,  // a picture is drawn
};

// State bits (low byte of the state word).
enum : uint32_t {
    BUTTON_HOVERED = 0x1,
    BUTTON_IDLE = 0x2,
    BUTTON_PRESSED = 0x4,  // pressed or disabled
};

// Alphas by state.
constexpr double kButtonAlphaHover = 1.0;
constexpr double kButtonAlphaIdle = 0.8;
constexpr double kButtonAlphaPressed = 0.3;

// Notifications a button answers besides the input events.
enum : int {
    BUTTON_NOTIFY_REDRAW = 14,
    BUTTON_NOTIFY_CAPTION = 71,    // data: the caption text
    BUTTON_NOTIFY_GET_STATE = 72,  // data: a ButtonStateRecord to fill
    BUTTON_NOTIFY_SET_STATE = 73,  // data: a ButtonStateRecord to take
    BUTTON_NOTIFY_GET_USER = 75,   // data: a block of the user data's size
    BUTTON_NOTIFY_SET_USER = 76,
};

// The button's state record (notifications 72 and 73 copy it as one block).
// The plane is named by its entity id.
struct ButtonStateRecord {
    int planeId;
    int style;
    char caption[kButtonCaptionBytes];
    int captionX, captionY;
    COLORREF planeColour;             // what the plane is drawn onto
    COLORREF backColour;              // style 2
    COLORREF borderColour;            // 1-pixel border; 0xff00ff = none
    EngineSystem::FrameRect picture;  // style 3
    double pictureAlpha;
    double pictureAngle;
    uint32_t state;
    int hotKey;  // key that clicks the button; 0 = none
    EngineCommand clickCommand;
    int enterSound, pressSound, leaveSound;  // "sound" resource ids; 0 = silent
    const char* tipText;                     // not owned; shown by the table's button classes
    void* userData;                          // owned when userDataSize is not 0
    int userDataSize;
};

class AdvancedButton : public ControlObject {
public:
    explicit AdvancedButton(int style = 0);
    ~AdvancedButton() override;

    // Frees the owned user data.
    void BeforeDelete() override { FreeUserData(); }
    // The button's own handling; non-zero lets the sender free the data.
    int OnCommand(EngineCommand* command) override;
    // Points slots 2, 3, 4, 5 and 8 at the button itself.
    void OnRegister() override;

    // --- overridable operations after ControlObject's ---
    virtual void OnLayout();
    virtual void OnInitDone() {}

    // The plane on layer 4 through the engine system's plane helper.
    int Init(int target, int code, void* data, int x, int y, int width, int height, int shown);
    // The plane made here, named "高级按钮"; the click command gets the code only.
    int InitPlain(int code, int x, int y, int width, int height, int visible);

    void SetCaption(int x, int y, const char* text, int redraw);
    void SetCaptionCentred(const char* text, int marginX, int marginY, int redraw, int size);
    void SetTextColour(COLORREF colour, int redraw);
    void SetPlaneColour(COLORREF colour);
    void SetBackColour(COLORREF colour, int redraw);
    void SetBorderColour(COLORREF colour, int redraw);
    void SetImage(const EngineSystem::FrameRect& picture, double angle, double alpha, int redraw);
    void SetTipText(const char* text) { record_.tipText = text; }
    void SetDeleteParentOnClick(int flag) { deleteParentOnClick_ = flag; }
    void Redraw();
    void FreeUserData();

    Entity* GetPlane() const;
    const ButtonStateRecord& GetRecord() const { return record_; }
    uint32_t GetState() const { return record_.state; }
    int GetDeleteParentOnClick() const { return deleteParentOnClick_; }

protected:
    // The button's handling, then on a click the bound entity (or its parent
    // with the delete-parent option) is deleted, taking the control and this
    // object with it.
    int OnCommandDelete(EngineCommand* command);

private:
    void SetPlaneAlpha(double alpha);
    void PlaySound(int id);
    // Dispatches the click command (its data handed over once). The button
    // may be gone when this returns.
    void Click();
    void SetLowState(uint32_t set, uint32_t clear);
    void AfterPlaneMade(Entity* plane);

    ButtonStateRecord record_ = {};
    int deleteParentOnClick_ = 0;
};

// The engine's own buttons (the message box's): a click deletes the entity.
class OneShotButton : public AdvancedButton {
public:
    explicit OneShotButton(int style = 0) : AdvancedButton(style) {}
    int OnCommand(EngineCommand* command) override { return OnCommandDelete(command); }
};
