// The built-in functions of ScriptRunTime, in four groups. Argument i is
// parameter i of the calling context; results replace the parameters.
#include <cstdio>
#include <string>

#include "engine/core/core_manager.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_system.h"
#include "engine/entities/entity.h"
#include "engine/entities/picture_entity.h"
#include "script/script_builtin_args.h"
#include "script/script_builtin_words.h"
#include "script/script_run_time.h"

namespace {

// Exact text equality: a word matches only when it is spelt exactly the same.
bool Is(const ScriptValue& value, const char* word) { return value.GetText() == word; }

// Compares the name of the function the context is calling.
bool CallIs(const ScriptContext* context, const char* name) { return Is(context->GetCallName(), name); }

// (red & 255) + (green & 255) * 256 + (blue & 255) * 65536.
uint32_t ColourOf(int red, int green, int blue) {
    // Each channel is masked to its low byte. For example, ColourOf(300, 1, 2) gives 44 + 256 +
    // 131072 = 131372, and -1 becomes 255.
    return (static_cast<uint32_t>(red) & 255u) | ((static_cast<uint32_t>(green) & 255u) << 8) |
           ((static_cast<uint32_t>(blue) & 255u) << 16);
}

// Uses %f, so 0.5 becomes "0.500000" and every value carries six decimals.
std::string DecimalText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// Puts a comma only between values: appending "3" and then "4" to an empty list gives "3,4".
void AppendValue(std::string* list, const std::string& value) {
    if (!list->empty()) *list += ',';
    *list += value;
}

}  // namespace

// Returns null when there is no core, when the index lies past the arguments, or when the id is
// zero or negative. Otherwise it returns whatever FindEntity gives. Callers treat null as
// kCallFailed, so every entity returned here means core_ is set.
Entity* ScriptRunTime::ArgumentEntity(const ScriptContext* context, size_t index) const {
    if (!core_ || index >= context->GetParamCount()) return nullptr;
    const int id = ArgInt(context, index);
    return id > 0 ? core_->FindEntity(static_cast<uint32_t>(id)) : nullptr;
}

// --- core group -------------------------------------------------------------

int ScriptRunTime::CallCoreBuiltin(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (CallIs(context, kFnWait) || CallIs(context, kFnWaitAscii)) return BuiltinWait(context);

    if (CallIs(context, kFnColour) || CallIs(context, kFnColourShort) || CallIs(context, kFnColourAscii)) {
        if (count < 3) return ReportCallError(context, kCallTooFewArguments);
        const uint32_t colour = ColourOf(ArgInt(context, 0), ArgInt(context, 1), ArgInt(context, 2));
        // The three arguments are read before the clear, because ArgInt reads the parameters that
        // ClearParams removes.
        context->ClearParams();
        context->PushParam(ScriptValue::FromUnsigned(colour));
        return kScriptContinue;
    }
    // Joins the arguments after the first with commas: ("s", "1", "2") runs "s" with "1,2", and a
    // single argument runs it with an empty text. The parameters are not cleared.
    if (CallIs(context, kFnRunScript) || CallIs(context, kFnRunScriptAscii)) {
        if (count < 1) return ReportCallError(context, kCallTooFewArguments);
        std::string params;
        for (size_t i = 1; i < count; ++i) {
            if (i > 1) params += ',';
            params += context->GetParam(i).GetText();
        }
        RunScript(context->GetParam(0).GetText(), params);  // its result is not used
        return kScriptContinue;
    }
    if (CallIs(context, kFnScreenSize)) {
        EngineSystem* engine = GetEngine();
        if (!engine) return ReportCallError(context, kCallFailed);
        context->ClearParams();
        context->PushParam(ScriptValue::FromInt(engine->GetViewWidth()));
        context->PushParam(ScriptValue::FromInt(engine->GetViewHeight()));
        return kScriptContinue;
    }
    if (CallIs(context, kFnTimeStamp)) {
        if (count < 1) return ReportCallError(context, kCallTooFewArguments);
        if (!core_) return ReportCallError(context, kCallFailed);
        // Bounded to the log's line limit; the script's text is data here.
        char line[kEngineLogMessageMax + 1];
        // The millisecond count is cut to int. For example, 1500 and "go" give "1500:go". snprintf
        // shortens longer text to fit the line.
        std::snprintf(line, sizeof line, "%d:%s", static_cast<int>(core_->GetLastNowMs()),
                      context->GetParam(0).c_str());
        WriteGameLog(line);
        return kScriptContinue;
    }
    if (CallIs(context, kFnPlaySound)) {
        if (count < 1) return ReportCallError(context, kCallTooFewArguments);
        if (!core_) return ReportCallError(context, kCallFailed);
        // Nothing is pushed back, so the parameters stay as they were.
        core_->GetSoundManager()->PlayFromSoundDir(context->GetParam(0).c_str());
        return kScriptContinue;
    }
    // The name belongs to none of this group's functions.
    return kScriptNotFound;
}

