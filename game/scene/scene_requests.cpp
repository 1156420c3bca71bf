// The game requests of the own seat: each builder fills a body from the
// claim options and the own hand and hands it to the request sender.
#include <cstring>
#include <string>

#include "engine/core/app_services.h"
#include "game/scene/mj_table_scene.h"

namespace {

// Offsets of the claim bodies after the request header.
const size_t kChairAt = 16;
const size_t kTileAt = 20;
// Own tiles are 4-byte ints starting at 24, with own tile i at 24 + 4*i. The third one (i = 2)
// therefore sits at 32, and the kong kind at 36 comes right after three own tiles.
const size_t kFirstOwnAt = 24;
const size_t kThirdOwnAt = 32;
const size_t kKongKindAt = 36;
// 229080: what the 胡 is on, and the robbed kong's type.
const size_t kHuKindAt = 24;
// The 胡 kind reuses offset 24, the first own-tile slot, because a 胡 body carries no own tiles; the
// robbed kong's type takes the next int.
const size_t kHuKongTypeAt = 28;
const int kHuSelfDrawn = 2;
const int kHuOnDiscard = 1;
const int kHuRobbingKong = 4;
// 229015: a kong of a discard, an added kong.
const int kKongOfDiscard = 1;
const int kKongAdded = 2;
// The draw and discard bodies carry no own header.
const size_t kSeatUserAt = 0, kSeatRoomAt = 4, kSeatTableAt = 8, kSeatChairAt = 12;
// The seat fields at 0..12 describe the seat the body is for; the own table, chair and user at
// 20..28 always describe the own seat.
const size_t kForOfflineAt = 16, kOwnTableAt = 20, kOwnChairAt = 24, kOwnUserAt = 28;
const size_t kMachineIdAt = 32;
// FillDiscardBody sets this to 1 for the own seat's discard and 0 for an offline seat's, the
// inverse of the flag at 16.
const size_t kOwnDiscardAt = 80;

// Request ids of the kongs.
const int kRequestKongOfDiscard = 229045;
const int kRequestConcealedKong = 229047;
const int kRequestAddedKong = 229049;

// The int's four bytes are copied in host byte order; memcpy keeps stores at any offset well
// defined, whatever the alignment.
void Put(uint8_t* body, size_t at, int32_t value) { std::memcpy(body + at, &value, 4); }

// Null when the application services are absent. Every sender checks for this and returns without
// building a body: 0, or kReplySendFailed in SendDiscard.
GameRequester* Requester() {
    AppServices* app = GetAppServices();
    return app ? app->GetRequester() : nullptr;
}

// The own request header at the body's start.
void PutHeader(uint8_t* body) {
    // Without services the header bytes stay as the caller left them; every caller passes a zeroed
    // body, so the header then stays zero.
    AppServices* app = GetAppServices();
    if (!app) return;
    const RequestHeader h = app->GetRequestHeader();
    std::memcpy(body, &h, sizeof h);
}

// Gives -1 for an index past the option's count or past the candidate array. For example, count 2
// gives -1 for i = 2, so a kong body built from a two-candidate option sends -1 as its third own
// tile.
int Candidate(const ClaimOption& option, int i) {
    return i < option.count && i < kClaimCandidates ? option.candidates[i] : -1;
}

// Header, the option's chair and tile, then `count` own tiles.
void PutClaim(uint8_t* body, int chair, int tile, const int* own, int count) {
    PutHeader(body);
    Put(body, kChairAt, chair);
    Put(body, kTileAt, tile);
    // own must hold count ints; own may be null only when count is 0, as in SendPass.
    for (int i = 0; i < count; ++i) Put(body, kFirstOwnAt + 4 * i, own[i]);
}

// 碰 and 吃 bodies: the tile, two own tiles and -1 after them.
void PutPair(uint8_t* body, const ClaimOption& option, int first, int second) {
    const int own[2] = {first, second};
    PutClaim(body, option.chair, option.tile, own, 2);
    Put(body, kThirdOwnAt, -1);
}

// -1 without services, so the own-kong, self-drawn 胡 and draw bodies then name chair -1.
int OwnChair() {
    AppServices* app = GetAppServices();
    return app ? app->GetMyChair() : -1;
}

}  // namespace

