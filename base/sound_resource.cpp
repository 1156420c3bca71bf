/*
 * Finds a resource by id and type and returns a pointer into the module's own resource memory with
 * its size, and formats the local time to the millisecond.
 */
#include "base/sound_resource.h"

#include <cstdio>

SoundResource LoadSoundResource(UINT id, const char* type, HMODULE module)
{
    SoundResource sound;
    if (!type) return sound;
    // Null means the running program's own module.
    if (!module) module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return sound;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return sound;
    sound.data = data;
    sound.size = size;
    return sound;
}

void FormatSoundTime(char (&text)[kSoundTimeChars])
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
}
