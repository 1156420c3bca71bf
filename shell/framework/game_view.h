// CGameView: the template's view. It draws nothing and is never shown; the
// frame builds its splitter of panes in its place.
#pragma once
#include "platform/classlib/classlib.h"

class CGameView : public CView {
    DECLARE_DYNCREATE(CGameView)
public:
    CGameView();
    ~CGameView() override;

    void OnDraw(CDC* dc) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
};