int ScriptRunTime::BuiltinWait(ScriptContext* context) {
    if (context->GetParamCount() < 1) return ReportCallError(context, kCallTooFewArguments);
    EngineSystem* engine = GetEngine();
    if (!engine) return ReportCallError(context, kCallFailed);
    // The engine owns the block from here and frees it after delivery, or
    // when the request is dropped.
    EngineCommand end{kScriptResumeCommand, NewResumeBlock(context), GetControlId()};
    // A zero result means the notification was not set up. The script then gets an error report
    // instead of being suspended.
    if (engine->AnimateNotify(ArgInt(context, 0), end, 0) == 0) return ReportCallError(context, kCallFailed);
    // The script stays paused here; the engine resumes it later through the resume command it now
    // holds.
    return kScriptSuspended;
}

// --- creation group -----------------------------------------------------------

int ScriptRunTime::CallCreateBuiltin(ScriptContext* context) {
    if (CallIs(context, kFnCreatePlane)) return BuiltinCreatePlane(context);
    if (CallIs(context, kFnCreatePicture)) return BuiltinCreatePicture(context);
    return kScriptNotFound;
}

int ScriptRunTime::BuiltinCreatePicture(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 1) return ReportCallError(context, kCallTooFewArguments);
    EngineSystem* engine = GetEngine();
    if (!engine) return ReportCallError(context, kCallFailed);
    // The frame defaults to 0 and the layer to kScriptDefaultLayer. The sprite starts at
    // kScriptOffView on both axes and uses kScriptColourKey.
    const int frame = count >= 2 ? ArgInt(context, 1) : 0;
    const int layer = count >= 3 ? ArgInt(context, 2) : kScriptDefaultLayer;
    const EngineSystem::FrameRect rect = engine->GetImageFrameByName(context->GetParam(0).c_str(), frame);
    // An unknown name gives an empty frame: the sprite shows nothing.
    Entity* sprite =
        engine->CreateSpriteEx(layer, kScriptOffView, kScriptOffView, rect.pictureId, rect.sourceX,
                               rect.sourceY, rect.width, rect.height, 0, "", kScriptColourKey);
    if (!sprite) return ReportCallError(context, kCallFailed);
    context->ClearParams();
    // The new sprite's id becomes the call's only result.
    context->PushParam(ScriptValue::FromUnsigned(static_cast<uint32_t>(sprite->GetId())));
    return kScriptContinue;
}

// --- entity group -------------------------------------------------------------

int ScriptRunTime::CallEntityBuiltin(ScriptContext* context) {
    if (CallIs(context, kFnOperateEntity)) return BuiltinOperateEntity(context);
    if (CallIs(context, kFnReadEntity)) return BuiltinReadEntity(context);
    if (CallIs(context, kFnLinkEntity)) return BuiltinLinkEntity(context);
    if (CallIs(context, kFnUnlinkEntity)) return BuiltinUnlinkEntity(context);
    if (CallIs(context, kFnDrawPicture)) return BuiltinDrawPicture(context);
    if (CallIs(context, kFnOperatePicture)) return BuiltinOperatePicture(context);
    if (CallIs(context, kFnOperatePlane)) return BuiltinOperatePlane(context);
    return kScriptNotFound;
}

