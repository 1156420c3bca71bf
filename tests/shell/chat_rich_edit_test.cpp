// The chat history control under Wine: mark-up into formatted runs read back
// from the control, faces as static OLE pictures that are drawn, the OLE
// failure caught at the insertion, link records and clickable links (EN_LINK),
// and the history scrolled to its end.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "shell/controls/chat_rich_edit.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// Forwards everything to the control's own OLE interface except InsertObject, which fails.
class FailingOle final : public IRichEditOle {
public:
    explicit FailingOle(IRichEditOle* real) : real_(real) {}
    ~FailingOle() { real_->Release(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return real_->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        long left = --refs_;
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP GetClientSite(LPOLECLIENTSITE* site) override { return real_->GetClientSite(site); }
    STDMETHODIMP_(LONG) GetObjectCount() override { return real_->GetObjectCount(); }
    STDMETHODIMP_(LONG) GetLinkCount() override { return real_->GetLinkCount(); }
    STDMETHODIMP GetObject(LONG i, REOBJECT* o, DWORD f) override { return real_->GetObject(i, o, f); }
    STDMETHODIMP InsertObject(REOBJECT*) override {
        ++insertCalls;
        return E_FAIL;
    }
    STDMETHODIMP ConvertObject(LONG i, REFCLSID c, LPCSTR t) override {
        return real_->ConvertObject(i, c, t);
    }
    STDMETHODIMP ActivateAs(REFCLSID a, REFCLSID b) override { return real_->ActivateAs(a, b); }
    STDMETHODIMP SetHostNames(LPCSTR a, LPCSTR b) override { return real_->SetHostNames(a, b); }
    STDMETHODIMP SetLinkAvailable(LONG i, WINBOOL a) override { return real_->SetLinkAvailable(i, a); }
    STDMETHODIMP SetDvaspect(LONG i, DWORD a) override { return real_->SetDvaspect(i, a); }
    STDMETHODIMP HandsOffStorage(LONG i) override { return real_->HandsOffStorage(i); }
    STDMETHODIMP SaveCompleted(LONG i, LPSTORAGE s) override { return real_->SaveCompleted(i, s); }
    STDMETHODIMP InPlaceDeactivate() override { return real_->InPlaceDeactivate(); }
    STDMETHODIMP ContextSensitiveHelp(WINBOOL a) override { return real_->ContextSensitiveHelp(a); }
    STDMETHODIMP GetClipboardData(CHARRANGE* r, DWORD a, LPDATAOBJECT* d) override {
        return real_->GetClipboardData(r, a, d);
    }
    STDMETHODIMP ImportDataObject(LPDATAOBJECT d, CLIPFORMAT c, HGLOBAL g) override {
        return real_->ImportDataObject(d, c, g);
    }

    static int insertCalls;

private:
    IRichEditOle* real_;
    long refs_ = 1;
};
int FailingOle::insertCalls = 0;

class FailingHistory : public CChatRichEdit {
protected:
    IRichEditOle* GetOleInterface() override {
        IRichEditOle* real = CChatRichEdit::GetOleInterface();
        return real ? new FailingOle(real) : nullptr;
    }
};

// Counts the insertions (EM_REPLACESEL) and selection formats that reach the
// control's window procedure while it lives.
class EditCalls {
public:
    explicit EditCalls(HWND window) : window_(window) {
        replaces = formats = 0;
        next_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~EditCalls() { ::SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next_)); }
    static int replaces, formats;

private:
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == EM_REPLACESEL) ++replaces;
        if (m == EM_SETCHARFORMAT && (wp & SCF_SELECTION)) ++formats;
        return ::CallWindowProcA(next_, w, m, wp, lp);
    }
    HWND window_;
    static WNDPROC next_;
};
int EditCalls::replaces = 0;
int EditCalls::formats = 0;
WNDPROC EditCalls::next_ = nullptr;

class ChatRichEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::OleInitialize(nullptr); }
    void SetUp() override {
        ASSERT_TRUE(InitRichEditLibrary());
        folder_ = FreshTempFolder("mrlk-chat-faces-");
        ASSERT_TRUE(WriteFaceBmp(folder_ + "7.bmp", 16, 16, RGB(255, 0, 0), RGB(0, 0, 255)));
        ASSERT_TRUE(WriteFaceBmp(folder_ + "123.bmp", 20, 20, RGB(0, 200, 0), RGB(0, 0, 0)));
        ASSERT_TRUE(host_.Make(PaneTestParent(), RECT{0, 0, 420, 300}));
    }
    void TearDown() override {
        if (history_ && history_->m_hWnd) history_->DestroyWindow();
        delete history_;
        host_.DestroyWindow();
        RemoveFolderTree(folder_);
    }
    // The control as the chat pane has it: the "RICHEDIT" class, read-only, the chat font.
    CChatRichEdit* Make(CChatRichEdit* history, const RECT& r = RECT{0, 0, 400, 280}) {
        history_ = history;
        EXPECT_TRUE(history->CRichEditCtrl::Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, r,
                                                   &host_, 1005));
        history->SetReadOnly(TRUE);
        history->SetMaxTextSize(kChatPaneSizeCeiling);
        history->SetChatFont();
        history->SetLinksEnabled(FALSE);
        history->SetFaceFolder(folder_.c_str());
        return history;
    }
    CString Text() {
        CString text;
        history_->GetTextRange(0, -1, text);
        return text;
    }
    // The character format of the character at position p.
    CHARFORMATA FormatAt(long p) {
        history_->SetSel(p, p + 1);
        CHARFORMATA cf = {};
        history_->GetSelectionCharFormat(cf);
        return cf;
    }
    static std::wstring Wide(const char* text) {
        int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        std::wstring out(size_t(n > 0 ? n : 1), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
        out.resize(out.size() - 1);
        return out;
    }
    // The character position of a text in the history (the control counts characters).
    long Find(const char* what) {
        std::wstring wide = Wide(Text());
        // the control ends a paragraph with "\r" alone
        for (auto& c : wide)
            if (c == L'\n') c = L'\r';
        std::wstring needle = Wide(what);
        size_t at = wide.find(needle);
        return at == std::wstring::npos ? -1 : long(at);
    }
    LONG Objects() {
        IRichEditOle* ole = history_->GetIRichEditOle();
        if (!ole) return -1;
        LONG n = ole->GetObjectCount();
        ole->Release();
        return n;
    }

    std::string folder_;
    NotifyRecorder host_;
    CChatRichEdit* history_ = nullptr;
};

TEST_F(ChatRichEditTest, ColouredRunsAreReadBackFromTheControl) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    h->AppendMarkup(" 欢迎<c=255>红色<>黑色\r\n");
    EXPECT_NE(Find(" 欢迎红色黑色"), -1) << Text().GetString();
    CHARFORMATA red = FormatAt(Find("红色"));
    CHARFORMATA black = FormatAt(Find("黑色"));
    EXPECT_EQ(red.crTextColor, COLORREF(255));
    EXPECT_EQ(black.crTextColor, COLORREF(0));
    EXPECT_EQ(red.yHeight, 180);
    EXPECT_EQ(red.dwEffects & (CFE_BOLD | CFE_LINK), 0u);

    // a '<' that no '>' follows in its piece is text; sizes are held to the ceiling; bold
    h->AppendMarkup("a<b c<s=5000,c=16711680,e=b>大<>\r\n");
    EXPECT_NE(Find("a<b c大"), -1) << Text().GetString();
    CHARFORMATA big = FormatAt(Find("大"));
    EXPECT_EQ(big.yHeight, 300);
    EXPECT_EQ(big.crTextColor, COLORREF(0xFF0000));
    EXPECT_NE(big.dwEffects & CFE_BOLD, 0u);

    // the empty tag alone and an empty text append nothing
    long before = h->GetTextLength();
    h->AppendMarkup("<>");
    h->AppendMarkup("");
    EXPECT_EQ(h->GetTextLength(), before);
}

