#include <winsock2.h>

#include "shell/framework/game_chat_view.h"

#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "net/client_text.h"
#include "net/machine_identity.h"
#include "net/net_log.h"
#include "shell/framework/app_services_impl.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_app.h"
#include "shell/framework/game_frame_messages.h"
#include "shell/framework/game_frame_wnd.h"
#include "shell/framework/game_msg_handler.h"

IMPLEMENT_DYNAMIC(CGameChatView, CGameFormView)

const char kFaceFolderFormat[] = "%sShare\\Image\\face\\";
const char kFileLinkPrefix[] = "file:///";

BEGIN_MESSAGE_MAP(CGameChatView, CGameFormView)
    ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
    ON_MESSAGE(WM_CHAT_CLEAR, OnChatClear)
    ON_MESSAGE(WM_CHAT_APPEND, OnChatAppend)
    ON_MESSAGE(WM_CHAT_SET_INPUT, OnChatSetInput)
    ON_MESSAGE(WM_CHAT_FACE, OnChatFace)
    ON_MESSAGE(WM_CHAT_LINK, OnChatLinkMessage)
    ON_COMMAND(kChatInputId, OnSendCommand)
    ON_COMMAND(kChatFaceButtonId, OnFaceButton)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// The default opener runs the shell's "open" verb on path and reports whether ShellExecuteEx
// succeeded.
bool SystemShellOpen(const char* path) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.lpVerb = "open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExA(&info) != FALSE;
}

// Atomic so that a swap through SetChatShellOpener and a call through ChatShellOpen never see a
// torn pointer; the setter never stores null.
std::atomic<ChatShellOpener> g_shellOpener{&SystemShellOpen};

// The full form of a path, or empty.
CString FullPath(const char* path) {
    // GetFullPathName returns 0 on failure, or the size it needs when the buffer is too small, so
    // both cases yield an empty string.
    char full[MAX_PATH + 1] = {};
    DWORD n = ::GetFullPathNameA(path, sizeof full, full, nullptr);
    return n > 0 && n < sizeof full ? CString(full) : CString();
}

// Compares exactly length characters of both texts, ignoring case under the system locale; the
// callers first make sure both are at least that long.
bool EqualNoCase(const char* a, const char* b, int length) {
    return ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, length, b, length) == CSTR_EQUAL;
}

// True when a segment of the backslashed path is made of dots (and blanks,
// which the file system drops) only: ".", "..", "...", ". .". Some
// normalisers keep "..." as a name that the shell later resolves upwards.
bool HasDotSegment(const CString& path) {
    // Runs while start <= length so the segment after the last backslash is visited too; an empty
    // segment has neither dots nor other characters and does not count. Example: "C:\a\..\b"
    // returns true at "..", while "C:\a.b\" has a letter beside its dot and does not.
    int start = 0;
    while (start <= path.GetLength()) {
        int end = path.Find('\\', start);
        if (end < 0) end = path.GetLength();
        bool dots = false, other = false;
        for (int i = start; i < end; ++i) {
            if (path[i] == '.')
                dots = true;
            else if (path[i] != ' ')
                other = true;
        }
        if (dots && !other) return true;
        start = end + 1;
    }
    return false;
}

// The path of the file or folder that path names, with every reparse point
// (link, junction) resolved, ending with a backslash; empty when it cannot be had.
CString FinalPath(const char* path) {
    // Access 0 with backup semantics opens a handle on a folder as well as a file without reading
    // it; the share flags keep the open from clashing with other handles.
    HANDLE file = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return CString();
    char final[MAX_PATH + 8] = {};
    // With VOLUME_NAME_DOS the result carries the "\\?\" prefix, and since both sides of a
    // comparison come from here they carry it alike.
    DWORD n = ::GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(file);
    // A return of sizeof final or more is the size needed, so the path did not fit.
    if (n == 0 || n >= sizeof final) return CString();
    CString text(final);
    // The closing backslash keeps the folder "C:\tmp\" from matching "C:\tmpx\".
    if (text[text.GetLength() - 1] != '\\') text += '\\';
    return text;
}

