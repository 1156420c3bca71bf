// Seeded random mutation of what the server and the hall hand the client:
// every notification id the dispatcher chain knows, with mutated and
// truncated bodies, and the hall's WM_COPYDATA payloads. Each body ends right
// before a page that faults, so a read past its length ends the program; the
// process's private bytes stay flat over further rounds.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fake_table_game.h"
#include "shell/controls/chat_messages.h"
#include "net/aes_cipher.h"
#include "shell/final/main_msg_handler.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/hall_messages.h"
#include "shell/mahjong/mj_game_app.h"
#include "tests/harness/window_guard.h"
#include "tests/fixtures/guarded_buffer.h"
#include "tests/shell/chat_pane_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every id of the three layers (framework, Mahjong, this game).
const uint32_t kKnownIds[] = {
    kNoteScores,
    kNoteGameAborted,
    kNoteChat,
    kNoteSystemMessage,
    kNoteCall,
    kNoteHallForward,
    kNoteLookerLeft,
    kNoteSilverExhausted,
    kNoteScoreExhausted,
    kNoteScoreOverLimit,
    kNotePlayerRoundLimit,
    kNoteTableRoundLimit,
    kNoteOpeningHours,
    kNoteServerText,
    kNoteResultNotice,
    kNotePlayerSeated,
    kNotePlayerLeft,
    kNoteRandomTable,
    kNoteRoundStart,
    kNoteRoundResult,
    kNotePlayerReady,
    kNoteDiscard,
    kNoteDraw,
    kNoteLookCardAsk,
    kNoteSeeHandAnswer,
    kNoteHand,
    kNoteTurn,
    kNotePeng,
    kNotePengDone,
    kNoteChi,
    kNoteChiDone,
    kNoteGang,
    kNoteKong1,
    kNoteKong2,
    kNoteKong3,
    kNoteFlower,
    kNoteLinkLost,
    kNoteSystem,
    kNoteWaitForTable,
    kNoteAdvertUrl,
    kNoteShao,
    kNoteTan,
    kNoteTanTile,
    kNoteQuitRequest,
    kNoteQuitAnswer,
};

constexpr uint32_t kSeed = 20261216;
constexpr size_t kLongestBody = 3000;  // past every layout: seat lists, level names, texts
constexpr int kMutatedPerId = 8;

class MutationApp : public CMJGameApp {
public:
    MutationApp() : CMJGameApp("Mrlk", kDefaultGamePort, 5, 0) { tableViewStyle_ = 2; }
    TableSceneServices* GetTableScene() override { return &scene; }
    void SetMe(int32_t userId, int chair) {
        hallLine_.myUserId = userId;
        hallLine_.myChair = chair;
    }
    FakeTableScene scene;
};

// Shows nothing: boxes, chat lines and the link-lost box are counted.
class QuietHandler : public CMainMsgHandler {
public:
    int shown = 0;
    ChatPaneFrame frame;  // with a real chat pane: its line operations read the bodies too

    CGameFrameWnd* GetMainFrame() override { return &frame; }
    void ShowLinkLostBox() override { ++shown; }

protected:
    void ShowBox(const char*, int, int) override { ++shown; }
    void ShowChatLine(const char*) override { ++shown; }
};

int64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    return static_cast<int64_t>(pmc.PrivateUsage);
}

// Windows a handler made on this thread (boxes of the application's
// services) are closed and their messages run.
BOOL CALLBACK DestroyEach(HWND w, LPARAM) {
    if (!GetPropA(w, kKeptTestWindow)) DestroyWindow(w);  // fixtures' shared windows stay
    return TRUE;
}

void CloseThreadWindows() {
    EnumThreadWindows(GetCurrentThreadId(), DestroyEach, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A body of words the layouts read as counts, chairs, ids and texts: small
// numbers, limits, negatives, random words and NUL-less text runs.
Bytes RandomBody(std::mt19937& rng, size_t length) {
    static const uint32_t kWords[] = {0,  1,           2,           3,           4,   7,   8,   9,
                                      42, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 255, 256, 1000};
    Bytes body(length);
    for (size_t at = 0; at < length; at += 4) {
        uint32_t word;
        switch (rng() % 4) {
            case 0:
                word = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
                break;
            case 1:
                word = rng();
                break;
            case 2:
                word = 0x41414141u + (rng() % 26) * 0x01010101u;
                break;  // text, no NUL
            default:
                word = rng() % 64;
                break;
        }
        for (size_t k = 0; k < 4 && at + k < length; ++k) body[at + k] = uint8_t(word >> (8 * k));
    }
    return body;
}

// Flips, overwrites and inserts a few bytes.
void Mutate(std::mt19937& rng, Bytes& body) {
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits && !body.empty(); ++e) {
        size_t at = rng() % body.size();
        switch (rng() % 3) {
            case 0:
                body[at] ^= uint8_t(1u << (rng() % 8));
                break;
            case 1:
                body[at] = uint8_t(rng());
                break;
            default:
                body.insert(body.begin() + long(at), uint8_t(rng()));
                break;
        }
    }
}

class NotificationMutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        handler.SetApp(&app);
        app.SetMe(42, 1);
        for (int chair = 0; chair < 3; ++chair) {
            PlayerRecord* seat = app.Roster().Seat(chair);
            std::memset(seat, 0, sizeof *seat);
            seat->userId = 41 + chair;
            seat->chair = chair;
            seat->table = 5;
        }
        chat = MakeChatPane(RECT{0, 0, 300, 200});
        ASSERT_NE(chat, nullptr);
        handler.frame.chat = chat;
    }
    void TearDown() override {
        if (chat && chat->m_hWnd) ::DestroyWindow(chat->m_hWnd);  // the view deletes itself
        CloseThreadWindows();
    }
    CGameChatViewEx* chat = nullptr;

    // Every body is placed at the end of this buffer, right before the page that faults.
    GuardedBuffer guard{Bytes(kLongestBody + 16).data(), kLongestBody + 16};
    int fed = 0;

    void Feed(uint32_t id, const Bytes& body) {
        const void* placed = guard.Place(body.data(), body.size());
        ASSERT_NE(placed, nullptr);
        handler.Dispatch(id, static_cast<const uint8_t*>(placed), body.size());
        app.scene.calls.clear();
        if (++fed % 64 == 0) {
            CloseThreadWindows();
            ::SendMessageA(chat->m_hWnd, WM_CHAT_CLEAR, 0, 0);
        }
    }

    // One round over every id: truncations of a random body up to 96 bytes, then mutated bodies of random lengths up to kLongestBody (a
    // mutation may add bytes: at most 8).
    void Round(std::mt19937& rng) {
        for (uint32_t id : kKnownIds) {
            Bytes whole = RandomBody(rng, 96);
            for (size_t n = 0; n <= whole.size(); n += 1 + rng() % 8)
                Feed(id, Bytes(whole.begin(), whole.begin() + long(n)));
            for (int i = 0; i < kMutatedPerId; ++i) {
                Bytes body = RandomBody(rng, rng() % (kLongestBody + 1));
                Mutate(rng, body);
                Feed(id, body);
            }
        }
    }

    MutationApp app;
    QuietHandler handler;
};

