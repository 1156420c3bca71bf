// The table's voices and music: tile and action voices from the voice folder
// the seat plates hold for each seat, through BASS at the sound volume when bass.dll is loaded,
// and the style's background music with its own volume.
#include <windows.h>

#include <string>

#include "engine/core/app_services.h"
#include "engine/core/core_manager.h"
#include "engine/media/sound_manager.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/seat_plates.h"

namespace {

// Track that ToggleMusic sets and plays each time it starts the music.
const char kMusicFile[] = "default.mp3";
const DWORD kBassVolumeAttribute = 2;
// Volumes from the settings run 0..100 and are scaled by 0.01 before being given to the channel,
// so a setting of 75 becomes 0.75.
const float kBassVolumeScale = 0.01f;

// Action voice titles by index.
const char* const kActionVoices[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                     "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
// Count of titles, which bounds GetActionVoiceName; some titles repeat, so several indexes give
// the same file.
const int kActionVoiceCount = static_cast<int>(sizeof kActionVoices / sizeof kActionVoices[0]);

}  // namespace

// Returns an empty string when there are no seat plates or no plate for the view, so the file
// names built below are then used without a folder.
std::string MahjongTableScene::GetVoiceFolder(int view) {
    CGameSeatPlates* plates = GetSeatPlates();
    const SeatPlate* plate = plates ? plates->GetPlate(view) : nullptr;
    return plate ? plate->voiceFolder : std::string();
}

std::string MahjongTableScene::GetActionVoiceName(int index) {
    // Any index outside 0..13 gives an empty title.
    return index >= 0 && index < kActionVoiceCount ? kActionVoices[index] : "";
}

int MahjongTableScene::GetTileVoiceNumber(int tile) { return SortKey(tile); }

void GameTableScene::PlayTileVoice(int view, int tile) {
    AppServices* app = GetAppServices();
    if (!app || app->IsSilent()) return;
    // The file is the tile's sort key in decimal plus .wav, inside the seat's voice folder;
    // nothing plays while silent or without app services.
    PlaySoundFile((GetVoiceFolder(view) + std::to_string(GetTileVoiceNumber(tile)) + ".wav").c_str());
}

void GameTableScene::PlayActionVoice(int view, const char* title) {
    AppServices* app = GetAppServices();
    if (!app || app->IsSilent()) return;
    PlaySoundFile((GetVoiceFolder(view) + (title ? title : "") + ".wav").c_str());
}

void GameTableScene::PlaySeatSound(int view, const char* file) {
    AppServices* app = GetAppServices();
    if (!app || app->IsSilent()) return;
    // Unlike the voices, the name gets no .wav suffix and always goes to the sound manager, never
    // through BASS.
    GetCoreManager()->GetSoundManager()->PlayFile((GetVoiceFolder(view) + (file ? file : "")).c_str());
}

void GameTableScene::PlaySoundFile(const char* name) {
    SoundManager* sound = GetCoreManager()->GetSoundManager();
    // BASS is used only when the module and all three function pointers are loaded; otherwise the
    // sound manager plays the file.
    if (m_bassModule && g_bassSampleGetChannel && g_bassChannelSetAttribute && g_bassChannelPlay) {
        const DWORD sample = sound->GetSample(name);
        // A name with no sample is dropped here, with no fallback to PlayFile.
        if (!sample) return;
        AppServices* app = GetAppServices();
        const int volume = app ? app->GetGameSettings().Volume : 0;
        const DWORD channel = g_bassSampleGetChannel(sample, FALSE);
        g_bassChannelSetAttribute(channel, kBassVolumeAttribute, volume * kBassVolumeScale);
        g_bassChannelPlay(channel, TRUE);
        return;
    }
    sound->PlayFile(name);
}

void GameTableScene::ToggleMusic() {
    SoundManager* sound = GetCoreManager()->GetSoundManager();
    // Only an open track that is playing is stopped; in any other state the default track is set
    // and played again, then given the BKVolume setting.
    if (sound->IsOpen() && sound->IsPlaying()) {
        sound->CloseMusic();
        SetMusicOn(0);
        return;
    }
    sound->SetMusic(kMusicFile);
    sound->PlayMusic();
    AppServices* app = GetAppServices();
    SetMusicVolume(app ? app->GetGameSettings().BKVolume : 0);
    SetMusicOn(1);
}

void GameTableScene::SetMusicVolume(int volume) {
    // The track was opened under the current style's short path.
    GetCoreManager()->GetSoundManager()->SetMusicVolume(volume);
}
