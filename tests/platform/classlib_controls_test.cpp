/*
 * Creates real common controls under a popup Host and checks that GBK text round-trips through
 * them. It covers list-view columns, item data, selection and header; combo-box and edit text;
 * rich-edit ranges counted in characters; tooltip tools; the wait cursor; and OLE exceptions. Each
 * test builds its own host, and the controls are torn down when the wrappers leave scope.
 */
#include <gtest/gtest.h>
#include <vector>
#include "platform/classlib/classlib.h"

namespace {

class Host : public CWnd {
public:
    // A top-level popup with no parent, used as the parent window of each control under test.
    bool CreateTop() {
        return CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr) != FALSE;
    }
};

TEST(ClasslibControls, ReportListHoldsGbkTextDataAndSelection) {
    // The list-view class must be registered before Create can make the control.
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    Host host;
    ASSERT_TRUE(host.CreateTop());
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &host, 1093));
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // The mask limits the comparison to the styles just set.
    EXPECT_EQ(DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), list.GetExtendedStyle() & 0x21);
    EXPECT_EQ(0, list.InsertColumn(0, "用户名", LVCFMT_LEFT, 150));
    EXPECT_EQ(1, list.InsertColumn(1, "总积分", LVCFMT_RIGHT, 60));
    const char* names[] = {"张三(庄)", "李四", "王五"};
    for (int i = 0; i < 3; ++i) {
        // Items are appended, so each InsertItem returns the index it was given.
        EXPECT_EQ(i, list.InsertItem(i, names[i]));
        list.SetItemText(i, 1, "12分");
        list.SetItemData(i, 1000 + i);
    }
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_EQ(CString("李四"), list.GetItemText(1, 0));
    EXPECT_EQ(CString("12分"), list.GetItemText(2, 1));
    // A row that does not exist reads back as an empty string.
    EXPECT_EQ(CString(""), list.GetItemText(7, 0));  // no such row
    EXPECT_EQ(DWORD_PTR(1002), list.GetItemData(2));

    EXPECT_EQ(nullptr, list.GetFirstSelectedItemPosition());
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // Walks the selected items in index order; the position becomes null after the last one.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{0, 2}), selected);

    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(nullptr, header);
    // The header is the list's own child, so deleting a column changes its item count.
    EXPECT_EQ(2, header->GetItemCount());
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(1, header->GetItemCount());
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(0, list.GetItemCount());
}

TEST(ClasslibControls, ComboAndEditKeepGbkText) {
    Host host;
    ASSERT_TRUE(host.CreateTop());
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 200), &host, 10));
    combo.AddString("甲");
    combo.AddString("乙乙");
    EXPECT_EQ(2, combo.GetCount());
    CString text;
    combo.GetLBText(1, text);
    EXPECT_EQ(CString("乙乙"), text);
    // An index past the last item leaves the text empty.
    combo.GetLBText(5, text);
    EXPECT_TRUE(text.IsEmpty());

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 30, 100, 50), &host, 11));
    edit.SetWindowText("旧字");
    // Selecting from 0 to -1 selects everything, so ReplaceSel replaces the whole old text.
    edit.SetSel(0, -1);
    edit.ReplaceSel("输入框");
    edit.GetWindowText(text);
    EXPECT_EQ(CString("输入框"), text);
}

TEST(ClasslibControls, RichEditTakesGbkTextAndReadsRangesBack) {
    // The rich-edit library must be loaded before the control can be created.
    ASSERT_TRUE(AfxInitRichEdit());
    Host host;
    ASSERT_TRUE(host.CreateTop());
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 100), &host, 12));
    char cls[32] = {0};
    ::GetClassNameA(rich.m_hWnd, cls, sizeof cls);
    EXPECT_EQ(0, lstrcmpiA(cls, "RICHEDIT"));
    rich.SetSel(0, -1);
    rich.ReplaceSel("欢迎来到牌桌");
    // positions count characters, not bytes
    CString part;
    // The call returns 2, the number of characters, while part holds their four GBK bytes.
    EXPECT_EQ(2, rich.GetTextRange(2, 4, part));
    EXPECT_EQ(CString("来到"), part);
    rich.SetSel(4, 6);
    EXPECT_EQ(CString("牌桌"), rich.GetSelText());
    // An end of -1 means the end of the text, here all 6 characters.
    EXPECT_EQ(6, rich.GetTextRange(0, -1, part));
    EXPECT_EQ(CString("欢迎来到牌桌"), part);
    long start = -1, end = -1;
    // Reading a range does not move the selection, which stays at 4 to 6 as set above.
    rich.GetSel(start, end);
    EXPECT_EQ(4, start);
    EXPECT_EQ(6, end);
}

TEST(ClasslibControls, TooltipTakesTools) {
    Host host;
    ASSERT_TRUE(host.CreateTop());
    CButton button;
    ASSERT_TRUE(button.Create("提示", WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 20), &host, 13));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&host));
    EXPECT_TRUE(tip.AddTool(&button, "按钮提示"));
    // A rectangle tool with id 1 on the host itself; DelTool given the host and that id removes
    // only this tool.
    EXPECT_TRUE(tip.AddTool(&host, "区域", CRect(0, 0, 10, 10), 1));
    EXPECT_EQ(2, tip.GetToolCount());
    tip.DelTool(&host, 1);
    EXPECT_EQ(1, tip.GetToolCount());
}

TEST(ClasslibControls, WaitCursorRestoresTheCursor) {
    HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
    ::SetCursor(arrow);
    {
        // The constructor shows the wait cursor and the destructor puts back the one that was set
        // before.
        CWaitCursor wait;
        EXPECT_EQ(::LoadCursorA(nullptr, IDC_WAIT), ::GetCursor());
    }
    EXPECT_EQ(arrow, ::GetCursor());
}

TEST(ClasslibControls, OleExceptionIsCaughtByItsCaller) {
    SCODE caught = 0;
    try {
        AfxThrowOleException(E_OUTOFMEMORY);
    } catch (const COleException& e) {
        // The thrown exception carries the status code in m_sc.
        caught = e.m_sc;
    }
    EXPECT_EQ(E_OUTOFMEMORY, caught);
}

}  // namespace