// Whether inner (a full path ending with a backslash) lies in folder (the same).
bool StartsWithFolder(const CString& inner, const CString& folder) {
    // Example: "C:\T\g\a.jpg\" lies in "C:\T\g\", but "C:\T\gx\" does not, because at the folder's
    // last character '\' meets 'x'.
    return inner.GetLength() >= folder.GetLength() && EqualNoCase(inner, folder, folder.GetLength());
}

bool EndsWithNoCase(const CString& text, const char* suffix) {
    int n = int(std::strlen(suffix));
    // Compares the last n characters of text with the suffix.
    return text.GetLength() >= n && EqualNoCase(text.GetString() + text.GetLength() - n, suffix, n);
}

// Null when the thread has no main window, its window is not created, or it is not a
// CGameFrameWnd.
CGameFrameWnd* MainFrame() {
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread ? thread->m_pMainWnd : nullptr;
    return main && main->m_hWnd ? dynamic_cast<CGameFrameWnd*>(main) : nullptr;
}

}  // namespace

// Null restores the system opener, so g_shellOpener never holds null.
void SetChatShellOpener(ChatShellOpener opener) { g_shellOpener.store(opener ? opener : &SystemShellOpen); }

bool ChatShellOpen(const char* path) { return g_shellOpener.load()(path); }

bool IsSafeFileLink(const char* link, const char* folder, CString* path) {
    size_t prefix = std::strlen(kFileLinkPrefix);
    if (!link || !folder || !folder[0] || std::strlen(link) <= prefix ||
        _strnicmp(link, kFileLinkPrefix, prefix) != 0)
        return false;
    CString local(link + prefix);
    local.Replace('/', '\\');
    // A drive path only: no network share, no stream or device names after the drive.
    if (local.GetLength() < 3 || local[1] != ':' || local[2] != '\\') return false;
    // The search starts at index 2, past the drive's colon, so a later colon such as the one in
    // "a.jpg:s" fails.
    if (local.Find(':', 2) >= 0) return false;
    // Control characters, quotes and wildcards are refused before any path call sees them.
    for (int i = 0; i < local.GetLength(); ++i)
        if (static_cast<unsigned char>(local[i]) < 0x20 || local[i] == '"' || local[i] == '*' ||
            local[i] == '?')
            return false;
    // Checked both before and after FullPath, since normalising can collapse such segments or keep
    // them.
    if (HasDotSegment(local)) return false;
    CString full = FullPath(local), base = FullPath(folder);
    if (full.IsEmpty() || base.IsEmpty() || HasDotSegment(full)) return false;
    // Both sides end with a backslash, so the folder itself passes as well as anything below it.
    if (base[base.GetLength() - 1] != '\\') base += '\\';
    CString fullSlash = full;
    if (fullSlash[fullSlash.GetLength() - 1] != '\\') fullSlash += '\\';
    if (!StartsWithFolder(fullSlash, base)) return false;
    // The target must exist.
    DWORD attributes = ::GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Where it really is: a link or junction inside the folder may lead out.
    CString finalFull = FinalPath(full), finalBase = FinalPath(base);
    // The final paths repeat the dot and containment checks, so a junction inside the folder that
    // resolves elsewhere fails here.
    if (finalFull.IsEmpty() || finalBase.IsEmpty() || HasDotSegment(finalFull) ||
        !StartsWithFolder(finalFull, finalBase))
        return false;
    bool folderLink = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A non-folder must end in .jpg or .jpeg in any case, so "SHOT.JPEG" passes.
    if (!folderLink && !EndsWithNoCase(full, ".jpg") && !EndsWithNoCase(full, ".jpeg")) return false;
    if (path) *path = full;
    return true;
}

CGameChatView::CGameChatView(UINT templateId) : CGameFormView(templateId) {}

CGameChatView::~CGameChatView() = default;

BOOL CGameChatView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                           CWnd* parent, UINT id, CCreateContext* context) {
    InitRichEditLibrary();
    return CGameFormView::Create(className, windowName, style, rect, parent, id, context);
}

void CGameChatView::DoDataExchange(CDataExchange* dx) {
    CGameFormView::DoDataExchange(dx);
    // Binds history_ to the template's control, which the m_hWnd checks in OnInitialUpdate then
    // rely on.
    DDX_Control(dx, int(historyId_), history_);
}

