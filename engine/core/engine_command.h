// Engine commands and the one ownership rule for their data.
#pragma once

#include <cstddef>
#include <cstdint>

// {code, data, target}: queued by controls and the mouse controller, pumped
// once per tick. Target 0 addresses the engine system itself.
struct EngineCommand {
    int32_t code = 0;      // 0: no command
    void* data = nullptr;  // optional block, see the ownership rule below
    int32_t target = 0;    // control id of the receiver; 0 = the engine system
};

// Ownership of command data (followed by every route that hands a command on):
//  - Data is null or a block made by AllocCommandData / CopyCommandData /
//    CopyCommandText (engine-made mouse-state copies included).
//  - The command owns its data until its final handler returns. A non-zero
//    result asks the router (the pump, SendCommand, DispatchCommand) to free
//    it; 0 means the handler has taken the block over and frees it itself
//    with FreeCommandData when done.
//  - A command that reaches no handler (its target control is gone or has no
//    owner) is dropped and its data freed by the router.
//  - A control's event slot hands its data over with the fired command: the
//    slot's data is cleared when it fires, so the block has one owner.
void* AllocCommandData(size_t size);  // zeroed
void* CopyCommandData(const void* source, size_t size);
char* CopyCommandText(const char* text);
// Null is ignored; a pointer these functions did not hand out (or one freed
// already) is logged and left alone.
void FreeCommandData(void* data);

// Blocks made and not yet freed (for leak checks).
long CommandDataLiveCount();
// Pointers FreeCommandData refused because no block of its own was behind them.
long CommandDataForeignFreeCount();
