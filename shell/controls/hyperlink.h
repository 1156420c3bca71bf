// CHyperLink: a static text of a dialog as a link-styled label:
// its own colours (link, visited, hover), a hover state with the mouse
// captured while the cursor is over it, a hand cursor, a tooltip with its
// text and STN_CLICKED to the parent (it adds SS_NOTIFY). It opens nothing
// itself: the dialog decides what a click does.
#pragma once
#include "platform/classlib/classlib.h"

constexpr COLORREF kHyperLinkColour = 0xEE0000;
constexpr COLORREF kHyperLinkVisitedColour = 0x8B1A55;

class CHyperLink : public CStatic {
    DECLARE_DYNAMIC(CHyperLink)
public:
    CHyperLink();
    ~CHyperLink() override;

    // A hover colour of -1 is the system highlight colour.
    void SetLinkColours(COLORREF link, COLORREF visited, COLORREF hover);
    // The cursor shown over the label (not owned); null shows the class's normal cursor.
    void SetCursorHandle(HCURSOR cursor);
    HCURSOR GetCursorHandle() const { return cursor_; }
    void SetVisited(bool visited) { visited_ = visited; }
    void SetUnderline(bool underline) { underline_ = underline; }
    void SetFitToText(bool fit) { fit_ = fit; }
    bool IsHovered() const { return hover_; }
    // The colour the label's text is painted in now.
    COLORREF GetTextColour() const;
    const CString& GetTipText() const { return text_; }

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    HBRUSH CtlColor(CDC* dc, UINT ctlType);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void FitToText();
    void LoadHandCursor();
    DECLARE_MESSAGE_MAP()

private:
    COLORREF link_ = kHyperLinkColour;
    COLORREF visitedColour_ = kHyperLinkVisitedColour;
    COLORREF hoverColour_;
    bool hover_ = false;
    bool visited_ = false;
    bool underline_ = false;
    bool fit_ = false;
    CString text_;
    CFont font_;
    HCURSOR cursor_ = nullptr;
    bool ownCursor_ = false;
    CToolTipCtrl tooltip_;
};
