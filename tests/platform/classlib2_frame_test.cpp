/*
 * Drives the class library's single-document file-new path with a test frame and checks the window
 * tree it builds. TestFrame's OnCreate adds a dialog bar at the top. Its OnCreateClient builds a
 * one-row, two-column static splitter whose right pane is a nested four-row splitter, with a
 * CountingForm in each of the five panes. The fixture registers a template, runs the shell command
 * and reads the new frame back from the static TestFrame::last, which OnCreateClient sets. Helpers
 * compare pane rectangles with spans computed from the splitter's gap and border, so a test sizes
 * the frame before it checks geometry.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "platform/classlib/classlib.h"
#include "platform/classlib/doc_view.h"
#include "platform/classlib/frame_wnd.h"
#include "platform/classlib/form_view.h"
#include "platform/classlib/splitter_wnd.h"
#include "classlib2_test_resources.h"

namespace {

// Splitter geometry of the skinned splitter: gap 5, border 1.
const int kGap = 5;
const int kBorder = 1;
// Ideal width of the outer splitter's left column; the right column takes what is left.
const int kTableWidth = 500;
const int kRowHeights[3] = {36, 140, 168};  // the fourth row takes the rest

// The constructor fixes the splitter, gap and border metrics so pane positions match
// ExpectedSpans. OnDrawSplitter records each piece drawn with a real DC before delegating; calls
// with a null DC are not recorded.
class TestSplitter : public CSplitterWnd {
public:
    TestSplitter() {
        m_cxSplitter = m_cySplitter = kGap;
        m_cxSplitterGap = m_cySplitterGap = kGap;
        m_cxBorder = m_cyBorder = kBorder;
    }
    void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) override {
        if (dc) drawn.push_back(type);
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
    }
    // ESplitType values stored as int; tests cast the enum constants to int to count them.
    std::vector<int> drawn;
};

// Counts OnNewDocument calls in a static shared by all instances and never reset, so a test
// compares it with the value read before it acts.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnNewDocument() override {
        ++newDocuments;
        return CDocument::OnNewDocument();
    }
    static int newDocuments;
};
int TestDoc::newDocuments = 0;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(TestView, CView)

class CountingForm : public CFormView {
    DECLARE_DYNCREATE(CountingForm)
public:
    CountingForm() : CFormView(IDD_C2_FORM) {}
    void OnInitialUpdate() override {
        ++initialUpdates;
        CFormView::OnInitialUpdate();
    }
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_C2_EDIT, m_edit); }
    int initialUpdates = 0;
    CEdit m_edit;
};
IMPLEMENT_DYNCREATE(CountingForm, CFormView)

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    TestSplitter m_outer, m_inner;
    CDialogBar m_bar;
    static TestFrame* last;

    // Stores this in last first so the fixture can find the frame. Any failed step returns FALSE,
    // which aborts creation of the frame.
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
        last = this;
        // Column 0 asks for kTableWidth and column 1 for 0, so column 1 gets the rest of the
        // width.
        if (!m_outer.CreateStatic(this, 1, 2)) return FALSE;
        if (!m_outer.CreateView(0, 0, RUNTIME_CLASS(CountingForm), CSize(kTableWidth, 0), context))
            return FALSE;
        // The inner splitter takes the outer pane ID of row 0, column 1, so the outer splitter
        // treats it as that pane.
        if (!m_inner.CreateStatic(&m_outer, 4, 1, WS_CHILD | WS_VISIBLE, m_outer.IdFromRowCol(0, 1)))
            return FALSE;
        for (int r = 0; r < 4; ++r) {
            // Rows 0 to 2 get their ideal heights; r = 3 gives h = 0, and the last row takes the
            // rest.
            int h = r < 3 ? kRowHeights[r] : 0;
            if (!m_inner.CreateView(r, 0, RUNTIME_CLASS(CountingForm), CSize(0, h), context)) return FALSE;
        }
        return TRUE;
    }

protected:
    // Runs the base OnCreate first; returning -1 cancels creation of the window.
    int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        if (!m_bar.Create(this, IDD_C2_BAR, CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, IDD_C2_BAR)) return -1;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
TestFrame* TestFrame::last = nullptr;
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CRect RectInParent(CWnd* wnd) {
    CRect r;
    ::GetWindowRect(wnd->m_hWnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(wnd->m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

CRect Client(CWnd* wnd) {
    CRect r;
    ::GetClientRect(wnd->m_hWnd, &r);
    return r;
}

// Drains the thread's queue so messages posted during the test are handled before the next test
// starts.
void PumpPending() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// Expected rectangles of count panes along one axis: every pane but the last at its ideal size,
// the last the rest, gap pixels between them, border pixels around them.
std::vector<std::pair<int, int>> ExpectedSpans(const std::vector<int>& ideal, int total) {
    std::vector<std::pair<int, int>> out;
    int pos = kBorder, left = total - 2 * kBorder;
    for (size_t i = 0; i < ideal.size(); ++i) {
        int size = i + 1 == ideal.size() ? left : ideal[i];
        out.push_back({pos, size});
        pos += size + kGap;
        left -= size + kGap;
    }
    return out;
}

// Panes sit inside the splitter, so their rectangles are in its client coordinates. Every column
// must start at the top border and span the client height less both borders.
void ExpectColumns(TestSplitter& s, const std::vector<int>& ideal) {
    CRect client = Client(&s);
    auto spans = ExpectedSpans(ideal, client.Width());
    for (size_t c = 0; c < spans.size(); ++c) {
        CRect r = RectInParent(s.GetPane(0, (int)c));
        EXPECT_EQ(spans[c].first, r.left) << "column " << c;
        EXPECT_EQ(spans[c].second, r.Width()) << "column " << c;
        EXPECT_EQ(kBorder, r.top);
        EXPECT_EQ(client.Height() - 2 * kBorder, r.Height());
    }
}

// Same check along the vertical axis. Every row must span the client width less both borders.
void ExpectRows(TestSplitter& s, const std::vector<int>& ideal) {
    CRect client = Client(&s);
    auto spans = ExpectedSpans(ideal, client.Height());
    for (size_t r = 0; r < spans.size(); ++r) {
        CRect rc = RectInParent(s.GetPane((int)r, 0));
        EXPECT_EQ(spans[r].first, rc.top) << "row " << r;
        EXPECT_EQ(spans[r].second, rc.Height()) << "row " << r;
        EXPECT_EQ(client.Width() - 2 * kBorder, rc.Width());
    }
}

class Classlib2Frame : public ::testing::Test {
protected:
    // The frame is destroyed only if it still exists, because the close test destroys it already.
    // Templates are deleted so each test registers a fresh one.
    void TearDown() override {
        if (frameHwnd && ::IsWindow(frameHwnd)) ::DestroyWindow(frameHwnd);
        AfxDeleteDocTemplates();
    }

    // The file-new road of the shell: a template, a parsed command line forced to FileNew.
    TestFrame* OpenFrame() {
        AfxAddDocTemplate(new CSingleDocTemplate(IDR_C2_FRAME, RUNTIME_CLASS(TestDoc),
                                                 RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        char prog[] = "Mrlk.exe", field[] = "12|34|field";
        char* argv[] = {prog, field};
        AfxParseCommandLine(info, 2, argv);
        EXPECT_EQ(CCommandLineInfo::FileOpen, info.m_nShellCommand);
        info.m_nShellCommand = CCommandLineInfo::FileNew;
        // Cleared so a frame left from an earlier test is never returned.
        TestFrame::last = nullptr;
        if (!AfxProcessShellCommand(info)) return nullptr;
        TestFrame* frame = TestFrame::last;
        if (frame) frameHwnd = frame->m_hWnd;
        return frame;
    }

    HWND frameHwnd = nullptr;
};

TEST_F(Classlib2Frame, FileNewBuildsSplitterFrameAndEveryPaneGetsOneInitialUpdate) {
    int before = TestDoc::newDocuments;
    TestFrame* frame = OpenFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(before + 1, TestDoc::newDocuments);
    EXPECT_TRUE(::IsWindowVisible(frame->m_hWnd));
    char caption[64] = {0};
    ::GetWindowTextA(frame->m_hWnd, caption, sizeof caption);
    EXPECT_NE(nullptr, strstr(caption, "麻将测试")) << caption;

    std::vector<CountingForm*> panes;
    // Index 0 is the outer left column; indexes 1 to 4 are the inner rows, top to bottom.
    panes.push_back(dynamic_cast<CountingForm*>(frame->m_outer.GetPane(0, 0)));
    for (int r = 0; r < 4; ++r) panes.push_back(dynamic_cast<CountingForm*>(frame->m_inner.GetPane(r, 0)));
    for (size_t i = 0; i < panes.size(); ++i) {
        ASSERT_NE(nullptr, panes[i]) << i;
        EXPECT_EQ(1, panes[i]->initialUpdates) << "pane " << i;
        EXPECT_EQ(::GetDlgItem(panes[i]->m_hWnd, IDC_C2_EDIT), panes[i]->m_edit.m_hWnd) << "pane " << i;
        EXPECT_TRUE(panes[i]->GetStyle() & WS_CHILD);
    }
    EXPECT_EQ(frame->m_outer.m_hWnd, ::GetParent(frame->m_inner.m_hWnd));
    // The outer left pane, the first view created, is expected to be the active one.
    EXPECT_EQ(panes[0], frame->GetActiveView());
    CDocument* doc = frame->GetActiveDocument();
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(5, doc->GetViewCount());
    EXPECT_EQ(doc, panes[3]->GetDocument());
}

TEST_F(Classlib2Frame, BarAtTopAndPaneSizesFollowColumnAndRowInfo) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(nullptr, frame);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);

    // the dialog bar: its template's height in pixels, full width, at the top; popup styles gone
    CRect units(0, 0, 300, 20);
    ::MapDialogRect(frame->m_bar.m_hWnd, &units);
    CRect client = Client(frame);
    CRect bar = RectInParent(&frame->m_bar);
    EXPECT_EQ(CRect(0, 0, client.Width(), units.Height()), bar);
    EXPECT_TRUE(frame->m_bar.GetStyle() & WS_CHILD);
    EXPECT_FALSE(frame->m_bar.GetStyle() & WS_CAPTION);
    // The outer splitter fills the client area below the bar.
    EXPECT_EQ(CRect(0, units.Height(), client.Width(), client.Height()), RectInParent(&frame->m_outer));

    ExpectColumns(frame->m_outer, {kTableWidth, 0});
    ExpectRows(frame->m_inner, {kRowHeights[0], kRowHeights[1], kRowHeights[2], 0});

    // New ideal 300 and minimum 10 for column 0, and ideal 60 for inner row 1; the resize that
    // follows lays the panes out again before the checks.
    frame->m_outer.SetColumnInfo(0, 300, 10);
    frame->m_inner.SetRowInfo(1, 60, 0);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectColumns(frame->m_outer, {300, 0});
    ExpectRows(frame->m_inner, {kRowHeights[0], 60, kRowHeights[2], 0});
    int cur = 0, min = 0;
    frame->m_outer.GetColumnInfo(0, cur, min);
    EXPECT_EQ(300, cur);
    EXPECT_EQ(10, min);
}

TEST_F(Classlib2Frame, DraggingABarMovesIt) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(nullptr, frame);
    ::SetWindowPos(frame->m_hWnd, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    HWND outer = frame->m_outer.m_hWnd;
    // Column 0 spans x 1 to 501, so the bar covers 501 to 506 and x = 503 falls inside it.
    int barX = kBorder + kTableWidth + 2;  // inside the vertical bar
    ::SendMessageA(outer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 50));
    ::SendMessageA(outer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 100, 60));
    ::SendMessageA(outer, WM_LBUTTONUP, 0, MAKELPARAM(barX + 100, 60));
    // Moving 100 pixels right grows column 0 from 500 to 600.
    ExpectColumns(frame->m_outer, {kTableWidth + 100, 0});

    // the horizontal bar under the inner row 0, dragged 20 pixels down: row 1 gives them up
    HWND inner = frame->m_inner.m_hWnd;
    // barY = 1 + 36 + 1 = 38, just inside the bar that starts where row 0 ends, at y = 37.
    int barY = kBorder + kRowHeights[0] + 1;
    ::SendMessageA(inner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, barY));
    ::SendMessageA(inner, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, barY + 20));
    ::SendMessageA(inner, WM_LBUTTONUP, 0, MAKELPARAM(30, barY + 20));
    // Row 0 grows to 56 and row 1 shrinks to 120; row 2 is unchanged.
    ExpectRows(frame->m_inner, {kRowHeights[0] + 20, kRowHeights[1] - 20, kRowHeights[2], 0});

    // a click on a pane's area is no drag
    ::SendMessageA(outer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kBorder + 10, 50));
    ::SendMessageA(outer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(kBorder + 200, 50));
    ::SendMessageA(outer, WM_LBUTTONUP, 0, MAKELPARAM(kBorder + 200, 50));
    // x = 11 lies in column 0 rather than on the bar, so the widths stay as the first drag left
    // them.
    ExpectColumns(frame->m_outer, {kTableWidth + 100, 0});
}

TEST_F(Classlib2Frame, BarsAndBordersAreDrawnThroughTheHook) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(nullptr, frame);
    frame->m_inner.drawn.clear();
    ::RedrawWindow(frame->m_inner.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    auto& d = frame->m_inner.drawn;
    // Four stacked rows have three bars between them and one border around each pane.
    EXPECT_EQ(3, std::count(d.begin(), d.end(), (int)CSplitterWnd::splitBar));
    EXPECT_EQ(4, std::count(d.begin(), d.end(), (int)CSplitterWnd::splitBorder));
}

TEST_F(Classlib2Frame, CloseDestroysFrameAndDocument) {
    TestFrame* frame = OpenFrame();
    ASSERT_NE(nullptr, frame);
    // The fixture registered only one template, so it is index 0.
    CDocTemplate* t = AfxGetDocTemplate(0);
    POSITION pos = t->GetFirstDocPosition();
    EXPECT_NE(nullptr, t->GetNextDoc(pos));
    ::SendMessageA(frameHwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(frameHwnd));
    EXPECT_EQ(nullptr, t->GetFirstDocPosition());
    PumpPending();
}

}  // namespace
