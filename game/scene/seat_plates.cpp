/*
 * Keeps one seat record per view position and fills it from the application's seat records; the
 * derived class adds a dialect switch read from the game INI and derives each seated chair's voice
 * folder from it. LoadSeatNames fills chair, user id, voice type and name for each view in use and
 * then calls ChooseVoiceFolders, so the folders follow the voice types just read. SetDialect
 * reruns the same choice. Dealer and active marks live on the records, and the table scene is
 * asked to redraw each name plate after changes.
 */
#include "game/scene/seat_plates.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app_services.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"

namespace {

const char kSoundFolder[] = "sound\\";
const char kDialectSection[] = "GAMESET";
const char kDialectKey[] = "fangyan";

bool ValidPlate(int view) { return view >= 0 && view < kViewCount; }

// Copies at most size - 1 bytes and always ends the text.
void CopyText(char* to, size_t size, const char* from) {
    // size must be at least 1. The rest of the buffer is zero-filled after the text, so "ab" into
    // 8 bytes gives a, b and six NULs; a null source gives an all-zero buffer.
    const size_t n = from ? strnlen(from, size - 1) : 0;
    std::memcpy(to, from ? from : "", n);
    std::memset(to + n, 0, size - n);
}

// `wanted` when it is among `sets` or `sets` is empty, else the lowest name of `sets`.
std::string PickVoiceSet(const std::vector<std::string>& sets, const std::string& wanted) {
    // The lowest name is found by string comparison; for example, sets {"10","12"} with wanted
    // "11" gives "10".
    if (sets.empty() || std::find(sets.begin(), sets.end(), wanted) != sets.end()) return wanted;
    return *std::min_element(sets.begin(), sets.end());
}

}  // namespace

const char* VoiceSetName(int voiceType, int dialect) {
    // The first digit is the voice type and the second the dialect, so type 1 with any nonzero
    // dialect gives "11".
    switch (voiceType) {
        case 0:
            return dialect ? "01" : "00";
        case 1:
            return dialect ? "11" : "10";
        default:
            return "";
    }
}

// --- CMJSeatPlates -------------------------------------------------------------

CMJSeatPlates::CMJSeatPlates() { std::memset(m_plates, 0, sizeof m_plates); }

CMJSeatPlates::~CMJSeatPlates() = default;

CGameProfile* CMJSeatPlates::GetGameProfile() {
    AppServices* app = GetAppServices();
    return app ? app->GetGameProfile() : nullptr;
}

const SeatPlate* CMJSeatPlates::GetPlate(int view) const {
    return ValidPlate(view) ? &m_plates[view] : nullptr;
}

bool CMJSeatPlates::SetPlateName(int view, const char* name) {
    if (!ValidPlate(view)) return false;
    CopyText(m_plates[view].userName, sizeof m_plates[view].userName, name);
    return true;
}

int CMJSeatPlates::PlateOfChair(int chair) const {
    // Every chair maps to -1 while OwnChair() is negative, before ViewOfChair is asked.
    if (OwnChair() < 0) return -1;
    const int view = ViewOfChair(chair);
    return ValidPlate(view) ? view : -1;
}

void CMJSeatPlates::LoadSeatNames() {
    AppServices* app = GetAppServices();
    const int own = OwnChair();
    if (app && own >= 0) {
        const int views[] = {kViewOwn, kViewNext, kViewOpposite, kViewPrev};
        for (int view : views) {
            // With three players the opposite view is skipped, so its record keeps its earlier
            // contents.
            if (view == kViewOpposite && GetPlayerCount() == 3) continue;
            const int chair = ChairOfView(view);
            SeatInfo seat;
            // A chair without a seat record gets a value-initialised record: user 0, voice type 0
            // and an empty name.
            if (!app->GetSeatInfo(chair, &seat)) seat = SeatInfo{};
            SeatPlate& plate = m_plates[view];
            plate.chair = chair;
            plate.userId = seat.userId;
            plate.voiceType = seat.voiceType;
            CopyText(plate.userName, sizeof plate.userName, seat.userName);
        }
    }
    // Runs even without services or an own chair, so the folders are then chosen from whatever the
    // records already hold.
    ChooseVoiceFolders();
}

void CMJSeatPlates::SetAllActive(int flag) {
    for (SeatPlate& plate : m_plates) plate.active = flag;
}

void CMJSeatPlates::SetAllDealer(int flag) {
    for (SeatPlate& plate : m_plates) plate.dealer = flag;
}

void CMJSeatPlates::SetDealer(int chair, int flag) {
    const int view = PlateOfChair(chair);
    if (view >= 0) m_plates[view].dealer = flag;
}

void CMJSeatPlates::RepaintName(int view) {
    if (!ValidPlate(view)) return;
    AppServices* app = GetAppServices();
    if (GameTableScene* scene = app ? app->GetTableScene() : nullptr) scene->DrawNamePlate(view);
}

void CMJSeatPlates::ResetForRound() {
    SetAllDealer(0);
    SetAllActive(1);
    // Runs after every dealer mark has been cleared, so only the profile's dealer chair ends up
    // marked; without a profile, no plate is marked.
    if (CGameProfile* profile = GetGameProfile()) SetDealer(profile->GetDealerChair(), 1);
    RepaintAllNames();
}

void CMJSeatPlates::RepaintAllNames() {
    for (int view = 0; view < kViewCount; ++view) {
        if (view == kViewOpposite && GetPlayerCount() == 3) continue;
        RepaintName(view);
    }
}

int CMJSeatPlates::SetActive(int chair) {
    const int view = PlateOfChair(chair);
    if (view < 0) return -1;
    // Marks only this plate; other plates keep their active flag.
    m_plates[view].active = 1;
    RepaintName(view);
    return view;
}

void CMJSeatPlates::Reset() { ResetForRound(); }

// --- CGameSeatPlates -----------------------------------------------------------

CGameSeatPlates::CGameSeatPlates() {
    if (AppServices* app = GetAppServices()) {
        std::string ini;
        app->GetGameIniPath(ini);
        // Any nonzero value turns the dialect on; a missing key or file reads the default 0.
        // Without services the dialect stays 0.
        m_dialect = GetPrivateProfileIntA(kDialectSection, kDialectKey, 0, ini.c_str()) != 0 ? 1 : 0;
    }
    ChooseVoiceFolders();
}

CGameSeatPlates::~CGameSeatPlates() = default;

void CGameSeatPlates::ChooseVoiceFolders() {
    std::string exe;
    std::vector<std::string> kinds[2];
    if (AppServices* app = GetAppServices()) {
        app->GetExeFolder(exe);
        app->LoadVoiceFolders(&kinds[0], &kinds[1]);
    }
    for (int chair = 0; chair < GetPlayerCount(); ++chair) {
        const int view = PlateOfChair(chair);
        if (view < 0) continue;
        SeatPlate& plate = m_plates[view];
        std::string set = VoiceSetName(plate.voiceType, m_dialect);
        // Only voice types 0 and 1 have folder lists; any other type keeps the empty set name, so
        // the path ends in two backslashes.
        if (plate.voiceType == 0 || plate.voiceType == 1) set = PickVoiceSet(kinds[plate.voiceType], set);
        const std::string folder = exe + kSoundFolder + set + "\\";
        CopyText(plate.voiceFolder, sizeof plate.voiceFolder, folder.c_str());
    }
}

void CGameSeatPlates::SetDialect(int flag) {
    m_dialect = flag;
    ChooseVoiceFolders();
}
