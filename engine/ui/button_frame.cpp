/*
 * Arranges button controls in a row of places inside a skinned frame: a plain root entity on the
 * modal layer, with skin pieces (left cap, right cap, one middle per place) linked under it.
 * Places hold control ids and offsets from the root; buttons are looked up by id on each use, and
 * a place whose control is gone is emptied. BuildFrameBitmap makes pieces, LayoutPieces positions
 * them and derives place offsets, and LayoutButtons moves the bound buttons to match. Init must
 * run first; style bits add a fade on hover and re-enabling after a fade-in.
 */
#include "engine/ui/button_frame.h"

#include "engine/core/control.h"
#include "engine/core/core_manager.h"
#include "engine/core/engine_log.h"
#include "engine/entities/entity.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"

namespace {

constexpr const char* kRootName = "某平面";
constexpr const char* kPieceName = "框体位图";
constexpr int kFrameZ = 1;
constexpr int kPieceZOffset = 1;
constexpr int kButtonZOffset = 2;

}  // namespace

// A negative count gives no places. The root starts with zero size and is sized by
// BuildFrameBitmap; initialised_ is set even if the root could not be made.
int BUTTONFRAME::Init(int placeCount, FrameSkin* skin, uint32_t style) {
    if (!core_) return 0;
    places_.assign(static_cast<size_t>(placeCount > 0 ? placeCount : 0), ButtonPlace{});
    style_ = style;
    skin_ = skin;
    Entity* root = core_->CreateEntity(ENTITY_PLAIN, kRootName, 0, 0, 0, 0, 0.0, kFrameZ, 0, 1.0);
    if (root) {
        root->AddToLayer(core_->GetRenderer(), kModalLayer);
        rootId_ = root->GetId();
        core_->BindControl(GetOwnControl(), root, kControlObjectBinding);
    }
    initialised_ = 1;
    if (skin_) BuildFrameBitmap();
    return 1;
}

// Only the id lists are dropped; no entity is deleted here.
void BUTTONFRAME::BeforeDelete() {
    places_.clear();
    pieces_.clear();
}

Entity* BUTTONFRAME::GetRoot() const {
    return core_ && rootId_ ? core_->FindEntity(static_cast<uint32_t>(rootId_)) : nullptr;
}

const ButtonPlace* BUTTONFRAME::GetPlace(int i) const {
    return i >= 0 && i < GetPlaceCount() ? &places_[static_cast<size_t>(i)] : nullptr;
}

Entity* BUTTONFRAME::GetPiece(int k) const {
    if (!core_ || k < 0 || k >= GetPieceCount()) return nullptr;
    return core_->FindEntity(static_cast<uint32_t>(pieces_[static_cast<size_t>(k)]));
}

int BUTTONFRAME::SetEvent(int i, int code, int target) {
    if (!initialised_) {
        WriteGameLog("按键框控件设定错误，框体尚未初始化");
        return 0;
    }
    Control* control = GetOwnControl();
    return control ? control->SetEvent(i, code, target, nullptr) : 0;
}

bool BUTTONFRAME::InRange(int i, const char* text) const {
    // The unsigned cast makes negative indices fail the same test as too-large ones, and the given
    // text is logged on failure.
    if (static_cast<unsigned>(i) < static_cast<unsigned>(GetPlaceCount())) return true;
    WriteGameLog(text);
    return false;
}

Entity* BUTTONFRAME::ButtonEntity(Control* control) const {
    if (!control || control->GetEntityId() == 0) return nullptr;
    return core_->FindEntity(static_cast<uint32_t>(control->GetEntityId()));
}

Control* BUTTONFRAME::GetButton(int i) {
    if (!InRange(i, "BUTTONFRAME::GetButton错误,一个越界的请求")) return nullptr;
    ButtonPlace& place = places_[static_cast<size_t>(i)];
    Control* control = place.controlId ? core_->GetControl(place.controlId) : nullptr;
    // The stale id is cleared so later calls see an empty place.
    if (!control) place.controlId = 0;  // deleted elsewhere: the place is empty
    return control;
}