TEST_F(ChatRichEditTest, AFaceIsAStaticOlePictureThatIsDrawn) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    h->AppendMarkup(" 甲说：<c=8421440><><z=7>\r\n");
    ASSERT_EQ(Objects(), 1);
    IRichEditOle* ole = h->GetIRichEditOle();
    ASSERT_NE(ole, nullptr);
    REOBJECT object = {};
    object.cbStruct = sizeof object;
    ASSERT_EQ(ole->GetObject(0, &object, REO_GETOBJ_POLEOBJ), S_OK);
    EXPECT_EQ(object.clsid.Data1, 0x316u);  // the static picture
    if (object.poleobj) object.poleobj->Release();
    ole->Release();
    EXPECT_EQ(CImageDataObject::LiveCount(), 0);  // the picture holds a copy: no data object is left

    // drawn: the face's red square is on the screen
    ::UpdateWindow(h->m_hWnd);
    ::RedrawWindow(h->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    int w = 0, height = 0;
    auto pixels = ClientPixels(h->m_hWnd, &w, &height);
    EXPECT_GE(CountPixels(pixels, RGB(255, 0, 0)), 100) << "the face is not drawn";
    EXPECT_GE(CountPixels(pixels, RGB(0, 0, 255)), 20) << "the face's frame is not drawn";

    // three characters of "z=" are read: 1234 is face 123; a missing face inserts nothing
    h->AppendMarkup("<z=1234>后<z=8>文\r\n");
    EXPECT_EQ(Objects(), 2);
    EXPECT_NE(Find("后文"), -1) << Text().GetString();
    EXPECT_EQ(h->GetPictureFailures(), 0);
}

TEST_F(ChatRichEditTest, AFaceFolderThatIsMissingGivesNoFaces) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    h->SetFaceFolder("C:\\no\\such\\folder\\");
    h->AppendMarkup("甲<z=7>乙\r\n");
    EXPECT_EQ(Objects(), 0);
    EXPECT_NE(Find("甲乙"), -1);
    EXPECT_FALSE(h->InsertFace(7));
}

TEST_F(ChatRichEditTest, ThePicturesOleFailureIsCaughtAtTheInsertion) {
    FailingOle::insertCalls = 0;
    CChatRichEdit* h = Make(new FailingHistory);
    long liveBefore = CImageDataObject::LiveCount();
    // through the window procedure, as the pane appends
    ::SendMessageA(h->m_hWnd, WM_SETREDRAW, TRUE, 0);
    h->AppendMarkup("前<z=7>后\r\n");
    EXPECT_EQ(FailingOle::insertCalls, 1);
    EXPECT_EQ(h->GetPictureFailures(), 1);
    EXPECT_EQ(Objects(), 0);
    // the rest of the text is still appended, the data object and its bitmap are gone
    EXPECT_NE(Find("前后"), -1) << Text().GetString();
    EXPECT_EQ(CImageDataObject::LiveCount(), liveBefore);
    // a null interface throws inside the insertion and is caught there too
    EXPECT_THROW(CImageDataObject::InsertPicture(nullptr, ::CreateBitmap(4, 4, 1, 32, nullptr)),
                 COleException);
    EXPECT_EQ(CImageDataObject::LiveCount(), liveBefore);
}

TEST_F(ChatRichEditTest, LinksAreRecordedAndClickable) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    // a link effect in a line appended without links does nothing
    h->AppendMarkup("<e=l,l=http://127.0.0.1/a>不是链接\r\n");
    EXPECT_EQ(h->GetLinkRecordCount(), 0u);
    EXPECT_EQ(FormatAt(Find("不是链接")).dwEffects & CFE_LINK, 0u);

    // with links on, as the pane's AppendWithLinks does
    h->SetMaxTextSize(kChatLinkSizeCeiling);
    h->SetLinksEnabled(TRUE);
    h->SetEventMask(h->GetEventMask() | ENM_LINK);
    h->AppendMarkup("请看<c=255,e=lu,l=http://127.0.0.1/page?x=1>公告页面<>。\r\n");
    h->AppendMarkup("<e=l>http://127.0.0.1/plain\r\n");
    h->SetLinksEnabled(FALSE);
    EXPECT_EQ(h->GetLinkRecordCount(), 2u);
    CString target;
    int32_t sign = 5;
    ASSERT_TRUE(h->FindLink("公告页面", &target, &sign));
    EXPECT_STREQ(target, "http://127.0.0.1/page?x=1");
    EXPECT_EQ(sign, 0);
    // a link without "l=" keeps an empty target: a click opens the text itself
    ASSERT_TRUE(h->FindLink("http://127.0.0.1/plain\r\n", &target, &sign));
    EXPECT_STREQ(target, "");
    EXPECT_FALSE(h->FindLink("请看", &target, &sign));
    // two links with the same text: the later record wins
    h->SetLinksEnabled(TRUE);
    h->AppendMarkup("<e=lp,l=http://127.0.0.1/second>公告页面<>\r\n");
    h->SetLinksEnabled(FALSE);
    ASSERT_TRUE(h->FindLink("公告页面", &target, &sign));
    EXPECT_STREQ(target, "http://127.0.0.1/second");
    EXPECT_EQ(sign, 1);

    long at = Find("公告页面");
    CHARFORMATA link = FormatAt(at);
    EXPECT_NE(link.dwEffects & CFE_LINK, 0u);
    EXPECT_EQ(link.crTextColor, COLORREF(255));

    // a click on the link's text reaches the parent as EN_LINK with the link's range
    h->SetSel(0, 0);
    CPoint p = h->PosFromChar(UINT(at + 1));
    host_.links.clear();
    ::SendMessageA(h->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x + 2, p.y + 4));
    ::SendMessageA(h->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x + 2, p.y + 4));
    bool down = false;
    for (const auto& l : host_.links)
        if (l.message == WM_LBUTTONDOWN) {
            down = true;
            EXPECT_EQ(l.range.cpMin, at);
            EXPECT_EQ(l.range.cpMax, at + 4);
        }
    EXPECT_TRUE(down) << "no EN_LINK for the click (" << host_.links.size() << " link notifications)";
}

