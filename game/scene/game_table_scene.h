// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/entities/animation_request.h"
#include "engine/core/engine_system.h"
#include "game/scene/mj_table_scene.h"
#include "game/scene/settlement_dlg.h"

struct FrameSkin;

// Seat-layout count of this variant.
const int kVariantSecondCount = 3;
// Tiles of the wall, places of a shown row, hand places walked, standing tiles.
const int kVariantWallSize = 102;
const int kVariantShownRowSize = 23;
const int kVariantHandPlaces = 22;
const int kVariantHandSize = 17;

// The RuleFlags word of every tile-rule call: jokers off, 吃 of honours off.
const unsigned kVariantRuleFlags = 0xB0002010u;
// Declared 韶 sets a player can hold.
const int kShaoKeySlots = 6;
// Seats that can be offline (view positions 0..2).
const int kOfflineSeats = 3;
// Window timer of the 摊风 pass for another seat.
const UINT_PTR kTanFengPassTimer = 3000;
// Button cells of "PGCHG.png": 摊, 韶 and the look while choosing.
const int kCellTan = 6;
const int kCellShao = 7;
const int kCellChoosing = 5;

// Auto-play weights, read from [AI] of the game INI.
struct AiWeights {
    int shape;
    int Jiang;
    int PnPn;
    int Shun;
    int w258;
    int w258Jiang;
    int Feng;
    int Gang;
    int w7dui;
    int use;
};
// Suit counters of the evaluation: one per key / 10 of every key 0..63.
const int kSuitSlots = (kTileKeyCount - 1) / 10 + 1;

class GameTableScene : public MahjongTableScene {
public:
    // Needs no window and no class-library state: the application object
    // holding the scene is built before the program's entry.
    GameTableScene();
    ~GameTableScene() override;

    void BindTileControl(EntitySlot* slot) override;

    // --- the own turn (turn_flow.cpp) ---
    // Ends the opening 摊 permission and this turn's 韶 keys, then discards.
    int DiscardTile(int place) override;
    // A drawn tile starts a turn without 韶 keys.
    int DrawOwnTile() override;

    // --- engine hooks ---
    // The base data initialisation, then bass.dll and its three entry points.
    void InitGameData() override;
    void OnGameStart() override;
    void OnTimer(UINT_PTR timerId) override;
    // Closes the volume panel first.
    void OnLButtonDown(UINT flags, int x, int y) override;

    // --- variant constants and rules ---
    unsigned GetRuleFlags() const override { return kVariantRuleFlags; }
    int IsFlowerTile(int tile) override;
    void FillShownRows() override;
    void CreateVariantSprites() override;
    // The ready icon's and the volume panel's pictures of the common group.
    void LoadCommonPictures() override;
    // Both button bars; they stay hidden for a looker-on.
    void ShowSceneControls(int show) override;
    void CreateNamePlates() override;
    void DrawNamePlate(int view) override;

    // --- auto-play (auto_play.cpp) ---
    void LoadAiWeights() override;
    const AiWeights& GetAiWeights() const { return m_aiWeights; }
    // The own hand place auto-play discards.
    virtual int ChooseDiscard();
    // Discards the own hand place: the flower 一条 is swapped, any other tile
    // discarded.
    void PlayOwnTile(int place);
    // Score of the hand without the entry at `skip`. `remaining` holds
    // kTileKeyCount counts by key, `suits` kSuitSlots counters.
    virtual int EvaluateHand(const int* hand, const int* remaining, const int* suits, int skip);

    // --- settlement dialog (scene_settlement.cpp) ---
    // The reset when the dialog closes: nothing while a round runs.
    virtual void OnSettlementClosed();
    // Closes a created settlement dialog (with its sound) first.
    void OnStartButton() override;
    // The profile's stored result and details into the dialog, which opens
    // over the table pane unless it is still created.
    virtual void ShowSettlement();
    // Closes the dialog; forced: without its sound (a looker-on's next round).
    virtual void CloseSettlement(int forced);
    CSettlementDlg& GetSettlementDialog() { return m_settlementDialog; }

