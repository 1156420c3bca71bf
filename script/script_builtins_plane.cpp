// The built-in functions that make and draw into planes.
#include "engine/core/core_manager.h"
#include "engine/core/engine_system.h"
#include "engine/entities/entity.h"
#include "engine/entities/plane_entity.h"
#include "script/script_builtin_args.h"
#include "script/script_builtin_words.h"
#include "script/script_run_time.h"

namespace {

// True only for a non-null entity of the plane kind. Each drawing builtin checks this first, so an
// id that names some other kind of entity fails the call before any PlaneEntity function is
// reached.
bool IsPlane(const Entity* entity) { return entity && entity->GetKind() == ENTITY_PLANE; }

}  // namespace

// Parameters are width and height, then an optional colour and an optional layer. With only two
// arguments the colour is the script colour key and the layer is the default one. The plane starts
// at the off-view position, and its id becomes the call's single result.
int ScriptRunTime::BuiltinCreatePlane(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    EngineSystem* engine = GetEngine();
    if (!engine) return ReportCallError(context, kCallFailed);
    const COLORREF colour = count >= 3 ? ArgColour(context, 2) : kScriptColourKey;
    const int layer = count >= 4 ? ArgInt(context, 3) : kScriptDefaultLayer;
    Entity* plane = engine->CreatePlane(layer, kScriptOffView, kScriptOffView, ArgInt(context, 0),
                                        ArgInt(context, 1), colour, "");
    if (!plane) return ReportCallError(context, kCallFailed);
    // The arguments are cleared first, so the id is the only value the caller finds.
    context->ClearParams();
    context->PushParam(ScriptValue::FromUnsigned(static_cast<uint32_t>(plane->GetId())));
    return kScriptContinue;
}

int ScriptRunTime::BuiltinDrawPicture(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* plane = ArgumentEntity(context, 0);
    EngineSystem* engine = GetEngine();
    if (!IsPlane(plane) || !engine) return ReportCallError(context, kCallFailed);
    const int frame = count >= 3 ? ArgInt(context, 2) : 0;
    // Position is read only as a pair, from five arguments on, and width and height only from
    // seven. With six arguments, for example, the sixth is ignored and both sizes stay 0.
    const int x = count >= 5 ? ArgInt(context, 3) : 0;
    const int y = count >= 5 ? ArgInt(context, 4) : 0;
    const int width = count >= 7 ? ArgInt(context, 5) : 0;
    const int height = count >= 7 ? ArgInt(context, 6) : 0;
    const EngineSystem::FrameRect rect = engine->GetImageFrameByName(context->GetParam(1).c_str(), frame);
    // An unknown name draws nothing.
    PlaneEntity::DrawImage(plane, x, y, rect, width, height, 0.0, 1.0, kScriptColourKey);
    return kScriptContinue;
}

int ScriptRunTime::BuiltinOperatePlane(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* plane = ArgumentEntity(context, 0);
    EngineSystem* engine = GetEngine();
    if (!IsPlane(plane) || !engine) return ReportCallError(context, kCallFailed);
    size_t i = 1;
    // True when the operands still needed fit before the end. For three parameters with "size" at
    // index 1, i is 2 after the word is read, and has(2) tests 4 <= 3, so the call fails.
    auto has = [&](size_t operands) { return i + operands <= count; };
    // Operation words run left to right, and each one reads its own operands and moves i past
    // them. An error stops the loop, but the operations already run stay applied to the plane.
    while (i < count) {
        const std::string word = context->GetParam(i++).GetText();
        if (word == kOpSize) {
            if (!has(2)) return ReportCallError(context, kCallTooFewArguments);
            PlaneEntity::Resize(plane, ArgInt(context, i), ArgInt(context, i + 1));
            i += 2;
        } else if (word == kOpBaseColour || word == kOpBackColour || word == kOpBorderColour) {
            if (!has(1)) return ReportCallError(context, kCallTooFewArguments);
            const COLORREF colour = ArgColour(context, i++);
            if (word == kOpBaseColour)
                PlaneEntity::SetBackColour(plane, colour);
            else if (word == kOpBackColour)
                PlaneEntity::SetSecondColour(plane, colour);
            else
                PlaneEntity::DrawBorder(plane, colour);
        } else if (word == kOpText) {
            if (!has(3)) return ReportCallError(context, kCallTooFewArguments);
            PlaneEntity::DrawText(plane, ArgInt(context, i), ArgInt(context, i + 1),
                                  context->GetParam(i + 2).c_str());
            i += 3;
        } else if (word == kOpDrawPicture) {
            // Operands come in the order x, y, picture name, frame, which differs from the
            // standalone builtin. Width and height are passed as 0, as that builtin does when it
            // gets fewer than seven arguments.
            if (!has(4)) return ReportCallError(context, kCallTooFewArguments);
            const EngineSystem::FrameRect rect =
                engine->GetImageFrameByName(context->GetParam(i + 2).c_str(), ArgInt(context, i + 3));
            PlaneEntity::DrawImage(plane, ArgInt(context, i), ArgInt(context, i + 1), rect, 0, 0, 0.0, 1.0,
                                   kScriptColourKey);
            i += 4;
        } else {
            // An unknown operation word fails the whole call.
            return ReportCallError(context, kCallBadArgument);
        }
    }
    return kScriptContinue;
}