TEST_F(ChatRichEditTest, TheHistoryIsScrolledToItsEnd) {
    CChatRichEdit* h = Make(new CChatRichEdit, RECT{0, 0, 300, 80});
    for (int i = 0; i < 40; ++i) {
        CString line;
        line.Format("<c=%d>第%d行\r\n", i * 1000, i);
        h->AppendMarkup(line);
    }
    EXPECT_GT(h->GetFirstVisibleLine(), 20);
    SCROLLINFO info = {sizeof info, SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(h->m_hWnd, SB_VERT, &info));
    EXPECT_GE(info.nPos + int(info.nPage), info.nMax - 1);
    // the last line is on the screen
    CPoint last = h->PosFromChar(UINT(Find("第39行")));
    CRect client;
    h->GetClientRect(&client);
    EXPECT_GE(last.y, 0);
    EXPECT_LT(last.y, client.bottom);
}

// A received line made to cost (16 KB in which every byte or few begins a
// piece) is appended as a bounded number of insertions, and the line after
// it arrives whole, on a line of its own, in its colour.
TEST_F(ChatRichEditTest, AHostileLineIsBoundedAndTheNextLineArrives) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    const std::string head = " 阿强说：<c=8421440>";
    auto flood = [&](const std::string& unit) {
        std::string body;
        while (body.size() < 16384) body += unit;
        return head + body + "\r\n";
    };
    const struct {
        const char* what;
        std::string line;
        int insertions;  // at most; neighbouring pieces of one format are one insertion
        LONG pictures;
    } cases[] = {
        // every '<' a piece in the control's format, as the name: one run, then the line end
        {"'<' alone", flood("<"), 2, 0},
        // the name and kChatTextRuns - 1 runs of one character each, then the line end
        {"a colour at every character", flood("<c=255>a<c=65280>b"), int(kChatTextRuns) + 1, 0},
        // the name, then kChatTextFaces faces (pictures, not insertions), then the line end
        {"face tags", flood("<z=7>"), 2, LONG(kChatTextFaces)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        long before = h->GetCharCount();
        LONG picturesBefore = Objects();
        {
            EditCalls calls(h->m_hWnd);
            h->AppendMarkup(c.line.c_str());
            EXPECT_GE(calls.replaces, 1);
            EXPECT_LE(calls.replaces, c.insertions);
            EXPECT_LE(calls.formats, c.insertions);
        }
        EXPECT_EQ(Objects() - picturesBefore, c.pictures);
        EXPECT_LE(h->GetCharCount() - before, long(kChatTextBytes) + 2);
        // the next line
        CString next;
        next.Format(" 阿强说：<c=8421440>你好%d\r\n", ++n);
        h->AppendMarkup(next);
        CString shown;
        shown.Format("\r\r 阿强说：你好%d\r\r", n);  // (Find's form of "\r\n")
        long at = Find(shown);
        ASSERT_NE(at, -1) << Text().Right(200).GetString();
        EXPECT_EQ(FormatAt(at + 7).crTextColor, COLORREF(0x808040));
        EXPECT_EQ(at + long(Wide(shown).size()), h->GetCharCount()) << "not the history's last line";
    }
}

