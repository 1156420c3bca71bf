// The sprite layer of the Mahjong table scene: draws the table with engine
// sprites (render mode 2). It keeps the sprite and control pools and binds
// tile records to them, the name-plate icons and wind markers, the skin and
// music settings, and the engine hooks shared by the variants.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pictures/picture_animation.h"
#include "game/profile/mj_game_profile.h"
#include "game/scene/mj_table_scene_base.h"
#include "game/rules/tile_layout.h"

// Per view position: the name plate and its icons.
const int kPlateIcons = 10;
// Icon ids of the plate icon table are 1..kPlateIconTableSize-1 (0 = none).
const int kPlateIconTableSize = 50;
const int kPlateIconSize = 30;
// Dice animations: frame lists and sprites.
const int kDiceFrameLists = 12;
const int kDiceSprites = 4;
// Sprites of the turn clock: the group, the hand and the two digits.
const int kClockSprites = 4;
// Pictures registered by the resource hook.
const int kScenePictureCount = 64;
// Skin styles and the length of their names.
const int kSkinStyles = 3;
const int kStyleNameSize = 256;
// Bytes of the meld record the meld layouts read.
const size_t kMeldRecordSize = 64;
// The 32-byte reply of a draw, a flower and the kongs: the tile drawn (-1:
// none), its wall place (a record number) and the own options word.
const size_t kDrawReplyTileAt = 4;
const size_t kDrawReplyWallAt = 8;
const size_t kDrawReplyOptionsAt = 12;

// Button bars: the operation bar and the system bar.
const int kOperationBar = 0;
const int kSystemBar = 1;
const int kButtonBars = 2;
// No colour: the engine's transparent key.
const COLORREF kSceneNoColour = 0xff00ff;
// Operation buttons by number (1 碰, 2 杠, 3 吃, 4 胡, 5 过, 6 韶, 7 摊; 0 unused)
// and the system buttons (音乐, 换肤, 排序, 托管, 截屏).
const int kOperationButtons = 8;
const int kSystemButtons = 5;

struct PlateIconEntry {
    int pictureId;
    int sourceX;
    int sourceY;
    int width;
    int height;
};

struct NamePlate {
    uint32_t planeId;          // the plate's plane entity
    int iconIds[kPlateIcons];  // 0 = none
    uint32_t iconSpriteIds[kPlateIcons];
};

struct MouseState;

class MahjongTableScene : public MahjongTableSceneBase {
public:
    MahjongTableScene();
    ~MahjongTableScene() override;

    // --- engine hooks ---
    // Frees the dice frame arrays, then writes [SKIN] Default and
    // [GAMESET] Music into the game INI file.
    void SaveSettings() override;
    // After a resize of a started scene: scroll, buttons, every tile placed
    // afresh, the whole table redrawn and the screen invalidated.
    void Relayout() override;

    // --- scene services ---
    void ClearPlateIcons() override;

    // --- resource folders ---
    // Resource root := program folder + "skins\" + group + "\"; 0 (logged,
    // nothing changed) when the path would not fit a Windows path.
    virtual int SelectResourceGroup(const char* group);
    // Sound folder := program folder + "sound\" + name + "\"; 0 as above.
    virtual int SelectSoundFolder(const char* name);

    // --- engine hooks (scene_data.cpp, scene_events.cpp) ---
    // Makes the background, every sprite, plane, control and animation list of
    // the table once, then resets the table display.
    void InitGameData() override;
    // Dispatches the scene's events by id range.
    int OnEvent(EngineCommand command) override;

    // --- buttons (table_buttons.cpp) ---
    using EngineSystem::CreateAdvancedButton;
    // A picture sprite on layer 4 with an enabled control whose click fires
    // `code`; `unused` is not read.
    virtual Control* CreateIconControl(int x, int y, const FrameRect& frame, int code, COLORREF key,
                                       int unused);
    // An advanced button of the picture frame firing `code`, with a tip text.
    virtual Control* CreateAdvancedButton(int x, int y, const FrameRect& frame, int code, const char* tip,
                                          COLORREF planeColour, int unused);
    // The control of operation button 1..7, null outside or before creation.
    Control* GetButtonControl(int number);
    Control* GetStartControl();
    Control* GetSeeHandControl();
    // The system bar's slide on a small screen: in while the mouse is on it,
    // out to its resting place otherwise (elsewhere only marked in and out).
    virtual void SlideSystemBarIn();
    virtual void SlideSystemBarOut();
    // The variant's tooltip of a system button.
    virtual void ShowButtonTip(const char* caption) { (void)caption; }
    // The variant's burst beside a winner.
    virtual void ShowHuBurst(int view) { (void)view; }

