/*
 * Builds the engine's floating text and message box. ShowFloatText fills a MessageBoxSpec, creates
 * a plane on the message-box layer and lets the virtual BuildMessageBox draw the text, border and
 * optional buttons into it. It then looks the plane up again and starts the fade-in and fade-out.
 * The spec lives only for the BuildMessageBox call; everything kept afterwards hangs off the plane
 * and its linked buttons.
 */
#include "engine/ui/engine_message_box.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/ui/advanced_button.h"
#include "engine/core/builtin_commands.h"
#include "engine/core/engine_system.h"
#include "engine/ui/mouse_controller.h"
#include "engine/entities/plane_entity.h"

namespace {

constexpr double kFadeInStep = 0.1;
constexpr double kStartAlpha = 0.1;
constexpr int kShortFadeMs = 1000;
constexpr int kLongFadeMs = 10000;
constexpr COLORREF kBoxColour = RGB(0x69, 0xC0, 0x3F);
constexpr COLORREF kBoxTextColour = RGB(255, 255, 255);
constexpr COLORREF kBoxBorderColour = RGB(0, 0, 0);
constexpr COLORREF kButtonBackColour = RGB(255, 255, 255);
constexpr COLORREF kButtonBorderColour = RGB(0, 0, 0);

// Bytes 0x81..0xFE start a double-byte character, and CopyMessageBoxText keeps such a byte
// together with the byte after it.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

void CopyMessageBoxText(char* out, const char* text) {
    size_t n = 0;
    if (text) {
        const size_t limit = kMessageBoxTextBytes - 1;
        while (text[n] != '\0') {
            // A lead byte just before the NUL counts as a single byte. Example: with 1022 bytes
            // copied and a pair next, 1022 + 2 > 1023, so the copy stops at 1022 instead of
            // keeping half of the pair.
            const bool pair = IsLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] != '\0';
            const size_t step = pair ? 2 : 1;
            if (n + step > limit) break;
            n += step;
        }
        std::memcpy(out, text, n);
    }
    // A null text gives an empty string.
    out[n] = '\0';
}

double FloatTextFadeOutStep(int duration) {
    // Alpha falls by the step each frame, so the fade takes about duration / 100 frames: 2000 ms
    // gives -0.05, or 20 frames. Below 1000 ms, including 0 and negative values, the step is -0.1,
    // so there is no division by zero; above 10000 ms it is -0.01.
    if (duration < kShortFadeMs) return -0.1;
    if (duration > kLongFadeMs) return -0.01;
    return -100.0 / duration;
}

uint32_t EngineSystem::ShowFloatText(const char* text, int flags, int duration, int x, int y, int width,
                                     int height, int okCode, int cancelCode, int target) {
    std::unique_ptr<MessageBoxSpec> spec(new MessageBoxSpec{});
    spec->flags = flags;
    CopyMessageBoxText(spec->text, text);
    spec->okCode = okCode;
    spec->cancelCode = cancelCode;
    spec->target = target;
    spec->width = width;
    spec->height = height;
    spec->duration = duration;
    // -1000 in either coordinate centres the box on that axis of the view.
    if (x == kFloatTextCentre) x = GetViewWidth() / 2;
    if (y == kFloatTextCentre) y = GetViewHeight() / 2;
    Entity* plane = CreatePlane(kMessageBoxLayer, x, y, width, height, kPlaneColorKey, "");
    if (!plane) return 0;
    const uint32_t planeId = static_cast<uint32_t>(plane->GetId());
    spec->planeId = static_cast<int32_t>(planeId);
    BuildMessageBox(spec.get());
    // The spec is freed here; nothing after this line reads it.
    spec.reset();
    // A derived box builder may have deleted the plane.
    plane = FindEntity(planeId);
    if (!plane) return 0;
    plane->SetAlpha(kStartAlpha);
    ShowEntity(plane, 1);
    const double fadeOut = FloatTextFadeOutStep(duration);
    // With no flags, both fades share one new event id as their sequence, and the fade-out gets a
    // last argument of 1. With flags, the fade-out is requested on its own and its request goes
    // straight to PauseRequest.
    if (flags == 0) {
        const uint32_t sequence = NextEventId();
        AnimateFade(plane, kFadeInStep, 1.0, sequence, 0, EngineCommand{}, 0);
        AnimateFade(plane, fadeOut, 0.0, sequence, 0, EngineCommand{}, 1);
    } else {
        AnimateFade(plane, kFadeInStep, 1.0, 0, 0, EngineCommand{}, 0);
        const uint32_t out = AnimateFade(plane, fadeOut, 0.0, 0, 0, EngineCommand{}, 0);
        if (out) PauseRequest(out, 0);
    }
    // Returns the plane id, or 0 when the plane could not be created or was gone after
    // BuildMessageBox.
    return planeId;
}