    // --- game start and restore ---
    // Rebuilds the whole table from the game profile (a running round).
    virtual void ResetRound();
    virtual void RestoreMelds();
    virtual void ClearTakenWallTiles();
    virtual void DrawBaseSilverPlate();
    // Flashes the main window's caption unless it is in front, auto-play is on
    // or this client only looks on.
    virtual void FlashIfInactive();
    // The four TileIds of the tile's face (all -1 for no tile).
    void GetFaceTileIds(int tile, int out[4]) override;
    // Hooks of the later layers: the start and see-hand controls, the turn
    // timers, the music, the waiting animation.
    virtual void ShowStartControl(int show);
    virtual void ShowSeeHandControl(int show);
    // Timers 9, 10 and 11 killed, the turn's play for a seat no longer pending.
    virtual void StopTurnTimers();
    // The table pane's clock timer ticked; any other timer of the variant.
    virtual void OnClockTick();
    virtual void OnVariantTimer(UINT_PTR timerId);

    // --- play for offline seats (offline_play.cpp) ---
    // Schedules the play for the seat at the clock, once per turn.
    virtual void ScheduleSeatPlay(HWND pane);
    // 1 + the view positions before `view` whose player is online.
    virtual int CountOnlineBefore(int view);
    virtual void StartSeatPlayTimer(UINT milliseconds);
    virtual void KillSeatPlayTimer();
    // Post 229000 and 221080 for the chair at the clock; the send result.
    virtual int DrawForSeat();
    virtual int DiscardForSeat();
    // The own turn ran out (or 229165 arrived).
    virtual void OnTurnTimeout();
    // One auto-play decision, on every second call (auto_play.cpp).
    virtual void AutoPlayStep();
    int GetOfflinePlayPending() const { return m_offlinePlayPending; }
    UINT_PTR GetSeatPlayTimer() const { return static_cast<UINT_PTR>(m_offlineTimer); }
    void SetSeatOffline(int view, int offline) {
        if (view >= 0 && view < kOfflineSeats) m_offlineSeat[view] = offline;
    }
    // Meld layouts of a restored round; `body` is a zeroed 64-byte meld record.
    // A 韶 of the 64-byte body (+20, +24, +28 the tiles) at views 0, 2 and 3.
    virtual void LayShaoSet(int view, const uint8_t* body);
    // The chair's face-down places of its restored 韶 groups.
    virtual void TrimRestoredHand(int chair, int groups);

    // --- reactions of the variant (variant_reactions.cpp) ---
    // 211040; reads the round start the profile stored just before.
    virtual void OnRoundStart();
    void OnRoundResult(const uint8_t* body, size_t length) override;
    virtual void OnDiscardNotify(const uint8_t* body, size_t length);
    virtual void OnDrawNotify(const uint8_t* body, size_t length);
    // 229165; its body is not read.
    virtual void OnTimeOverNotify();
    virtual void OnKongNotify(int id, const uint8_t* body, size_t length);
    virtual void OnSystemNotify(const uint8_t* body, size_t length);
    virtual void ShowReadyIcon(int chair);
    void OnWaitForTable();
    // Another seat played a tile: its sound and voice, the tile out of a
    // face-up hand with the drawn tile merged, the drawn-tile place emptied,
    // and the tile shown in the big-tile place.
    void ShowPlayedTile(int view, int tile);
    // Clears the nine claim options, then gives options first..last (or only
    // first and last without `range`) the chair and tile; lists the own
    // standing tiles and the 碰 candidates among them.
    void OpenClaimsOn(int chair, int tile, int first, int last, bool range, int* standing);
    // The own hand's tiles of the key (a 韶 the discard may complete); their count.
    virtual int CollectShaoKongTiles(int* out, int key);

    // --- declaring phase (declaring_phase.cpp) ---
    // The base end of the flower round, then the 摊风 phase after 1000 ms.
    void StartTanFengPhase() override;
    virtual int CheckShao();
    virtual int CheckTan();
    // counts: kTileKeyCount entries by TileKey.
    virtual int GetOpeningSet(const int* counts);
    virtual void RecheckDeclarations();
    virtual int IsAddableShaoKey(int key);
    virtual void MarkShaoAddTiles();
    virtual void CheckShaoAdd();
    virtual void MarkTanRowTiles();
    virtual void OnShaoButton();
    virtual void OnTanButton();
    virtual void OnShaoTileClick(int controlId);
    virtual void OnTanTileClick(int controlId);
    virtual int DeclareShao(int place);
    virtual int DeclareTan(int place);
    virtual int SendShaoRequest(int tile, uint8_t* body);
    virtual int SendTanRequest(int tile, uint8_t* body);
    virtual int SendTanConfirm(int tile, uint8_t* body);
    virtual void LayTanTiles(int view, const uint8_t* body, size_t length);
    virtual void LayTanSingle(int view, int tile, int replacement);
    virtual void RemoveShaoFromHand(int view, const uint8_t* body);
    virtual void LayShaoLeft(int group, const uint8_t* body);
    virtual void LayShaoRight(int group, const uint8_t* body);
    virtual void LayShaoOwn(int group, const uint8_t* body);
    virtual void OnShaoNotify(const uint8_t* body, size_t length);
    virtual void OnTanNotify(const uint8_t* body, size_t length);
    virtual void OnTanTileNotify(const uint8_t* body, size_t length);
    void EndMeldChoice() override;
    // Event 210078: the dealer's turn of the 摊风 phase begins.
    virtual void BeginTanFengTurns();
    // The cell a button shows (7 韶, 6 摊, 5 choosing) and its switch.
    virtual int GetButtonCell(int number) const;
    virtual void SetButtonCell(int number, int cell);
    // The variant's 229500 types 8 and 9.
    virtual void OnTanFengNotify(int type, int chair, int options);
    // Starts or cancels the 韶 (kClaimShao) or 摊 (kClaimTan) choice.
    void ToggleChoice(int option);
    // The own hand place of a clicked tile control that may be chosen, or -1.
    int OwnPlaceOfControl(int controlId);
    void KillTanFengPassTimer();

