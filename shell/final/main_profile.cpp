// The game profile of the application, apart from the shell's headers.
#include "game/profile/game_profile.h"

CGameProfile* NewMainGameProfile() { return new CGameProfile(); }
void DeleteMainGameProfile(CGameProfile* profile) { delete profile; }
uint8_t* MainGameSnapshot(CGameProfile* profile) { return profile ? profile->GetRoundStart() : nullptr; }