// After the id comes a chain of words, each followed by its operands. (id, 坐标, 10, 20, 显示) moves
// the entity to 10,20, shows it, and commits once at the end.
int ScriptRunTime::BuiltinOperateEntity(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* entity = ArgumentEntity(context, 0);
    if (!entity) return ReportCallError(context, kCallFailed);
    size_t i = 1;
    // True when the operation's operands are there (i is their first).
    auto has = [&](size_t operands) { return i + operands <= count; };
    while (i < count) {
        const ScriptValue word = context->GetParam(i++);
        if (Is(word, kOpDelete)) {
            // core_ is set here, because ArgumentEntity returned an entity. The call returns
            // without Commit and skips every later word.
            core_->DeleteEntityById(static_cast<uint32_t>(entity->GetId()));
            return kScriptContinue;
        }
        if (Is(word, kOpShow)) {
            entity->Show();
        } else if (Is(word, kOpHide)) {
            entity->Hide();
        } else if (Is(word, kOpPosition) || Is(word, kOpMoveBy) || Is(word, kOpSize) || Is(word, kOpSizeBy)) {
            // An error here, or an unknown word, returns before Commit, so the operations already
            // applied in this call are not committed here.
            if (!has(2)) return ReportCallError(context, kCallTooFewArguments);
            const int a = ArgInt(context, i), b = ArgInt(context, i + 1);
            i += 2;
            if (Is(word, kOpPosition))
                entity->MoveTo(a, b);
            else if (Is(word, kOpMoveBy))
                entity->MoveBy(a, b);
            else if (Is(word, kOpSize))
                entity->SetSize(a, b);
            else
                entity->SizeBy(a, b);
        } else if (Is(word, kOpAlpha) || Is(word, kOpAngle) || Is(word, kOpRotate)) {
            if (!has(1)) return ReportCallError(context, kCallTooFewArguments);
            const double value = ArgDouble(context, i++);
            if (Is(word, kOpAlpha))
                entity->SetAlpha(value);
            else if (Is(word, kOpAngle))
                entity->RotateTo(value);
            else
                entity->RotateBy(value);
        } else if (Is(word, kOpZ) || Is(word, kOpShiftZ)) {
            if (!has(1)) return ReportCallError(context, kCallTooFewArguments);
            const int value = ArgInt(context, i++);
            if (Is(word, kOpZ))
                entity->SetZ(value);
            else
                entity->ShiftZ(value);
        } else if (Is(word, kOpRotateAbout)) {
            // The centre's x and y are ints; the angle is a double.
            if (!has(3)) return ReportCallError(context, kCallTooFewArguments);
            entity->RotateAbout(ArgInt(context, i), ArgInt(context, i + 1), ArgDouble(context, i + 2));
            i += 3;
        } else {
            return ReportCallError(context, kCallBadArgument);
        }
    }
    // A single Commit covers every operation in the chain.
    entity->Commit();
    return kScriptContinue;
}

