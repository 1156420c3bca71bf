// The reactions' tests: a request sender that records each request and
// answers with scripted codes, a scene that records the operations of other
// layers and its redraws, and body builders that write a layout's fields.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/profile/notification_body.h"
#include "tests/game/scene_fixture.h"

// One captured request: its id and a copy of exactly the bytes that were sent.
struct ReactionRequest {
    int id;
    std::vector<uint8_t> body;
};

class ReactionRequester : public GameRequester {
public:
    std::vector<ReactionRequest> sent;
    // Reply code per request id (10 when none is set).
    std::map<int, int> codes;
    // Counts calls to SendTanFengPass only; SendTanFengPassFor succeeds without changing it.
    int passes = 0;

    // The scripted code is looked up, not consumed, so every request with that id gets the same
    // code; this differs from RecordingRequester, which uses its replies up in order.
    int Code(int id) const {
        auto it = codes.find(id);
        return it == codes.end() ? kReplyAccepted : it->second;
    }
    // Copies size bytes from body, writes the code when a pointer is given, and returns 1 only
    // when that code is kReplyAccepted; for example, codes[229025] = 12 makes Send229025 store 12
    // and return 0.
    int Record(int id, const void* body, size_t size, int* code) {
        const uint8_t* p = static_cast<const uint8_t*>(body);
        sent.push_back({id, std::vector<uint8_t>(p, p + size)});
        if (code) *code = Code(id);
        return Code(id) == kReplyAccepted;
    }
    int SendRequest(std::string*, int id, const void* body, uint32_t size, int* code, void*, uint32_t,
                    uint32_t*, bool) override {
        return Record(id, body, size, code);
    }
    // Each fixed-layout sender records its own fixed byte count (48, 96, 44, 64 or 196), so tests
    // can read fields at known offsets from sent.
    int Send229080(std::string*, const void* b) override { return Record(229080, b, 48, nullptr); }
    int Send229000(std::string*, const void* b, void*) override { return Record(229000, b, 96, nullptr); }
    int Send229060(std::string*, const void* b, void*) override { return Record(229060, b, 44, nullptr); }
    int Send229015(std::string*, const void* b, void*) override { return Record(229015, b, 64, nullptr); }
    int Send229025(std::string*, const void* b, int* c) override { return Record(229025, b, 64, c); }
    int Send229030(std::string*, const void* b, int* c) override { return Record(229030, b, 64, c); }
    int SendRequest64(std::string*, int id, const void* b, void*, int* c) override {
        return Record(id, b, 64, c);
    }
    // Unlike the other senders, this one returns the scripted code itself rather than a success
    // flag.
    int Send221080GetCode(std::string*, const void* b, uint32_t n) override {
        Record(221080, b, n, nullptr);
        return Code(221080);
    }
    int Post221080(std::string*, const void* b, uint32_t n) override { return Record(221080, b, n, nullptr); }
    int Post229000(std::string*, const void* b) override { return Record(229000, b, 96, nullptr); }
    int Post229005(std::string*, const void* b) override { return Record(229005, b, 40, nullptr); }
    int Post229010(std::string*, const void* b) override { return Record(229010, b, 64, nullptr); }
    int Post229020(std::string*, const void* b) override { return Record(229020, b, 64, nullptr); }
    // These two record nothing and always report success.
    int Post229500(int) override { return 1; }
    int AskLookCard() override { return 1; }
    // SendShao is recorded under 229565 and SendTan under 229570, so tests look them up by those
    // ids.
    int SendShao(std::string*, const void* b, int* c) override { return Record(229565, b, 64, c); }
    int Send229571(std::string*, const void* b, int* c) override { return Record(229571, b, 196, c); }
    int SendTan(std::string*, const void* b, int* c) override { return Record(229570, b, 196, c); }
    int SendTanFengPass() override {
        ++passes;
        return 1;
    }
    int SendTanFengPassFor(int) override { return 1; }
    // Each matching entry adds 1, because the comparison converts to 0 or 1.
    int Count(int id) const {
        int n = 0;
        for (const ReactionRequest& r : sent) n += r.id == id;
        return n;
    }
};

class ReactionApp : public SceneTestApp {
public:
    ReactionRequester requester;
    // The scene's requests go to this recorder, so they land in requester.sent.
    GameRequester* GetRequester() override { return &requester; }
    // The game state is the profile's record area, as in the application.
    uint8_t* GetGameSnapshot() override { return profile ? profile->GetRoundStart() : snapshot; }
};

// Records what other layers would do; redraws are recorded, not drawn.
class ReactionScene : public TestScene {
public:
    // One on/off state per claim option, indexed by button number; EnableButton ignores numbers
    // outside 0 to kClaimOptionCount - 1.
    int buttons[kClaimOptionCount] = {};
    // Ordered text log of every recorded call; tests check it with Has or by order.
    std::vector<std::string> events;
    int passPresses = 0;

