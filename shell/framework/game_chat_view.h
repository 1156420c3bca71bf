// CGameChatView: the chat pane, the lowest row of the frame's
// right-hand column. Its history is the template's "RICHEDIT" control (a
// CChatRichEdit); below it the player types into a drop-down combo box or
// picks a face with the face button, and the line goes to the table through
// the game requester, at most one every 2000 ms. Every line the pane prints
// is a chat mark-up text sent to itself as WM_CHAT_APPEND.
//
// Links: only texts appended with AppendWithLinks (notices, the screenshot
// line) carry live links. A clicked link opens only an http or https
// address (in the browser) or, in this game's pane, a "file:///"
// path inside the game's own temp folder: nothing in a chat or notice line
// can start a program.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/clock.h"
#include "resources/resource_ids.h"
#include "shell/controls/chat_messages.h"
#include "shell/controls/chat_rich_edit.h"
#include "shell/controls/face_picker.h"
#include "shell/controls/image_button.h"
#include "shell/framework/game_form_view.h"

struct PlayerRecord;

constexpr UINT kChatPaneTemplate = IDD_CHAT_PANE;
constexpr UINT kChatHistoryId = IDC_CHAT_HISTORY;
constexpr UINT kChatInputId = 1;  // IDOK: Enter in the input box sends
constexpr UINT kChatFaceButtonId = 2;
constexpr DWORD kChatSendGapMs = 2000;
constexpr int kChatInputReadBytes = 62;  // at most 61 bytes are sent
constexpr int kChatInputDropHeight = 200;
constexpr int kChatDefaultInputHeight = 20;
constexpr int kQuickPhraseChars = 1023;
constexpr DWORD kPickerWindowStyle = 0xC0880000;  // WS_POPUP | WS_CHILD | WS_BORDER | WS_SYSMENU
extern const char kFaceFolderFormat[];            // "%sShare\\Image\\face\\"
extern const char kFileLinkPrefix[];              // "file:///"

// Opens a checked local path with the shell ("open"); tests replace it.
using ChatShellOpener = bool (*)(const char* path);
void SetChatShellOpener(ChatShellOpener opener);  // null: ShellExecuteEx
bool ChatShellOpen(const char* path);

// A clicked "file:///" link is opened only when its path lies inside the
// folder (the game's temp folder) and is a folder or a JPEG picture there
// (the screenshot line's link). On success the checked path.
bool IsSafeFileLink(const char* link, const char* folder, CString* path);

class CGameChatView : public CGameFormView {
    DECLARE_DYNAMIC(CGameChatView)
public:
    explicit CGameChatView(UINT templateId = kChatPaneTemplate);
    ~CGameChatView() override;

    // ---- the pane's own virtual operations
    virtual void SendChatEcho();
    virtual void SendChat();
    virtual void SendFace(int face);
    virtual void AppendWithLinks(const char* text);
    virtual void ShowLookerJoined(const PlayerRecord& record);
    virtual void ShowLookerLeft(const PlayerRecord& record);
    // 201210: the speaker's user id at +0, the text at +48.
    virtual void ShowPlayerChat(const uint8_t* body, size_t length);
    // 211200: the user id at +0, the kind at +8, the text at +36.
    virtual void ShowSystemChat(const uint8_t* body, size_t length);
    // The caller's user id at +0, the called user id at +16.
    virtual void ShowCall(const uint8_t* record, size_t length);
    virtual void ShowPlayerSeated(const PlayerRecord& record);
    virtual void ShowPlayerLeft(const PlayerRecord& record);
    virtual void ShowRandomTable();
    virtual void SetMaxTextSize(LONG ceiling);
    virtual void SetFaceButtonIcon(UINT iconId);
    virtual void SetFaceFolder(const char* folder);
    virtual void LoadQuickPhrases(const char* path);
    // The history's link flag and its link notifications (ENM_LINK, kept once
    // added); the control's automatic URL detection always stays off.
    virtual void EnableLinks(BOOL on);
    virtual void ShowFaceButton(BOOL show);
    virtual void CreateInputFont();
    virtual void CreateInputBox();
    virtual void CreateFaceButton();

    // ---- class library overridables
    // The rich-edit library first: the template's history needs its window class.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, CCreateContext* context = nullptr) override;
    void OnInitialUpdate() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void DoDataExchange(CDataExchange* dx) override;

    // Appends one mark-up line (WM_CHAT_APPEND to the pane itself).
    void AppendLine(const char* markup);

    // ---- for the frame, the panes and the tests
    CChatRichEdit& History() { return history_; }
    CComboBox& Input() { return input_; }
    CImageButton& FaceButton() { return faceButton_; }
    CFacePicker& FacePicker() { return facePicker_; }
    bool IsFaceButtonShown() const { return faceButtonShown_; }
    DWORD GetLastSendTime() const { return lastSend_; }
    // The clock of the sending gate (null: the system's tick count).
    void SetClock(Clock* clock) { clock_ = clock ? clock : DefaultClock(); }

protected:
    LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
    LRESULT OnChatClear(WPARAM wParam, LPARAM lParam);
    LRESULT OnChatAppend(WPARAM wParam, LPARAM lParam);
    LRESULT OnChatSetInput(WPARAM wParam, LPARAM lParam);
    LRESULT OnChatFace(WPARAM wParam, LPARAM lParam);
    LRESULT OnChatLinkMessage(WPARAM wParam, LPARAM lParam);
    void OnSendCommand() { SendChat(); }
    void OnFaceButton();
    void OnSize(UINT type, int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);

    // What a click on a link does (WM_CHAT_LINK); this game's pane replaces it.
    virtual void OnChatLink(const char* text, long position);
    // Steps 2 to 4 of the generic link opening: the record's target (or the
    // text) trimmed, opened when it is a web address. False when refused.
    bool OpenLinkTarget(const char* text, bool allowSign);
    // The sending gate: true while a line must be dropped (less than 2000 ms
    // since the last line or face; never before the first).
    bool IsGated() const;
    void LayOut(int width, int height);
    // The input text, at most 61 bytes.
    CString ReadInput();

    DWORD lastSend_ = 0;
    bool faceButtonShown_ = true;
    CChatRichEdit history_;
    UINT historyId_ = kChatHistoryId;
    CComboBox input_;
    CImageButton faceButton_;
    CFacePicker facePicker_;
    CFont inputFont_;
    Clock* clock_ = DefaultClock();
    DECLARE_MESSAGE_MAP()
};
