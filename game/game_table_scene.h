// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/engine_system.h"
#include "game/mj_table_scene.h"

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

class GameTableScene : public MahjongTableScene {
public:
  // Needs no window and no class-library state: the application object
  // holding the scene is built before the program's entry.
  GameTableScene();
  ~GameTableScene() override;

  void BindTileControl(EntitySlot* slot) override;

  // --- the own turn (turn_flow.cpp) and the end of the deal ---
  // Ends the opening 摊 permission and this turn's 韶 keys, then discards.
  int DiscardTile(int place) override;
  // A drawn tile starts a turn without 韶 keys.
  int DrawOwnTile() override;
  // The base end of the flower round, then the 摊风 phase after 1000 ms.
  void StartTanFengPhase() override;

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
  void CreateNamePlates() override;
  void DrawNamePlate(int view) override;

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
  virtual void ShowStartControl(int show) { (void)show; }
  virtual void ShowSeeHandControl(int show) { (void)show; }
  virtual void StopTurnTimers() {}
  virtual void ToggleMusic() {}
  virtual void ShowWaitAnimation() {}
  virtual void HideVolumePanel() {}
  // The table pane's clock timer ticked; any other timer of the variant.
  virtual void OnClockTick() {}
  virtual void OnVariantTimer(UINT_PTR timerId) { (void)timerId; }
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
  int OnVariantEvent(EngineCommand command) override;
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
  virtual void ThrowDice() {}                              // filled in by a later layer
  virtual void OnTurnTimeout() {}                          // filled in by a later layer
  virtual void HideWaitAnimation() {}                      // filled in by a later layer
  // The settlement dialog: its data and showing, and its forced close.
  virtual void ShowSettlement() {}                   // filled in by a later layer
  virtual void CloseSettlement(int forced) { (void)forced; }  // filled in by a later layer
  // The seat plates: dealer and active marks cleared, a name repainted.
  virtual void ClearSeatPlateMarks() {}                    // filled in by a later layer
  virtual void RepaintPlateName(int view) { (void)view; }  // filled in by a later layer

  int GetThirdTableValue() const { return m_thirdTableValue; }
  void SetThirdTableValue(int value) { m_thirdTableValue = value; }
  const int* GetShaoKeys() const { return m_shaoKeys; }
  const int* GetShaoKeysThisTurn() const { return m_shaoKeysThisTurn; }

  int MayDeclareOpening() const { return m_mayDeclareOpening; }
  void SetMayDeclareOpening(int on) { m_mayDeclareOpening = on; }
  int IsRestoringLayout() const { return m_restoringLayout; }
  HMODULE GetBassModule() const { return m_bassModule; }
  int IsSeatOffline(int view) const {
    return view >= 0 && view < kOfflineSeats ? m_offlineSeat[view] : 0;
  }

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
  int m_readyPicture = 0;
  uint32_t m_readyIconIds[kSceneViews] = {};
  int m_mayDeclareOpening = 1;
  int m_restoringLayout = 0;
  int m_offlineSeat[kOfflineSeats] = {};
  int m_offlineTimer = 0;
  int m_offlinePlayPending = 0;
  int m_shaoKeys[kShaoKeySlots] = {};
  int m_shaoKeysThisTurn[kShaoKeySlots] = {};
  int m_buttonCells[kClaimOptionCount] = {0, 0, 1, 2, 3, 4, 7, 6, 0};
  int m_thirdTableValue = 0;
  HMODULE m_bassModule = nullptr;
  char m_loadedStyle[kStyleNameSize] = {};
  FrameSkin* m_operationSkin = nullptr;
  FrameSkin* m_systemSkin = nullptr;
  // Pieces of the two skins: left, right, main.
  EngineSystem::FrameRect m_operationPieces[3] = {};
  EngineSystem::FrameRect m_systemPieces[3] = {};
};

// The wall position of the next tile taken from the tail: start + (n % 2) -
// 2 * (n / 2) - 2 for the counter n, wrapped into the wall; counts n on.
int StepWallTail(int start, int wallSize, int* counter, int* skip);

// A seat's user name for a chat line, without '<' so that it begins no tag.
std::string ChatSafeSeatName(int chair);

// bass.dll's entry points, taken when the scene loads it (null without it).
using BassSampleGetChannelFn = DWORD(WINAPI*)(DWORD sample, BOOL onlyNew);
using BassChannelSetAttributeFn = BOOL(WINAPI*)(DWORD channel, DWORD attribute, float value);
using BassChannelPlayFn = BOOL(WINAPI*)(DWORD channel, BOOL restart);
extern BassSampleGetChannelFn g_bassSampleGetChannel;
extern BassChannelSetAttributeFn g_bassChannelSetAttribute;
extern BassChannelPlayFn g_bassChannelPlay;
