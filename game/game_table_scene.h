// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

#include <cstdint>

#include "engine/animation_request.h"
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
  virtual void GetFaceTileIds(int tile, int out[4]);
  // Hooks of the later layers: the start and see-hand controls, the turn
  // timers, the first turn, the turn clock, the music, the waiting animation.
  virtual void ShowStartControl(int show);
  virtual void ShowSeeHandControl(int show);
  virtual void StopTurnTimers() {}
  virtual void SetupOwnFirstTurn() {}
  virtual void StartTurnClock() {}
  // The table pane's clock timer ticked; any other timer of the variant.
  virtual void OnClockTick() {}
  virtual void OnVariantTimer(UINT_PTR timerId) { (void)timerId; }
  // Meld layouts of a restored round; `body` is a zeroed 64-byte meld record.
  virtual void LayPeng(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void LayChi(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void LayExposedKong(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void LayConcealedKong(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void LayShaoSet(int view, const uint8_t* body) { (void)view; (void)body; }
  virtual void TrimRestoredHand(int chair, int groups) { (void)chair; (void)groups; }

  // --- buttons (table_buttons.cpp) ---
  void CreateButtons() override;
  // The picture frame of a button by its event code; empty for other codes.
  virtual FrameRect GetButtonFrame(int code);
  // Operation button 1..7 on or off.
  virtual void EnableButton(int number, int on);
  void DisableAllButtons() override;
  void LayoutButtons() override;
  int OnButtonEvent(EngineCommand command) override;
  int OnVariantEvent(EngineCommand command) override;
  void ShowButtonTip(const char* caption) override;
  virtual void SwitchSkinStyle();
  // The desktop as a JPEG under the program's temp folder, announced in
  // the chat when it was written.
  virtual void SaveScreenshot();
  int GetSystemBarZ() override;
  int GetSystemBarHeight() override;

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
  virtual void PlaySeatSound(int view, const char* file);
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
  // Volume panel, its knobs and value label; the waiting animation.
  uint32_t m_volumePanelId = 0;
  uint32_t m_soundKnobId = 0;
  uint32_t m_musicKnobId = 0;
  uint32_t m_volumeLabelId = 0;
  int m_waitPicture = 0;
  uint32_t m_waitSpriteId = 0;

private:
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

// bass.dll's entry points, taken when the scene loads it (null without it).
using BassSampleGetChannelFn = DWORD(WINAPI*)(DWORD sample, BOOL onlyNew);
using BassChannelSetAttributeFn = BOOL(WINAPI*)(DWORD channel, DWORD attribute, float value);
using BassChannelPlayFn = BOOL(WINAPI*)(DWORD channel, BOOL restart);
extern BassSampleGetChannelFn g_bassSampleGetChannel;
extern BassChannelSetAttributeFn g_bassChannelSetAttribute;
extern BassChannelPlayFn g_bassChannelPlay;