// ---- creation

void CGameChatView::CreateInputFont() {
    // Copies the stock GUI font's description; DeleteObject first lets a repeated call replace the
    // font rather than create over a handle it still holds.
    LOGFONTA logFont = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    inputFont_.DeleteObject();
    inputFont_.CreateFontIndirect(&logFont);
}

void CGameChatView::CreateInputBox() {
    // Created without WS_VISIBLE, so it stays hidden until OnGameEntered shows it; the given
    // height is the drop-down list's.
    input_.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT,
                  CRect(0, 0, 0, kChatInputDropHeight), this, kChatInputId);
}

void CGameChatView::CreateFaceButton() {
    // Created at zero size; LayOut gives it its place.
    faceButton_.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kChatFaceButtonId);
}

void CGameChatView::OnInitialUpdate() {
    // The base update runs first, then the three controls are made, because LayOut does nothing
    // until all of them exist.
    CGameFormView::OnInitialUpdate();
    CreateInputFont();
    CreateFaceButton();
    CreateInputBox();
    facePicker_.SetOwner(this);
    if (history_.m_hWnd) {
        history_.SetReadOnly(TRUE);
        SetMaxTextSize(kChatPaneSizeCeiling);
        history_.SetChatFont();
        history_.SetLinksEnabled(FALSE);
    }
    if (input_.m_hWnd) {
        input_.SetFont(&inputFont_);
        input_.SetFocus();
    }
    if (faceButton_.m_hWnd) faceButton_.SetFont(&inputFont_);
    CString folder;
    // Example: a platform folder "D:\G\" gives "D:\G\Share\Image\face\".
    folder.Format(kFaceFolderFormat, GetPlatformFolder().c_str());
    SetFaceFolder(folder);
    CRect client;
    GetClientRect(&client);
    // Lays out again here, since an OnSize before the controls existed returned early.
    LayOut(client.Width(), client.Height());
}

// ---- settings

void CGameChatView::SetMaxTextSize(LONG ceiling) { history_.SetMaxTextSize(ceiling); }

void CGameChatView::SetFaceButtonIcon(UINT iconId) {
    if (faceButton_.m_hWnd) faceButton_.SetIcon(int(iconId), 0);
}

void CGameChatView::SetFaceFolder(const char* folder) {
    // The picker and the history get the same folder.
    facePicker_.SetFolder(folder);
    history_.SetFaceFolder(folder);
}

void CGameChatView::LoadQuickPhrases(const char* path) {
    if (!path || !input_.m_hWnd) return;
    FILE* file = std::fopen(path, "r");
    if (!file) return;
    char line[kQuickPhraseChars + 1];
    // A line longer than kQuickPhraseChars is read in pieces, and each piece becomes its own
    // entry.
    while (std::fgets(line, sizeof line, file)) {
        // The line without its end (as a text file's line is read), then without blanks at both ends.
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        TrimSpaces(line);
        input_.AddString(line);
    }
    std::fclose(file);
}

void CGameChatView::EnableLinks(BOOL on) {
    // The flag is set even without a window; ENM_LINK is only ever added, never taken off.
    history_.SetLinksEnabled(on);
    if (!history_.m_hWnd) return;
    history_.SetEventMask(history_.GetEventMask() | ENM_LINK);
    // Only the mark-up's own links are live: the control's automatic URL
    // detection stays off. With it on, the control takes the link effect off
    // every marked-up link whose text is not itself an address (the notice's
    // "点这里", the screenshot's folder), and would make any address in the
    // history clickable.
    history_.EnableAutoUrlDetect(FALSE);
}

void CGameChatView::ShowFaceButton(BOOL show) {
    // The layout is redone only when the window exists; otherwise OnInitialUpdate's layout picks
    // up the flag.
    faceButtonShown_ = show != FALSE;
    CRect client;
    if (m_hWnd) {
        GetClientRect(&client);
        LayOut(client.Width(), client.Height());
    }
}

// ---- lines

