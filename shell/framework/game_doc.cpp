/*
 * Dynamically creatable document that adds nothing to the base class's new-document setup.
 */
#include "shell/framework/game_doc.h"

IMPLEMENT_DYNCREATE(CGameDoc, CDocument)

CGameDoc::CGameDoc() {}
CGameDoc::~CGameDoc() {}

BOOL CGameDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