TEST_F(NotificationMutationTest, EveryIdSurvivesMutatedAndTruncatedBodiesWithFlatMemory) {
    std::mt19937 rng(kSeed);
    Round(rng);
    const int64_t before = PrivateBytes();
    Round(rng);
    const int64_t after = PrivateBytes();
    EXPECT_LT(after - before, 2 << 20) << "private bytes grew from " << before << " to " << after;
    EXPECT_GT(handler.shown, 0) << "some bodies must have been taken";
}

// The hall's payloads: mutated plain records enciphered as the hall does,
// truncated at every length to the minimum and past it, each code.
TEST(HallCopyDataMutation, MutatedPayloadsOfEveryCodeWithFlatMemory) {
    Bytes key(kHallKeyBytes);
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 13 + 5);
    AesCipher aes;
    ASSERT_TRUE(aes.SetKey(key.data(), kHallKeyBits));
    HWND hall =
        CreateWindowExA(0, "STATIC", "hall", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hall, nullptr);
    HallCommandLine line;
    line.myUserId = 42;
    line.myChair = 1;
    line.myTable = 6;
    line.hallWindow = int(reinterpret_cast<LONG_PTR>(hall));

    class CountingSink : public HallMessageSink {
    public:
        int events = 0;
        void OnHallStartAccepted() override { ++events; }
        void OnLookerJoined(int, const PlayerRecord&) override { ++events; }
        void OnOpponentLeft(const OpponentLeftNotice&) override { ++events; }
        void OnPlayerDetails(const PlayerRecord&) override { ++events; }
        void OnHallCode13(const uint8_t*, size_t) override { ++events; }
    } sink;
    const ULONG_PTR codes[] = {kHallCodeStartData,
                               kHallCodeLookerJoined,
                               kHallCodeOpponentLeft,
                               kHallCodePlayerDetails,
                               kHallCode13,
                               kHallCodeSignAnswer,
                               3};
    std::mt19937 rng(kSeed);
    HallSignRequests signs;
    constexpr size_t kLongestPayload = kStartRecordsOffset + 4000 + 8 + 16;
    GuardedBuffer guard(Bytes(kLongestPayload).data(), kLongestPayload);
    auto round = [&]() {
        for (ULONG_PTR code : codes) {
            for (int i = 0; i < 20; ++i) {
                // Start data keeps its counts near the table's: seats and lookers 0..9, names flag.
                Bytes plain = RandomBody(rng, HallPayloadMinimum(code) + rng() % 4000);
                if (code == kHallCodeStartData && plain.size() >= kStartRecordsOffset) {
                    for (size_t at : {size_t(320), kStartTableOffset + 8, kStartTableOffset + 12}) {
                        plain[at] %= 10;
                        std::memset(&plain[at + 1], 0, 3);
                    }
                }
                Mutate(rng, plain);
                Bytes cipher(AesCipher::EcbOutputLength(plain.size()));
                size_t n = 0;
                aes.EncryptEcb(plain.data(), plain.size(), cipher.data(), &n);
                // Whole blocks, or cut anywhere inside the last ones.
                size_t length = rng() % 2 ? (plain.size() + 15) / 16 * 16 : rng() % (plain.size() + 1);
                if (length > n) length = n;
                const void* placed = guard.Place(cipher.data(), length);
                ASSERT_NE(placed, nullptr);
                COPYDATASTRUCT copy{code, DWORD(length), const_cast<void*>(placed)};
                TableRoster roster;
                HandleHallCopyData(&copy, key.data(), line, &roster, &sink);
                HandleHallSignAnswer(&copy, key.data(), &signs);
                if (code == kHallCodeSignAnswer) {
                    Bytes answer;
                    if (DecipherHallPayload(key.data(), placed, length, &answer))
                        signs.TakeAnswer(static_cast<const uint8_t*>(guard.Place(answer.data(), length)),
                                         length);
                }
            }
        }
    };
    round();
    const int64_t before = PrivateBytes();
    round();
    const int64_t after = PrivateBytes();
    EXPECT_LT(after - before, 2 << 20) << "private bytes grew from " << before << " to " << after;
    EXPECT_GT(sink.events, 0) << "some payloads must have been taken";
    DestroyWindow(hall);
}

}  // namespace
