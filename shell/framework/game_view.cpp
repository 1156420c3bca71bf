/*
 * Empty template view: OnDraw paints nothing and PreCreateWindow only forwards to CView.
 */
#include "shell/framework/game_view.h"

IMPLEMENT_DYNCREATE(CGameView, CView)

CGameView::CGameView() {}
CGameView::~CGameView() {}

void CGameView::OnDraw(CDC*) {}

BOOL CGameView::PreCreateWindow(CREATESTRUCTA& cs) { return CView::PreCreateWindow(cs); }