void CGameChatView::AppendLine(const char* markup) {
    // Before the window exists the line is dropped.
    if (m_hWnd) SendChatText(m_hWnd, WM_CHAT_APPEND, markup);
}

void CGameChatView::AppendWithLinks(const char* text) {
    // Raises the ceiling and turns links on for this one line only, then turns links off and
    // restores the pane's ceiling, so lines appended later carry no live links.
    SetMaxTextSize(kChatLinkSizeCeiling);
    EnableLinks(TRUE);
    AppendLine(text);
    EnableLinks(FALSE);
    SetMaxTextSize(kChatPaneSizeCeiling);
}

void CGameChatView::ShowPlayerChat(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    // Four bytes cover the user id; a sender the roster cannot name drops the line.
    if (!app || !body || length < 4) return;
    CString name = app->Roster().GetUserName(BodyInt(body, 0));
    if (name.IsEmpty()) return;
    AppendLine(ChatLines::PlayerChat(name, BodyText(body, length, 48)));
}

void CGameChatView::ShowSystemChat(const uint8_t* body, size_t length) {
    CGameApp* app = GetApp();
    // Twelve bytes cover the user id at 0 and the kind at 8.
    if (!app || !body || length < 12) return;
    int32_t kind = BodyInt(body, 8);
    CString text = BodyText(body, length, 36);
    // Kind 2 is printed as it stands, kind 8 is attributed to a speaker, and every other kind is
    // dropped.
    if (kind == 2) {
        AppendLine(text);
        return;
    }
    if (kind != 8) return;
    int32_t userId = BodyInt(body, 0);
    // The local player gets a fixed word instead of a roster lookup.
    CString name = userId == app->GetMyUserId() ? CString("我") : app->Roster().GetUserName(userId);
    if (name.IsEmpty()) return;
    AppendLine(ChatLines::SystemSpeech(name, text));
}

void CGameChatView::ShowCall(const uint8_t* record, size_t length) {
    CGameApp* app = GetApp();
    // Twenty bytes cover both ids, at 0 and at 16; empty names are not checked here.
    if (!app || !record || length < 20) return;
    AppendLine(ChatLines::Call(app->Roster().GetUserName(BodyInt(record, 0)),
                               app->Roster().GetUserName(BodyInt(record, 16))));
}

void CGameChatView::ShowLookerJoined(const PlayerRecord& record) {
    if (CGameApp* app = GetApp())
        AppendLine(ChatLines::LookerJoined(app->Roster().GetUserName(record.userId)));
}

void CGameChatView::ShowLookerLeft(const PlayerRecord& record) {
    if (CGameApp* app = GetApp()) AppendLine(ChatLines::LookerLeft(app->Roster().GetUserName(record.userId)));
}

void CGameChatView::ShowPlayerSeated(const PlayerRecord& record) {
    if (CGameApp* app = GetApp())
        AppendLine(ChatLines::PlayerSeated(app->Roster().GetUserName(record.userId), record.table));
}

void CGameChatView::ShowPlayerLeft(const PlayerRecord& record) {
    if (CGameApp* app = GetApp())
        AppendLine(ChatLines::PlayerLeft(app->Roster().GetUserName(record.userId), record.table));
}

void CGameChatView::ShowRandomTable() {
    if (CGameApp* app = GetApp()) AppendLine(ChatLines::RandomTable(app->GetMyTable()));
}

// ---- sending

bool CGameChatView::IsGated() const {
    // Unsigned subtraction survives tick wrap-around. Example: lastSend_ 0xFFFFFF00 and now 0x500
    // differ by 0x600 (1536), so the line is gated. A lastSend_ of 0 means nothing has been sent
    // yet.
    DWORD now = clock_->NowMs();
    return lastSend_ != 0 && DWORD(now - lastSend_) < kChatSendGapMs;
}

CString CGameChatView::ReadInput() {
    // GetWindowText stores at most 61 bytes plus the terminator.
    char text[kChatInputReadBytes] = {};
    if (input_.m_hWnd) ::GetWindowTextA(input_.m_hWnd, text, sizeof text);
    return CString(text);
}