    // --- voices (table_sounds.cpp) ---
    // The seat plates' voice folder of the view (empty without plates).
    virtual std::string GetVoiceFolder(int view);
    // The file title of an action voice index, empty above 13.
    virtual std::string GetActionVoiceName(int index);
    virtual int GetTileVoiceNumber(int tile);

    // --- layout and drawing of other layers ---
    virtual void LayoutButtons() {}
    // The variant's buttons, the AI weights and the turn clock's drawing.
    virtual void CreateButtons() {}
    virtual void LoadAiWeights() {}
    virtual void DrawTurnClock() {}
    virtual void DisableAllButtons() {}
    virtual void CreateNamePlates() {}
    virtual void DrawNamePlate(int view) { (void)view; }
    // The system bar's 托管 button.
    virtual Control* GetAutoPlayButton();
    // Switches auto-play on or off (auto_play.cpp); nothing for a looker-on.
    virtual void ToggleAutoPlay();
    // The auto-play overlay shows: auto-play is on.
    virtual int IsAutoPlayOn();
    // Operation button 1..7 (碰 杠 吃 胡 过 韶 摊) and whether it shows its
    // choosing cell (5 of "PGCHG.png").
    virtual Control* GetOperationButton(int number) { return GetButtonControl(number); }
    virtual int IsButtonChoosing(int number) { return IsButtonCancelShown(number); }
    // Redraws a part of the table: a record kind (1, 2, 4, 5, 6) or
    // kRefreshWholeTable.
    virtual void RefreshTable(int part);

    // --- data initialisation (scene_data.cpp) ---
    virtual void CreateInfoPlane();
    virtual void CreateMarkerSprites();
    virtual void CreateDiceSprites();
    virtual void SetScreenMouseEvents();
    virtual void CreateEffectSprites();
    virtual void CreateClockSprites();
    // Z of the system bar's sprite (0 while there is none).
    virtual int GetSystemBarZ() { return 0; }
    void SetRoundRunning() { m_roundRunning = 1; }
    void ClearRoundRunning() { m_roundRunning = 0; }

    // --- events (scene_events.cpp); a handler's non-zero result frees the data ---
    virtual int OnMiscEvent(EngineCommand command);
    virtual int OnButtonEvent(EngineCommand command) {
        (void)command;
        return 1;
    }
    virtual int OnScheduledEvent(EngineCommand command);
    virtual int OnTileControlEvent(EngineCommand command);
    virtual int OnVariantEvent(EngineCommand command) {
        (void)command;
        return 1;
    }
    // The system bar's frame (table_buttons.cpp): the mouse enters or leaves
    // it, its slide out has ended.
    int OnSystemBarEvent(EngineCommand command);
    // The x of the system bar's resting place on a small screen: the width of
    // its right piece less half its width.
    int GetSystemBarOutX();

    // --- the deal and the flower round (scene_events.cpp) ---
    virtual void OnDealStart();
    // Shows the hands seat by seat from the dealer, 500 ms apart.
    virtual void StartDealSequence();
    // Shows the shown rows that hold a tile, 300 ms apart.
    virtual void StartFlowerRound();
    virtual void OnShownRowStep(int view);
    // The end of the flower round: the own first turn, the clock, the dealer.
    virtual void StartTanFengPhase();
    // After an own kong: the replacement tile of the 32-byte reply.
    virtual void OnKongReplacementStep(const uint8_t* reply);