// Each word adds one value, or two for 坐标, to a comma list. (id, 坐标, 宽度) with x 5, y 6 and width
// 40 gives "5,6,40", which replaces the parameters.
int ScriptRunTime::BuiltinReadEntity(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* entity = ArgumentEntity(context, 0);
    if (!entity) return ReportCallError(context, kCallFailed);
    std::string values;
    for (size_t i = 1; i < count; ++i) {
        const ScriptValue word = context->GetParam(i);
        if (Is(word, kOpPosition)) {
            AppendValue(&values, std::to_string(entity->GetX()));
            AppendValue(&values, std::to_string(entity->GetY()));
        } else if (Is(word, kOpLeft)) {
            AppendValue(&values, std::to_string(entity->GetLeft()));
        } else if (Is(word, kOpRight)) {
            AppendValue(&values, std::to_string(entity->GetRight()));
        } else if (Is(word, kOpTop)) {
            AppendValue(&values, std::to_string(entity->GetTop()));
        } else if (Is(word, kOpBottom)) {
            AppendValue(&values, std::to_string(entity->GetBottom()));
        } else if (Is(word, kOpWidth)) {
            AppendValue(&values, std::to_string(entity->GetWidth()));
        } else if (Is(word, kOpHeight)) {
            AppendValue(&values, std::to_string(entity->GetHeight()));
        } else if (Is(word, kOpShow)) {
            AppendValue(&values, entity->IsVisible() ? kTextTrue : kTextFalse);
        } else if (Is(word, kOpAlpha)) {
            AppendValue(&values, DecimalText(entity->GetAlpha()));
        } else if (Is(word, kOpZ)) {
            AppendValue(&values, std::to_string(entity->GetZ()));
        } else if (Is(word, kOpAngle)) {
            AppendValue(&values, DecimalText(entity->GetPlacement().angle));
        } else if (Is(word, kOpParent)) {
            const Entity* parent = entity->GetParent();
            AppendValue(&values, std::to_string(parent ? parent->GetId() : 0));
        } else if (Is(word, kOpKind)) {
            AppendValue(&values, std::to_string(entity->GetKind()));
        } else if (Is(word, kOpChild)) {
            // 儿子 takes the next argument as its index. A missing index gives kCallTooFewArguments;
            // a negative index or an absent child gives kCallFailed.
            if (++i >= count) return ReportCallError(context, kCallTooFewArguments);
            const int index = ArgInt(context, i);
            const Entity* child = index >= 0 ? entity->GetChild(static_cast<uint32_t>(index)) : nullptr;
            if (!child) return ReportCallError(context, kCallFailed);
            AppendValue(&values, std::to_string(child->GetId()));
        } else {
            return ReportCallError(context, kCallBadArgument);
        }
    }
    // The parameters are cleared only after the loop, because the loop reads the 儿子 indices from
    // them.
    context->ClearParams();
    context->SetParamsFromList(values);
    return kScriptContinue;
}

// Argument 0 is the parent and argument 1 the child. (p, c, 显示) links them with LINK_SHOW alone,
// not the standard flags plus LINK_SHOW. A word that repeats changes nothing, since the flags are
// ORed.
int ScriptRunTime::BuiltinLinkEntity(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* parent = ArgumentEntity(context, 0);
    Entity* child = ArgumentEntity(context, 1);
    if (!parent || !child) return ReportCallError(context, kCallFailed);
    uint32_t flags = count == 2 ? kLinkFlagsStandard : 0;
    static const struct {
        const char* word;
        uint32_t flags;
    } kWords[] = {
        {kLinkPlacement, kLinkFlagsPlacement},
        {kOpAlpha, LINK_ALPHA},
        {kOpShow, LINK_SHOW},
        {kOpSizeBy, LINK_SIZE},
        {kLinkRefresh, LINK_COMMIT},
        {kOpDelete, LINK_DELETE},
        {kLinkAll, kLinkFlagsAll},
        {kLinkStandard, kLinkFlagsStandard},
        {kLinkRememberShown, LINK_HIDE_VISIBLE},
    };
    for (size_t i = 2; i < count; ++i) {
        const ScriptValue word = context->GetParam(i);
        bool known = false;
        for (const auto& entry : kWords) {
            if (Is(word, entry.word)) {
                flags |= entry.flags;
                known = true;
                break;
            }
        }
        // An unknown word stops the call before LinkChild, so nothing gets linked.
        if (!known) return ReportCallError(context, kCallBadArgument);
    }
    // core_ is set here, because both entities came from ArgumentEntity.
    core_->LinkChild(parent, child, flags);
    return kScriptContinue;
}

int ScriptRunTime::BuiltinUnlinkEntity(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    const int parent = ArgInt(context, 0);
    // Only the parent id is checked against zero. Each later argument is unlinked in turn, and the
    // ids go to core_ as numbers without an entity lookup.
    if (parent == 0 || !core_) return ReportCallError(context, kCallFailed);
    for (size_t i = 1; i < count; ++i)
        core_->UnlinkChild(static_cast<uint32_t>(parent), static_cast<uint32_t>(ArgInt(context, i)));
    return kScriptContinue;
}