    // --- operations of later layers that the reactions call ---
    virtual void HideWaitAnimation();
    // The seat plates: dealer and active marks cleared, a name repainted.
    virtual void ClearSeatPlateMarks();
    virtual void RepaintPlateName(int view);
    // The declaring phase's events (210065..210068, 210078); 1 frees the data.
    int OnDeclaringEvent(EngineCommand command);

    int GetThirdTableValue() const { return m_thirdTableValue; }
    void SetThirdTableValue(int value) { m_thirdTableValue = value; }
    const int* GetShaoKeys() const { return m_shaoKeys; }
    const int* GetShaoKeysThisTurn() const { return m_shaoKeysThisTurn; }

    // --- melds during play (melds.cpp); the rebuild's layouts while restoring ---
    // A kong claimed from a discard, or a concealed kong, completes the seat's
    // laid group of the same face.
    void LayExposedKong(int view, const uint8_t* body) override;
    void LayConcealedKong(int view, const uint8_t* body) override;
    void TakeExposedKongTiles(int view, const uint8_t* body) override;
    void TakeConcealedKongTiles(int view, const uint8_t* body) override;
    // The start of both: the own 韶 of A's face forgotten, the hand step, then
    // the top place of the laid group of A's face (-1 when none).
    int TakeKongOnGroup(int view, const uint8_t* body, int concealed);

    // --- turn clock (turn_clock.cpp) ---
    // 76 x 76, 10 pixels right of the centre area's left edge, centred in it.
    virtual RECT GetTurnClockRect();
    void DrawTurnClock() override;

    // --- buttons (table_buttons.cpp) ---
    void CreateButtons() override;
    // The picture frame of a button by its event code; empty for other codes.
    virtual FrameRect GetButtonFrame(int code);
    // Operation button 1..7 on or off.
    virtual void EnableButton(int number, int on);
    void DisableAllButtons() override;
    void LayoutButtons() override;
    int OnButtonEvent(EngineCommand command) override;
    // A clicked claim button's command whose button went off before it was taken.
    bool IsStaleClaimClick(const EngineCommand& command);
    int OnVariantEvent(EngineCommand command) override;
    void ShowButtonTip(const char* caption) override;
    virtual void SwitchSkinStyle();
    // The desktop as a JPEG under the program's temp folder, announced in
    // the chat when it was written.
    virtual void SaveScreenshot();
    int GetSystemBarZ() override;
    int GetSystemBarHeight() override;
    Entity* GetButtonBarEntity(int which) override;

    // --- volume panel (volume_panel.cpp) ---
    virtual void ToggleVolumePanel();
    virtual void DrawVolumePanel();
    // Hides the panel, its knobs and its label.
    virtual void HideVolumePanel();
    virtual int IsVolumePanelShown();
    // slider 1 sound, 2 music.
    virtual void ShowVolumeValue(int slider, int value);

    // --- sounds and music (table_sounds.cpp) ---
    virtual void PlayTileVoice(int view, int tile);
    virtual void PlayActionVoice(int view, const char* title);
    void PlaySeatSound(int view, const char* file) override;
    virtual void PlaySoundFile(const char* name);
    // Stops a playing music, else starts the style's music.
    virtual void ToggleMusic();
    virtual void SetMusicVolume(int volume);

    // --- animations (table_animations.cpp) ---
    virtual void ThrowDice();
    void ShowHuBurst(int view) override;
    virtual void ShowWaitAnimation();
    // Animation callback of a die's closing request.
    static int HideDieNextTick(Entity* entity, AnimParams* params, CoreManager* core, unsigned now);