    // --- player actions and claims (player_actions.cpp) ---
    // The start control: its sound and the readiness request.
    virtual void OnStartButton();
    virtual void OnPengButton();
    virtual void OnGangButton();
    virtual void OnChiButton();
    virtual void OnHuButton();
    virtual void OnPassButton();
    virtual void PengClaim();
    virtual void KongOnDiscard();
    virtual void ConcealedKong(int tile);
    // Both answer 1 when the server took the request (done or pending).
    virtual int AddedKong(int tile);
    virtual int ChiClaim();
    virtual void HuClaim();
    // Clicks on an own standing tile while a kong or a 吃 is being chosen.
    virtual void OnKongChoiceClick(EntitySlot* slot);
    virtual void OnChiChoiceClick(EntitySlot* slot);
    // Only the 吃 option's candidates stay unlocked.
    virtual void MarkChiTiles();
    // A click on an own standing tile on the own turn.
    virtual void OnHandTileClick(EntitySlot* slot);
    // Discards the tile of an own hand place; the reply code.
    virtual int DiscardTile(int place);
    virtual void RequestSeeHand();
    virtual void SetSelfDrawnHuOption(int options);
    virtual void StartJokerHighlight();
    virtual void SetupOwnFirstTurn();
    // The buttons of the claim on another seat's discard that is still on
    // show and counting down: an offer the table received while its own deal
    // ran, before the first turn's set-up switched every button off.
    void ReofferOpenClaim();
    virtual void EnableButtonControl(Control* control, int on);
    virtual void ShowButtonBars(int on);

    // --- the own turn (turn_flow.cpp) ---
    // The own draw; 1 when a tile was drawn.
    virtual int DrawOwnTile();
    // Sets the flower of an own hand place aside and takes its replacement,
    // again while replacements are flowers; 1 when a replacement was taken.
    virtual int DiscardFlowerTile(int place);
    // Blocks the UI thread (the pause before a flower's replacement shows).
    virtual void WaitMs(int ms) { Sleep(static_cast<DWORD>(ms)); }

    // --- requests (scene_requests.cpp); bodies start with the own header ---
    virtual int SendHuSelf();
    virtual int SendHuOnDiscard();
    virtual int SendPass();
    virtual int SendPengAnnounce();
    // `body` gets the 64 bytes sent.
    virtual int SendPeng(uint8_t* body);
    virtual int SendChiAnnounce();
    virtual int SendChi(const int pair[2], uint8_t* body);
    // Kind 1: the kong of the 杠 option's discard; `reply` gets 48 bytes.
    virtual int SendKongAnnounce(uint8_t* reply);
    // Kind 2: the other three copies of an added kong's tile.
    virtual int SendAddedKongAnnounce(int tile, const int others[3]);
    virtual int SendKongOnDiscard(uint8_t* body, uint8_t* reply);
    virtual int SendConcealedKong(int tile, uint8_t* body, uint8_t* reply);
    virtual int SendAddedKong(int tile, uint8_t* body, uint8_t* reply);
    virtual int SendFlower(int tile, uint8_t* reply);
    virtual int SendDraw(uint8_t* reply);
    virtual int SendDiscard(int tile);
    // The draw body of a chair and the discard body of a chair with `count`
    // tiles (bounded by kBody221080MaxTiles); the discard's size in bytes.
    void FillDrawBody(uint8_t* body, int chair);
    uint32_t FillDiscardBody(uint8_t* body, int chair, int forOfflineSeat, const int* tiles, int count);

    // --- operations the variant scene supplies ---
    virtual void EnableButton(int number, int on) {
        (void)number;
        (void)on;
    }
    // The root entity of the operation bar (0) or of the system bar (1).
    virtual Entity* GetButtonBarEntity(int which) {
        (void)which;
        return nullptr;
    }
    virtual void DrawBaseSilverPlate() {}
    virtual void ClearTakenWallTiles() {}
    virtual void PlayActionVoice(int view, const char* title) {
        (void)view;
        (void)title;
    }
    virtual void PlayTileVoice(int view, int tile) {
        (void)view;
        (void)tile;
    }
    virtual void RecheckDeclarations() {}
    virtual void CheckShaoAdd() {}
    virtual void MarkShaoAddTiles() {}
    virtual int CheckTan() { return 0; }
    virtual int CheckShao() { return 0; }

