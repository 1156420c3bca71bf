/*
 * Forwards each seat-plate call to the plates object and does nothing when there is none. Calls
 * that return a value give -1 without plates.
 */
#include "shell/final/seat_plates_adapter.h"

#include "game/scene/seat_plates.h"

void SeatPlatesAdapter::SetPlayerCount(int count) {
    if (plates_) plates_->SetPlayerCount(count);
}

void SeatPlatesAdapter::SetSeatLayoutCount(int count) {
    // The seat layout count is passed to SetSecondCount.
    if (plates_) plates_->SetSecondCount(count);
}

void SeatPlatesAdapter::SetOperateStyle(int style) {
    if (plates_) plates_->SetMode(style);
}

void SeatPlatesAdapter::SetTableViewStyle(int style) {
    if (plates_) plates_->SetTableViewStyle(style);
}

void SeatPlatesAdapter::SetPlateName(int plate, const char* name) {
    if (plates_) plates_->SetPlateName(plate, name);
}

void SeatPlatesAdapter::RedrawAll() {
    if (plates_) plates_->RepaintAllNames();
}

// Gives -1 when there are no plates to map the chair to.
int SeatPlatesAdapter::GetPlateIndex(int chair) const { return plates_ ? plates_->PlateOfChair(chair) : -1; }

void SeatPlatesAdapter::RedrawPlate(int plate) {
    if (plates_) plates_->RepaintName(plate);
}

void SeatPlatesAdapter::RefreshFromSeats() {
    if (plates_) plates_->LoadSeatNames();
}

void SeatPlatesAdapter::ResetForRound() {
    if (plates_) plates_->ResetForRound();
}

// Marking a chair ready goes through SetActive; gives -1 without plates.
int SeatPlatesAdapter::MarkReady(int chair) { return plates_ ? plates_->SetActive(chair) : -1; }

void SeatPlatesAdapter::LoadDealerMarker() {
    if (plates_) plates_->LoadDealerMark();
}

void SeatPlatesAdapter::SetRoundMarks(int value) {
    // The same value goes to SetAllActive, then to SetAllDealer.
    if (!plates_) return;
    plates_->SetAllActive(value);
    plates_->SetAllDealer(value);
}

void SeatPlatesAdapter::RefreshRound() {
    if (plates_) plates_->Reset();
}
