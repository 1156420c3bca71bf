// End to end, whole rounds: the test game server deals (its bots in chairs 1
// and 2), the hall stand-in starts Mrlk.exe for chair 0, and the client plays
// its seat. The start control, the system bar's 托管 button and the hand
// tiles are clicked where the table scene lays them out
// (game/controls/table_buttons.cpp, game/table/table_layout.cpp, engine/ui/button_frame.cpp),
// through mouse messages to the table pane.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/fixtures/sound_recorder.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/e2e_session.h"

namespace {

// ---- where the table scene lays things out (the normal layout: a screen
// taller than 600 pixels)

constexpr int kOwnTileH = 77;  // the own hand's tiles
constexpr int kOwnHandThicknessExtra = 10;
constexpr int kHandAboveSystemBar = 4;
constexpr int kLeftHandThickness = 23 + 26;  // a standing side tile's rise and step
constexpr int kButtonCellH = 40;             // an operation button
constexpr int kSystemCellH = 30;             // a system button
constexpr int kSystemBarLeft = 50;
constexpr int kSystemBarBottomGap = 7;
constexpr int kOperationBarRightGap = 20;
constexpr int kOperationBarBottomGap = 10;
constexpr int kOperationPlaces = 7;
constexpr int kSystemPlaces = 5;
constexpr int kPengPlace = 3;      // the 碰 button's place in the operation bar
constexpr int kAutoPlayPlace = 3;  // the 托管 button's place in the system bar

// A bar of button places: its left and right pieces and one middle piece per place.
struct BarSkin {
    int edgeWidth = 0;
    int middleWidth = 0;
    int height = 0;
    int Width(int places) const { return 2 * edgeWidth + places * middleWidth; }
    // The centre of a place, from the bar's centre.
    int PlaceX(int centreX, int places, int place) const {
        return centreX - (Width(places) + 1) / 2 + edgeWidth + place * middleWidth + (middleWidth + 1) / 2;
    }
};

struct BmpSize {
    int width = 0;
    int height = 0;
};

BmpSize ReadBmpSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[26] = {};
    BmpSize size;
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return size;
    auto at = [&](int offset) {
        return int(uint32_t(header[offset]) | uint32_t(header[offset + 1]) << 8 |
                   uint32_t(header[offset + 2]) << 16 | uint32_t(header[offset + 3]) << 24);
    };
    size.width = at(18);
    size.height = std::abs(at(22));
    return size;
}

// The skin pieces of bar n (0: operations, 1: system) of the style the client starts with.
BarSkin ReadBarSkin(const std::string& program, int bar) {
    std::string ini = program + "Mrlk.ini";
    int style = int(GetPrivateProfileIntA("SKIN", "Default", 0, ini.c_str()));
    char name[64] = {};
    GetPrivateProfileStringA("SKIN", ("Style" + std::to_string(style)).c_str(), "Classic", name, sizeof name,
                             ini.c_str());
    std::string folder = program + "skins\\" + name + "\\frame" + std::to_string(bar);
    BmpSize edge = ReadBmpSize(folder + "_left.bmp");
    BmpSize middle = ReadBmpSize(folder + "_main.bmp");
    BarSkin skin;
    skin.edgeWidth = edge.width;
    skin.middleWidth = middle.width;
    skin.height = middle.height;
    return skin;
}

struct TableGeometry {
    POINT start = {};
    POINT autoPlay = {};
    POINT peng = {};
    POINT handMiddle = {};
};

TableGeometry GeometryOf(HWND pane, const std::string& program) {
    RECT client = {};
    GetClientRect(pane, &client);
    const int w = client.right;
    const int h = client.bottom;
    const BarSkin operations = ReadBarSkin(program, 0);
    const BarSkin system = ReadBarSkin(program, 1);
    TableGeometry g;
    g.start = {w / 2, 6 * h / 7};

    const int systemX = system.Width(kSystemPlaces) / 2 + kSystemBarLeft;
    g.autoPlay = {system.PlaceX(systemX, kSystemPlaces, kAutoPlayPlace),
                  h - (kSystemCellH / 2 + kSystemBarBottomGap)};

    const int handThickness = kOwnTileH + kOwnHandThicknessExtra;
    const int handTop = h - (system.height + kHandAboveSystemBar) - handThickness;
    g.handMiddle = {w / 2, handTop + handThickness / 2};

    const int operationX = w - operations.Width(kOperationPlaces) / 2 - kLeftHandThickness -
                           kButtonCellH / 2 - kOperationBarRightGap;
    const int operationY = h - (h - handTop) - kButtonCellH / 2 - kOperationBarBottomGap;
    g.peng = {operations.PlaceX(operationX, kOperationPlaces, kPengPlace), operationY};
    return g;
}

