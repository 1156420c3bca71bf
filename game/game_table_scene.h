// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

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

class GameTableScene : public MahjongTableScene {
public:
  GameTableScene();
  ~GameTableScene() override;

  void BindTileControl(EntitySlot* slot) override;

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
  char m_loadedStyle[kStyleNameSize] = {};
  FrameSkin* m_operationSkin = nullptr;
  FrameSkin* m_systemSkin = nullptr;
  // Pieces of the two skins: left, right, main.
  EngineSystem::FrameRect m_operationPieces[3] = {};
  EngineSystem::FrameRect m_systemPieces[3] = {};
};
