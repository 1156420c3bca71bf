/*
 * Plays background music through MCI command strings and sound effects through either BASS samples
 * held by the resource manager or the system wave calls. SetMusic builds the track path from the
 * sound folder and OpenMusic opens the track and reads its length. PlayMusic starts the track and
 * arms a countdown that PollMusic uses. When the countdown runs out and MCI reports "stopped", the
 * track is rewound and played again, which makes it loop. The open_, playing_ and looping_ flags
 * gate each step, so PlayMusic does nothing before a track is open. Effects use BASS only after
 * EnableBass succeeded; the wave paths log each play result with a timestamp.
 */
#include "engine/media/sound_manager.h"

#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/sound_resource.h"
#include "engine/core/engine_log.h"
#include "engine/media/resource_manager.h"

namespace {

// Set by the Set*Hook functions; while a hook is null, the matching Windows call is used.
MciSendFn g_mci = nullptr;
PlaySoundFn g_playSound = nullptr;
SndPlaySoundFn g_sndPlaySound = nullptr;

DWORD CallMci(const char* command, char* reply, UINT replySize, HWND callback) {
    if (g_mci) return g_mci(command, reply, replySize, callback);
    return mciSendStringA(command, reply, replySize, callback);
}

BOOL CallPlaySound(const char* sound, HMODULE module, DWORD flags) {
    if (g_playSound) return g_playSound(sound, module, flags);
    return PlaySoundA(sound, module, flags);
}

BOOL CallSndPlaySound(const char* sound, UINT flags) {
    if (g_sndPlaySound) return g_sndPlaySound(sound, flags);
    return sndPlaySoundA(sound, flags);
}

}  // namespace

void SetMciHook(MciSendFn fn) { g_mci = fn; }
void SetPlaySoundHook(PlaySoundFn fn) { g_playSound = fn; }
void SetSndPlaySoundHook(SndPlaySoundFn fn) { g_sndPlaySound = fn; }

int SoundManager::SetSoundDir(const char* folder) {
    // A null folder clears the directory. The return is the stored length plus the terminator, so
    // "snd\" gives 5.
    std::snprintf(soundDir_, sizeof soundDir_, "%s", folder ? folder : "");
    return static_cast<int>(std::strlen(soundDir_)) + 1;
}

DWORD SoundManager::SendMci(const std::string& command, UINT replySize) {
    // Cleared first so that a command which writes no reply leaves an empty string, which
    // PollMusic then never takes for "stopped".
    mciReply_[0] = 0;
    const DWORD result = CallMci(command.c_str(), mciReply_, replySize, nullptr);
    // Terminates the buffer at its end, whatever the callee wrote into it.
    mciReply_[sizeof mciReply_ - 1] = 0;
    return result;
}

int SoundManager::SetMusic(const char* name) {
    // Closing first keeps at most one track open under MCI.
    if (open_) CloseMusic();
    std::snprintf(musicPath_, sizeof musicPath_, "%s%s", soundDir_, name ? name : "");
    char shortPath[sizeof musicPath_];
    // The short form replaces the path only when the call succeeded and fit, giving MCI a path
    // without the spaces that long names can hold.
    const DWORD n = GetShortPathNameA(musicPath_, shortPath, sizeof shortPath);
    if (n > 0 && n < sizeof shortPath) std::memcpy(musicPath_, shortPath, n + 1);
    return OpenMusic();
}

int SoundManager::OpenMusic() {
    // When a track is already open, the call returns 1 instead of a length.
    if (open_) return open_;
    const std::string path(musicPath_);
    SendMci("open " + path, sizeof mciReply_);
    int length = 0;
    // The length is parsed with atoi only when the status command returns 0; otherwise the call
    // returns 0.
    if (SendMci("status " + path + " length", kMciLengthReplySize) == 0) length = std::atoi(mciReply_);
    open_ = 1;
    return length;
}

void SoundManager::PlayMusic() {
    if (!open_) return;
    SendMci(std::string("play ") + musicPath_, sizeof mciReply_);
    playing_ = 1;
    looping_ = 1;
    // With the default interval of 100, the first mode check happens on the 101st call to
    // PollMusic.
    pollCountdown_ = pollInterval_;
}

void SoundManager::CloseMusic() {
    if (!open_) return;
    SendMci(std::string("close ") + musicPath_, sizeof mciReply_);
    playing_ = 0;
    open_ = 0;
    looping_ = 0;
}

DWORD SoundManager::RewindMusic() {
    return SendMci(std::string("seek ") + musicPath_ + " to start", sizeof mciReply_);
}

