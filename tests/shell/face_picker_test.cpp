// The face picker over face folders made by code: which files become faces,
// the grid and the popup size, the tooltips from face.ini, the chosen face
// sent to the owner, hiding, and a folder with more faces than buttons.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "shell/controls/chat_messages.h"
#include "shell/controls/face_picker.h"
#include "shell/controls/hyperlink.h"
#include "tests/fixtures/temp_folder.h"
#include "tests/shell/chat_fixtures.h"
#include "tests/shell/table_view_fixture.h"

namespace {

// The owner: keeps the faces it is sent.
class FaceOwner : public CWnd {
public:
    // The wParam of each WM_CHAT_FACE in arrival order; the tests compare it with the face numbers
    // they clicked.
    std::vector<WPARAM> faces;
    bool Make() {
        const char* cls = AfxRegisterWndClass(0);
        return CreateEx(0, cls, "", WS_CHILD, CRect(0, 0, 10, 10), PaneTestParent(), 0) != FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only WM_CHAT_FACE is recorded and answered with 0. Every other message takes CWnd's
        // usual path, so the window still creates and destroys normally.
        if (message == WM_CHAT_FACE) {
            faces.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FacePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new folder, so faces written by one test never show up in the next.
        folder_ = FreshTempFolder("mrlk-face-picker-");
        ASSERT_TRUE(owner_.Make());
    }
    void TearDown() override {
        // The picker goes first, while the owner it was given through SetOwner still has its
        // window. The folder is removed last, after both windows are gone.
        if (picker_) {
            delete picker_;
            picker_ = nullptr;
        }
        owner_.DestroyWindow();
        RemoveFolderTree(folder_);
    }
    void Face(const std::string& name, COLORREF colour = RGB(255, 200, 0)) {
        // Writes a 20×20 bitmap in the given colour and black. As with any gtest ASSERT in a
        // helper, a failure ends only this helper, not the calling test.
        ASSERT_TRUE(WriteFaceBmp(folder_ + name, 20, 20, colour, RGB(0, 0, 0)));
    }
    CFacePicker& Make(const std::string& folder) {
        // Kept in picker_ so that TearDown deletes it. A test that makes a second picker deletes
        // the first itself.
        picker_ = new CFacePicker;
        picker_->SetOwner(&owner_);
        picker_->SetFolder(folder.c_str());
        const char* cls = AfxRegisterWndClass(0);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function returning a
        // reference. A failed creation is reported and the test goes on.
        EXPECT_TRUE(picker_->CreateEx(0, cls, "", 0xC0880000, CRect(0, 0, 0, 0), PaneTestParent(), 0));
        return *picker_;
    }
    std::set<int> ButtonIds() {
        // Looks at direct children only, each by its control id. The set drops order and repeated
        // ids, so two buttons sharing an id count once.
        std::set<int> ids;
        for (HWND child = ::GetWindow(picker_->m_hWnd, GW_CHILD); child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            ids.insert(::GetDlgCtrlID(child));
        return ids;
    }

    std::string folder_;
    FaceOwner owner_;
    CFacePicker* picker_ = nullptr;
};

// Names tried are 1 to 9, 007, 0, smile, 300, and 12 holding text. The nine, 007 and 300 are kept,
// eleven faces in all; 0, smile and the text file are passed over.
TEST_F(FacePickerTest, FilesNamedByAPositiveNumberBecomeFacesInAGridOfTen) {
    for (int n = 1; n <= 9; ++n) Face(std::to_string(n) + ".bmp");
    Face("007.bmp");    // face 7 a second time
    Face("0.bmp");      // passed over
    Face("smile.bmp");  // passed over
    Face("300.bmp");    // a button, but outside the command range
    {
        FILE* f = std::fopen((folder_ + "12.bmp").c_str(), "wb");  // not a bitmap: passed over
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    WriteFaceRemark(folder_, 3, "大笑");
    WriteFaceRemark(folder_, 300, "三百");
    CFacePicker& picker = Make(folder_);
    EXPECT_EQ(picker.GetFaceCount(), 11);
    // Each row holds ten 24-pixel cells, so the width is 10 × 24 = 240. Eleven faces need two
    // rows, so the height is 2 × 24 = 48.
    EXPECT_EQ(picker.GetPopupSize(), CSize(240, 48));
    // 007 gets id 7 like 7.bmp, so eleven buttons yield ten distinct ids.
    EXPECT_EQ(ButtonIds(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 300}));
    // the eleventh face alone at the left of the second row
    CRect r;
    ::GetWindowRect(picker.Button(10).m_hWnd, &r);
    ::MapWindowPoints(nullptr, picker.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Index 10 is row 1, column 0, after mapping the screen rectangle into the picker's client
    // coordinates. That gives x from 0 to 24 and y from 24 to 48.
    EXPECT_EQ(r, CRect(0, 24, 24, 48));
    ::GetWindowRect(picker.Button(9).m_hWnd, &r);
    ::MapWindowPoints(nullptr, picker.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Index 9 closes the first row: x runs from 9 × 24 = 216 to 240.
    EXPECT_EQ(r, CRect(216, 0, 240, 24));
    // white behind a face, black while hot; the tooltip from face.ini
    for (int i = 0; i < picker.GetFaceCount(); ++i) {
        CImageButton& button = picker.Button(i);
        // Both start at 1, which is neither black nor white, so a GetColor that wrote nothing
        // fails the checks below.
        COLORREF hot = 1, normal = 1;
        button.GetColor(CImageButton::kBackHot, &hot);
        button.GetColor(CImageButton::kBackNormal, &normal);
        EXPECT_EQ(hot, RGB(0, 0, 0));
        EXPECT_EQ(normal, RGB(255, 255, 255));
        EXPECT_NE(button.GetHotIcon(), nullptr);
        int id = button.GetDlgCtrlID();
        char tip[80] = {};
        TOOLINFOA ti = {};
        ti.cbSize = TTTOOLINFOA_V2_SIZE;
        ti.hwnd = button.m_hWnd;
        ti.uId = 1;
        ti.lpszText = tip;
        ::SendMessageA(button.Tooltip().m_hWnd, TTM_GETTEXTA, sizeof tip, reinterpret_cast<LPARAM>(&ti));
        // Only faces 3 and 300 have remarks in face.ini, so only their tips are checked. 300 gets
        // its remark even though it lies outside the command range.
        if (id == 3) {
            EXPECT_STREQ(tip, "大笑");
        }
        if (id == 300) {
            EXPECT_STREQ(tip, "三百");
        }
    }
    // One image per face, the duplicate 7 included, which makes eleven.
    EXPECT_EQ(picker.Images().GetImageCount(), 11);
}

TEST_F(FacePickerTest, AChosenFaceHidesThePickerAndGoesToTheOwner) {
    Face("5.bmp");
    Face("300.bmp");
    CFacePicker& picker = Make(folder_);
    CSize size = picker.GetPopupSize();
    ::SetWindowPos(picker.m_hWnd, nullptr, 100, 100, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    picker.ShowWindow(SW_SHOWNA);
    ::SendMessageA(picker.m_hWnd, WM_COMMAND, MAKEWPARAM(5, BN_CLICKED), 0);
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_EQ(owner_.faces, std::vector<WPARAM>{5});
    // outside 1..256 nothing is sent
    ::SendMessageA(picker.m_hWnd, WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), 0);
    EXPECT_EQ(owner_.faces.size(), 1u);
    // losing the focus with the cursor outside hides it
    picker.ShowWindow(SW_SHOWNA);
    CRect r;
    picker.GetWindowRect(&r);
    ::SetCursorPos(r.right + 50, r.bottom + 50);
    ::SendMessageA(picker.m_hWnd, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_EQ(owner_.faces.size(), 1u);
    // with the cursor inside it stays
    picker.ShowWindow(SW_SHOWNA);
    ::SetCursorPos(r.left + 3, r.top + 3);
    ::SendMessageA(picker.m_hWnd, WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(picker.IsWindowVisible());
}

TEST_F(FacePickerTest, NoFolderOrNoFacesGivesAnEmptyPicker) {
    CFacePicker& missing = Make("C:\\no\\such\\face\\folder\\");
    EXPECT_EQ(missing.GetFaceCount(), 0);
    EXPECT_EQ(missing.GetPopupSize(), CSize(0, 0));
    // The first picker is deleted before the second Make overwrites picker_.
    delete picker_;
    picker_ = nullptr;
    CFacePicker& empty = Make(folder_);
    EXPECT_EQ(empty.GetFaceCount(), 0);
    EXPECT_EQ(empty.GetPopupSize(), CSize(0, 0));
}

TEST_F(FacePickerTest, NeverMoreFacesThanButtons) {
    // one bitmap under 300 names: the picker stops at its 256 buttons
    std::string first = folder_ + "1.bmp";
    ASSERT_TRUE(WriteFaceBmp(first, 20, 20, RGB(10, 20, 30), RGB(0, 0, 0)));
    for (int n = 2; n <= 300; ++n)
        ::CopyFileA(first.c_str(), (folder_ + std::to_string(n) + ".bmp").c_str(), FALSE);
    CFacePicker& picker = Make(folder_);
    EXPECT_EQ(picker.GetFaceCount(), kMaxFaceButtons);
    // 256 faces at ten a row need 26 rows (25 full, 6 in the last), so the height is 26 × 24 =
    // 624.
    EXPECT_EQ(picker.GetPopupSize(), CSize(240, 26 * 24));
    EXPECT_EQ(ButtonIds().size(), size_t(kMaxFaceButtons));
}

TEST_F(FacePickerTest, ABigFacePictureIsFittedToOneImage) {
    // This picture is 48 pixels wide, more than the usual 20. The image count still equals the
    // face count of two, so the wide picture makes exactly one image.
    ASSERT_TRUE(WriteFaceBmp(folder_ + "4.bmp", 48, 20, RGB(0, 0, 255), RGB(0, 0, 0)));
    Face("6.bmp");
    CFacePicker& picker = Make(folder_);
    EXPECT_EQ(picker.GetFaceCount(), 2);
    EXPECT_EQ(picker.Images().GetImageCount(), 2);
}

// ---- the hyperlink label

class LinkDialogHost : public CWnd {
public:
    // Counts only STN_CLICKED from control 61, the label below, then passes every command on.
    int clicks = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 61 && HIWORD(wParam) == STN_CLICKED) ++clicks;
        return CWnd::OnCommand(wParam, lParam);
    }
};

TEST(HyperLink, ALabelTurnsHoverColouredUnderTheMouseAndTellsItsParentOfClicks) {
    LinkDialogHost host;
    const char* cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(
        host.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(300, 300, 500, 360), PaneTestParent(), 0));
    // a static made without SS_NOTIFY, bound as a dialog binds it
    HWND label = ::CreateWindowExA(0, "STATIC", "同意", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, host.m_hWnd,
                                   reinterpret_cast<HMENU>(61), nullptr, nullptr);
    CHyperLink link;
    ASSERT_TRUE(link.SubclassWindow(label));
    EXPECT_NE(link.GetStyle() & SS_NOTIFY, 0u);
    EXPECT_STREQ(link.GetTipText(), "同意");
    EXPECT_NE(link.GetCursorHandle(), nullptr);
    EXPECT_EQ(link.GetTextColour(), kHyperLinkColour);

    ::SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(link.IsHovered());
    EXPECT_EQ(::GetCapture(), label);
    EXPECT_EQ(link.GetTextColour(), ::GetSysColor(COLOR_HIGHLIGHT));
    ::SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_FALSE(link.IsHovered());
    EXPECT_NE(::GetCapture(), label);
    EXPECT_EQ(link.GetTextColour(), kHyperLinkColour);

    // link and visited black, hover white
    link.SetLinkColours(0, 0, 0xFFFFFF);
    EXPECT_EQ(link.GetTextColour(), 0u);
    ::SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(link.GetTextColour(), 0xFFFFFFu);
    ::ReleaseCapture();

    // the reflected colour: transparent, the hollow brush
    HDC dc = ::GetDC(label);
    // The message is sent to the parent, and the label's reflected answer is the hollow stock
    // brush. The DC's background mode is also set to transparent.
    HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageA(
        host.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    EXPECT_EQ(brush, static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
    ::ReleaseDC(label, dc);

    // a click reaches the parent as STN_CLICKED
    ::SendMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(host.clicks, 1);
    // a null cursor: the class's normal cursor
    link.SetCursorHandle(nullptr);
    EXPECT_EQ(link.GetCursorHandle(), nullptr);
    link.DestroyWindow();
    host.DestroyWindow();
}

}  // namespace