void BUTTONFRAME::DeletePieces() {
    // The list is copied and cleared first, and each piece is unlinked from the root before it is
    // deleted.
    const std::vector<int> pieces = pieces_;
    pieces_.clear();
    for (int id : pieces) {
        if (rootId_) core_->UnlinkChild(static_cast<uint32_t>(rootId_), static_cast<uint32_t>(id));
        core_->DeleteEntityById(static_cast<uint32_t>(id));
    }
}

void BUTTONFRAME::BuildFrameBitmap() {
    Entity* root = GetRoot();
    if (!skin_ || !skin_->pieces || !root) return;
    DeletePieces();
    skinStyle_ = skin_->style;
    // The skin's pieces are read as left, right and middle in that order.
    const EngineSystem::FrameRect& left = skin_->pieces[0];
    const EngineSystem::FrameRect& right = skin_->pieces[1];
    const EngineSystem::FrameRect& middle = skin_->pieces[2];
    const int n = GetPlaceCount();
    // Width is one middle per place plus both caps, height the left cap's: 3 places with a middle
    // of 40 and caps of 10 and 12 give 142.
    root->SetSize(n * middle.width + right.width + left.width, left.height);
    root->Commit();
    // Pieces sit one step above the root.
    const int z = root->GetZ() + kPieceZOffset;
    auto makePiece = [&](const EngineSystem::FrameRect& r) {
        Entity* piece = core_->CreateEntity(BIT_SINGLE, kPieceName, 0, 0, r.width, r.height, 0.0, z, 0, 1.0);
        if (!piece) return;
        BitSingle::SetPicture(piece, r.pictureId, r.sourceX, r.sourceY, r.width, r.height, 0, kNoBackColor);
        if (piece->AddToLayer(core_->GetRenderer(), kModalLayer) == 0) {
            core_->DeleteEntity(piece);
            return;
        }
        core_->LinkChild(root, piece, kFrameLinkFlags);
        // pieces_ keeps left, right, then the middles, the order LayoutPieces reads them by; a
        // piece that fails is skipped.
        pieces_.push_back(piece->GetId());
    };
    makePiece(left);
    makePiece(right);
    for (int k = 0; k < n; ++k) makePiece(middle);
    LayoutPieces();
}

int BUTTONFRAME::LayoutPieces() {
    Entity* root = GetRoot();
    if (!initialised_ || !root) return 0;
    const int y = root->GetY();
    // The root's x is treated as its centre, and each piece is centred past the running edge. Root
    // x 100, width 142: edge 100 - 71 = 29; left cap width 10 goes to 34, edge 39; the first
    // middle of 40 goes to 59, so its place dx is -41.
    int edge = root->GetX() - (root->GetWidth() + 1) / 2;
    auto place = [&](Entity* piece) {
        const int x = edge + (piece->GetWidth() + 1) / 2;
        piece->MoveTo(x, y);
        piece->Commit();
        edge += piece->GetWidth();
        return x;
    };
    // Pieces are placed only when every one exists; otherwise the offsets stay as they were.
    if (GetPieceCount() == GetPlaceCount() + 2) {
        if (Entity* left = GetPiece(0)) place(left);
        for (int k = 0; k < GetPlaceCount(); ++k) {
            if (Entity* middle = GetPiece(2 + k)) {
                ButtonPlace& p = places_[static_cast<size_t>(k)];
                p.dx = place(middle) - root->GetX();
                p.dy = 0;
            }
        }
        if (Entity* right = GetPiece(1)) place(right);
    }
    return LayoutButtons();
}