void MahjongTableScene::FillDrawBody(uint8_t* body, int chair) {
    // The body must hold kBody229000 bytes. It is cleared first, so without services it goes out
    // all zero.
    std::memset(body, 0, kBody229000);
    AppServices* app = GetAppServices();
    if (!app) return;
    const RequestHeader h = app->GetRequestHeader();
    // For the own chair the user id comes from the header; for any other chair it comes from the
    // application's seat record.
    Put(body, kSeatUserAt, chair == h.chair ? h.userId : app->GetSeatUserId(chair));
    Put(body, kSeatRoomAt, h.room);
    Put(body, kSeatTableAt, h.table);
    Put(body, kSeatChairAt, chair);
    Put(body, kOwnTableAt, h.table);
    Put(body, kOwnChairAt, h.chair);
    Put(body, kOwnUserAt, h.userId);
}

uint32_t MahjongTableScene::FillDiscardBody(uint8_t* body, int chair, int forOfflineSeat, const int* tiles,
                                            int count) {
    // A negative count or null tiles send zero tiles, and a count above kBody221080MaxTiles is cut
    // to that many. The returned size is the fixed part plus 4 bytes per tile, so one tile gives
    // kBody221080Fixed + 4.
    if (count < 0 || !tiles) count = 0;
    if (count > kBody221080MaxTiles) count = kBody221080MaxTiles;
    const uint32_t size = kBody221080Fixed + 4 * static_cast<uint32_t>(count);
    std::memset(body, 0, size);
    FillDrawBody(body, chair);
    Put(body, kForOfflineAt, forOfflineSeat ? 1 : 0);
    if (AppServices* app = GetAppServices())
        app->GetMachineUniqueId(reinterpret_cast<char*>(body + kMachineIdAt), kMachineIdFieldSize);
    // Ends the machine id inside its field even if the application filled the field to the end or
    // wrote nothing.
    body[kMachineIdAt + kMachineIdFieldSize - 1] = 0;
    Put(body, kOwnDiscardAt, forOfflineSeat ? 0 : 1);
    Put(body, kBody221080CountOffset, count);
    for (int i = 0; i < count; ++i) Put(body, kBody221080Fixed + 4 * i, tiles[i]);
    return size;
}

namespace {

// 229080: the tile's owner, the winning tile, what the 胡 is on and a robbed kong's type.
int SendHu(int chair, int tile, int kind, int kongType) {
    GameRequester* requester = Requester();
    if (!requester) return 0;
    uint8_t body[kBody229080] = {};
    PutHeader(body);
    Put(body, kChairAt, chair);
    Put(body, kTileAt, tile);
    Put(body, kHuKindAt, kind);
    // The kong type is written only for a robbed kong; otherwise offset 28 stays zero from the
    // initializer.
    if (kind == kHuRobbingKong) Put(body, kHuKongTypeAt, kongType);
    return requester->Send229080(nullptr, body);
}

}  // namespace

// A self-drawn 胡 names the own chair and the 胡 option's tile, with kong type 0.
int MahjongTableScene::SendHuSelf() { return SendHu(OwnChair(), m_claims[kClaimHu].tile, kHuSelfDrawn, 0); }

int MahjongTableScene::SendHuOnDiscard() {
    const ClaimOption& hu = m_claims[kClaimHu];
    // A kong type of 1 (kong of a discard) or 2 (added kong) turns the 胡 into a robbed kong. For
    // example, kongType 2 sends kind 4 with type 2, while any other type sends kind 1.
    const bool robbing = hu.kongType == kKongOfDiscard || hu.kongType == kKongAdded;
    return SendHu(hu.chair, hu.tile, robbing ? kHuRobbingKong : kHuOnDiscard, hu.kongType);
}