int ScriptRunTime::BuiltinOperatePicture(ScriptContext* context) {
    const size_t count = context->GetParamCount();
    if (count < 2) return ReportCallError(context, kCallTooFewArguments);
    Entity* sprite = ArgumentEntity(context, 0);
    // These operations apply only to BIT_SINGLE entities; the operation word is argument 1.
    if (!sprite || sprite->GetKind() != BIT_SINGLE) return ReportCallError(context, kCallFailed);
    const ScriptValue word = context->GetParam(1);
    EngineSystem* engine = GetEngine();
    if (Is(word, kOpStepFrame)) {
        // A relative step: at frame 2, a step of 3 selects frame 5. The engine is not needed here.
        const int step = count >= 3 ? ArgInt(context, 2) : 1;
        BitSingle::SelectFrame(sprite, BitSingle::GetFrame(sprite) + step);
        return kScriptContinue;
    }
    if (Is(word, kOpJumpFrame)) {
        BitSingle::SelectFrame(sprite, count >= 3 ? ArgInt(context, 2) : 1);
        return kScriptContinue;
    }
    if (Is(word, kOpLoad)) {
        // Argument 2 names the image and argument 3 gives its frame, 0 by default.
        if (count < 3) return ReportCallError(context, kCallTooFewArguments);
        if (!engine) return ReportCallError(context, kCallFailed);
        const EngineSystem::FrameRect rect =
            engine->GetImageFrameByName(context->GetParam(2).c_str(), count >= 4 ? ArgInt(context, 3) : 0);
        // An unknown name leaves the sprite an empty frame.
        BitSingle::SetPicture(sprite, rect.pictureId, rect.sourceX, rect.sourceY, rect.width, rect.height, 0,
                              kScriptColourKey);
        sprite->Commit();
        return kScriptContinue;
    }
    if (Is(word, kOpBackColour)) {
        if (count < 3) return ReportCallError(context, kCallTooFewArguments);
        // Argument 2 is taken as a COLORREF, such as the result of 红黄绿.
        BitSingle::SetBackColor(sprite, ArgColour(context, 2));
        sprite->Commit();
        return kScriptContinue;
    }
    if (Is(word, kOpPlay)) {
        if (!engine) return ReportCallError(context, kCallFailed);
        // Without both a kind word and a count, or with an unknown kind word, it plays in mode 0
        // with frames -1. (id, 播放, 帧数, 12) gives mode 1 with 12.
        int mode = 0, frames = -1;
        if (count >= 4) {
            const ScriptValue kind = context->GetParam(2);
            const int given = ArgInt(context, 3);
            if (Is(kind, kOpPlayTime))
                mode = 2, frames = given;
            else if (Is(kind, kOpPlayFrames))
                mode = 1, frames = given;
            else if (Is(kind, kOpPlayRounds))
                mode = 0, frames = given;
        }
        // The empty EngineCommand means nothing is sent when the animation ends.
        engine->AnimateFrames(sprite, mode, frames, 0, 0, EngineCommand{});
        return kScriptContinue;
    }
    // An unknown operation word gives kScriptNotFound here, not kCallBadArgument as in 操作实体.
    return kScriptNotFound;
}

// --- resource group -----------------------------------------------------------

int ScriptRunTime::CallResourceBuiltin(ScriptContext* context) {
    // Both names share the argument and engine checks below.
    if (!CallIs(context, kFnSetResourceDir) && !CallIs(context, kFnLoadPictures)) return kScriptNotFound;
    const size_t count = context->GetParamCount();
    if (count < 1) return ReportCallError(context, kCallTooFewArguments);
    EngineSystem* engine = GetEngine();
    if (!engine) return ReportCallError(context, kCallFailed);
    if (CallIs(context, kFnSetResourceDir)) {
        engine->SetResourceDir(context->GetParam(0).c_str());
        return kScriptContinue;
    }
    // Each under its title, relative to the resource root, unless taken.
    for (size_t i = 0; i < count; ++i) engine->LoadImageFile(context->GetParam(i).c_str(), nullptr, 0, 1);
    return kScriptContinue;
}
