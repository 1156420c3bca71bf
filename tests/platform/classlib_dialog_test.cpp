#include <gtest/gtest.h>
#include <string>
#include "platform/classlib/classlib.h"
#include "classlib_test_resources.h"

namespace {

const UINT WM_TEST_FINISH = WM_APP + 30;  // posted by OnInitDialog: read the state, then end with IDOK

class KeyCountingEdit : public CEdit {
public:
    int keys = 0;
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) ++keys;
        return CEdit::PreTranslateMessage(msg);
    }
};

class TestDialog : public CDialog {
public:
    TestDialog() : CDialog(IDD_CLASSLIB_TEST) {}
    KeyCountingEdit m_name;
    CButton m_check;
    CString m_nameText;
    int m_checked = 0;
    bool m_initRan = false;
    bool m_autoFinish = false;
    CString m_caption, m_label;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_CLASSLIB_NAME, m_name);
        DDX_Control(dx, IDC_CLASSLIB_CHECK, m_check);
        DDX_Text(dx, IDC_CLASSLIB_NAME, m_nameText);
        DDX_Check(dx, IDC_CLASSLIB_CHECK, m_checked);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_initRan = true;
        GetWindowText(m_caption);
        GetDlgItemText(IDC_CLASSLIB_LABEL, m_label);
        if (m_autoFinish) {
            // a key for the edit control first: the modal loop must hand it to PreTranslateMessage
            ::PostMessageA(m_name.m_hWnd, WM_KEYDOWN, VK_END, 0);
            PostMessage(WM_TEST_FINISH);
        }
        return TRUE;
    }
    LRESULT OnFinish(WPARAM, LPARAM) {
        m_name.SetWindowText("李四");
        m_check.SetCheck(BST_CHECKED);
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, IDOK));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
    ON_MESSAGE(WM_TEST_FINISH, OnFinish)
END_MESSAGE_MAP()

TEST(ClasslibDialog, ModelessFromChineseTemplate) {
    TestDialog dlg;
    dlg.m_nameText = "张三";
    ASSERT_TRUE(dlg.Create(IDD_CLASSLIB_TEST));
    EXPECT_TRUE(dlg.m_initRan);
    EXPECT_EQ(CString("游戏设置"), dlg.m_caption);  // the UTF-8 script's caption read back as GBK
    EXPECT_EQ(CString("嘰淺说明"), dlg.m_label);    // characters whose second byte is '\'
    EXPECT_EQ(&dlg.m_name, CWnd::FromHandlePermanent(::GetDlgItem(dlg.m_hWnd, IDC_CLASSLIB_NAME)));
    CString name;
    dlg.m_name.GetWindowText(name);
    EXPECT_EQ(CString("张三"), name);  // DDX_Text filled the control
    CWnd* note = dlg.GetDlgItem(IDC_CLASSLIB_NOTE);
    ASSERT_NE(nullptr, note);
    char cls[32] = {0};
    ::GetClassNameA(note->m_hWnd, cls, sizeof cls);
    EXPECT_STREQ("Edit", cls);
    EXPECT_EQ(nullptr, dlg.GetDlgItem(9999));

    // Tab moves the focus to the next tab stop through PreTranslateMessage -> IsDialogMessage
    dlg.ShowWindow(SW_SHOW);
    ::SetForegroundWindow(dlg.m_hWnd);
    dlg.m_name.SetFocus();
    ASSERT_EQ(dlg.m_name.m_hWnd, ::GetFocus());
    MSG msg = {};
    msg.hwnd = dlg.m_name.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_TAB;
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    EXPECT_EQ(note->m_hWnd, ::GetFocus());

    // Escape ends a modeless dialog by hiding it; the window stays
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.IsWindowVisible());

    dlg.DestroyWindow();
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, dlg.m_name.m_hWnd);  // the child's wrapper let go of its window
}

// A modeless dialog made without a parent is owned by the thread's main
// window, so it stays above it when the main window comes to the top (as a
// click on it brings it); a given parent is kept.
TEST(ClasslibDialog, ModelessWithoutParentIsOwnedByTheMainWindow) {
    CWinApp app("测试");
    CWnd main, other;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    app.m_pMainWnd = &main;
    TestDialog unparented, parented;
    ASSERT_TRUE(unparented.Create(IDD_CLASSLIB_TEST));
    ASSERT_TRUE(parented.Create(IDD_CLASSLIB_TEST, &other));
    EXPECT_EQ(main.m_hWnd, ::GetWindow(unparented.m_hWnd, GW_OWNER));
    EXPECT_EQ(other.m_hWnd, ::GetWindow(parented.m_hWnd, GW_OWNER));

    unparented.ShowWindow(SW_SHOW);
    ::SetWindowPos(main.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    bool above = false;
    for (HWND w = ::GetWindow(main.m_hWnd, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV))
        above = above || w == unparented.m_hWnd;
    EXPECT_TRUE(above) << "the dialog went below its main window";

    unparented.DestroyWindow();
    parented.DestroyWindow();
    app.m_pMainWnd = nullptr;
    other.DestroyWindow();
    main.DestroyWindow();
}

TEST(ClasslibDialog, ModalRunsItsLoopAndExchangesData) {
    TestDialog dlg;
    dlg.m_autoFinish = true;
    dlg.m_nameText = "张三";
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(dlg.m_initRan);
    EXPECT_EQ(CString("李四"), dlg.m_nameText);  // read back by OnOK's UpdateData
    EXPECT_EQ(BST_CHECKED, dlg.m_checked);
    EXPECT_EQ(1, dlg.m_name.keys);
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

class EndsAtOnce : public CDialog {
public:
    EndsAtOnce() : CDialog(IDD_CLASSLIB_TEST) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        EndDialog(4242);
        return TRUE;
    }
};

TEST(ClasslibDialog, EndDialogInsideInitEndsTheModalDialog) {
    EndsAtOnce dlg;
    EXPECT_EQ(4242, dlg.DoModal());
}

TEST(ClasslibDialog, MissingTemplateFails) {
    CDialog dlg(12345);
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_FALSE(dlg.Create(12345));
}

TEST(ClasslibDialog, StringTableLoadsAsGbk) {
    CString s;
    ASSERT_TRUE(s.LoadString(IDS_CLASSLIB_HELLO));
    EXPECT_EQ(CString("字符串表：你好"), s);
    EXPECT_FALSE(s.LoadString(9876));
}

}  // namespace
