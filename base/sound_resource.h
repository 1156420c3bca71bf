// The program's sounds compiled in as resources of the type "sound". PlaySound's
// SND_RESOURCE looks for the type "WAVE" only, so every player of them takes the
// bytes from here and plays them from memory (SND_MEMORY).
#pragma once

#include <windows.h>

#include <cstddef>

constexpr const char kSoundResourceType[] = "sound";

struct SoundResource {
    const void* data = nullptr;
    DWORD size = 0;
};

// The resource id of the type in the module (null: the program's own). The
// bytes are the module's resource memory, valid while the module stays
// loaded: a sound started from them with SND_ASYNC may play on after the
// caller returns, with no copy to keep. data is null when there is none or it
// is empty.
SoundResource LoadSoundResource(UINT id, const char* type = kSoundResourceType, HMODULE module = nullptr);

// "hh:mm:ss.mmm" of the local time, for the log line of a sound played: the
// log's stamp has whole seconds, and sounds come several a second.
constexpr size_t kSoundTimeChars = 16;
void FormatSoundTime(char (&text)[kSoundTimeChars]);
