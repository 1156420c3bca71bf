// This program's table scene: the variant on the sprite Mahjong scene. The
// application object holds the one instance.
#pragma once

#include "game/mj_table_scene.h"

// Seat-layout count of this variant.
const int kVariantSecondCount = 3;

class GameTableScene : public MahjongTableScene {
public:
  GameTableScene();
  ~GameTableScene() override;

  void BindTileControl(EntitySlot* slot) override;
};
