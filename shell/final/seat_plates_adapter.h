// SeatPlatesAdapter: the application's seat plates as the shell uses them.
// The plates do not draw themselves in this game (the table scene draws the
// name plates), so the GDI pane's drawing does nothing.
#pragma once
#include "shell/framework/table_game_services.h"

class CGameSeatPlates;

class SeatPlatesAdapter : public SeatPlateServices {
public:
    void SetPlates(CGameSeatPlates* plates) { plates_ = plates; }
    CGameSeatPlates* Plates() const { return plates_; }

    void SetPlayerCount(int count) override;
    void SetSeatLayoutCount(int count) override;
    void SetOperateStyle(int style) override;
    void SetTableViewStyle(int style) override;
    void SetPlateName(int plate, const char* name) override;

    void RedrawAll() override;
    int GetPlateIndex(int chair) const override;
    void RedrawPlate(int plate) override;
    void RefreshFromSeats() override;
    void ResetForRound() override;
    int MarkReady(int chair) override;
    void LoadDealerMarker() override;
    void DrawPlates(CDC*) override {}
    // Both per-round marks (active and dealer) of every plate.
    void SetRoundMarks(int value) override;
    void RefreshRound() override;

private:
    CGameSeatPlates* plates_ = nullptr;
};