int MahjongTableScene::SendPass() {
    GameRequester* requester = Requester();
    if (!requester) return 0;
    uint8_t body[kBody229005] = {};
    // Only the header, chair and tile are sent; count 0 keeps the null own list from being read.
    PutClaim(body, m_claims[kClaimPass].chair, m_claims[kClaimPass].tile, nullptr, 0);
    return requester->Post229005(nullptr, body);
}

namespace {

using PostFn = int (GameRequester::*)(std::string* err, const void* body);
using CodedFn = int (GameRequester::*)(std::string* err, const void* body, int* code);

// 碰 and 吃 announced: the option's tile and its first two candidates, not waiting.
int PostAnnounce(const ClaimOption& option, PostFn post) {
    GameRequester* requester = Requester();
    if (!requester) return 0;
    uint8_t body[kBody64] = {};
    // The option's first two candidates are sent; with fewer than two candidates, the missing ones
    // go out as -1.
    PutPair(body, option, Candidate(option, 0), Candidate(option, 1));
    return (requester->*post)(nullptr, body);
}

// 碰 and 吃 claimed with two own tiles: the reply code; `body` gets what was sent.
int SendPairClaim(const ClaimOption& option, int first, int second, uint8_t* body, CodedFn send) {
    GameRequester* requester = Requester();
    if (!requester || !body) return 0;
    // body is the caller's buffer of kBody64 bytes. It is cleared here so that afterwards it holds
    // exactly what was sent.
    std::memset(body, 0, kBody64);
    PutPair(body, option, first, second);
    // code stays 0 if the sender does not write it; the sender's own return value is ignored.
    int code = 0;
    (requester->*send)(nullptr, body, &code);
    return code;
}

}  // namespace

int MahjongTableScene::SendPengAnnounce() {
    return PostAnnounce(m_claims[kClaimPeng], &GameRequester::Post229010);
}

int MahjongTableScene::SendPeng(uint8_t* body) {
    const ClaimOption& peng = m_claims[kClaimPeng];
    return SendPairClaim(peng, Candidate(peng, 0), Candidate(peng, 1), body, &GameRequester::Send229025);
}

int MahjongTableScene::SendChiAnnounce() {
    return PostAnnounce(m_claims[kClaimChi], &GameRequester::Post229020);
}

// The caller's pair chooses the two own tiles instead of the option's candidates; a null pair
// sends nothing and returns 0.
int MahjongTableScene::SendChi(const int pair[2], uint8_t* body) {
    if (!pair) return 0;
    return SendPairClaim(m_claims[kClaimChi], pair[0], pair[1], body, &GameRequester::Send229030);
}

int MahjongTableScene::SendKongAnnounce(uint8_t* reply) {
    GameRequester* requester = Requester();
    if (!requester || !reply) return 0;
    const ClaimOption& kong = m_claims[kClaimKong];
    // Three own tiles from the candidates, padded with -1 when the option has fewer.
    const int own[3] = {Candidate(kong, 0), Candidate(kong, 1), Candidate(kong, 2)};
    uint8_t body[kBody229015] = {};
    PutClaim(body, kong.chair, kong.tile, own, 3);
    Put(body, kKongKindAt, kKongOfDiscard);
    // Folds the sender's result to 1 only when it is 1, otherwise 0; reply is the caller's buffer.
    return requester->Send229015(nullptr, body, reply) == 1 ? 1 : 0;
}

int MahjongTableScene::SendAddedKongAnnounce(int tile, const int others[3]) {
    GameRequester* requester = Requester();
    if (!requester || !others) return 0;
    uint8_t body[kBody229015] = {};
    // Names the own chair, the added tile and the three copies in others, with kind kKongAdded.
    // The reply goes to a local buffer and is dropped, so only the 1 or 0 outcome is returned.
    PutClaim(body, OwnChair(), tile, others, 3);
    Put(body, kKongKindAt, kKongAdded);
    uint8_t reply[kReply229015] = {};
    return requester->Send229015(nullptr, body, reply) == 1 ? 1 : 0;
}