void SoundManager::PollMusic() {
    if (!playing_ || !looping_) return;
    if (pollCountdown_ > 0) {
        --pollCountdown_;
        return;
    }
    pollCountdown_ = pollInterval_;
    SendMci(std::string("status ") + musicPath_ + " mode", sizeof mciReply_);
    // playing_ is cleared before the restart, and PlayMusic sets it again and arms a fresh
    // countdown.
    if (std::strcmp(mciReply_, "stopped") == 0) {
        playing_ = 0;
        RewindMusic();
        PlayMusic();
    }
}

void SoundManager::SetMusicVolume(int volume) {
    char command[sizeof musicPath_ + 40];
    // The volume is scaled by 10, so 50 becomes 500 in the command, and no reply is read.
    std::snprintf(command, sizeof command, "setaudio %s volume to %d", musicPath_, volume * 10);
    CallMci(command, nullptr, 0, nullptr);
}

HMODULE SoundManager::EnableBass() {
    HMODULE module = ResourceManager::GetInstance()->LoadBass();
    // bassInUse_ is set only when the resource manager returns a module; otherwise effects keep
    // using the wave calls.
    if (module) bassInUse_ = 1;
    return module;
}

DWORD SoundManager::GetSample(const char* name) {
    if (!bassInUse_ || !name) return 0;
    ResourceManager* resources = ResourceManager::GetInstance();
    if (DWORD sample = resources->FindSample(name)) return sample;
    return resources->LoadSampleFromFile(name);
}

DWORD SoundManager::GetSystemSample(int id, const char* type) {
    if (!bassInUse_ || !type) return 0;
    char key[300];
    // The key is the fixed prefix, the id, the type and kTypeSound, so id 3 with type "WAV" ends
    // in "3WAV.sound". FindSample looks it up under that key.
    std::snprintf(key, sizeof key, "系统音效%d%s%s", id, type, kTypeSound);
    ResourceManager* resources = ResourceManager::GetInstance();
    if (DWORD sample = resources->FindSample(key)) return sample;
    return resources->LoadSampleFromWinResource(id, key, type);
}

void SoundManager::PlaySample(DWORD sample) {
    ResourceManager* resources = ResourceManager::GetInstance();
    if (!(resources->GetFlags() & RM_BASS_LOADED)) return;
    const BassApi& bass = resources->GetBass();
    // Under 1.x, the sample plays with effectVolume_. Under the newer interface, the code takes a
    // channel of the sample and restarts it.
    if (resources->GetFlags() & RM_BASS_V1) {
        // From the start, default rate, default pan, default looping.
        bass.samplePlayEx(sample, 0, -1, effectVolume_, -101, -1);
    } else {
        const DWORD channel = bass.sampleGetChannel(sample, FALSE);
        bass.channelPlay(channel, TRUE);
    }
}

void SoundManager::PlayFile(const char* name) {
    if (!name) return;
    if (bassInUse_) {
        // When BASS is on, a name that yields no sample plays nothing and falls back to nothing.
        if (DWORD sample = GetSample(name)) PlaySample(sample);
        return;
    }
    char at[kSoundTimeChars];
    FormatSoundTime(at);
    const BOOL played = CallSndPlaySound(name, kEffectFileFlags);
    WriteGameLogF("sound at=%s played=%d file=%s", at, played ? 1 : 0, name);
}

void SoundManager::PlayFromSoundDir(const char* name) {
    char path[sizeof soundDir_ + 260];
    // The name is appended to the folder as given, so the folder needs its own trailing separator.
    std::snprintf(path, sizeof path, "%s%s", soundDir_, name ? name : "");
    PlayFile(path);
}

void SoundManager::PlayResource(int id, const char* type) {
    if (!type) return;
    if (bassInUse_) {
        if (DWORD sample = GetSystemSample(id, type)) PlaySample(sample);
        return;
    }
    // SND_RESOURCE only finds "WAVE" resources: the typed resource plays from
    // memory, which stays valid while the sound plays on.
    const SoundResource sound = LoadSoundResource(static_cast<UINT>(id), type);
    // When the resource is not found, nothing plays and nothing is logged.
    if (!sound.data) return;
    char at[kSoundTimeChars];
    FormatSoundTime(at);
    const BOOL played = CallPlaySound(static_cast<const char*>(sound.data), nullptr, kEffectResourceFlags);
    WriteGameLogF("sound at=%s played=%d id=%d", at, played ? 1 : 0, id);
}

void SoundManager::Shutdown() {
    // The music is closed first; DisableBass only clears the flag that routes effects to BASS.
    CloseMusic();
    DisableBass();
}
