// End to end, the hall's player records (WM_COPYDATA codes 4 and 7) in the
// running client: a flood of records of random bytes, as any program on the
// desktop can send them without the hall's key, adds no player-list row, no
// chat line and no details window, and leaves a bounded log; the hall's own
// records still add the looker-on and show one details dialog.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/log_bound.h"
#include "resources/resource_ids.h"
#include "tests/shell/e2e_session.h"

namespace {

// As many of each code as the flood the client was measured with.
constexpr int kFloodRecords = 2000;
// The flood's records are taken one by one by the frame; a loaded machine
// takes several times as long as a quiet one.
constexpr DWORD kFloodHandledMs = 5 * kE2eWaitMs;
const char kEnterThenForward[] =
    R"({"rules": [{"id": 200110, "steps": [{"default": true}, {"notify": 211025, "body": "2a000000"}]}]})";
const char kDropKind[] = "hall record of code %u dropped: %s";
const char kLookerJoinedText[] = "进入旁观";

struct Lists {
    std::vector<HWND> found;
};

BOOL CALLBACK CollectLists(HWND child, LPARAM p) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "SysListView32") reinterpret_cast<Lists*>(p)->found.push_back(child);
    return TRUE;
}

// Every list's first column in the frame (the player list and the advert pane's scores), row by row.
std::string ListTexts(const E2eSession& session) {
    Lists lists;
    EnumChildWindows(session.Frame(), &CollectLists, reinterpret_cast<LPARAM>(&lists));
    std::string texts;
    for (HWND list : lists.found) {
        for (const auto& row : session.ListRows(list, 1)) texts += row[0] + "\n";
        texts += "--\n";
    }
    return texts;
}

struct DetailsCount {
    DWORD pid;
    int windows;
    HWND last;
};

BOOL CALLBACK CountDetails(HWND window, LPARAM p) {
    auto* c = reinterpret_cast<DetailsCount*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == c->pid && GetDlgItem(window, IDC_DETAILS_USER_NAME)) ++c->windows, c->last = window;
    return TRUE;
}

// The client's details dialogs, shown or hidden.
DetailsCount Details(const E2eSession& session) {
    DetailsCount count{session.ClientPid(), 0, nullptr};
    EnumWindows(&CountDetails, reinterpret_cast<LPARAM>(&count));
    return count;
}

BOOL CALLBACK FindChatHistory(HWND child, LPARAM p) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (GetDlgCtrlID(child) == 1005 && _strnicmp(name, "RichEdit", 8) == 0) {
        *reinterpret_cast<HWND*>(p) = child;
        return FALSE;
    }
    return TRUE;
}

// The chat history's text (a rich-edit control: WM_GETTEXT into a generous buffer).
std::string ChatText(HWND frame) {
    HWND history = nullptr;
    EnumChildWindows(frame, &FindChatHistory, reinterpret_cast<LPARAM>(&history));
    if (!history) return "";
    std::vector<char> buffer(65536, 0);
    DWORD_PTR got = 0;
    SendMessageTimeoutA(history, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_NORMAL, kE2eWaitMs, &got);
    return buffer.data();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The drop lines written one by one.
int DropLines(const std::string& log) {
    return Count(log, "hall record of code 4 dropped: ") + Count(log, "hall record of code 7 dropped: ");
}

// Waits for the chat history to hold a text.
bool WaitChat(HWND frame, const std::string& text) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kE2eWaitMs; Sleep(100))
        if (ChatText(frame).find(text) != std::string::npos) return true;
    return false;
}

// The drops the log accounts for: the lines written one by one plus the
// numbers of the count lines ("N more not logged one by one: <kind>").
int LoggedDrops(const std::string& log) {
    int drops = 0;
    std::istringstream in(log);
    const std::string counted = std::string(" more not logged one by one: ") + kDropKind;
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(counted);
        if (at != std::string::npos) {
            size_t digits = line.find_last_not_of("0123456789", at - 1);
            drops += std::atoi(line.c_str() + (digits == std::string::npos ? 0 : digits + 1));
        } else if (line.find("hall record of code ") != std::string::npos) {
            ++drops;
        }
    }
    return drops;
}