    void EnableButton(int number, int on) override {
        if (number >= 0 && number < kClaimOptionCount) buttons[number] = on;
    }
    // Clears only entries 1 through 7; entry 0 keeps whatever value it had.
    void DisableAllButtons() override {
        for (int i = 1; i <= 7; ++i) buttons[i] = 0;
    }
    // The titles come from the scene's own action voice table.
    void PlayActionVoice(int view, const char* title) override {
        events.push_back("voice " + std::string(title) + " " + std::to_string(view));
    }
    void PlayTileVoice(int view, int tile) override {
        events.push_back("tile voice " + std::to_string(tile) + " " + std::to_string(view));
    }
    void PlaySeatSound(int view, const char* file) override {
        events.push_back("sound " + std::string(file) + " " + std::to_string(view));
    }
    void StopTurnTimers() override { events.push_back("stop timers"); }
    void ShowHuBurst(int view) override { events.push_back("burst " + std::to_string(view)); }
    void RevealHand(int view, const int* list) override { Reveal("reveal", view, list); }
    void RevealHandWithDrawn(int view, const int* list) override { Reveal("reveal drawn", view, list); }
    void ShowWinningTile(int view, int tile) override {
        events.push_back("winning " + std::to_string(view) + " " + std::to_string(tile));
    }
    void LayPeng(int view, const uint8_t*) override { events.push_back("lay peng " + std::to_string(view)); }
    void LayChi(int view, const uint8_t*) override { events.push_back("lay chi " + std::to_string(view)); }
    void LayExposedKong(int view, const uint8_t*) override {
        events.push_back("lay exposed " + std::to_string(view));
    }
    void LayConcealedKong(int view, const uint8_t*) override {
        events.push_back("lay concealed " + std::to_string(view));
    }
    void LayAddedKong(int view, const uint8_t*) override {
        events.push_back("lay added " + std::to_string(view));
    }
    void ThrowDice() override { events.push_back("dice"); }
    int DiscardFlowerTile(int place) override {
        events.push_back("flower swap " + std::to_string(place));
        return 1;
    }
    void OnTurnTimeout() override { events.push_back("time-out"); }
    void ShowStartControl(int show) override { events.push_back("start control " + std::to_string(show)); }
    void CloseSettlement(int forced) override {
        events.push_back("close settlement " + std::to_string(forced));
    }
    void ShowSettlement() override { events.push_back("settlement"); }
    void ClearSeatPlateMarks() override { events.push_back("plates cleared"); }
    void ShowWaitAnimation() override { events.push_back("wait animation"); }
    // Logs the pass without sending it, so no 229005 request reaches the requester from here.
    int SendPass() override {
        events.push_back("pass 229005");
        return 1;
    }
    void SetSelfDrawnHuOption(int options) override {
        events.push_back("self hu " + std::to_string(options));
    }
    // Counts the press and then runs the base handler, so the button's real effects still happen.
    void OnPassButton() override {
        ++passPresses;
        GameTableScene::OnPassButton();
    }
    // Redraws only recorded.
    // True: hands are drawn too (tile sprites and controls bound).
    bool drawHands = false;
    // The hand redraw is always logged; the real redraw runs only when drawHands is set.
    void RefreshSeatHand(int view) override {
        events.push_back("draw hand " + std::to_string(view));
        if (drawHands) GameTableScene::RefreshSeatHand(view);
    }
    void RefreshWall() override { events.push_back("draw wall"); }
    void RefreshBigTile(int view) override { events.push_back("draw big " + std::to_string(view)); }
    void RefreshShownRow(int view) override { events.push_back("draw shown " + std::to_string(view)); }
    void RefreshDiscards(int view) override { events.push_back("draw discards " + std::to_string(view)); }
    // Logs the sweep and reports success without sorting anything.
    int StartSortSweep() override {
        events.push_back("sweep");
        return 1;
    }
    void PlayResourceSound(int id, unsigned flags) override {
        events.push_back("resource " + std::to_string(id) + "/" + std::to_string(flags));
    }

    // Needs an exact match against one whole logged event, not a substring.
    bool Has(const std::string& e) const {
        for (const std::string& x : events)
            if (x == e) return true;
        return false;
    }
    // Shorthands for the scene's tile records by kind, view and place; wall records always use
    // view 0.
    TileRecord* Wall(int i) { return GetTileRecord(kRecordWall, 0, i); }
    TileRecord* Shown(int view, int i) { return GetTileRecord(kRecordShown, view, i); }
    TileRecord* Big(int view) { return GetTileRecord(kRecordBigTile, view, 0); }
    TileRecord* Discard(int view, int i) { return GetTileRecord(kRecordDiscard, view, i); }
    void SetOffline(int view, int on) { m_offlineSeat[view] = on; }
    // Fills every slot: the given keys first, then -1 for the rest, for example keys {5} gives 5,
    // -1, -1 and so on; keys beyond kShaoKeySlots are dropped.
    void SetShaoKeys(std::vector<int> keys, std::vector<int> thisTurn) {
        for (int i = 0; i < kShaoKeySlots; ++i) {
            m_shaoKeys[i] = i < int(keys.size()) ? keys[i] : -1;
            m_shaoKeysThisTurn[i] = i < int(thisTurn.size()) ? thisTurn[i] : -1;
        }
    }
    // -1 marks an empty slot, as in SetShaoKeys.
    void ClearShaoKeysThisTurn() {
        for (int& k : m_shaoKeysThisTurn) k = -1;
    }
    void SetCountdownValue(int s) { m_clock.countdown = s; }
    void SetRestoring(int on) { m_restoringLayout = on; }
    int Warning() const { return GetClockState().warning; }

private:
    // Builds text of the form "<what> <view>: t1 t2", skipping -1 entries; list must hold
    // kTileListSize entries.
    void Reveal(const char* what, int view, const int* list) {
        std::string e = std::string(what) + " " + std::to_string(view) + ":";
        for (int i = 0; i < kTileListSize; ++i)
            if (list[i] != -1) e += " " + std::to_string(list[i]);
        events.push_back(e);
    }
};

