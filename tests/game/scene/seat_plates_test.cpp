// Seat plates: who sits at each view position, the active and dealer marks,
// the name-plate redraws they ask of the scene, and the voice folders by
// voice type and dialect.
#include "game/scene/seat_plates.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/profile/game_profile.h"
#include "game/scene/game_table_scene.h"
#include "tests/fixtures/engine/fake_app_services.h"
#include "tests/fixtures/temp_folder.h"

namespace {

// A scene that only records which name plates it is asked to draw.
class PlateScene : public GameTableScene {
public:
    std::vector<int> drawn;
    void DrawNamePlate(int view) override { drawn.push_back(view); }
};

class PlatesApp : public FakeAppServices {
public:
    std::string folder = FreshTempFolder("mrlk-plates-");
    CGameProfile* profile = nullptr;
    GameTableScene* scene = nullptr;

    PlatesApp() { exeFolder = "C:\\game\\"; }
    CGameProfile* GetGameProfile() override { return profile; }
    GameTableScene* GetTableScene() override { return scene; }
    void GetGameIniPath(std::string& out) override { out = folder + "Mrlk.ini"; }
    void Seat(int chair, int userId, const char* name, int voiceType) {
        seats[chair].userId = userId;
        std::strncpy(seats[chair].userName, name, kSeatNameMax);
        seats[chair].voiceType = voiceType;
    }
    void WriteDialect(const char* value) {
        WritePrivateProfileStringA("GAMESET", "fangyan", value, (folder + "Mrlk.ini").c_str());
    }
};

class SeatPlatesTest : public ::testing::Test {
protected:
    SeatPlatesTest() {
        app.profile = &profile;
        app.scene = &scene;
        profile.SetPlayerCount(3);
        app.Seat(0, 100, "alpha", 0);
        app.Seat(1, 101, "bravo", 1);
        app.Seat(2, 102, "charlie", 0);
    }
    // Made as the application makes them, before the own chair is known; then
    // the chair, three players and the seats.
    std::unique_ptr<CGameSeatPlates> Plates(int own) {
        app.header.chair = -1;
        auto plates = std::make_unique<CGameSeatPlates>();
        app.header.chair = own;
        plates->SetPlayerCount(3);
        plates->LoadSeatNames();
        return plates;
    }
    // The dealer chair goes into the stored round start (snapshot offset 44).
    void SetDealer(int chair) {
        std::vector<uint8_t> body(kRoundStartBodySize, 0);
        std::memcpy(body.data() + 44, &chair, 4);
        ASSERT_TRUE(profile.SetRoundStart(body.data(), body.size()));
    }

    PlatesApp app;
    CGameProfile profile;
    PlateScene scene;
};

TEST_F(SeatPlatesTest, LoadSeatNamesFillsTheViewsOfEachOwnChair) {
    // Three players: view 3 the own chair, view 0 the next, view 2 the previous.
    struct Case {
        int own;
        int chairOfView[kViewCount];  // -1: the view keeps zeros
    };
    const Case cases[] = {
        {0, {1, -1, 2, 0}},
        {1, {2, -1, 0, 1}},
        {2, {0, -1, 1, 2}},
    };
    const char* names[] = {"alpha", "bravo", "charlie"};
    for (const Case& c : cases) {
        std::unique_ptr<CGameSeatPlates> made = Plates(c.own);
        CGameSeatPlates& plates = *made;
        for (int v = 0; v < kViewCount; ++v) {
            SCOPED_TRACE("own " + std::to_string(c.own) + " view " + std::to_string(v));
            const SeatPlate* plate = plates.GetPlate(v);
            ASSERT_NE(plate, nullptr);
            const int chair = c.chairOfView[v];
            if (chair < 0) {
                EXPECT_EQ(plate->userId, 0);
                EXPECT_EQ(plate->chair, 0);
                EXPECT_STREQ(plate->userName, "");
                EXPECT_STREQ(plate->voiceFolder, "");
                continue;
            }
            EXPECT_EQ(plate->chair, chair);
            EXPECT_EQ(plate->userId, 100 + chair);
            EXPECT_EQ(plate->voiceType, chair == 1 ? 1 : 0);
            EXPECT_STREQ(plate->userName, names[chair]);
            EXPECT_EQ(plates.PlateOfChair(chair), v);
        }
        EXPECT_EQ(plates.GetPlate(-1), nullptr);
        EXPECT_EQ(plates.GetPlate(4), nullptr);
    }
}

TEST_F(SeatPlatesTest, VoiceFolderByVoiceTypeAndDialect) {
    struct Case {
        int voiceType;
        const char* dialect;  // the INI value, null: no key
        const char* set;
    };
    const Case cases[] = {
        {0, nullptr, "00"}, {0, "0", "00"}, {0, "1", "01"}, {1, nullptr, "10"},
        {1, "1", "11"},     {1, "7", "11"}, {5, "1", ""},   {-1, nullptr, ""},
    };
    app.header.chair = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.voiceType) + " dialect " + (c.dialect ? c.dialect : "none"));
        app.WriteDialect(c.dialect);
        app.Seat(2, 102, "charlie", c.voiceType);
        CGameSeatPlates plates;
        plates.SetPlayerCount(3);
        plates.LoadSeatNames();
        // Chair 2 sits at view 2 of chair 0.
        EXPECT_STREQ(plates.GetPlate(kViewPrev)->voiceFolder,
                     (std::string("C:\\game\\sound\\") + c.set + "\\").c_str());
    }
}

