// The engine system's helpers that make buttons and button frames: each is
// registered with the core, given its own control (whose owner it is) and
// the engine system, then initialised.
#include <new>

#include "engine/ui/advanced_button.h"
#include "engine/ui/button_frame.h"
#include "engine/core/engine_system.h"
#include "engine/media/resource_manager.h"

namespace {

// Gives the object the engine, then registers it with an own control.
template <typename Object>
Object* Adopt(EngineSystem* engine, Object* object) {
    object->SetEngine(engine);
    engine->AdoptObject(object);
    return object;
}

}  // namespace

AdvancedButton* EngineSystem::CreateAdvancedButton(int code, int target, int x, int y, int width, int height,
                                                   int shown) {
    AdvancedButton* button = Adopt(this, new OneShotButton(BUTTON_STYLE_PICTURE));
    button->Init(target, code, nullptr, x, y, width, height, shown);
    return button;
}

BUTTONFRAME* EngineSystem::CreateButtonFrame(int placeCount, FrameSkin* skin) {
    BUTTONFRAME* frame = Adopt(this, new BUTTONFRAME);
    frame->Init(placeCount, skin, 0);
    return frame;
}

FrameSkin* EngineSystem::NewFrameSkin(int style) {
    void* block = ResourceManager::GetInstance()->NewMemRes(static_cast<int>(sizeof(FrameSkin)), nullptr);
    if (!block) return nullptr;
    return new (block) FrameSkin{nullptr, {0, 0}, style};
}