int BUTTONFRAME::LayoutButtons() {
    int filled = 0;
    const int rootId = rootId_;
    for (int i = 0; i < GetPlaceCount(); ++i) {
        // The root is looked up again for each place instead of being held across the owners'
        // redraw notifications.
        Entity* root = core_->FindEntity(static_cast<uint32_t>(rootId));
        Control* control = GetButton(i);
        Entity* entity = ButtonEntity(control);
        if (!root || !entity) continue;
        const ButtonPlace& p = places_[static_cast<size_t>(i)];
        entity->MoveTo(root->GetX() + p.dx, root->GetY() + p.dy);
        // A size is forced only when the place has one and it differs from the entity's.
        if ((p.width != 0 || p.height != 0) &&
            (p.width != entity->GetWidth() || p.height != entity->GetHeight()))
            entity->SetSize(p.width, p.height);
        entity->Commit();
        ++filled;
        control->NotifyOwner(kNotifyRedraw, nullptr);
    }
    return filled;
}

Control* BUTTONFRAME::OnButton(int i, Control* control) {
    if (!InRange(i, "BUTTONFRAME::OnButton()错误,一个越界的请求")) return nullptr;
    Control* previous = GetButton(i);
    // Binding the control already in the place changes nothing; a null control empties the place.
    if (control && previous == control) return control;
    places_[static_cast<size_t>(i)].controlId = control ? control->GetId() : 0;
    Entity* root = GetRoot();
    if (Entity* entity = ButtonEntity(control)) {
        if (root) {
            // Buttons sit above the pieces and move with the root as its children.
            entity->SetZ(root->GetZ() + kButtonZOffset);
            core_->LinkChild(root, entity, kFrameLinkFlags);
        }
    }
    LayoutButtons();
    return previous;
}

Control* BUTTONFRAME::OffButton(int i) {
    if (!InRange(i, "BUTTONFRAME::OffButton()错误,一个越界的请求")) return nullptr;
    Control* control = GetButton(i);
    if (!control) return nullptr;
    const int controlId = control->GetId();
    if (Entity* entity = ButtonEntity(control))
        if (rootId_)
            core_->UnlinkChild(static_cast<uint32_t>(rootId_), static_cast<uint32_t>(entity->GetId()));
    places_[static_cast<size_t>(i)].controlId = 0;
    LayoutButtons();
    // The control is looked up again by id after the relayout, so a control gone by then gives
    // null.
    return core_->GetControl(controlId);
}

int BUTTONFRAME::Resize(int placeCount, FrameSkin* skin, int mode) {
    // Returns -1 when neither count nor skin changes; a negative count keeps the old one and a
    // null skin keeps the old skin.
    if (placeCount == GetPlaceCount() && skin == skin_) return -1;
    const int oldCount = GetPlaceCount();
    const int newCount = placeCount < 0 ? oldCount : placeCount;
    if (skin) skin_ = skin;

    std::vector<int> kept;  // control ids in place order (0 = empty)
    for (int i = 0; i < oldCount; ++i) {
        Control* control = OffButton(i);
        kept.push_back(control ? control->GetId() : 0);
    }
    places_.assign(static_cast<size_t>(newCount), ButtonPlace{});
    DeletePieces();
    if (skin_) BuildFrameBitmap();

    // Buttons go back into the first min(old, new) places; the rest are counted, and deleted in
    // mode 1. Going from 5 places to 3 with all filled gives 2.
    const int back = oldCount < newCount ? oldCount : newCount;
    for (int i = 0; i < back; ++i)
        if (Control* control = kept[static_cast<size_t>(i)] ? core_->GetControl(kept[i]) : nullptr)
            OnButton(i, control);
    LayoutButtons();

    int homeless = 0;
    CoreManager* core = core_;
    for (int i = back; i < oldCount; ++i) {
        if (!kept[static_cast<size_t>(i)] || !core->GetControl(kept[i])) continue;
        ++homeless;
        if (mode == 1) core->DeleteControl(kept[i]);
    }
    return homeless;
}

int BUTTONFRAME::GetWidth() const {
    Entity* root = GetRoot();
    return root ? root->GetWidth() : 0;
}