// ---- the rounds

constexpr int kSeatChairs = 3;
// Seed 3 with chair 0 dealing: chair 0 has nothing to lay in the 摊风 phase.
constexpr int kDiscardSeed = 3;
// Seed 3 with chair 2 dealing: chair 2's first discard (tile 112) makes a
// 碰 for chair 0, and chair 1 can claim nothing of it.
constexpr int kPengSeed = 3;
constexpr int kPengDealer = 2;
constexpr int kPengTile = 112;
// Seeds whose rounds, with the client in auto-play from the deal on, end in
// a win: seed 2 by chair 0 on a discard of chair 2; seed 7, in which the
// client claims 碰 and 吃 and lays 韶, by chair 2 on a discard of chair 0.
constexpr int kWonSeed = 2;
constexpr int kClaimingSeed = 7;

constexpr DWORD kRoundMs = 240000;  // a whole round's ceiling
constexpr DWORD kShortRequestMs = 1500;
constexpr DWORD kShortPauseMs = 300;
// A hover asks nothing of the server: it is repeated this often until the
// client answers it.
constexpr DWORD kHoverRetryMs = 500;
constexpr int kWholeDealMs = 8000;  // twice the client's deal

// The client's texts (GBK).
const char kAutoPlayOnText[] = "游戏已进入系统托管状态";
const char kAutoPlayOffText[] = "系统托管终止";
const char kTanFengStartText[] = "三家摊风";
const char kDisconnectedInRoundText[] = "断线了！请尽快重入房间续玩。";
const char kDrawnText[] = "流局";
const char kSelfDrawnText[] = "自摸";
const char kWonText[] = "胡";
const char kDealInText[] = "放冲";
const char kPointsSuffix[] = "分";
const char kWonPointsPrefix[] = "得：";

// The client logs this sound when the mouse enters the start control or an
// enabled operation button (game/controls/table_buttons.cpp).
const std::string kButtonEnterSound = " id=" + std::to_string(IDSND_BUTTON);

constexpr int kChatHistoryId = 1005;  // the chat pane's history
constexpr int kPlayerColumns = 5;     // name, 垒, points, silver, how the round ended

struct RoundSettings {
    int seed = kWonSeed;
    int dealer = 0;
    // Auto-play decides on every second tick of the turn clock, counting
    // on from one wait to the next; the tick that brings a wait to 0 times
    // it out first. A wait of 3 s or more holds two ticks before that one,
    // so auto-play decides in every wait (and the same way) whichever tick
    // count it comes in with.
    int discardSeconds = 3;
    int claimSeconds = 3;
    // The server's pause before the 摊风 phase. The client's dice, deal and
    // flower round take about 4 s: a round whose claims are clicked gives the
    // client the whole deal, so that its clicks fall in the play.
    int dealMs = 3000;
    std::string faults = "[]";
};

std::string ScenarioOf(const RoundSettings& r) {
    return "{\"game\": {\"seed\": " + std::to_string(r.seed) + ", \"dealer\": " + std::to_string(r.dealer) +
           ", \"rounds\": 1, \"discard_seconds\": " + std::to_string(r.discardSeconds) +
           ", \"claim_seconds\": " + std::to_string(r.claimSeconds) +
           ", \"bot_delay_ms\": 100, \"deal_ms\": " + std::to_string(r.dealMs) +
           ", \"start_delay_ms\": 300}, \"faults\": " + r.faults + "}";
}

// What a RESULT line says.
struct Result {
    bool drawn = true;
    int winner = -1;
    int discarder = -1;
    std::vector<int> points;
};

