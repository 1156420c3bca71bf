// The engine system's reactions to the untargeted built-in command codes,
// and the switch that wires a control's press feedback.
#include "engine/core/builtin_commands.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/app_services.h"
#include "engine/ui/button_frame.h"
#include "engine/ui/engine_message_box.h"
#include "engine/core/engine_system.h"
#include "engine/ui/mouse_controller.h"
#include "engine/render/scene_renderer.h"

namespace {

// Codes 35..65 read a MouseState and act on the control it names; with kBuiltinSlotBase 35, slot 8
// of a control maps to code 43, BUILTIN_FIRE_SLOT.
constexpr int kFirstStateCommand = 35;  // codes that act on the state's control
constexpr int kLastStateCommand = 65;
constexpr double kNormalAlpha = 1.0;
// Alpha values the look codes give the bound entity: normal and released share 1.0, hover 0.8,
// pressed 0.3.
constexpr double kHoverAlpha = 0.8;
constexpr double kPressedAlpha = 0.3;
// EnableControlFeedback raises the entity's alpha by this step when switched on and lowers it by
// the same step when switched off.
constexpr double kFeedbackAlphaStep = 0.2;
constexpr int kFloatTextDuration = 1000;
constexpr int kFloatTextWidth = 100;
constexpr int kFloatTextHeight = 80;
// Size of each text line; snprintf cuts longer text to fit.
constexpr size_t kBuiltinLineBytes = 128;
// The three slots EnableControlFeedback maps onto built-in reactions.
constexpr int kFeedbackSlots[] = {MOUSE_EVENT_CLICK, MOUSE_EVENT_LDOWN, MOUSE_EVENT_LUP};

// Fires slot `slot` of the control in mode 0, its data handed over.
void FireSlot(CoreManager* core, Control* control, int slot) {
    // TakeEventForFiring moves the slot's data into `command`, so the slot cannot free that block
    // again after dispatch.
    EngineCommand command;
    if (control->TakeEventForFiring(slot, &command)) core->DispatchCommand(&command, 0);
}

// The control's bound entity; null without one.
Entity* BoundEntity(CoreManager* core, const Control* control) {
    // Entity id 0 means the control is unbound. The entity is looked up in the core's table by id
    // instead of through the control's stored pointer.
    return control && control->GetEntityId() != 0
               ? core->FindEntity(static_cast<uint32_t>(control->GetEntityId()))
               : nullptr;
}

}  // namespace