// A body of `size` zero bytes with ints put at offsets.
class BodyBuilder {
public:
    // Starts zero-filled, so fields that are never set read as 0; Put writes 4 host-order bytes,
    // and offset + 4 must not exceed the size.
    explicit BodyBuilder(size_t size) : bytes_(size, 0) {}
    BodyBuilder& Put(size_t offset, int32_t v) {
        std::memcpy(bytes_.data() + offset, &v, 4);
        return *this;
    }
    // Writes consecutive 4-byte ints; for example offset 8 with {1, 2} writes 1 at 8 and 2 at 12.
    BodyBuilder& PutList(size_t offset, const std::vector<int>& values) {
        for (size_t i = 0; i < values.size(); ++i) Put(offset + 4 * i, values[i]);
        return *this;
    }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Reads a host-order int, or returns 0 when the body is too short; for example offset 44 in a
// 40-byte body gives 0, so a missing field reads as zero.
inline int32_t IntAt(const std::vector<uint8_t>& body, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= body.size()) std::memcpy(&v, body.data() + offset, 4);
    return v;
}

// Places 1..n of a view's hand hold the tiles, standing and face up (or
// face down, 200, for a hidden hand).
inline void PutHand(ReactionScene& scene, int view, const std::vector<int>& tiles, bool drawn = false) {
    // All 22 places have their flags cleared first, so tiles from an earlier layout are not left
    // standing; their faces are left as they were.
    for (int i = 0; i < 22; ++i) {
        TileRecord* r = scene.Hand(view, i);
        r->InUse = 0;
        r->Standing = 0;
        r->MeldMark = 0;
        r->Locked = 0;
        r->Raised = 0;
    }
    // Place 0 is used only for a drawn tile; otherwise the list starts at place 1.
    int place = drawn ? 0 : 1;
    for (int t : tiles) {
        TileRecord* r = scene.Hand(view, place++);
        r->Face = t;
        r->InUse = 1;
        r->Standing = 1;
        // A face-down tile is marked with nFace 0, every other face with 1.
        r->nFace = t == kFaceDownTile ? 0 : 1;
    }
}

// Reads only places 0 to 16, in place order, keeping faces that are both in use and standing.
inline std::vector<int> HandFaces(ReactionScene& scene, int view) {
    std::vector<int> out;
    for (int i = 0; i < 17; ++i) {
        TileRecord* r = scene.Hand(view, i);
        if (r->InUse && r->Standing) out.push_back(r->Face);
    }
    return out;
}

// Snapshot header fields the reactions read.
const size_t kHeaderDealer = 44, kHeaderState = 56, kHeaderDiscardSeconds = 72;
// These are byte offsets into the profile's round start area, written with SetHeader.
const size_t kHeaderQuickPass = 108, kHeaderClaimSeconds = 156;

// A three-seat table seen from chair 0: chair 1 is view 0, chair 2 view 2;
// 8 s to discard, 4 s to claim, chair 0 deals.
class ReactionTable {
public:
    // The profile is attached first, so the snapshot the scene reads is the profile's area; the
    // player count is set before the layouts, which come after the header values.
    ReactionTable() {
        app_.profile = &profile_;
        app_.header.chair = 0;
        app_.SetSeatName(0, "Me");
        app_.SetSeatName(1, "Li<e=l>");
        app_.SetSeatName(2, "Wang");
        scene_.SetPlayerCount(3);
        SetHeader(kHeaderDiscardSeconds, 8);
        SetHeader(kHeaderClaimSeconds, 4);
        SetHeader(kHeaderDealer, 0);
        scene_.LayoutWall();
        scene_.SetWallInUse(1);
        scene_.LayoutHands();
        scene_.LayoutDiscardRows();
        scene_.LayoutShownRows();
    }
    // profile_ is destroyed before app_, because members are destroyed in reverse order, so the
    // app's pointer is cleared here first.
    ~ReactionTable() { app_.profile = nullptr; }
    // Writes v as 4 host-order bytes at the given offset of the round start area.
    void SetHeader(size_t at, int v) { std::memcpy(profile_.GetRoundStart() + at, &v, 4); }
    // Writes one of two fixed state words at kHeaderState, picked by on.
    void SetPhase(bool on) { SetHeader(kHeaderState, on ? 0x3 : 0x101); }

    ReactionApp app_;
    CGameProfile profile_;
    ReactionScene scene_;
};
