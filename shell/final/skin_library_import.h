// The binding of SkinLibrary to qvSkin.dll's imports (ordinals and names).
// Only the program links it (with the DLL's import library).
#pragma once
#include "shell/framework/skin_library.h"

SkinLibrary& ImportedSkinLibrary();
