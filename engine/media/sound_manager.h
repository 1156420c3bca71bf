// Background music through MCI (one track, polled so that it loops) and sound
// effects through BASS when bass.dll is in the program folder, else through
// the system's wave calls.
#pragma once

#include <windows.h>

#include <string>

// Platform seams (the real call by default; null restores it).
using MciSendFn = DWORD (*)(const char* command, char* reply, UINT replySize, HWND callback);
using PlaySoundFn = BOOL (*)(const char* sound, HMODULE module, DWORD flags);
using SndPlaySoundFn = BOOL (*)(const char* sound, UINT flags);
void SetMciHook(MciSendFn fn);
void SetPlaySoundHook(PlaySoundFn fn);
void SetSndPlaySoundHook(SndPlaySoundFn fn);

constexpr size_t kMciReplySize = 260;
constexpr UINT kMciLengthReplySize = 255;
constexpr int kDefaultEffectVolume = 50;
constexpr int kDefaultPollInterval = 100;
// sndPlaySoundA flags of an effect file: SND_FILENAME | SND_NOSTOP | SND_ASYNC.
constexpr UINT kEffectFileFlags = 0x20011;
// PlaySoundA flags of a resource effect played from memory:
// SND_MEMORY | SND_NODEFAULT | SND_NOSTOP | SND_ASYNC.
constexpr DWORD kEffectResourceFlags = 0x0004 | 0x0002 | 0x0010 | 0x0001;

class SoundManager {
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    int SetSoundDir(const char* folder);
    const char* GetSoundDir() const { return soundDir_; }

    // Music.
    int SetMusic(const char* name);
    int OpenMusic();
    void PlayMusic();
    void CloseMusic();
    DWORD RewindMusic();
    void PollMusic();
    // "setaudio <path> volume to <volume * 10>" on the open track (0 to 100).
    void SetMusicVolume(int volume);
    const char* GetMusicPath() const { return musicPath_; }
    bool IsOpen() const { return open_ != 0; }
    bool IsPlaying() const { return playing_ != 0; }
    bool IsLooping() const { return looping_ != 0; }

    // Effects.
    HMODULE EnableBass();
    void DisableBass() { bassInUse_ = 0; }
    bool IsBassInUse() const { return bassInUse_ != 0; }
    DWORD GetSample(const char* name);
    DWORD GetSystemSample(int id, const char* type);
    void PlaySample(DWORD sample);
    void PlayFile(const char* name);
    // A file of the sound folder.
    void PlayFromSoundDir(const char* name);
    void PlayResource(int id, const char* type);
    int GetEffectVolume() const { return effectVolume_; }

    void Shutdown();

private:
    DWORD SendMci(const std::string& command, UINT replySize);

    char mciReply_[kMciReplySize] = "";
    int open_ = 0;
    int playing_ = 0;
    int looping_ = 0;
    int effectVolume_ = kDefaultEffectVolume;
    int pollInterval_ = kDefaultPollInterval;
    int pollCountdown_ = 0;
    char musicPath_[260] = "";
    char soundDir_[260] = "";
    int bassInUse_ = 0;
};