    // --- hand, discard and shown-row places (hand_places.cpp) ---
    // TileLists have kTileListSize entries, -1 for an empty entry.
    // The highest hand place below GetHandPlaces in use with that face, or -1.
    virtual int FindHandTile(int view, int tile);
    virtual void RemoveHandTile(int view, int tile);
    virtual void PutHandTiles(int view, const int* list);
    virtual int FillHandFromPlace1(int view, const int* list);
    virtual int FillHandFromPlace0(int view, const int* list);
    virtual void ShiftHandIntoDrawnPlace(int view);
    virtual void SortDrawnTileIn(int view);
    // Only flowers may be played while the own hand holds one; their count.
    virtual int LockNonFlowerTiles();
    virtual int ListStandingTiles(int view, int* out);
    virtual int ListRaisedTiles(int* out);
    virtual void AddDiscard(int view, int tile);
    virtual int LastDiscardIndex(int view);
    virtual void RestoreDiscardRows();
    virtual void RestoreBigTile();
    virtual void AddShownTile(int view, int tile);
    virtual void FillShownRows() {}
    virtual int IsBigTileShown(int view);
    virtual int RankOf(int tile) const;
    virtual int SuitOf(int tile) const;
    virtual int CanChi(const int* hand, int tile, int* out);
    virtual int CanPeng(const int* hand, int tile, int* out);
    // The tiles of the list that make a kong with the tile; 1 when there are.
    virtual int CanKong(const int* hand, int tile, int* out);
    virtual int IsJokerTile(int tile);
    virtual int IsJokerSubstitute(int tile);
    virtual int IsFlowerTile(int tile);
    virtual unsigned GetRuleFlags() const { return 0; }

    // --- hand order, hit tests and refresh (hand_refresh.cpp) ---
    virtual int SortKey(int tile);
    // Sorts the faces of row[start..end] by descending key, stably, jokers last.
    virtual void SortHand(TileRecord* row, int start, int end);
    virtual int StartSortSweep();
    virtual void RefreshSeatHand(int view);
    virtual void RefreshSeatWithSound(int view);
    virtual void RefreshWall();
    virtual void ResetTableDisplay();
    virtual void ReleaseAllSprites();
    virtual void FillHandsFromProfile();
    virtual void SetWallInUse(int value);
    virtual int CountShownTiles(int view);
    virtual int IsHandVisible(int view);
    virtual int LastStandingIndex(int view);
    virtual int HasLockedTile();
    virtual int CollectHandExcept(int* out, int count, int except);
    // Place of the own hand under (x, y) in the hand area, or -1.
    virtual int HandColumnAt(int x, int y);
    virtual void MoveDraggedTile(int target);
    virtual void ResetHandSpritePositions();
    virtual void FinishDragAtCursor();
    virtual int OnGdiRButtonUp(UINT flags, int x, int y);
    virtual void ClearRaisedAndLocked();
    virtual int RaisedTileY();
    virtual int RestingTileY();
    virtual void DiceRect(RECT* rect);
    // Right-button drag of an own standing tile: start, move and drop.
    virtual void OnTileDragStart(const MouseState& mouse, EntitySlot* slot);
    virtual void OnTileDragMove(const MouseState& mouse, EntitySlot* slot);
    virtual void OnTileDragDrop(const MouseState& mouse, EntitySlot* slot);
    // Hover over an own standing tile raises it.
    virtual void OnTileHover(EntitySlot* slot, int entered);

