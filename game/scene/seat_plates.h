// Seat plates: for each view position, who sits there (user id, chair, name,
// voice type), whether the name shows active or idle, whether the seat is the
// dealer's, and the folder of the seat's voice recordings. The scene draws the
// name plates from these records and plays the seat voices from the folders.
#pragma once

#include <cstdint>

#include "game/rules/seat_map.h"

class CGameProfile;

// Room for a folder path (MAX_PATH) and for a user name with its NUL.
const int kVoiceFolderSize = 260;
const int kPlateNameSize = 32;

struct SeatPlate {
    int userId;
    int chair;
    int voiceType;                       // 0 or 1 select a voice set
    int active;                          // 1: the name is drawn in yellow, 0: in white
    int dealer;                          // 1: the plate carries the dealer mark
    char voiceFolder[kVoiceFolderSize];  // ends in a backslash
    char userName[kPlateNameSize];
};

// Name colours of a plate (0x00BBGGRR).
const unsigned kPlateActiveColour = 0x00FFFF;
const unsigned kPlateIdleColour = 0xFFFFFF;

class CMJSeatPlates : public CMJSeatMap {
public:
    CMJSeatPlates();
    ~CMJSeatPlates() override;

    virtual CGameProfile* GetGameProfile();
    // The plates do not draw themselves in this game (the scene draws them).
    virtual void LoadDealerMark() {}
    // Chair, user id, voice type and name of every seated view from the
    // application's seat records, then the voice folders.
    virtual void LoadSeatNames();
    virtual void ChooseVoiceFolders() {}
    virtual void SetAllActive(int flag);
    virtual void SetAllDealer(int flag);
    // Nothing when the chair has no view.
    virtual void SetDealer(int chair, int flag);
    // Asks the scene to redraw that view's name plate.
    virtual void RepaintName(int view);
    // No dealer, every name active, the profile's dealer marked; redraws the
    // plates in use.
    virtual void ResetForRound();
    // Marks the chair's name active and redraws it; -1 when it has no view.
    virtual int SetActive(int chair);
    virtual void Reset();
    // RepaintName of every view in use (view 1 is empty with three players).
    void RepaintAllNames();

    // The record of a view position; null outside 0..kViewCount-1.
    const SeatPlate* GetPlate(int view) const;
    // Writes a view's name (cut to the record's room); false outside 0..3.
    bool SetPlateName(int view, const char* name);
    // The view of a chair, -1 for a chair that has none (also while the own
    // chair is unknown).
    int PlateOfChair(int chair) const;

protected:
    SeatPlate m_plates[kViewCount];
};

class CGameSeatPlates : public CMJSeatPlates {
public:
    // Reads [GAMESET] "fangyan" of the game INI, then chooses the voice folders.
    CGameSeatPlates();
    ~CGameSeatPlates() override;

    // Program folder + "sound\" + a voice set + "\": the set of the voice type
    // and the dialect when the program's voice folders of that kind hold it,
    // else the lowest name among them.
    void ChooseVoiceFolders() override;
    void SetDialect(int flag);
    int GetDialect() const { return m_dialect; }

private:
    int m_dialect = 0;
};

// The two-digit voice set of a voice type (0, 1) and the dialect switch;
// empty for any other voice type.
const char* VoiceSetName(int voiceType, int dialect);