// Lines numbered "第0001行" on, every fifth with a face: the history stays
// within kChatHistoryChars, it begins with a whole line (also where a line
// came in two texts), it holds the newest lines without a gap, and the faces
// of exactly those lines.
TEST_F(ChatRichEditTest, TheHistoryKeepsItsNewestWholeLinesAndTheirFaces) {
    CChatRichEdit* h = Make(new CChatRichEdit);
    const std::string filler(300, 'x');
    const int lines = 2 * kChatHistoryChars / 300;
    for (int i = 1; i <= lines; ++i) {
        // each line in two texts, as a system line and its continuation: only the second ends the line
        char head[400], rest[40];
        std::snprintf(head, sizeof head, "<c=%d>第%04d行%s", i, i, filler.c_str());
        std::snprintf(rest, sizeof rest, "<c=%d>。%s\r\n", i, i % 5 ? "" : "<z=7>");
        h->AppendMarkup(head);
        h->AppendMarkup(rest);
        ASSERT_LE(h->GetCharCount(), kChatHistoryChars) << "line " << i;
    }
    EXPECT_GT(h->GetCharCount(), kChatHistoryKeepChars / 2);
    CString text = Text();
    EXPECT_EQ(text.Find("第"), 0) << text.Left(40).GetString();
    int first = 0;
    for (int i = 1; i <= lines && !first; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "第%04d行", i);
        if (text.Find(number) >= 0) first = i;
    }
    ASSERT_GT(first, 1);
    LONG faces = 0;
    for (int i = first; i <= lines; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "第%04d行", i);
        EXPECT_GE(text.Find(number), 0) << "line " << i << " is missing";
        faces += i % 5 == 0;
    }
    EXPECT_EQ(Objects(), faces);
    EXPECT_EQ(h->GetPictureCount(), faces);
    // the kept lines keep their formats
    char number[16];
    std::snprintf(number, sizeof number, "第%04d行", first);
    EXPECT_EQ(FormatAt(Find(number)).crTextColor, COLORREF(first));
    // and the history still takes a line
    h->AppendMarkup("<c=255>最后一行\r\n");
    EXPECT_NE(Find("最后一行"), -1);
}

// Lines that make many runs, or many pictures: the history keeps at most
// kChatHistoryRuns runs and kChatHistoryPictures pictures, those of its whole
// newest lines, and drops down to the kept sizes at once.
TEST_F(ChatRichEditTest, TheHistoryKeepsAtMostItsRunsAndPictures) {
    const struct {
        const char* what;
        const char* unit;
        int units;
        long runs;      // of a line, by the rule: one per format change or face
        long pictures;  // of a line
        long chars;     // of a line: a face is one, "行1001" five, the line break two
        long bound, kept;
    } cases[] = {
        // 30 colour runs, then the number in the plain format
        {"runs", "<c=1>a<c=2>b", 15, 31, 0, 37, kChatHistoryRuns, kChatHistoryKeepRuns},
        // 8 faces, the last one's run carrying the number (the faces' format is the plain one)
        {"pictures", "<z=7>", 8, 8, 8, 15, kChatHistoryPictures, kChatHistoryKeepPictures},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (history_) {
            history_->DestroyWindow();
            delete history_;
        }
        CChatRichEdit* h = Make(new CChatRichEdit);
        const long perLine = c.pictures ? c.pictures : c.runs;
        const int lines = int(3 * c.bound / perLine);
        for (int i = 1; i <= lines; ++i) {
            std::string line;
            for (int u = 0; u < c.units; ++u) line += c.unit;
            line += "<>行" + std::to_string(1000 + i) + "\r\n";
            h->AppendMarkup(line.c_str());
            ASSERT_LE(Objects(), kChatHistoryPictures) << "line " << i;
        }
        CString text = Text();
        int first = 0;
        for (int i = lines; i >= 1 && text.Find(("行" + std::to_string(1000 + i)).c_str()) >= 0; --i)
            first = i;
        ASSERT_GT(first, 1);
        for (int i = 1; i < first; ++i)
            EXPECT_LT(text.Find(("行" + std::to_string(1000 + i)).c_str()), 0) << "line " << i << " is left";
        const long kept = lines - first + 1;
        EXPECT_LE(kept * perLine, c.bound);
        EXPECT_GT(kept * perLine, c.kept - perLine);
        EXPECT_EQ(Objects(), LONG(kept * c.pictures));
        // whole lines only: the characters of the kept lines, no more
        EXPECT_EQ(h->GetCharCount(), kept * c.chars) << text.Left(40).GetString();
    }
    EXPECT_EQ(CImageDataObject::LiveCount(), 0);
}

}  // namespace