Result ParseResult(const std::string& line) {
    Result r;
    r.drawn = FieldOf(line, "RESULT", "drawn") == "1";
    r.winner = std::atoi(FieldOf(line, "RESULT", "winner").c_str());
    r.discarder = std::atoi(FieldOf(line, "RESULT", "discarder").c_str());
    std::string points = FieldOf(line, "RESULT", "points");
    for (size_t at = 0; at <= points.size();) {
        size_t comma = points.find(',', at);
        if (comma == std::string::npos) comma = points.size();
        r.points.push_back(std::atoi(points.substr(at, comma - at).c_str()));
        at = comma + 1;
    }
    return r;
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// ---- the mouse, the window order and the screen

// A click as the mouse gives it: the cursor goes to the point and the button
// is pressed and released through the system's input, so the window under the
// cursor is activated as a player's click activates it.
void ClickWithTheMouse(HWND window, POINT at) {
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// The visible top-level windows of a process, from the top of the window order down.
std::vector<HWND> WindowOrder(DWORD pid) {
    std::vector<HWND> order;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) order.push_back(w);
    }
    return order;
}

// The screen's pixels over a rectangle, rows from the top.
std::vector<COLORREF> ScreenPixels(const RECT& r) {
    HDC screen = GetDC(nullptr);
    std::vector<COLORREF> pixels = DrawnPixels(r.right - r.left, r.bottom - r.top, [&](HDC memory) {
        BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY | CAPTUREBLT);
    });
    ReleaseDC(nullptr, screen);
    return pixels;
}

