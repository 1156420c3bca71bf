// CReportListCtrl: a report-style list whose columns come from one text,
// "title|width|alignment|..." (alignment 0 left, 1 right, 2 centred), that
// finds columns by title and rows by item data, and can refuse the resizing
// of chosen columns.
#pragma once
#include "platform/classlib/classlib.h"
#include "shell/controls/sort_header_ctrl.h"

constexpr int kColumnSpecFields = 1024;  // fields read from a column spec
constexpr int kFixedColumnFlags = 256;   // columns that can be marked fixed-width

class CReportListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CReportListCtrl)
public:
    CReportListCtrl();
    ~CReportListCtrl() override;

    void SetColumnSpec(const char* spec) { spec_ = spec ? spec : ""; }
    const CString& GetColumnSpec() const { return spec_; }
    void SetColumns();
    int FindColumn(const char* title) const;
    // pairs: {title, width text} x n (left-aligned); triples add the alignment text
    void InsertColumns(int count, const char* const* pairs);
    void InsertColumnsFmt(int count, const char* const* triples);
    void DeleteAllColumns();
    void AddExtendedStyle(DWORD bits) { SetExtendedStyle(GetExtendedStyle() | bits); }
    int ClearSelection();
    int FindItemByData(DWORD_PTR value) const;
    bool IsColumnFixed(int column) const;
    // Marks a column fixed-width (false for a column beyond the flags).
    bool SetColumnFixed(int column, bool fixed);

    CSortHeaderCtrl& Header() { return header_; }

protected:
    void PreSubclassWindow() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int OnCreate(LPCREATESTRUCT cs);

    CSortHeaderCtrl header_;
    CString spec_;
    int fixed_[kFixedColumnFlags] = {};
    DECLARE_MESSAGE_MAP()
};
