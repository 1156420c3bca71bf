/*
 * Handles this game's five notifications ahead of the Mahjong layer, and any other id goes on to
 * CMJMsgHandler. Dispatch first finds a minimum body length for each id, then drops a short or
 * bodiless message with a log line and returns 0. Otherwise it calls the handler. The declaring
 * notifications go to the table scene, the quit request to a popup and a chat line, and the quit
 * answer to a chat line. Handlers return 1 when handled and 0 when the scene or application is
 * missing.
 */
#include <winsock2.h>

#include "shell/final/main_msg_handler.h"

#include "net/net_log.h"
#include "shell/framework/chat_lines.h"
#include "shell/framework/game_player_view.h"
#include "shell/framework/table_game_services.h"
#include "shell/mahjong/mj_game_app.h"
#include "shell/mahjong/quit_request_popup.h"

CMainMsgHandler::CMainMsgHandler() = default;
CMainMsgHandler::~CMainMsgHandler() = default;

int CMainMsgHandler::Dispatch(uint32_t id, const uint8_t* body, size_t length) {
    // A zero minimum lets any length through, even a null body.
    size_t minimum = 0;
    switch (id) {
        case kNoteShao:
        case kNoteTan:
        case kNoteTanTile:
            break;
        case kNoteQuitRequest:
            // 16 + 64 = 80 bytes: the user id read at offset 0, then the 64-byte reason from
            // offset 16.
            minimum = kQuitRequestReasonOffset + kQuitRequestReasonBytes;
            break;
        case kNoteQuitAnswer:
            // 24 bytes reach past the int read at offset 20, the last of the reads at 0, 16 and
            // 20.
            minimum = 24;
            break;
        default:
            return CMJMsgHandler::Dispatch(id, body, length);
    }
    // For example, a 79-byte quit request is dropped here, while a zero-minimum id never is.
    if (length < minimum || (minimum > 0 && !body)) {
        WriteLog("notification %u dropped: %u bytes", id, unsigned(length));
        return 0;
    }
    switch (id) {
        case kNoteShao:
            return OnShaoNotify(body, length);
        case kNoteTan:
            return OnTanNotify(body, length);
        case kNoteTanTile:
            return OnTanTileNotify(body, length);
        case kNoteQuitRequest:
            return OnQuitRequest(body, length);
        // Only kNoteQuitAnswer reaches this default, because the first switch passed just five ids
        // on.
        default:
            return OnQuitAnswer(body, length);
    }
}

int CMainMsgHandler::OnPlayerReady(const uint8_t* body, size_t length) {
    // The Mahjong layer's handling runs first, then the ready icon is shown for the int at offset
    // 12; 1 is returned even when there is no scene.
    CMJMsgHandler::OnPlayerReady(body, length);
    if (TableSceneServices* scene = Scene()) scene->ShowReadyIcon(BodyInt(body, 12));
    return 1;
}

int CMainMsgHandler::OnWaitForTable(const uint8_t*, size_t) {
    // Returns 0 when there is no scene, so the note counts as unhandled.
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnWaitForTable();
    return 1;
}

int CMainMsgHandler::OnShaoNotify(const uint8_t* body, size_t length) {
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnShaoNotify(body, length);
    return 1;
}

int CMainMsgHandler::OnTanNotify(const uint8_t* body, size_t length) {
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnTanNotify(body, length);
    return 1;
}

int CMainMsgHandler::OnTanTileNotify(const uint8_t* body, size_t length) {
    TableSceneServices* scene = Scene();
    if (!scene) return 0;
    scene->OnTanTileNotify(body, length);
    return 1;
}

int CMainMsgHandler::OnQuitRequest(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app) return 0;
    // The popup needs the player pane; without one, only the chat line is shown.
    if (CGamePlayerView* pane = PlayerPane())
        ShowQuitRequestPopup(pane, BodyInt(body, 0), body + kQuitRequestReasonOffset,
                             kQuitRequestReasonBytes);
    ShowChatLine(ChatLines::QuitRequest(app->Roster().GetUserName(BodyInt(body, 0))));
    return 1;
}

int CMainMsgHandler::OnQuitAnswer(const uint8_t* body, size_t) {
    CGameApp* app = App();
    if (!app) return 0;
    // The int at offset 20 picks the answer text, and the names come from the user ids at offsets
    // 0 and 16.
    ShowChatLine(ChatLines::QuitAnswer(app->Roster().GetUserName(BodyInt(body, 0)), BodyInt(body, 20) != 0,
                                       app->Roster().GetUserName(BodyInt(body, 16))));
    return 1;
}