class E2eRoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why = E2eSession::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }

    // Starts a session of a round and waits until the client has entered
    // chair 0 and its table pane is there.
    bool Start(E2eSession& session, const RoundSettings& round, E2eOptions options = {}) {
        options.scenario = ScenarioOf(round);
        std::string why;
        bool ok = session.Start(options, &why) && session.WaitServer("SEAT chair=0 conn=1 state=player") &&
                  session.TablePane() != nullptr;
        EXPECT_TRUE(ok) << why << Logs(session);
        return ok;
    }
    static std::string Logs(const E2eSession& session) {
        return "--- server\n" + session.ServerLog() + "--- hall\n" + session.HallLog() + "--- client\n" +
               session.ClientLog();
    }
    // Clicks until the server sees the request the click sends (the scene
    // may not take clicks yet); false when it never does. The place is
    // worked out for each click: the pane may still be growing to its size.
    using Place = POINT TableGeometry::*;
    bool ClickUntil(E2eSession& session, Place place, const std::vector<std::string>& seen, int tries = 20) {
        for (int i = 0; i < tries; ++i) {
            HWND pane = session.TablePane();
            E2eSession::Click(pane, GeometryOf(pane, session.ProgramFolder()).*place);
            if (session.WaitServerLines(seen, 1, 500)) return true;
        }
        return false;
    }
    // Moves the mouse onto a control until the client logs that it entered
    // it while the control takes clicks; false when it never does.
    bool HoverUntilLive(E2eSession& session, Place place) {
        const size_t before = CountOf(session.ClientLog(), kButtonEnterSound);
        for (DWORD start = GetTickCount(); GetTickCount() - start < kE2eWaitMs;) {
            HWND pane = session.TablePane();
            E2eSession::Hover(pane, GeometryOf(pane, session.ProgramFolder()).*place);
            for (DWORD hover = GetTickCount(); GetTickCount() - hover < kHoverRetryMs; Sleep(50))
                if (CountOf(session.ClientLog(), kButtonEnterSound) > before) return true;
        }
        return false;
    }
    // One click where the client takes it, and the request it sends at the
    // server. A second click could send the request twice.
    bool ClickOnce(E2eSession& session, Place place, const std::vector<std::string>& seen) {
        HWND pane = session.TablePane();
        E2eSession::Click(pane, GeometryOf(pane, session.ProgramFolder()).*place);
        return session.WaitServerLines(seen);
    }
    // The start control: the client says it is ready (201160); the round starts.
    bool PressStart(E2eSession& session) {
        bool ok = HoverUntilLive(session, &TableGeometry::start) &&
                  ClickOnce(session, &TableGeometry::start, {"RECV ", " id=201160 "}) &&
                  session.WaitServer("GAME round=1 event=start");
        EXPECT_TRUE(ok) << "the start control did not start the round\n" << Logs(session);
        return ok;
    }
    // The 托管 button, pressed once the round runs (the scene took the start
    // control's click: it takes this one); its chat line says it is on. A
    // second click would switch it off again.
    bool SwitchAutoPlayOn(E2eSession& session) {
        HWND history = ChatHistory(session);
        HWND pane = session.TablePane();
        E2eSession::Click(pane, GeometryOf(pane, session.ProgramFolder()).autoPlay);
        for (DWORD start = GetTickCount(); GetTickCount() - start < kE2eWaitMs; Sleep(100))
            if (E2eSession::WindowText(history).find(kAutoPlayOnText) != std::string::npos) return true;
        ADD_FAILURE() << "auto-play did not come on\n" << E2eSession::WindowText(history) << Logs(session);
        return false;
    }
    static HWND ChatHistory(const E2eSession& session) { return session.FrameChild(kChatHistoryId); }
    // The whole round in auto-play: start, 托管, the server's RESULT line.
    bool PlayRoundInAutoPlay(E2eSession& session) {
        if (!PressStart(session) || !SwitchAutoPlayOn(session)) return false;
        bool ok = session.WaitServer("RESULT ", kRoundMs);
        EXPECT_TRUE(ok) << "no result\n" << Logs(session);
        return ok;
    }
    static void ExpectNoIllegalRequest(const E2eSession& session) {
        EXPECT_TRUE(session.ServerLines("ILLEGAL").empty()) << Logs(session);
        EXPECT_TRUE(session.ServerLines("GAMEERROR").empty()) << Logs(session);
    }
    // Every request legal and in time: none came after its seat's time-out.
    static void ExpectEveryRequestInTime(const E2eSession& session) {
        ExpectNoIllegalRequest(session);
        EXPECT_TRUE(session.ServerLines("TIMEOVER").empty()) << Logs(session);
        EXPECT_TRUE(session.ServerLines("LATE").empty()) << Logs(session);
    }
    // A click on the middle of the own hand discards a tile. A click before
    // the client shows its turn is lost, so it is repeated; once the client
    // shows the turn (turnShown) one click must do.
    bool DiscardByClick(E2eSession& session, bool turnShown = false) {
        const std::vector<std::string> discard = {"MOVE ", " chair=0 act=discard ", " by=client"};
        bool ok = turnShown ? ClickOnce(session, &TableGeometry::handMiddle, discard)
                            : ClickUntil(session, &TableGeometry::handMiddle, discard);
        EXPECT_TRUE(ok) << "the hand tile's click did not discard\n" << Logs(session);
        return ok;
    }
    // The moves, with the client's seat's among them.
    static std::vector<std::string> Moves(const E2eSession& session) { return session.ServerLines("MOVE"); }

    // The move after chair 0's first discard ("" when none comes).
    static std::string MoveAfterOwnDiscard(const E2eSession& session) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < kE2eWaitMs; Sleep(100)) {
            std::vector<std::string> moves = Moves(session);
            size_t own = 0;
            while (own < moves.size() && moves[own].find(" chair=0 act=discard ") == std::string::npos) ++own;
            if (own + 1 < moves.size()) return moves[own + 1];
        }
        return "";
    }
};

// ---- a whole round in auto-play