    // 32-entry TileLists.
    static void ClearTileList(int* list);
    static int CountTileList(const int* list);
    static void RemoveFromTileList(int* list, int tile);
    // Appends the other TileIds of the tile's face to the list's empty entries.
    virtual void OtherCopiesOfFace(int tile, int* list);
    // The four TileIds of the tile's face; the base layer knows no faces.
    virtual void GetFaceTileIds(int tile, int out[4]) {
        (void)tile;
        for (int i = 0; i < 4; ++i) out[i] = -1;
    }
    // --- table layout (table_layout.cpp); rectangles from the world size ---
    // Variant counts: wall tiles, shown-row places, hand places walked and
    // standing hand tiles (0 here; the variant gives them).
    virtual int GetWallSize() const { return 0; }
    virtual int GetShownRowSize() const { return 0; }
    virtual int GetHandPlaces() const { return 0; }
    virtual int GetHandSize() const { return 0; }
    // Height of the system bar's button frame (0 while there is none).
    virtual int GetSystemBarHeight() { return 0; }
    virtual int GetCentreLift();
    virtual int GetCentreWidth() const { return 212; }
    virtual int GetCentreHeight() const { return 120; }
    virtual void GetCentreRect(RECT* out);
    virtual void GetInfoRect(RECT* out);
    virtual int GetHandLength(int view);
    virtual int GetHandThickness(int view);
    virtual void GetHandRect(int view, RECT* out);
    virtual int GetMeldOffsetX(int view);
    virtual int GetMeldOffsetY(int view);
    // Stacks per wall section (sections 1, 2, 3 and 4).
    virtual void GetWallSections(int out[kSceneViews]);
    virtual int GetWallStacks(int view);
    virtual int GetWallStart(int view);
    virtual void GetWallRect(int view, RECT* out);
    virtual void GetDiscardRect(int view, RECT* out);
    virtual void GetShownRowRect(int view, RECT* out);
    virtual void GetBigTileRect(int view, RECT* out);
    // Positions of every place of a kind inside its area (each clears the
    // kind's places first); the wall's InUse is set afterwards.
    virtual void LayoutWall();
    virtual void LayoutHands();
    virtual void LayoutDiscardRows();
    virtual void LayoutShownRows();
    virtual void ResetBigTiles();
    // Draws the view's discard rows, shown row or big tile (tile_sprites.cpp):
    // every place in use without a sprite gets one, with its picture.
    virtual void RefreshDiscards(int view);
    virtual void RefreshShownRow(int view);
    virtual void RefreshBigTile(int view);
    // The application's small-screen flag: the compact layout.
    int IsCompactLayout() const;

    // --- reactions to game messages (game_reactions.cpp) ---
    // Each takes the server's body with its length; a body too short for its
    // layout is dropped with a log line, and every chair, count, wall index
    // and TileId in it is range-checked before use.
    virtual void OnHandNotify(const uint8_t* body, size_t length);
    virtual void OnPengNotify(const uint8_t* body, size_t length);
    virtual void OnChiNotify(const uint8_t* body, size_t length);
    virtual void OnGangNotify(const uint8_t* body, size_t length);
    virtual void OnFlowerNotify(const uint8_t* body, size_t length);
    virtual void OnRoundResult(const uint8_t* body, size_t length);
    virtual void OnPengDoneNotify(const uint8_t* body, size_t length);
    virtual void OnChiDoneNotify(const uint8_t* body, size_t length);
    // An action voice (index of the voice table) at a view position.
    void PlayActionVoiceAt(int index, int view);
    // A meld notification checked (chairs, tiles) and copied into a zeroed
    // record of kMeldRecordSize bytes; the claiming view, -1 when dropped.
    int ReadMeldNote(int id, const uint8_t* body, size_t length, size_t least, uint8_t* record);
    void OnMeldDone(int id, const uint8_t* body, size_t length);
    // The tile face up in the view's big-tile place, drawn.
    void ShowBigTile(int view, int tile);

    // --- operations the reactions call; bodies of other layers ---
    virtual void StopTurnTimers() {}
    virtual void EndMeldChoice() {}
    virtual void PlaySeatSound(int view, const char* file) {
        (void)view;
        (void)file;
    }

    // --- turn clock ---
    void SetClockWarning(int on) { m_clock.warning = on; }
    virtual int QV_GetPointTo();
    virtual int GetWaitState() const { return m_clock.waitState; }
    // Stores the wait state; a change rebinds the own tile controls.
    virtual void SetWaitState(int value);

    // --- turn clock: countdown, hand and start (turn_clock.cpp) ---
    virtual int IsClockWarning() { return m_clock.warning; }
    virtual int GetCountdown() { return m_clock.countdown; }
    // Never below 0.
    virtual void SetCountdown(int seconds);
    virtual void TickCountdown();
    // Points the hand at nEnd (0..7) and turns it there from `from`, one
    // picture every kClockStepMs; a position outside the sheet is refused.
    virtual void QV_MoveClockHand(int from, int nEnd);
    // One step of the hand's turn: shows the first frame of the list.
    virtual void QV_Moveing(int* frames);
    // Starts the pane's clock timer and shows the clock for the current seat.
    virtual void StartTurnClock();
    int HasClockHandMoved() const { return m_clockHandMoved; }

