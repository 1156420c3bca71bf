// One received chat line made to cost: 16 KB of mark-up in which every byte
// or few begin a piece ('<' alone, colour tags that change at every
// character, face tags), appended to the real rich-edit history (CChatRichEdit
// as the chat pane has it, in a window on the screen) and painted, beside its
// reference appended and painted in the same run, and their ratio: a plain
// line of the same bytes, or for the faces the most faces a player's client
// sends in one line. Then a flood: such lines one after another into one
// history, beside as many reference lines. The goal: no received line costs
// more than kGoalRatio times its reference.
//
// Arguments: the line sizes in bytes (default 16384); --flood=N lines in a
// flood (default 40, 0: none).
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "shell/controls/chat_rich_edit.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

constexpr size_t kDefaultLineBytes = 16384;  // four received lines of 4,000 '<' each
constexpr int kMaxRounds = 5;                // best of, while the rounds stay short
constexpr double kRoundBudgetS = 2.0;        // no further round once the rounds took this long
constexpr int kFloodLines = 40;              // lines of a flood: enough to pass the history's bounds
// A received line costs about what its reference costs; the rest is room for a loaded machine.
constexpr double kGoalRatio = 3.0;
constexpr int kFace = 1;                 // the face the face tags show
constexpr size_t kPlayerTextBytes = 61;  // what a player's client sends at most
// The speech of another player's line, as the chat pane prints a 201210.
const char kSpeechHead[] = " 阿强说：<c=8421440>";
const char kLineEnd[] = "\r\n";

// The chat pane's history: the "RICHEDIT" control, read-only, the chat font,
// the pane's size ceiling, links off, the face folder.
class History {
public:
    History(CWnd* parent, const std::string& faces) {
        edit_.CRichEditCtrl::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, RECT{0, 0, 360, 240},
                                    parent, 1005);
        edit_.SetReadOnly(TRUE);
        edit_.SetMaxTextSize(kChatPaneSizeCeiling);
        edit_.SetChatFont();
        edit_.SetLinksEnabled(FALSE);
        edit_.SetFaceFolder(faces.c_str());
    }
    ~History() {
        if (edit_.m_hWnd) edit_.DestroyWindow();
    }
    // Appends one line and paints the control, as the pane's window would next.
    void Append(const std::string& line) {
        edit_.AppendMarkup(line.c_str());
        ::UpdateWindow(edit_.m_hWnd);
    }
    long Length() const { return edit_.GetTextLength(); }

private:
    CChatRichEdit edit_;
};

// A line of the given size: the speech head, the body repeated, the line end.
std::string Line(size_t bytes, const std::string& unit) {
    std::string line = kSpeechHead;
    size_t body = bytes > line.size() + 2 ? bytes - line.size() - 2 : 0;
    while (line.size() - std::strlen(kSpeechHead) + unit.size() <= body) line += unit;
    while (line.size() - std::strlen(kSpeechHead) < body) line += 'a';
    return line + kLineEnd;
}

// Best time in seconds of fn on a fresh history; fewer rounds when each is long.
double Time(CWnd* parent, const std::string& faces, const std::function<void(History&)>& fn) {
    double best = 1e30, spent = 0;
    for (int r = 0; r < kMaxRounds && spent < kRoundBudgetS; ++r) {
        History history(parent, faces);
        double t0 = Now();
        fn(history);
        double t = Now() - t0;
        best = std::min(best, t);
        spent += t;
    }
    return best;
}

// A received line and the line it is held against.
struct Row {
    const char* name;
    std::string line;
    const char* referenceName;
    std::string reference;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    int floodLines = kFloodLines;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--flood=", 8) == 0)
            floodLines = std::atoi(argv[i] + 8);
        else if (long n = std::strtol(argv[i], nullptr, 10); n > 0)
            sizes.push_back(size_t(n));
    }
    if (sizes.empty()) sizes.push_back(kDefaultLineBytes);

    ::OleInitialize(nullptr);
    if (!InitRichEditLibrary()) {
        std::printf("no rich-edit library\n");
        return 1;
    }
    const std::string faces = FreshTempFolder("mrlk-chat-bench-");
    const std::string facePath = faces + std::to_string(kFace) + ".bmp";
    if (!WriteFaceBmp(facePath, 16, 16, RGB(255, 0, 0), RGB(0, 0, 255))) {
        std::printf("cannot write %s\n", facePath.c_str());
        return 1;
    }
    CWnd* parent = PaneTestParent();
    PumpPaneMessages();

    const std::string faceTag = "<z=" + std::to_string(kFace) + ">";
    std::string playersFaces;  // the most faces the 61 bytes of a player's client hold
    while (playersFaces.size() + faceTag.size() <= kPlayerTextBytes) playersFaces += faceTag;
    std::printf(
        "A received line appended to the chat history (a fresh control each round) and painted, beside\n"
        "its reference appended in the same run; best of up to %d rounds.\n",
        kMaxRounds);
    bool goal = true;
    for (size_t bytes : sizes) {
        const std::string plain = Line(bytes, "abcd ");
        const Row rows[] = {
            {"'<' alone", Line(bytes, "<"), "plain line", plain},
            {"colour at every char", Line(bytes, "<c=255>a<c=65280>b"), "plain line", plain},
            {"face tags", Line(bytes, faceTag), "a player's most faces",
             kSpeechHead + playersFaces + kLineEnd},
        };
        for (int lines : {1, floodLines}) {
            if (lines <= 0) continue;
            if (lines > 1) std::printf("%d lines in a row into one history:\n", lines);
            for (const Row& row : rows) {
                long kept = 0, referenceKept = 0;
                auto run = [&](const std::string& line, long* left) {
                    return Time(parent, faces, [&](History& h) {
                        for (int i = 0; i < lines; ++i) h.Append(line);
                        *left = h.Length();
                    });
                };
                const double reference = run(row.reference, &referenceKept);
                const double t = run(row.line, &kept);
                const double ratio = t / reference;
                goal = goal && ratio <= kGoalRatio;
                std::printf("  %-21s %6zu B %10.2f ms (%5ld chars kept) | %-21s %6zu B %10.2f ms | %6.2fx\n",
                            row.name, row.line.size(), t * 1e3, kept, row.referenceName, row.reference.size(),
                            reference * 1e3, ratio);
            }
        }
    }
    std::printf("goal: every received line within %.1fx its reference: %s\n", kGoalRatio,
                goal ? "met" : "NOT met");
    parent->DestroyWindow();
    RemoveFolderTree(faces);
    return 0;
}