TEST_F(E2eRoundTest, AutoPlayedRoundEndsInTheResultTheServerLogged) {
    E2eSession session;
    RoundSettings round;
    if (!Start(session, round) || !PlayRoundInAutoPlay(session)) return;
    ExpectNoIllegalRequest(session);
    std::vector<std::string> results = session.ServerLines("RESULT");
    ASSERT_EQ(results.size(), 1u);
    Result result = ParseResult(results[0]);
    ASSERT_EQ(result.points.size(), size_t(kSeatChairs));

    // The settlement dialog shows what the server logged.
    HWND dialog = session.WaitDialogWith(IDC_SETTLE_PLAYERS);
    ASSERT_NE(dialog, nullptr) << "no settlement dialog\n" << Logs(session);
    std::vector<std::vector<std::string>> rows =
        session.ListRows(GetDlgItem(dialog, IDC_SETTLE_PLAYERS), kPlayerColumns);
    ASSERT_EQ(rows.size(), size_t(kSeatChairs));
    const char* const kNames[kSeatChairs] = {"玩家1001", "机器人2", "机器人3"};
    for (int chair = 0; chair < kSeatChairs; ++chair) {
        SCOPED_TRACE("chair " + std::to_string(chair));
        EXPECT_EQ(rows[chair][0].rfind(kNames[chair], 0), 0u) << rows[chair][0];
        int points = result.points[chair];
        EXPECT_EQ(rows[chair][2], points ? std::to_string(points) + kPointsSuffix : "");
        std::string state;
        if (!result.drawn && chair == result.winner) state = result.discarder < 0 ? kSelfDrawnText : kWonText;
        if (!result.drawn && chair == result.discarder) state = kDealInText;
        EXPECT_EQ(rows[chair][4], state);
    }
    if (result.drawn) {
        std::vector<std::vector<std::string>> items =
            session.ListRows(GetDlgItem(dialog, IDC_SETTLE_ITEMS), 2);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0][0], kDrawnText);
    } else {
        EXPECT_EQ(E2eSession::ControlText(dialog, IDC_SETTLE_NAME), kNames[result.winner]);
        EXPECT_EQ(E2eSession::ControlText(dialog, IDC_SETTLE_POINTS),
                  kWonPointsPrefix + std::to_string(result.points[result.winner]) + kPointsSuffix);
    }
}

// ---- the same seed, the same moves

TEST_F(E2eRoundTest, SameSeedGivesTheSameMoves) {
    RoundSettings round;
    round.seed = kClaimingSeed;
    std::vector<std::string> moves[2];
    std::vector<std::string> results[2];
    for (int run = 0; run < 2; ++run) {
        E2eSession session;
        if (!Start(session, round) || !PressStart(session)) return;
        // Every own choice of the client is auto-play's: a discard before it
        // comes on may be the turn clock's, which is another choice.
        for (const std::string& move : Moves(session))
            ASSERT_EQ(move.find(" chair=0 act=discard "), std::string::npos)
                << "the client discarded before 托管 was pressed\n"
                << Logs(session);
        if (!SwitchAutoPlayOn(session)) return;
        ASSERT_TRUE(session.WaitServer("RESULT ", kRoundMs)) << "no result\n" << Logs(session);
        ExpectNoIllegalRequest(session);
        moves[run] = Moves(session);
        results[run] = session.ServerLines("RESULT");
        // The server's moves for the client's seat (its time ran out) are not the client's choices.
        for (const std::string& move : moves[run])
            EXPECT_EQ(move.find(" by=timeout"), std::string::npos) << move << "\n" << Logs(session);
        // Nor is a discard of the client's own time-out, which would also have
        // switched auto-play off.
        const std::string chat = E2eSession::WindowText(ChatHistory(session));
        EXPECT_EQ(chat.find(kAutoPlayOffText), std::string::npos) << chat << Logs(session);
    }
    ASSERT_FALSE(moves[0].empty());
    size_t clientMoves = 0;
    size_t clientClaims = 0;
    for (const std::string& move : moves[0]) {
        if (move.find(" chair=0 ") != std::string::npos && move.find(" by=client") != std::string::npos)
            ++clientMoves;
        if (move.find(" chair=0 act=peng ") != std::string::npos ||
            move.find(" chair=0 act=chi ") != std::string::npos)
            ++clientClaims;
    }
    EXPECT_GT(clientMoves, 0u);
    // Auto-play's claims in the claim windows are the same too.
    EXPECT_GT(clientClaims, 0u);
    EXPECT_EQ(results[0], results[1]);
    for (size_t i = 0; i < moves[0].size() && i < moves[1].size(); ++i)
        ASSERT_EQ(moves[0][i], moves[1][i]) << "the first move that differs";
    EXPECT_EQ(moves[0].size(), moves[1].size());
}

// ---- recovery through the game state

