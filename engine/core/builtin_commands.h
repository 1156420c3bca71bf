// Codes of the commands addressed to the engine system itself (target 0,
// kFirstBuiltinCommand .. kLastBuiltinCommand).
// Data: the codes up to 65 and 82 .. 86 read a MouseState copy (85 a name,
// 88 a text); every such block is freed once, by the handler when it returns
// 0. Codes 67 and 93 .. 95 carry a live object instead (a button frame, an
// engine object, an entity, a control): never freed, and acted on only while
// the object is still registered or in the core's tables.
#pragma once

// A control event slot i mapped to a built-in reaction sends code i + this.
constexpr int kBuiltinSlotBase = 35;

enum BuiltinCommand : int {
    BUILTIN_NORMAL_LOOK = 37,
    BUILTIN_HOVER_LOOK = 38,
    BUILTIN_PRESSED_LOOK = 39,
    BUILTIN_RELEASED_LOOK = 40,
    BUILTIN_FIRE_SLOT = 43,  // fires the control's slot kBuiltinFireSlot
    BUILTIN_DRAG = 45,
    BUILTIN_RESERVED_66 = 66,  // reserved: the data freed, nothing done
    BUILTIN_RESET_FRAME = 67,
    BUILTIN_RESERVED_68 = 68,  // reserved, as 66
    BUILTIN_RESERVED_81 = 81,  // reserved, as 66
    BUILTIN_DEBUG_PRINT = 82,
    BUILTIN_MOVE_TO_CURSOR = 83,
    BUILTIN_REFRESH_MOUSE = 84,
    BUILTIN_SET_CURSOR = 85,
    BUILTIN_EDGE_SCROLL = 86,
    BUILTIN_RESERVED_87 = 87,  // reserved, as 66
    BUILTIN_FLOAT_TEXT = 88,
    BUILTIN_CUSTOM = 91,
    BUILTIN_CUSTOM_SIGNAL = 92,
    BUILTIN_RELEASE_OBJECT = 93,
    BUILTIN_DELETE_ENTITY = 94,
    BUILTIN_DELETE_CONTROL = 95,
};

constexpr int kBuiltinFireSlot = 25;
// Width of the edge-scroll zone at each side of the view, in pixels.
constexpr int kEdgeScrollZone = 10;
