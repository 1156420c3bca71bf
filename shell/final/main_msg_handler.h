// CMainMsgHandler: this game's layer of the dispatcher: the declaring phase
// (韶 and 摊), the quit request and answer, and this game's handling of a
// player's readiness and of waiting for a table.
#pragma once
#include "shell/mahjong/mj_msg_handler.h"

constexpr uint32_t kNoteShao = 229565;
constexpr uint32_t kNoteTan = 229570;
constexpr uint32_t kNoteTanTile = 229571;
constexpr uint32_t kNoteQuitRequest = 400006;
constexpr uint32_t kNoteQuitAnswer = 400007;
constexpr size_t kQuitRequestReasonOffset = 16;
constexpr size_t kQuitRequestReasonBytes = 64;

class CMainMsgHandler : public CMJMsgHandler {
public:
    CMainMsgHandler();
    ~CMainMsgHandler() override;

    int Dispatch(uint32_t id, const uint8_t* body, size_t length) override;
    int OnPlayerReady(const uint8_t* body, size_t length) override;
    int OnWaitForTable(const uint8_t* body, size_t length) override;
    int OnShaoNotify(const uint8_t* body, size_t length);
    int OnTanNotify(const uint8_t* body, size_t length);
    int OnTanTileNotify(const uint8_t* body, size_t length);
    int OnQuitRequest(const uint8_t* body, size_t length);
    int OnQuitAnswer(const uint8_t* body, size_t length);
};