    // --- melds and revealed hands by seat (melds.cpp) ---
    // Each takes the meld's tiles out of the hand, then lays them into a
    // group of four hand places from the top of the row (views 0, 2, 3);
    // `body` is a meld record (game/table/melds.h).
    virtual void LayChi(int view, const uint8_t* body);
    virtual void LayPeng(int view, const uint8_t* body);
    // The kong layouts of a rebuilt round.
    virtual void LayExposedKong(int view, const uint8_t* body);
    virtual void LayConcealedKong(int view, const uint8_t* body);
    // Completes the laid group of tile A's face with A.
    virtual void LayAddedKong(int view, const uint8_t* body);
    // The hand laid open at the round result; `list` is a TileList.
    virtual void RevealHand(int view, const int* list);
    virtual void RevealHandWithDrawn(int view, const int* list);
    virtual void ShowWinningTile(int view, int tile);
    // Hand steps of the layouts.
    virtual void TakeChiPengTiles(int view, const uint8_t* body);
    virtual void TakeExposedKongTiles(int view, const uint8_t* body);
    virtual void TakeConcealedKongTiles(int view, const uint8_t* body);
    virtual void TakeAddedKongTile(int view, const uint8_t* body);

    // --- tile records and pools ---
    // Null for an unknown kind or an index outside its array.
    virtual TileRecord* GetTileRecord(int kind, int view, int index);
    // The lowest free slot 1..336, 0 when none is free.
    virtual int AllocEntity();
    // The lowest free control 1..31, 0 when none is free.
    virtual int AllocControl();
    // Binds a sprite (and for an own standing tile a control) to an unbound
    // record in use; returns the slot, 0 when the record stays unbound.
    virtual int BindTileRecord(int kind, int view, int index);
    virtual void CheckTileBindings();
    virtual void UnbindTile(TileRecord* record, int slot);
    virtual void UnbindRecord(TileRecord* record);
    virtual void UnbindAllTiles();
    // Sets the control events of a bound own hand tile.
    virtual void BindTileControl(EntitySlot* slot) { (void)slot; }
    virtual void RebindTileControls();
    // The pools, made once at data initialisation.
    virtual void CreateTileSprites();
    virtual void CreateTileControls();

    // --- name plates and wind markers ---
    virtual void SetPlateIcon(int view, int iconId);
    virtual int DrawPlateIcons(int view);
    virtual void PlacePlateIcon(int place, int x, int y, Entity* sprite);
    virtual POINT GetMarkerPosition(int view);
    virtual void PlaceWindMarkers();

    // Read-back of the pools and settings.
    const EntitySlot* GetEntitySlot(int slot) const;
    // The pool control 1..31, null outside or before the pools exist.
    Control* GetPoolControl(int number);
    Entity* GetSlotSprite(int slot);
    int GetSkinStyle() const { return m_skinStyle; }
    void SetSkinStyle(int style) { m_skinStyle = style; }
    int GetMusicOn() const { return m_musicOn; }
    void SetMusicOn(int on) { m_musicOn = on; }
    int IsRoundRunning() const { return m_roundRunning; }
    const int (&GetTileLayout() const)[kTileLayoutEntries] { return m_tileLayout; }
    // Style name 0..kSkinStyles-1 as read from the game INI file.
    const char* GetStyleName(int style) const;
    int GetAutoPlayWait() const { return m_autoPlayWait; }

protected:
    // Helpers of the own actions (player_actions.cpp).
    int DiscardSeconds();
    int ClaimSeconds();
    int InTanFengPhase();
    void PlayOwnActionVoice(int index);
    // Takes the big tile of a seat away and redraws the place.
    void TakeBigTile(int view);
    void TakeBigTileOfChair(int chair);
    void EmptyDrawnPlace();
    // Marks a wall place of a reply taken; other record numbers are ignored.
    void TakeWallPlace(int recordNumber);
    // 杠 (2) and 吃 (3) show the cancel cell while their choice runs.
    int IsButtonCancelShown(int number);
    void ShowButtonCell(int number, int cell);
    // Event 210007 after 200 ms with a copy of the 32-byte reply.
    void ScheduleReplacement(const uint8_t* reply);
    // Toggles an unlocked own tile's choice and moves its sprite to the raised
    // or resting height; the raised tiles into the list and their count, -1
    // when the tile cannot be chosen.
    int ToggleChosenTile(EntitySlot* slot, int* raised);
    // One flower swap of DiscardFlowerTile; *next := the place of a further
    // flower to swap, -1 when none.
    int SwapFlower(int place, int* next);

