// BUTTONFRAME: a row of button places on the top layer under one root
// entity, optionally behind a frame picture (a left piece, one middle piece
// per place, a right piece). Buttons put into places are linked under the
// root, so they move, turn, fade, show and hide with it. With the hover
// style the frame fades in when the cursor enters it and out, disabling its
// buttons, when the cursor leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/control_object.h"
#include "engine/core/engine_system.h"

// Style bits.
enum : uint32_t {
    FRAME_STYLE_HOVER_FADE = 0x1,      // fade in and out on hover
    FRAME_STYLE_ENABLE_ON_SHOW = 0x2,  // enable and redraw the buttons at the end of a fade-in
};

// Link flags of the pieces and buttons under the root (LINK_DELETE included).
constexpr uint32_t kFrameLinkFlags = 0x1806f;
// Owner notification: redraw.
constexpr int kNotifyRedraw = 14;
constexpr double kFrameFadeStep = 0.1;

// The frame picture: three rectangles (left, right, middle piece), two
// spare words and a style value. Without rectangles the frame has no pieces.
struct FrameSkin {
    const EngineSystem::FrameRect* pieces;  // [0] left, [1] right, [2] middle; may be null
    int32_t reserved[2];
    int32_t style;
};
constexpr int kFrameSkinPieces = 3;

struct ButtonPlace {
    int dx, dy;         // centre relative to the root's centre
    int width, height;  // size imposed on the button's entity; 0 x 0 = its own
    int controlId;      // 0 = empty
};

class BUTTONFRAME : public ControlObject {
public:
    BUTTONFRAME() = default;
    ~BUTTONFRAME() override = default;

    void BeforeDelete() override;
    int OnCommand(EngineCommand* command) override;

    // --- overridable operations, in table order after ControlObject's ---
    virtual void BuildFrameBitmap();
    virtual int LayoutPieces();
    virtual int LayoutButtons();
    // Puts `control` into place i; the control that was there (it stays
    // linked under the root), or null.
    virtual Control* OnButton(int i, Control* control);
    // Takes the control out of place i (unlinked); null for an empty place.
    virtual Control* OffButton(int i);

    // --- plain operations ---
    int Init(int placeCount, FrameSkin* skin, uint32_t style);
    void AddStyle(uint32_t bits) { style_ |= bits; }
    uint32_t GetStyle() const { return style_; }
    // Slot i of the own control := {code, data 0, target}; 0 before Init.
    int SetEvent(int i, int code, int target);
    using ControlObject::SetEvent;
    Control* GetButton(int i);
    // The number of controls left without a place, or -1 when nothing changed.
    // placeCount < 0 keeps the count, a null skin keeps the skin; with mode 1
    // the controls left over are deleted.
    int Resize(int placeCount, FrameSkin* skin, int mode);
    int GetWidth() const;
    int GetHeight() const;
    void Fade(double step, double targetAlpha);
    void EnableButtons(int flag);
    int OnEnter(const MouseState* state);
    int OnLeave(const MouseState* state);

    Entity* GetRoot() const;
    int GetPlaceCount() const { return static_cast<int>(places_.size()); }
    const ButtonPlace* GetPlace(int i) const;
    int GetPieceCount() const { return static_cast<int>(pieces_.size()); }
    // Piece k: 0 left, 1 right, 2.. the middles (null when absent).
    Entity* GetPiece(int k) const;
    int IsInside() const { return inside_; }

private:
    // Range check of a place index with the log text of the caller.
    bool InRange(int i, const char* text) const;
    Entity* ButtonEntity(Control* control) const;
    void DeletePieces();
    bool CursorInside(const MouseState* state) const;

    int rootId_ = 0;
    std::vector<ButtonPlace> places_;
    std::vector<int> pieces_;  // entity ids
    int initialised_ = 0;
    uint32_t style_ = 0;
    FrameSkin* skin_ = nullptr;
    int skinStyle_ = 0;
    int inside_ = 0;
};