    int MayDeclareOpening() const { return m_mayDeclareOpening; }
    void SetMayDeclareOpening(int on) { m_mayDeclareOpening = on; }
    int IsRestoringLayout() const { return m_restoringLayout; }
    HMODULE GetBassModule() const { return m_bassModule; }
    int IsSeatOffline(int view) const { return view >= 0 && view < kOfflineSeats ? m_offlineSeat[view] : 0; }

    int GetWallSize() const override { return kVariantWallSize; }
    int GetShownRowSize() const override { return kVariantShownRowSize; }
    int GetHandPlaces() const override { return kVariantHandPlaces; }
    int GetHandSize() const override { return kVariantHandSize; }

    // --- pictures (variant_pictures.cpp) ---
    // The style-independent pictures, the frame skins, the style chosen in the
    // game INI file, the music switch and the table background.
    void LoadResources() override;
    // The named style's pictures and sounds, the tile layout table and the
    // frame skins' pieces; also the skin-style switch.
    virtual void LoadStyle(const char* styleName);

    const char* GetLoadedStyleName() const { return m_loadedStyle; }
    // The operation-bar and system-bar skins (null before LoadResources).
    FrameSkin* GetOperationBarSkin() const { return m_operationSkin; }
    FrameSkin* GetSystemBarSkin() const { return m_systemSkin; }

protected:
    AiWeights m_aiWeights = {};
    int m_readyPicture = 0;
    uint32_t m_readyIconIds[kSceneViews] = {};
    int m_mayDeclareOpening = 1;
    int m_restoringLayout = 0;
    int m_offlineSeat[kOfflineSeats] = {};
    int m_offlineTimer = 0;
    int m_offlinePlayPending = 0;
    CSettlementDlg m_settlementDialog;
    int m_shaoKeys[kShaoKeySlots] = {};
    int m_shaoKeysThisTurn[kShaoKeySlots] = {};
    int m_buttonCells[kClaimOptionCount] = {0, 0, 1, 2, 3, 4, 7, 6, 0};
    int m_thirdTableValue = 0;
    HMODULE m_bassModule = nullptr;
    char m_loadedStyle[kStyleNameSize] = {};
    FrameSkin* m_operationSkin = nullptr;
    FrameSkin* m_systemSkin = nullptr;
    // Volume panel, its knobs and value label; the waiting animation.
    uint32_t m_volumePanelId = 0;
    uint32_t m_soundKnobId = 0;
    uint32_t m_musicKnobId = 0;
    uint32_t m_volumeLabelId = 0;
    int m_waitPicture = 0;
    uint32_t m_waitSpriteId = 0;

private:
    void LoadVolumePanelPictures();
    void CreateVolumePanel();
    void CreateWaitSprite();
    int OnVolumePanelEvent(EngineCommand command);
    // A knob dragged by dy: slider 1 sound, 2 music.
    void DragVolumeKnob(int slider, int dy);
    void PressVolumeSlider(int x, int y);
    // Pieces of the two skins: left, right, main.
    EngineSystem::FrameRect m_operationPieces[3] = {};
    EngineSystem::FrameRect m_systemPieces[3] = {};
};

// The wall position of the next tile taken from the tail: start + (n % 2) -
// 2 * (n / 2) - 2 for the counter n, wrapped into the wall; counts n on.
int StepWallTail(int start, int wallSize, int* counter, int* skip);

// A seat's user name for a chat line, escaped so that it begins no tag; the
// text after an escaped '<' goes on in the format of resumeTag.
std::string ChatSafeSeatName(int chair, const char* resumeTag);

// Outside text (a seat's user name) for the engine's text mark-up, which
// has no escape of its own: each '<' is followed by an empty comment tag, so
// that the text up to the next '>' never parses as a tag and the '<' is
// drawn as it stands.
std::string EscapeTextMarkup(const char* text);

// bass.dll's entry points, taken when the scene loads it (null without it).
using BassSampleGetChannelFn = DWORD(WINAPI*)(DWORD sample, BOOL onlyNew);
using BassChannelSetAttributeFn = BOOL(WINAPI*)(DWORD channel, DWORD attribute, float value);
using BassChannelPlayFn = BOOL(WINAPI*)(DWORD channel, BOOL restart);
extern BassSampleGetChannelFn g_bassSampleGetChannel;
extern BassChannelSetAttributeFn g_bassChannelSetAttribute;
extern BassChannelPlayFn g_bassChannelPlay;