    // Binds the places 0..count-1 of a kind in use and without a sprite, and
    // gives each its picture, size, z and centre inside the area.
    void DrawTilePlaces(int kind, int view, int count, const RECT& area);
    // One place: bound, pictured, sized and shown; false when its picture is
    // not defined (bad game data).
    bool DrawTilePlace(int kind, int view, int index, const RECT& area);
    // The own hand place of a tile control's slot, null when none.
    TileRecord* OwnPlaceOfSlot(const EntitySlot* slot);
    int BigTileWidth() const { return m_tileLayout[0]; }
    int BigTileHeight() const { return m_tileLayout[1]; }
    Entity* Sprite(uint32_t id) { return id ? FindEntity(id) : nullptr; }
    EntitySlot* Slot(int slot);

    // Meld groups (melds.cpp): the top place of the first free group, of the
    // laid group showing the tile's face, -1 when none; a group's number.
    int FreeMeldGroup(int view);
    int LaidMeldGroup(int view, int tile);
    int MeldNumber(int top) const;
    // The lowest place of the laid groups (the hand places' count when none).
    int LowestMeldPlace(int view);
    // Hand place 0 in use and standing; with a kong's replacement face up.
    void SetDrawnPlace(int view);
    void DrawReplacement(int view, int tile);
    void TakeRebuiltKongTiles(int view, const uint8_t* body, int concealed);
    // The last `count` standing places emptied.
    void EmptyLastStanding(int view, int count);
    // Face of a concealed kong's top tile.
    int ConcealedTopFace(int view);
    // A 吃 or 碰 with its MeldMark.
    void LayRunMeld(int view, const uint8_t* body, int mark);

    uint32_t m_clockSpriteIds[kClockSprites] = {};
    uint32_t m_clockEventId = 0;
    AnimationFrameList m_diceFrames[kDiceFrameLists] = {};
    uint32_t m_diceSpriteIds[kDiceSprites] = {};
    uint32_t m_diceEventIds[2] = {};
    uint32_t m_noteBoardId = 0;
    uint32_t m_infoPlaneId = 0;
    NamePlate m_plates[kSceneViews] = {};
    uint32_t m_overlayId = 0;
    uint32_t m_overlayRequestId = 0;
    PlateIconEntry m_iconTable[kPlateIconTableSize] = {};
    int m_pictureIds[kScenePictureCount] = {};
    int m_controlPool[kControlPoolSize + 1] = {};  // control ids; place 0 unused
    uint32_t m_windMarkerIds[kSceneViews] = {};
    uint32_t m_particlesId = 0;
    uint32_t m_particlesEventId = 0;
    int m_roundRunning = 0;
    EntitySlot m_entityPool[kEntityPoolSize] = {};
    uint32_t m_sweepSpriteId = 0;
    uint32_t m_sweepEventId = 0;
    uint32_t m_sweepParticleIds[5] = {};
    uint32_t m_flightSpriteId = 0;
    uint32_t m_flightEventId = 0;
    int m_skinStyle = 0;
    int m_musicOn = 0;
    int m_tileLayout[kTileLayoutEntries] = {};
    char m_styleNames[kSkinStyles][kStyleNameSize] = {};
    int m_clockHandMoved = 0;
    int m_timeoutCount = 0;
    // Own time-outs in a row after which auto-play runs; the one that reaches it switches it on.
    static constexpr int kAutoPlayTimeouts = 3;
    int m_autoPlayWait = 0;
    int m_autoPlayTicks = 0;
    // Buttons: control ids (0 = none); the bars by their own controls.
    int m_startControlId = 0;
    int m_seeHandControlId = 0;
    int m_buttonControlIds[kOperationButtons] = {};
    int m_systemButtonIds[kSystemButtons] = {};
    int m_operationBarId = 0;
    int m_systemBarId = 0;
    uint32_t m_arrowSpriteId = 0;
    // 1 while the system bar is slid in.
    int m_systemBarIn = 0;
};
