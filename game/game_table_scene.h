// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

#include <cstdint>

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
  virtual void OnClockTick();
  virtual void OnVariantTimer(UINT_PTR timerId) { (void)timerId; }
  // Meld layouts of a restored round; `body` is a zeroed 64-byte meld record.
  virtual void LayShaoSet(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void TrimRestoredHand(int chair, int groups) { (void)chair; (void)groups; }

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
  // Play for the seat at the clock, the own turn's time-out, one auto-play step.
  // filled in by a later layer
  virtual void ScheduleSeatPlay(HWND paneWindow) { (void)paneWindow; }
  virtual void OnTurnTimeout() {}  // filled in by a later layer
  virtual void AutoPlayStep() {}   // filled in by a later layer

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

// bass.dll's entry points, taken when the scene loads it (null without it).
using BassSampleGetChannelFn = DWORD(WINAPI*)(DWORD sample, BOOL onlyNew);
using BassChannelSetAttributeFn = BOOL(WINAPI*)(DWORD channel, DWORD attribute, float value);
using BassChannelPlayFn = BOOL(WINAPI*)(DWORD channel, BOOL restart);
extern BassSampleGetChannelFn g_bassSampleGetChannel;
extern BassChannelSetAttributeFn g_bassChannelSetAttribute;
extern BassChannelPlayFn g_bassChannelPlay;