namespace {

// 229045, 229047 and 229049: the reply code.
int SendKong(int id, uint8_t* body, uint8_t* reply) {
    GameRequester* requester = Requester();
    if (!requester || !body || !reply) return 0;
    int code = 0;
    // The returned code is whatever the sender writes, 0 when it writes nothing or when requester,
    // body or reply is missing.
    requester->SendRequest64(nullptr, id, body, reply, &code);
    return code;
}

}  // namespace

int MahjongTableScene::SendKongOnDiscard(uint8_t* body, uint8_t* reply) {
    if (!body) return 0;
    const ClaimOption& kong = m_claims[kClaimKong];
    const int own[3] = {Candidate(kong, 0), Candidate(kong, 1), Candidate(kong, 2)};
    // Same chair, tile and candidates as SendKongAnnounce, but the kind int at 36 stays zero; body
    // keeps what was sent as request 229045.
    std::memset(body, 0, kBody64);
    PutClaim(body, kong.chair, kong.tile, own, 3);
    return SendKong(kRequestKongOfDiscard, body, reply);
}

namespace {

// A kong of an own tile with the other three copies of its face: the code.
int SendOwnKong(MahjongTableScene* scene, int id, int tile, uint8_t* body, uint8_t* reply) {
    if (!body) return 0;
    int faces[kTileListSize];
    // The list is cleared before OtherCopiesOfFace fills it; only its first three entries go into
    // the body.
    MahjongTableScene::ClearTileList(faces);
    scene->OtherCopiesOfFace(tile, faces);
    std::memset(body, 0, kBody64);
    PutClaim(body, OwnChair(), tile, faces, 3);
    return SendKong(id, body, reply);
}

}  // namespace

int MahjongTableScene::SendConcealedKong(int tile, uint8_t* body, uint8_t* reply) {
    // Folds the code to 1 for kReplyAccepted and 0 for anything else, whereas SendAddedKong
    // returns the raw code.
    return SendOwnKong(this, kRequestConcealedKong, tile, body, reply) == kReplyAccepted ? 1 : 0;
}

int MahjongTableScene::SendAddedKong(int tile, uint8_t* body, uint8_t* reply) {
    return SendOwnKong(this, kRequestAddedKong, tile, body, reply);
}

int MahjongTableScene::SendFlower(int tile, uint8_t* reply) {
    GameRequester* requester = Requester();
    if (!requester || !reply) return 0;
    uint8_t body[kBody229060] = {};
    PutHeader(body);
    // The flower tile goes into the int at 16, the slot other bodies use for the chair.
    Put(body, kChairAt, tile);
    return requester->Send229060(nullptr, body, reply) == 1 ? 1 : 0;
}

int MahjongTableScene::SendDraw(uint8_t* reply) {
    GameRequester* requester = Requester();
    if (!requester || !reply) return 0;
    // Left uninitialized because FillDrawBody clears all kBody229000 bytes before writing.
    uint8_t body[kBody229000];
    FillDrawBody(body, OwnChair());
    return requester->Send229000(nullptr, body, reply) == 1 ? 1 : 0;
}

int MahjongTableScene::SendDiscard(int tile) {
    GameRequester* requester = Requester();
    if (!requester) return kReplySendFailed;
    // Room for the fixed part and exactly one tile, matching the count 1 passed below. Offline
    // flag 0 marks the discard as the own seat's.
    uint8_t body[kBody221080Fixed + 4];
    const uint32_t size = FillDiscardBody(body, OwnChair(), 0, &tile, 1);
    return requester->Send221080GetCode(nullptr, body, size);
}
