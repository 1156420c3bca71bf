// A table scene for the action and turn tests: records what it asks of the
// layers not under test (buttons, voices, clock, melds, declarations) and
// pauses without sleeping.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/recording_requester.h"
#include "tests/game/scene_fixture.h"

// Overrides the table's hooks to note each call as a line in log; the clock hand and countdown
// also forward to GameTableScene, so the real clock state read by Countdown and PointTo still
// changes.
class ActionScene : public TestScene {
public:
    // One line per hook call, in call order; Logged compares whole lines only, so "button 3 on"
    // does not match "button 3".
    std::vector<std::string> log;
    // 64 bytes copied from each lay call's body, in the same order as the matching log lines.
    std::vector<std::vector<uint8_t>> layBodies;
    std::vector<int> countdowns;
    // Counts WaitMs calls and drops the requested length, so no time passes in a test.
    int pauses = 0;

    void Note(const std::string& line) { log.push_back(line); }
    bool Logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }

    void QV_MoveClockHand(int from, int nEnd) override {
        Note("clock " + std::to_string(from) + ">" + std::to_string(nEnd));
        GameTableScene::QV_MoveClockHand(from, nEnd);
    }
    void SetCountdown(int seconds) override {
        countdowns.push_back(seconds);
        GameTableScene::SetCountdown(seconds);
    }
    void StartTurnClock() override { Note("start clock"); }
    void EnableButton(int number, int on) override {
        Note("button " + std::to_string(number) + (on ? " on" : " off"));
    }
    void DisableAllButtons() override { Note("buttons off"); }
    // When a title comes from this name, PlayActionVoice notes it as name@view, for example
    // voice2@1 for index 2 heard from view 1.
    std::string GetActionVoiceName(int index) override { return "voice" + std::to_string(index); }
    void PlayActionVoice(int view, const char* title) override {
        Note(std::string(title) + "@" + std::to_string(view));
    }
    void PlayTileVoice(int view, int tile) override {
        Note("tile voice " + std::to_string(tile) + "@" + std::to_string(view));
    }
    void RecheckDeclarations() override { Note("recheck"); }
    void CheckShaoAdd() override { Note("shao add"); }
    void MarkShaoAddTiles() override { Note("mark kong"); }
    void LayPeng(int view, const uint8_t* body) override { Lay("lay peng", view, body); }
    void LayChi(int view, const uint8_t* body) override { Lay("lay chi", view, body); }
    void LayExposedKong(int view, const uint8_t* body) override { Lay("lay exposed", view, body); }
    void LayConcealedKong(int view, const uint8_t* body) override { Lay("lay concealed", view, body); }
    void LayAddedKong(int view, const uint8_t* body) override { Lay("lay added", view, body); }
    void WaitMs(int) override { ++pauses; }

    // Protected state the tests set and read.
    TileRecord& Own(int place) { return *Hand(kViewOwn, place); }
    TileRecord& Big(int view) { return *GetTileRecord(kRecordBigTile, view, 0); }
    TileRecord& Wall(int place) { return *GetTileRecord(kRecordWall, 0, place); }
    TileRecord& Shown(int view, int place) { return *GetTileRecord(kRecordShown, view, place); }
    ClaimOption& Claim(int number) { return *GetClaimOption(number); }
    int Countdown() const { return GetClockState().countdown; }
    int Warning() const { return GetClockState().warning; }
    int PointTo() const { return GetClockState().nPointTo; }
    void SetWarning(int on) { m_clock.warning = on; }
    int TimeoutCount() const { return m_timeoutCount; }
    int ShaoKeyThisTurn(int i) const { return m_shaoKeysThisTurn[i]; }
    void SetShaoKeyThisTurn(int i, int key) { m_shaoKeysThisTurn[i] = key; }
    void SetTimeoutCount(int n) { m_timeoutCount = n; }
    // The own standing tiles from place 1 (and the drawn tile at place 0 when not -1).
    void SetOwnHand(const std::vector<int>& tiles, int drawn) {
        for (int i = 0; i < kHandRecords; ++i) {
            TileRecord& r = Own(i);
            r.InUse = r.Standing = r.Locked = r.Raised = 0;
        }
        for (size_t i = 0; i < tiles.size(); ++i) {
            TileRecord& r = Own(static_cast<int>(i) + 1);
            r.Face = tiles[i];
            r.InUse = r.Standing = 1;
        }
        if (drawn != -1) {
            Own(0).Face = drawn;
            Own(0).InUse = Own(0).Standing = 1;
        }
    }
    // Scans from place 0, so a drawn tile comes first: the hand above gives {13, 11, 12}; records
    // with stale faces but cleared flags are left out.
    std::vector<int> OwnStanding() {
        std::vector<int> faces;
        for (int i = 0; i < kHandRecords; ++i)
            if (Own(i).InUse && Own(i).Standing) faces.push_back(Own(i).Face);
        return faces;
    }
    // Faces of the in-use shown records for one view, in place order.
    std::vector<int> ShownRow(int view) {
        std::vector<int> faces;
        for (int i = 0; i < kShownRecords; ++i)
            if (Shown(view, i).InUse) faces.push_back(Shown(view, i).Face);
        return faces;
    }

private:
    // Always copies 64 bytes, so each lay body passed in must hold at least that many.
    void Lay(const char* what, int view, const uint8_t* body) {
        Note(std::string(what) + "@" + std::to_string(view));
        layBodies.push_back(std::vector<uint8_t>(body, body + 64));
    }
};

// A request body as the server reads it: 32-bit little-endian ints by offset.
class BodyBytes {
public:
    // Zero-filled; each writer copies at the given offset without bounds checks, so at plus the
    // length written must stay within size.
    explicit BodyBytes(size_t size) : bytes_(size, 0) {}
    // Copies the four bytes of value in host byte order, which gives the little-endian layout on a
    // little-endian host.
    BodyBytes& Int(size_t at, int32_t value) {
        std::memcpy(&bytes_[at], &value, 4);
        return *this;
    }
    // Copies the characters only, with no terminator; the zero fill supplies one when the text
    // ends before the next field.
    BodyBytes& Text(size_t at, const std::string& text) {
        std::memcpy(&bytes_[at], text.data(), text.size());
        return *this;
    }
    // The own request header {user id, room, table, chair}.
    BodyBytes& Header(const RequestHeader& h) {
        // Four ints at offsets 0, 4, 8 and 12, 16 bytes in all.
        return Int(0, h.userId).Int(4, h.room).Int(8, h.table).Int(12, h.chair);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Profile header fields the actions read.
inline void PutProfileInt(CGameProfile& profile, size_t at, int32_t value) {
    // Writes four bytes at the round start plus the offset; the constants below are such byte
    // offsets, so kProfileDealer fills bytes 44 to 47.
    std::memcpy(profile.GetRoundStart() + at, &value, 4);
}
const size_t kProfileDealer = 44;
const size_t kProfileCurrentChair = 52;
const size_t kProfileStateWord = 56;
const size_t kProfileFirstOptions = 60;
const size_t kProfileDiscardSeconds = 72;
const size_t kProfileClaimSeconds = 156;