// The server withholds its reply to the client's second discard: the
// request times out on a live connection, the client asks for the game
// state, redraws the table and plays on to the result.
TEST_F(E2eRoundTest, WithheldDiscardReplyIsRecoveredThroughTheGameState) {
    E2eSession session;
    RoundSettings round;
    round.faults = R"([{"request": 221080, "chair": 0, "nth": 2, "withhold": true}])";
    E2eOptions options;
    options.requestTimeoutMs = kShortRequestMs;
    options.shortenedRequests = "221080";
    options.failurePauseMs = kShortPauseMs;
    if (!Start(session, round, options) || !PlayRoundInAutoPlay(session)) return;
    ExpectNoIllegalRequest(session);
    std::string log = session.ServerLog();
    size_t withheld = log.find("INJECT conn=1 id=221080 kind=request fault=withhold");
    ASSERT_NE(withheld, std::string::npos) << Logs(session);
    size_t state = log.find(" id=201140 ", withheld);
    ASSERT_NE(state, std::string::npos) << "no game-state request after the withheld reply\n"
                                        << Logs(session);
    // The game state was answered, and the client's seat played on.
    EXPECT_NE(log.find("SEND conn=1 kind=2", state), std::string::npos);
    size_t next = log.find("MOVE ", state);
    bool clientPlayed = false;
    for (; next != std::string::npos; next = log.find("MOVE ", next + 1)) {
        std::string line = log.substr(next, log.find('\n', next) - next);
        if (line.find(" chair=0 act=discard ") != std::string::npos &&
            line.find(" by=client") != std::string::npos)
            clientPlayed = true;
    }
    EXPECT_TRUE(clientPlayed) << Logs(session);
    EXPECT_EQ(session.ClientLog().find("game state lost"), std::string::npos) << Logs(session);
}

// The server closes the connection in the middle of the round: the client's
// box, then the frame closes and the hall gets the exit report.
TEST_F(E2eRoundTest, ConnectionDroppedMidRoundEndsWithTheBoxAndTheReport) {
    E2eSession session;
    RoundSettings round;
    round.faults = R"([{"send": 229160, "chair": 0, "nth": 6, "close": true}])";
    if (!Start(session, round) || !PressStart(session) || !SwitchAutoPlayOn(session)) return;
    ASSERT_TRUE(session.WaitServer("CLOSED conn=1", kRoundMs)) << Logs(session);
    HWND box = session.WaitBox(kDisconnectedInRoundText);
    ASSERT_NE(box, nullptr) << "no lost-connection box\n" << Logs(session);
    E2eSession::Press(box, IDOK);
    ASSERT_TRUE(session.WaitEnd()) << "the client did not end\n" << Logs(session);
    std::string hall = session.HallLog();
    EXPECT_TRUE(session.ClientExitedWith(0)) << Logs(session);
    EXPECT_EQ(FieldOf(hall, "EXITREPORT ", "from"), FieldOf(hall, "GAMEWINDOW ", "frame")) << hall;
    EXPECT_NE(session.ClientLog().find("connection lost (in a round: 1)"), std::string::npos)
        << Logs(session);
    EXPECT_TRUE(session.ServerLines("RESULT").empty());
}

// ---- a turn played with the mouse

// Chair 0 deals: after the 摊风 phase (nothing to lay: the client passes by
// itself) a click on a hand tile discards it, and the turn goes on to chair 2.
TEST_F(E2eRoundTest, MouseClickOnAHandTileDiscardsIt) {
    E2eSession session;
    RoundSettings round;
    round.seed = kDiscardSeed;
    round.discardSeconds = 10;
    round.claimSeconds = 8;
    if (!Start(session, round) || !PressStart(session)) return;
    ASSERT_TRUE(session.WaitServer("GAME round=1 event=play")) << Logs(session);
    if (!DiscardByClick(session)) return;
    // The turn goes to the next seat in turn order: chair 2 draws.
    std::string next = MoveAfterOwnDiscard(session);
    EXPECT_NE(next.find(" chair=2 act=draw "), std::string::npos) << next << Logs(session);
    EXPECT_NE(next.find(" by=bot"), std::string::npos) << next;
    ExpectEveryRequestInTime(session);
}

