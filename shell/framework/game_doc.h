// CGameDoc: the single-document template's document. The client keeps no
// data in it; the frame's panes hold the game's state.
#pragma once
#include "platform/classlib/classlib.h"

class CGameDoc : public CDocument {
    DECLARE_DYNCREATE(CGameDoc)
public:
    CGameDoc();
    ~CGameDoc() override;

    BOOL OnNewDocument() override;
};