// Returns 0 when the handler freed the MouseState or text block, or when the data is a live object
// that is never freed. Returns 1 when the block is left unfreed.
int EngineSystem::OnBuiltinCommand(EngineCommand command) {
    const int code = command.code;
    const MouseState* state = static_cast<const MouseState*>(command.data);
    CoreManager* core = &coreManager_;

    // Without a bound entity the code returns 1 and keeps the block. Codes in this range that have
    // no case, such as 41, still free the block and return 0.
    if (code >= kFirstStateCommand && code <= kLastStateCommand) {
        Control* control = state ? core->GetControl(state->controlId) : nullptr;
        Entity* entity = BoundEntity(core, control);
        if (!entity) return 1;
        switch (code) {
            case BUILTIN_NORMAL_LOOK:
            case BUILTIN_RELEASED_LOOK:
                entity->SetAlpha(kNormalAlpha);
                entity->Commit();
                break;
            case BUILTIN_HOVER_LOOK:
                entity->SetAlpha(kHoverAlpha);
                entity->Commit();
                break;
            case BUILTIN_PRESSED_LOOK:
                entity->SetAlpha(kPressedAlpha);
                entity->Commit();
                break;
            case BUILTIN_FIRE_SLOT:
                // GetEvent gives null for a disabled control or an empty slot, so such a control
                // fires nothing.
                if (control->GetEvent(kBuiltinFireSlot)) FireSlot(core, control, kBuiltinFireSlot);
                break;
            case BUILTIN_DRAG:
                // The drag offset is the state's dx and dy.
                entity->MoveBy(state->dx, state->dy);
                entity->Commit();
                break;
            default:
                break;
        }
        // Handled with result 0: the state copy has no other owner.
        FreeCommandData(command.data);
        return 0;
    }

    switch (code) {
        // Reserved codes only free their block.
        case BUILTIN_RESERVED_66:
        case BUILTIN_RESERVED_68:
        case BUILTIN_RESERVED_81:
        case BUILTIN_RESERVED_87:
            FreeCommandData(command.data);
            return 0;
        case BUILTIN_RESET_FRAME: {
            // An object, not a command block: used only while registered.
            BUTTONFRAME* frame = static_cast<BUTTONFRAME*>(command.data);
            // A frame that is no longer registered is left untouched.
            if (frame && core->IsRegistered(frame)) ResetFrameButtons(frame);
            return 0;
        }
        case BUILTIN_DEBUG_PRINT: {
            AppServices* services = GetAppServices();
            // Writes the cursor point and the named control id as two chat lines. It returns 1, so
            // the state block is not freed here.
            if (state && services) {
                char line[kBuiltinLineBytes];
                std::snprintf(line, sizeof line, "MousePoint:(%d,%d)\r\n", state->x, state->y);
                services->AppendChatLine(line);
                std::snprintf(line, sizeof line, "GetObject:%d\r\n", state->controlId);
                services->AppendChatLine(line);
            }
            return 1;
        }
        // Converts the cursor point into the entity's layer with ToLayerPoint, then moves the
        // entity there.
        case BUILTIN_MOVE_TO_CURSOR: {
            Control* control = state ? core->GetControl(state->controlId) : nullptr;
            Entity* entity = BoundEntity(core, control);
            if (entity) {
                POINT p;
                entity->ToLayerPoint(&p, state->x, state->y);
                entity->MoveTo(p.x, p.y);
                entity->Commit();
            }
            return 1;
        }
        case BUILTIN_REFRESH_MOUSE:
            if (MouseController* mouse = GetMouseController()) mouse->Refresh();
            FreeCommandData(command.data);
            return 0;
        case BUILTIN_SET_CURSOR:
            if (MouseController* mouse = GetMouseController())
                mouse->SetCursorFromResource(static_cast<const char*>(command.data));
            FreeCommandData(command.data);
            return 0;
        // Both axes are tested on their own, so a corner scrolls diagonally. The cursor is pulled
        // back just outside the zone, so the view scrolls again only when the cursor re-enters.
        case BUILTIN_EDGE_SCROLL: {
            if (!state || !core->GetControl(state->controlId)) return 1;
            const int x = state->x, y = state->y;
            const int vw = GetViewWidth(), vh = GetViewHeight();
            const int s = edgeScrollStep_;
            // Example with a view width of 800 and a zone of 10: x from 791 to 800 puts the cursor
            // at windowX_ + 790 and scrolls right by edgeScrollStep_.
            if (vw - kEdgeScrollZone < x && x <= vw) {
                SetCursorPos(windowX_ + vw - kEdgeScrollZone, windowY_ + y);
                GetRenderer()->ScrollBy(s, 0);
            }
            // x from 0 to 9 puts the cursor at windowX_ + 10 and scrolls left.
            if (0 <= x && x < kEdgeScrollZone) {
                SetCursorPos(windowX_ + kEdgeScrollZone, windowY_ + y);
                GetRenderer()->ScrollBy(-s, 0);
            }
            if (0 <= y && y < kEdgeScrollZone) {
                SetCursorPos(windowX_ + x, windowY_ + kEdgeScrollZone);
                GetRenderer()->ScrollBy(0, -s);
            }
            if (vh - kEdgeScrollZone < y && y <= vh) {
                // Just outside the zone, as at the other edges.
                SetCursorPos(windowX_ + x, windowY_ + vh - kEdgeScrollZone);
                GetRenderer()->ScrollBy(0, s);
            }
            return 1;
        }
        case BUILTIN_FLOAT_TEXT:
            // Shows the text for 1000 ms, centred, in a 100 by 80 box. The result is 1, so the
            // text block is not freed here.
            ShowFloatText(static_cast<const char*>(command.data), kMessageBoxButtons, kFloatTextDuration,
                          kFloatTextCentre, kFloatTextCentre, kFloatTextWidth, kFloatTextHeight, 0, 0, 0);
            return 1;
        case BUILTIN_CUSTOM:
            // The hook's result passes straight through, and the hook decides what happens to the
            // data.
            return OnCustomCommand(command.data);
        case BUILTIN_CUSTOM_SIGNAL: {
            // The signal hook never receives the data, so the block is freed here when the result
            // is 0.
            const int result = OnCustomSignal();
            if (result == 0) FreeCommandData(command.data);  // the hook never saw it
            return result;
        }
        case BUILTIN_RELEASE_OBJECT: {
            // Objects travel as pointers: acted on only while still registered.
            EngineObject* object = static_cast<EngineObject*>(command.data);
            if (object && core->IsRegistered(object)) object->Release();
            return 0;
        }
        case BUILTIN_DELETE_ENTITY: {
            // Found by address among the live entities, never read when gone.
            const Entity* target = static_cast<const Entity*>(command.data);
            // Ids from 1 up to NextEntityId minus 1 are scanned, and the first id whose entity has
            // the same address is deleted; id 0 is skipped because it means unbound.
            for (uint32_t id = 1; target && id < core->NextEntityId(); ++id)
                if (core->FindEntity(id) == target) {
                    core->DeleteEntityById(id);
                    break;
                }
            return 0;
        }
        case BUILTIN_DELETE_CONTROL: {
            const Control* target = static_cast<const Control*>(command.data);
            // Controls are matched the same way, by address against each id the core has issued.
            for (uint32_t id = 1; target && id < core->NextControlId(); ++id)
                if (core->GetControl(static_cast<int>(id)) == target) {
                    core->DeleteControl(static_cast<int>(id));
                    break;
                }
            return 0;
        }
        default: {
            char line[kBuiltinLineBytes];
            // An unknown code is logged with its number and returns 1, leaving any data unfreed.
            std::snprintf(line, sizeof line, "警告：一个未响应的系统回调命令:%d", code);
            Log(line);
            return 1;
        }
    }
}