// Chair 2 deals and discards a tile of which chair 0 holds a pair: the 碰
// button claims it, a click on a hand tile discards, the turn goes on.
TEST_F(E2eRoundTest, MouseClickOnThePengButtonClaimsTheDiscard) {
    E2eSession session;
    RoundSettings round;
    round.seed = kPengSeed;
    round.dealer = kPengDealer;
    round.dealMs = kWholeDealMs;
    round.discardSeconds = 10;
    round.claimSeconds = 8;
    if (!Start(session, round) || !PressStart(session)) return;
    const std::string tile = " tile=" + std::to_string(kPengTile) + " ";
    ASSERT_TRUE(session.WaitServerLines({"MOVE ", " chair=2 act=discard" + tile})) << Logs(session);
    ASSERT_NE(E2eSession::WindowText(ChatHistory(session)).find(kTanFengStartText), std::string::npos)
        << "the discard came before the client's deal had ended\n"
        << Logs(session);
    // The client shows the discard and its options first (a clicked 碰 that
    // is not enabled yet is lost, as a player's would be): the mouse on the
    // button is answered once it is enabled.
    ASSERT_TRUE(HoverUntilLive(session, &TableGeometry::peng)) << "the 碰 button was never enabled\n"
                                                               << Logs(session);
    ASSERT_TRUE(
        ClickOnce(session, &TableGeometry::peng, {"CLAIM ", " chair=0 decision=peng" + tile, " by=client "}))
        << "the 碰 button did not claim\n"
        << Logs(session);
    ASSERT_TRUE(session.WaitServerLines({"MOVE ", " chair=0 act=peng" + tile})) << Logs(session);
    // Its turn: the clock is the own seat's, a click on a hand tile discards
    // (the client takes clicks after it has the claim's reply).
    if (!DiscardByClick(session, true)) return;
    std::string next = MoveAfterOwnDiscard(session);
    EXPECT_NE(next.find(" chair=2 act="), std::string::npos) << next << Logs(session);
    ExpectEveryRequestInTime(session);
}

// ---- the round's sounds, recorded

// The sounds the client logs as played, whether their time in the recording
// holds sound ("heard"/"missed" lines of tools/soundrec).
struct SoundReport {
    std::string text;
    int heard = -1;
    int logged = -1;
    int unexplained = -1;  // spans of sound that follow no logged sound
    // A tile's voice: "...\\sound\\<set>\\<sort key>.wav".
    bool HeardTileVoice() const {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const size_t name = line.find_last_of('\\') + 1;
            if (line.rfind("heard ", 0) == 0 && line.find(" file=") != std::string::npos && name > 0 &&
                line.size() > name + 4 && line.compare(line.size() - 4, 4, ".wav") == 0 &&
                line.find_first_not_of("0123456789", name) == line.size() - 4)
                return true;
        }
        return false;
    }
    bool Heard(const std::string& what) const {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("heard ", 0) == 0 && line.find(what) != std::string::npos) return true;
        return false;
    }
};

SoundReport ReadSoundReport(const std::string& text) {
    SoundReport report;
    report.text = text;
    const size_t at = text.find("sounds heard: ");
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "sounds heard: %d of %d", &report.heard, &report.logged) != 2)
        report.heard = report.logged = -1;
    const size_t stray = text.find("unexplained spans: ");
    if (stray != std::string::npos) report.unexplained = std::atoi(text.c_str() + stray + 19);
    return report;
}

// A round of seed 2 plays a hundred sounds or so; at least 4 of 5 arrive.
constexpr int kLeastRoundSounds = 20;
constexpr int kHeardShare = 5;