// Unlike SendChatEcho, nothing is printed locally. The box is cleared, the text is added to the
// drop-down list even when it is already there, and the gate is re-armed even when no requester
// exists.
void CGameChatView::SendChat() {
    CString text = ReadInput();
    if (text.IsEmpty() || IsGated()) return;
    CGameApp* app = GetApp();
    if (CGameRequester* requester = app ? app->GetRequester() : nullptr) requester->SendChatNoEcho(text);
    input_.SetWindowText("");
    input_.AddString(text);
    lastSend_ = clock_->NowMs();
}

void CGameChatView::SendChatEcho() {
    CString text = ReadInput();
    if (text.IsEmpty() || IsGated()) return;
    CGameApp* app = GetApp();
    if (CGameRequester* requester = app ? app->GetRequester() : nullptr) requester->SendChat(text);
    AppendLine(ChatLines::OwnChat(text));
    input_.SetWindowText("");
    input_.AddString(text);
    lastSend_ = clock_->NowMs();
}

// The face goes out as text from FaceText and is echoed locally as OwnFace; like the typed lines,
// it re-arms the gate.
void CGameChatView::SendFace(int face) {
    if (IsGated()) return;
    CGameApp* app = GetApp();
    if (CGameRequester* requester = app ? app->GetRequester() : nullptr)
        requester->SendChat(ChatLines::FaceText(face));
    AppendLine(ChatLines::OwnFace(face));
    lastSend_ = clock_->NowMs();
}

// ---- messages

LRESULT CGameChatView::OnGameEntered(WPARAM wParam, LPARAM) {
    // Acts only when IsGameEntry accepts wParam for this object's runtime class name.
    if (!IsGameEntry(wParam, GetRuntimeClass()->m_lpszClassName)) return 0;
    if (input_.m_hWnd) input_.ShowWindow(SW_SHOW);
    if (CGameApp* app = GetApp())
        AppendLine(
            ChatLines::Welcome(app->Roster().GetGameName(), app->Roster().GetRoomName(), app->GetMyTable()));
    CGameFrameWnd* frame = MainFrame();
    WriteLog("%s: game entered, notice download %s", GetRuntimeClass()->m_lpszClassName,
             frame ? "started" : "not started (no frame)");
    // The notice download starts only when the main frame exists.
    if (frame) frame->StartNoticeDownload();
    return 0;
}

LRESULT CGameChatView::OnChatClear(WPARAM, LPARAM) {
    if (!history_.m_hWnd) return 0;
    // Clear does not remove text from a read-only control, so the flag is lifted around the
    // select-all and clear.
    history_.SetReadOnly(FALSE);
    history_.SetSel(0, -1);
    history_.Clear();
    history_.SetReadOnly(TRUE);
    return 0;
}

LRESULT CGameChatView::OnChatAppend(WPARAM wParam, LPARAM) {
    // A null from TakeChatText appends nothing.
    if (const char* markup = TakeChatText(wParam, "WM_CHAT_APPEND")) history_.AppendMarkup(markup);
    return 0;
}

LRESULT CGameChatView::OnChatSetInput(WPARAM wParam, LPARAM) {
    const char* text = TakeChatText(wParam, "WM_CHAT_SET_INPUT");
    if (text && input_.m_hWnd) input_.SetWindowText(text);
    return 0;
}

LRESULT CGameChatView::OnChatFace(WPARAM wParam, LPARAM) {
    // Only the face the picker's click is sending right now goes out.
    int face = facePicker_.GetPickedFace();
    // wParam must equal the face the picker reports; a zero or mismatched value is logged and
    // dropped.
    if (face == 0 || WPARAM(face) != wParam) {
        WriteDropLog("WM_CHAT_FACE: dropped, no face picked (%p)", reinterpret_cast<void*>(wParam));
        return 0;
    }
    SendFace(face);
    return 0;
}

LRESULT CGameChatView::OnChatLinkMessage(WPARAM wParam, LPARAM lParam) {
    if (const char* text = TakeChatText(wParam, "WM_CHAT_LINK")) OnChatLink(text, long(lParam));
    return 0;
}