// Example: an alpha of 0.8 becomes 1.0 when switched on and goes back to 0.8 when switched off.
// Switching off first caps the alpha at 1.0 and then subtracts the step.
void EngineSystem::EnableControlFeedback(Control* control, int on) {
    if (!control) return;
    Entity* entity = BoundEntity(&coreManager_, control);
    if (on) {
        if (entity) {
            entity->SetAlpha(entity->GetAlpha() + kFeedbackAlphaStep);
            entity->Commit();
        }
        // Target 0 addresses the engine system, so a press on one of these slots sends code slot +
        // 35 back to OnBuiltinCommand.
        for (int slot : kFeedbackSlots) control->SetEventOffset(slot, kBuiltinSlotBase, 0, nullptr);
        return;
    }
    // Code 0 clears each slot, and SetEvent frees the data the slot held.
    for (int slot : kFeedbackSlots) control->SetEvent(slot, 0, 0, nullptr);
    if (entity) {
        entity->SetAlpha(std::min(entity->GetAlpha(), 1.0) - kFeedbackAlphaStep);
        entity->Commit();
    }
}

// Only places whose button has a bound BIT_SINGLE entity are reset; a null button gives no entity
// and is skipped.
void EngineSystem::ResetFrameButtons(BUTTONFRAME* frame) {
    if (!frame) return;
    const MouseState* state = GetMouseState();
    for (int i = 0; i < frame->GetPlaceCount(); ++i) {
        Control* control = frame->GetButton(i);
        Entity* entity = BoundEntity(&coreManager_, control);
        if (!entity || entity->GetKind() != BIT_SINGLE) continue;
        // The id is kept before SetEnabled runs, because SetEnabled tells the owner (code 70) and
        // the owner's handler may change the table.
        const int id = control->GetId();
        BT_SetBackColor(control, 0);
        control->SetEnabled(1);
        // The owner may have changed the table when told; found again.
        if (coreManager_.GetControl(id))
            coreManager_.FireEvent(id, MOUSE_EVENT_LEAVE, state, sizeof(MouseState));
    }
}