// Seed 2 in auto-play: the start control's sound, the tiles' voices of the
// discards, chair 0's 胡 and the result, each where the client's log puts it.
TEST_F(E2eRoundTest, TheRoundsSoundsAreHeardWhenTheClientLogsThem) {
    std::string why = SoundRecorder::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string folder = FreshTempFolder("mrlk-e2e-sound-");
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.Start(folder, &why)) << why;
    E2eSession session;
    RoundSettings round;
    if (!Start(session, round) || !PlayRoundInAutoPlay(session)) return;
    ASSERT_TRUE(session.WaitClientLog("played=1 id=" + std::to_string(IDSND_ROUND_RESULT))) << Logs(session);
    ASSERT_NE(session.WaitDialogWith(IDC_SETTLE_PLAYERS), nullptr) << Logs(session);
    ASSERT_TRUE(recorder.Stop());
    const std::string log = folder + "client.log";
    std::ofstream(log, std::ios::binary) << session.ClientLog();

    SoundReport report = ReadSoundReport(recorder.Check(log));
    EXPECT_GE(report.logged, kLeastRoundSounds) << report.text;
    // Under Wine each sound opens its own output stream, which may take a
    // moment to start: a short sound that the next one stops within it is
    // not heard (the clock's ticks, the start control's repeated clicks).
    EXPECT_GE(report.heard * kHeardShare, report.logged * (kHeardShare - 1)) << report.text;
    // Nothing sounds that the client did not log.
    EXPECT_EQ(report.unexplained, 0) << report.text;
    EXPECT_TRUE(report.Heard(" id=" + std::to_string(IDSND_START))) << report.text;
    EXPECT_TRUE(report.Heard(" id=" + std::to_string(IDSND_HU_BURST))) << report.text;
    EXPECT_TRUE(report.Heard(" id=" + std::to_string(IDSND_ROUND_RESULT))) << report.text;
    EXPECT_TRUE(report.HeardTileVoice()) << report.text;
    if (!HasFailure()) RemoveFolderTree(folder);
}

// ---- what the player sees of a round

// The round start prints the profile's round-start text in the chat: the
// round, the dealer and the test server's stake of 1 point. The player
// clicks the table while the round runs and again once the settlement dialog
// is up: the dialog stays in front of the frame, first in the window order and
// on the screen (the dialog's face colour in its client area's corners).
TEST_F(E2eRoundTest, RoundStartLineShowsAndTheSettlementStaysInFrontOfTheClickedTable) {
    E2eSession session;
    RoundSettings round;
    if (!Start(session, round) || !PressStart(session)) return;
    const HWND history = ChatHistory(session);
    const std::string roundStart = "【第1局】庄：玩家1001 \n         番：1 分\n";
    auto historyText = [history] {
        std::string text = E2eSession::WindowText(history);
        for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
            text.replace(at, text.compare(at, 2, "\r\n") == 0 ? 2 : 1, "\n");
        return text;
    };
    bool shown = false;
    for (DWORD start = GetTickCount(); !shown && GetTickCount() - start < kE2eWaitMs; Sleep(100))
        shown = historyText().find(roundStart) != std::string::npos;
    EXPECT_TRUE(shown) << historyText();
    if (!SwitchAutoPlayOn(session)) return;

    const POINT corner = {20, 20};  // the table's top left, never under the dialog
    ClickWithTheMouse(session.TablePane(), corner);
    ASSERT_TRUE(session.WaitServer("RESULT ", kRoundMs)) << Logs(session);
    HWND dialog = session.WaitDialogWith(IDC_SETTLE_PLAYERS);
    ASSERT_NE(dialog, nullptr) << "no settlement dialog\n" << Logs(session);
    ClickWithTheMouse(session.TablePane(), corner);

    // The click activates the frame.
    const HWND frame = session.Frame();
    bool active = false;
    for (DWORD start = GetTickCount(); !active && GetTickCount() - start < kE2eWaitMs; Sleep(100))
        active = GetForegroundWindow() == frame;
    ASSERT_TRUE(active) << "the click did not reach the frame";
    std::vector<HWND> order = WindowOrder(session.ClientPid());
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), dialog) << "the settlement dialog is not the top window";
    EXPECT_NE(std::find(order.begin(), order.end(), frame), order.end());
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), frame);

    RECT client = {};
    GetClientRect(dialog, &client);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    OffsetRect(&client, origin.x, origin.y);
    const std::vector<COLORREF> pixels = ScreenPixels(client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const POINT corners[] = {{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}};
    for (const POINT& p : corners)
        EXPECT_EQ(pixels[size_t(p.y) * size_t(w) + size_t(p.x)], face) << "at " << p.x << "," << p.y;
}

}  // namespace
