// Plays this program's "sound" resources (the client's own, compiled in) into
// the audio device, each through one of the client's players, and lets each
// play out before the next one starts:
//   client:<id>   PlaySoundResource, the shell's player, asynchronously
//   engine:<id>   SoundManager::PlayResource, the engine's (asynchronous too)
// Both play from the resource memory after the call has returned. The exit
// code counts the client calls that were refused and the arguments not
// understood.
#include <windows.h>

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/media/sound_manager.h"
#include "net/client_helpers.h"

namespace {

// Longer than any of the program's sounds.
constexpr DWORD kPlayOutMs = 2000;

}  // namespace

int main(int argc, char** argv) {
    SoundManager engine;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const char* colon = std::strchr(argv[i], ':');
        const int id = colon ? std::atoi(colon + 1) : 0;
        if (id <= 0) {
            ++failed;
            continue;
        }
        if (std::strncmp(argv[i], "client:", 7) == 0) {
            if (!PlaySoundResource(UINT(id), SND_ASYNC)) ++failed;
        } else if (std::strncmp(argv[i], "engine:", 7) == 0) {
            engine.PlayResource(id, kSoundResourceType);
        } else {
            ++failed;
            continue;
        }
        Sleep(kPlayOutMs);
    }
    std::printf("sound player: %d of %d not played\n", failed, argc - 1);
    return failed;
}