class E2eHallRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why = E2eSession::Unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
    }
    std::string Logs() const {
        return "--- hall\n" + session_.HallLog() + "--- client\n" + session_.ClientLog();
    }
    // Floods the frame with one code and returns the hall's RANDOM line.
    std::string Flood(int code, unsigned seed) {
        std::string command = "random " + std::to_string(code) + " " + std::to_string(kFloodRecords) + " " +
                              std::to_string(seed);
        EXPECT_TRUE(session_.HallControl(command));
        std::string done = "RANDOM code=" + std::to_string(code) + " ";
        EXPECT_TRUE(session_.WaitHall(done, kFloodHandledMs)) << Logs();
        std::istringstream in(session_.HallLog());
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, done.size(), done) == 0) return line;
        return "";
    }

    E2eSession session_;
};

TEST_F(E2eHallRecordsTest, RandomRecordsFromAnyoneChangeNothingAndTheHallsStillCount) {
    E2eOptions options;
    options.scenario = kEnterThenForward;
    std::string why;
    ASSERT_TRUE(session_.Start(options, &why)) << why;
    ASSERT_TRUE(session_.WaitHall("FORWARD ") && IsWindow(session_.Frame())) << Logs();
    HWND frame = session_.Frame();
    const std::string listsBefore = ListTexts(session_);
    ASSERT_NE(listsBefore.find("玩家1002"), std::string::npos) << listsBefore;

    const std::string lookers = Flood(4, 1);
    const std::string details = Flood(7, 2);
    for (const std::string* line : {&lookers, &details}) {
        EXPECT_EQ(FieldOf(*line, "RANDOM", "taken"), "0") << *line;
        EXPECT_EQ(FieldOf(*line, "RANDOM", "failed"), "0") << *line;
    }
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_NORMAL, kE2eWaitMs, &result), 0);
    EXPECT_EQ(ListTexts(session_), listsBefore);
    EXPECT_EQ(ChatText(frame).find(kLookerJoinedText), std::string::npos) << ChatText(frame);
    EXPECT_EQ(Details(session_).windows, 0);
    std::string log = session_.ClientLog();
    EXPECT_LE(DropLines(log), int(kBoundFirstLines)) << log;
    std::printf(
        "[ figures  ] %d random code-4 records: %s ms, %d random code-7 records: %s ms; "
        "%d drop lines\n",
        kFloodRecords, FieldOf(lookers, "RANDOM", "ms").c_str(), kFloodRecords,
        FieldOf(details, "RANDOM", "ms").c_str(), DropLines(log));

    // The hall's records: the looker-on gets a row and a chat line, the
    // details one dialog that the next record refills.
    ASSERT_TRUE(session_.HallControl("looker 1200 1"));
    ASSERT_TRUE(session_.HallControl("details 1002 1"));
    ASSERT_TRUE(session_.HallControl("details 1200 1"));
    EXPECT_NE(ListTexts(session_).find("玩家1200"), std::string::npos) << ListTexts(session_);
    EXPECT_TRUE(WaitChat(frame, std::string("玩家1200") + kLookerJoinedText)) << ChatText(frame);
    DetailsCount shown = Details(session_);
    EXPECT_EQ(shown.windows, 1);
    EXPECT_EQ(E2eSession::ControlText(shown.last, IDC_DETAILS_USER_NAME), "玩家1200");
    EXPECT_TRUE(IsWindowVisible(shown.last));

    // At the end the log has accounted for every dropped record.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(session_.WaitEnd()) << "the client did not end\n" << Logs();
    EXPECT_EQ(LoggedDrops(session_.ClientLog()), 2 * kFloodRecords) << session_.ClientLog();
}

}  // namespace
