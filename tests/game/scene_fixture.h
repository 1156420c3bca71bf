// Shared pieces of the table-scene tests: application services with a game
// profile and an INI path, and a scene that records the
// hooks of layers not under test and opens its protected state.
#pragma once

#include <string>
#include <vector>

#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/fixtures/temp_folder.h"
#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "game/rules/tile_layout.h"

class SceneTestApp : public FakeAppServices {
public:
    // Never the working folder: the scene writes its settings back.
    std::string iniPath = FreshTempFolder("mrlk-scene-") + "Mrlk.ini";
    CGameProfile* profile = nullptr;
    GameRequester* requester = nullptr;

    CGameProfile* GetGameProfile() override { return profile; }
    GameRequester* GetRequester() override { return requester; }
    void GetGameIniPath(std::string& out) override { out = iniPath; }
};

class TestScene : public GameTableScene {
public:
    std::vector<std::string> calls;
    std::vector<int> refreshedParts;
    std::vector<int> otherEchoes;
    RECT handRects[kSceneViews] = {};
    bool createPoolsAtEntry = false;

    void LoadResources() override { calls.push_back("LoadResources"); }
    void InitGameData() override {
        calls.push_back("InitGameData");
        if (createPoolsAtEntry) {
            CreateTileSprites();
            CreateTileControls();
        }
    }
    void OnGameStart() override { calls.push_back("OnGameStart"); }
    void Relayout() override {
        calls.push_back("Relayout");
        GameTableScene::Relayout();
    }
    void LayoutButtons() override { calls.push_back("LayoutButtons"); }
    void RefreshTable(int part) override {
        calls.push_back("RefreshTable");
        refreshedParts.push_back(part);
    }
    void SaveSettings() override {
        calls.push_back("SaveSettings");
        GameTableScene::SaveSettings();
    }
    void OnOtherMoveEcho(int echoId, const void*, size_t) override { otherEchoes.push_back(echoId); }
    void GetHandRect(int view, RECT* out) override {
        *out = view >= 0 && view < kSceneViews ? handRects[view] : RECT{};
    }

    // Protected state the tests set.
    void SetPointTo(int position) { m_clock.nPointTo = position; }
    // The tile layout table of a screen size (1: the small screen).
    void FillLayout(int smallScreen) { FillTileLayoutTable(m_tileLayout, smallScreen); }
    TileRecord* Hand(int view, int index) { return GetTileRecord(kRecordStanding, view, index); }
    EntitySlot* SlotOf(int number) { return Slot(number); }
    void SetTileSize(int w, int h) {
        m_tileLayout[0] = w;
        m_tileLayout[1] = h;
    }
    void SetWindMarker(int i, uint32_t spriteId) { m_windMarkerIds[i] = spriteId; }
    void SetPlateIconSprite(int view, int place, uint32_t spriteId) {
        m_plates[view].iconSpriteIds[place] = spriteId;
    }
    void SetIconEntry(int id, const PlateIconEntry& entry) { m_iconTable[id] = entry; }
    const NamePlate& Plate(int view) const { return m_plates[view]; }
};
