// A server notification's body with its length: fields are read only inside
// it, and the values that index the table are checked before use.
#pragma once

#include <cstddef>
#include <cstdint>

class NotificationBody {
public:
    NotificationBody(const void* body, size_t length)
        : data_(static_cast<const uint8_t*>(body)), length_(body ? length : 0) {}

    // True when the body holds `size` bytes; otherwise logs the dropped id.
    bool Fits(int id, size_t size) const;
    // The little-endian int at the offset; 0 when it lies outside the body.
    int Int(size_t offset) const;
    const uint8_t* Data() const { return data_; }
    size_t Length() const { return length_; }

private:
    const uint8_t* data_;
    size_t length_;
};

// A tile of the table (0..151) or the face-down tile.
bool IsTableTile(int tile);
// A chair of a table of `players` seats.
bool IsChairOf(int chair, int players);

// Notifications the scene reacts to.
const int kMsgRoundStart = 211040;
const int kMsgRoundResult = 211080;
const int kMsgSeeHandAnswer = 221160;
const int kMsgDiscard = 221170;
const int kMsgHand = 221200;
const int kMsgDraw = 229160;
const int kMsgPengAnnounced = 229170;
const int kMsgChiAnnounced = 229175;
const int kMsgKongAnnounced = 229180;
const int kMsgPengDone = 229185;
const int kMsgChiDone = 229190;
const int kMsgKongOfDiscard = 229195;
const int kMsgConcealedKong = 229197;
const int kMsgAddedKong = 229199;
const int kMsgFlower = 229210;
const int kMsgSystem = 229500;
const int kMsgShao = 229565;
const int kMsgTan = 229570;
const int kMsgTanTile = 229571;

// Numbered table sounds the reactions play.
const int kSoundHandShown = 29102;
const int kSoundDiscardShown = 29103;
const int kSoundToDiscardRow = 29104;
const int kSoundRoundOver = 29106;