void EngineSystem::BuildMessageBox(MessageBoxSpec* spec) {
    if (!spec) return;
    Entity* plane = FindEntity(static_cast<uint32_t>(spec->planeId));
    if (!plane) return;
    // The z is random in 10000..19999, so each new box gets its own depth.
    plane->SetZ(kMessageBoxBaseZ + std::rand() % kMessageBoxZRange);
    PlaneEntity::SetTextRenderer(plane, GetTextRenderer(), 1);
    const int line = GetFontSize();
    PlaneEntity::ResizeToText(plane, spec->text);
    PlaneSurface* surface = PlaneEntity::Surface(plane);
    if (!surface) return;
    const bool buttons = (spec->flags & kMessageBoxButtons) != 0;
    // Either button bit makes the plane two lines taller. With only kMessageBoxOkCancel the taller
    // plane gets no buttons, because the code below returns unless kMessageBoxButtons is set.
    if (buttons || (spec->flags & kMessageBoxOkCancel) != 0)
        PlaneEntity::Resize(plane, surface->head.width, surface->head.height + 2 * line);
    plane->SetSize(surface->head.width, surface->head.height + line);
    PlaneEntity::SetBackColour(plane, kBoxColour);
    PlaneEntity::SetTextColour(plane, kBoxTextColour);
    PlaneEntity::DrawText(plane, 0, 0, spec->text);
    PlaneEntity::DrawBorder(plane, kBoxBorderColour);
    plane->Commit();

    // The control is bound to the plane with kMessageBoxBinding, and its left-drag slot fires the
    // built-in command at kBuiltinSlotBase.
    Control* control = CreateControl(static_cast<uint32_t>(spec->planeId), kMessageBoxBinding);
    SetControlEventOffset(control, MOUSE_EVENT_LDRAG, kBuiltinSlotBase);  // drag
    if (!buttons) return;

    struct Place {
        const char* caption;
        int x;
        int code;
    };
    const int w = surface->head.width;
    Place places[2];
    int count = 0;
    // OK and Cancel sit at one third and two thirds of the surface width from the plane's left
    // edge; a lone OK button takes the plane's x.
    if (spec->flags & kMessageBoxOkCancel) {
        places[count++] = {"确定", plane->GetLeft() + w / 3, spec->okCode};
        places[count++] = {"取消", plane->GetLeft() + 2 * w / 3, spec->cancelCode};
    } else {
        places[count++] = {"确定", plane->GetX(), spec->okCode};
    }
    // The buttons are 3 by 2 lines in size, centred one line above the plane's bottom and one z
    // above it. Each is linked so it follows the box, and deletes its parent box when clicked.
    const int y = plane->GetBottom() - line;
    const int z = plane->GetZ();
    for (int i = 0; i < count; ++i) {
        AdvancedButton* button =
            CreateAdvancedButton(places[i].code, spec->target, places[i].x, y, 3 * line, 2 * line, 0);
        Entity* entity = button ? button->GetPlane() : nullptr;
        if (!entity) continue;
        button->SetBackColour(kButtonBackColour, 0);
        button->SetBorderColour(kButtonBorderColour, 0);
        button->SetCaptionCentred(places[i].caption, 0, 0, 1, 0);
        entity->SetZ(z + 1);
        entity->Commit();
        button->SetDeleteParentOnClick(1);
        LinkEntity(plane, entity, kMessageBoxButtonLinks);
    }
}