BOOL CGameChatView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Notifications from other controls go to the base; for the history, result starts at 0.
    if (!header || header->idFrom != historyId_) return CGameFormView::OnNotify(wParam, lParam, result);
    *result = 0;
    if (header->code != EN_LINK) return CGameFormView::OnNotify(wParam, lParam, result);
    auto* link = reinterpret_cast<ENLINK*>(lParam);
    // On button-down the link's range is selected to read its text, the old selection is put back,
    // and the text and start position go out as WM_CHAT_LINK. A result of 1 tells the rich edit
    // the click was handled; button-up is marked handled too.
    if (link->msg == WM_LBUTTONDOWN) {
        CHARRANGE saved = {};
        history_.GetSel(saved);
        CHARRANGE range = link->chrg;
        history_.SetSel(range);
        CString text = history_.GetSelText();
        history_.SetSel(saved);
        SendChatText(m_hWnd, WM_CHAT_LINK, text.GetString(), range.cpMin);
        *result = 1;
        return TRUE;
    }
    if (link->msg == WM_LBUTTONUP) *result = 1;
    return CGameFormView::OnNotify(wParam, lParam, result);
}

bool CGameChatView::OpenLinkTarget(const char* text, bool allowSign) {
    CString target;
    int32_t sign = 0;
    // FindLink may supply a recorded target and sign; otherwise the clicked text is the target,
    // with no sign.
    if (!history_.FindLink(text, &target, &sign) || target.IsEmpty()) {
        target = text ? text : "";
        sign = 0;
    }
    if (!allowSign) sign = 0;
    target.Trim();
    // Anything that IsWebAddress refuses is logged and not opened.
    if (!IsWebAddress(target)) {
        WriteLog("chat: link refused: %s", target.GetString());
        return false;
    }
    CWaitCursor wait;
    CGameApp* app = GetApp();
    return app && app->Services().OpenUrl(target, sign != 0);
}

void CGameChatView::OnChatLink(const char* text, long) {
    ::ReleaseCapture();
    OpenLinkTarget(text, true);
}

void CGameChatView::OnFaceButton() {
    // The picker is created on the first click; if creation fails, the click does nothing.
    if (!facePicker_.m_hWnd) {
        CWaitCursor wait;
        const char* cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
        if (!facePicker_.CreateEx(0, cls, "", kPickerWindowStyle, CRect(0, 0, 0, 0), this, 0)) return;
    }
    CRect button;
    faceButton_.GetWindowRect(&button);
    CSize size = facePicker_.GetPopupSize();
    // Screen coordinates: the popup's bottom meets the button's top, and its left is
    // kFacePickerWidth left of the button's right edge.
    facePicker_.SetWindowPos(static_cast<HWND>(nullptr), button.right - kFacePickerWidth,
                             button.top - size.cy, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    facePicker_.ShowWindow(SW_SHOW);
}

// ---- layout and painting

void CGameChatView::LayOut(int w, int h) {
    // A zero size (as when minimised) or a missing control leaves the layout as it is.
    if (w == 0 || h == 0 || !input_.m_hWnd || !history_.m_hWnd || !faceButton_.m_hWnd) return;
    CRect inputRect;
    input_.GetWindowRect(&inputRect);
    int b = inputRect.Height();
    if (b == 0) b = kChatDefaultInputHeight;
    // Example: w=300, h=200, b=20 puts the history at 300x180, the input at y=180 with width 280,
    // and the button at 20x20 at (280,180).
    history_.MoveWindow(0, 0, w, h - b);
    // A drop-down combo box's window height is its list's: the box itself stays b high.
    if (faceButtonShown_) {
        input_.MoveWindow(0, h - b, w - b, kChatInputDropHeight);
        faceButton_.MoveWindow(w - b, h - b, b, b);
    } else {
        input_.MoveWindow(0, h - b, w, kChatInputDropHeight);
        // The hidden button is moved to the corner at zero size, and the input takes the full
        // width.
        faceButton_.MoveWindow(w, h, 0, 0);
    }
}

void CGameChatView::OnSize(UINT type, int cx, int cy) {
    CGameFormView::OnSize(type, cx, cy);
    LayOut(cx, cy);
}

BOOL CGameChatView::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    // Fills the client area white and returns TRUE, so the default erase does not paint over it.
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    return TRUE;
}