int BUTTONFRAME::GetHeight() const {
    Entity* root = GetRoot();
    return root ? root->GetHeight() : 0;
}

void BUTTONFRAME::Fade(double step, double targetAlpha) {
    if (!GetOwnControl() || !engine_) return;
    Entity* root = GetRoot();
    if (!root) return;
    // Running animations on the root are stopped before a new fade starts.
    engine_->StopEntityAnimations(static_cast<uint32_t>(rootId_), kMoveExStopLevel, 1);
    EngineCommand end;
    if (step > 0) {
        MouseState state = {};
        state.controlId = controlId_;
        // A fade-in ends by sending this control a redraw notification carrying a copied mouse
        // state.
        end = {kNotifyRedraw, CopyCommandData(&state, sizeof state), controlId_};
    } else {
        // Before a fade-out, each button's back colour is removed and the button disabled.
        for (int i = 0; i < GetPlaceCount(); ++i) {
            Control* control = GetButton(i);
            Entity* entity = ButtonEntity(control);
            if (!entity) continue;
            if (entity->GetKind() == BIT_SINGLE)
                BitSingle::SetBackColor(entity, kNoBackColor);
            else if (entity->GetKind() == ENTITY_PLANE)
                PlaneEntity::SetSecondColour(entity, kNoBackColor);
            entity->Commit();
            control->SetEnabled(0);
        }
    }
    engine_->AnimateFade(GetRoot(), step, targetAlpha, 0, 0, end, 0);
}

void BUTTONFRAME::EnableButtons(int flag) {
    // Enabling runs only while the cursor is inside and disabling only while it is outside, so a
    // late fade-in end does not re-enable buttons after the cursor has left.
    if (flag ? !inside_ : inside_) return;
    for (int i = 0; i < GetPlaceCount(); ++i) {
        Control* control = GetButton(i);
        Entity* entity = ButtonEntity(control);
        if (!entity || (entity->GetKind() != BIT_SINGLE && entity->GetKind() != ENTITY_PLANE)) continue;
        const int id = control->GetId();
        control->SetEnabled(flag);
        // The control is looked up again by id before its owner is told to redraw.
        if (Control* still = core_->GetControl(id)) still->NotifyOwner(kNotifyRedraw, nullptr);
    }
}

bool BUTTONFRAME::CursorInside(const MouseState* state) const {
    Entity* root = GetRoot();
    return state && root && root->HitTest(state->x, state->y, 0) != 0;
}

int BUTTONFRAME::OnEnter(const MouseState* state) {
    if (CursorInside(state) && !inside_) {
        inside_ = 1;
        Fade(kFrameFadeStep, 1.0);
    }
    return 1;
}

int BUTTONFRAME::OnLeave(const MouseState* state) {
    // A leave is ignored while the cursor is still within the root, for instance when it moves
    // onto one of the buttons.
    if (!state || CursorInside(state)) return 1;
    if (inside_) {
        inside_ = 0;
        EnableButtons(0);
        Fade(-kFrameFadeStep, 0.0);
    }
    return 1;
}

int BUTTONFRAME::OnCommand(EngineCommand* command) {
    if (!command) return 1;
    const auto* state = static_cast<const MouseState*>(command->data);
    switch (command->code) {
        case MOUSE_EVENT_ENTER:
            if (style_ & FRAME_STYLE_HOVER_FADE) return OnEnter(state);
            break;
        case MOUSE_EVENT_LEAVE:
            if (style_ & FRAME_STYLE_HOVER_FADE) return OnLeave(state);
            break;
        case kNotifyRedraw:
            // The redraw notification sent when a fade-in ends re-enables the buttons for frames
            // with this style.
            if (style_ & FRAME_STYLE_ENABLE_ON_SHOW) EnableButtons(1);
            break;
        default:
            break;
    }
    // The frame keeps no command data: the router frees it.
    return 1;
}