TEST_F(SeatPlatesTest, SetDialectChoosesTheFoldersAgain) {
    app.WriteDialect(nullptr);
    std::unique_ptr<CGameSeatPlates> made = Plates(0);
    CGameSeatPlates& plates = *made;
    EXPECT_EQ(plates.GetDialect(), 0);
    EXPECT_STREQ(plates.GetPlate(kViewNext)->voiceFolder, "C:\\game\\sound\\10\\");  // chair 1, type 1
    plates.SetDialect(1);
    EXPECT_STREQ(plates.GetPlate(kViewNext)->voiceFolder, "C:\\game\\sound\\11\\");
    EXPECT_STREQ(plates.GetPlate(kViewOwn)->voiceFolder, "C:\\game\\sound\\01\\");
    EXPECT_STREQ(plates.GetPlate(kViewOpposite)->voiceFolder, "");
}

TEST_F(SeatPlatesTest, ResetForRoundMarksTheDealerAndRedrawsTheSeatedViews) {
    app.header.chair = 1;
    SetDealer(2);  // chair 2 is view 0 of chair 1
    CGameSeatPlates plates;
    plates.SetPlayerCount(3);
    plates.LoadSeatNames();
    plates.SetAllDealer(1);
    plates.SetAllActive(0);
    scene.drawn.clear();
    plates.ResetForRound();
    for (int v = 0; v < kViewCount; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(plates.GetPlate(v)->active, 1);
        EXPECT_EQ(plates.GetPlate(v)->dealer, v == kViewNext ? 1 : 0);
    }
    EXPECT_EQ(scene.drawn, (std::vector<int>{0, 2, 3}));

    // The round's end turns every name idle and removes the mark; Reset is a round reset.
    plates.SetAllActive(0);
    plates.SetAllDealer(0);
    for (int v = 0; v < kViewCount; ++v)
        EXPECT_EQ(plates.GetPlate(v)->active + plates.GetPlate(v)->dealer, 0);
    SetDealer(7);  // a dealer without a view marks nobody
    plates.Reset();
    for (int v = 0; v < kViewCount; ++v) EXPECT_EQ(plates.GetPlate(v)->dealer, 0);
}

TEST_F(SeatPlatesTest, SetActiveOfAChairWithoutAViewChangesAndDrawsNothing) {
    app.header.chair = 0;
    CGameSeatPlates plates;
    plates.SetPlayerCount(3);
    plates.LoadSeatNames();
    scene.drawn.clear();
    for (int chair : {3, 7, -1, 1000}) {
        SCOPED_TRACE(chair);
        EXPECT_EQ(plates.SetActive(chair), -1);
        plates.SetDealer(chair, 1);
    }
    EXPECT_TRUE(scene.drawn.empty());
    for (int v = 0; v < kViewCount; ++v)
        EXPECT_EQ(plates.GetPlate(v)->active + plates.GetPlate(v)->dealer, 0);

    EXPECT_EQ(plates.SetActive(2), kViewPrev);
    EXPECT_EQ(plates.GetPlate(kViewPrev)->active, 1);
    EXPECT_EQ(plates.GetPlate(kViewOwn)->active, 0);
    EXPECT_EQ(scene.drawn, (std::vector<int>{kViewPrev}));

    // Before the own chair is known no chair has a plate.
    app.header.chair = -1;
    EXPECT_EQ(plates.SetActive(0), -1);
    EXPECT_EQ(plates.PlateOfChair(1), -1);
}

TEST_F(SeatPlatesTest, NamesAreCutToTheRecordAndEnded) {
    app.header.chair = 0;
    CGameSeatPlates plates;
    const std::string longName(40, 'x');
    EXPECT_TRUE(plates.SetPlateName(kViewOwn, longName.c_str()));
    EXPECT_EQ(std::string(plates.GetPlate(kViewOwn)->userName), std::string(kPlateNameSize - 1, 'x'));
    EXPECT_TRUE(plates.SetPlateName(kViewOwn, nullptr));
    EXPECT_STREQ(plates.GetPlate(kViewOwn)->userName, "");
    EXPECT_FALSE(plates.SetPlateName(4, "y"));
    EXPECT_FALSE(plates.SetPlateName(-1, "y"));
}

}  // namespace
