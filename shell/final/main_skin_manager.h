// The game's skin manager: the framework's, unchanged.
#pragma once
#include "shell/framework/skin_manager.h"

class CMainSkinManager : public CGameSkinManager {
public:
    CMainSkinManager() = default;
    ~CMainSkinManager() override = default;
};
