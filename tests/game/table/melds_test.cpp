// Melds laid into the hand rows by seat, for every kind, source and screen
// size, and the hands laid open at the round result. Expected places come
// from the layout's formulas: L the view's hand length (504 at views 0 and
// 2, 17 x own tile width + 12 at view 3), offX 16, offY 17 compact or 25
// normal, groups 67 apart at views 0 and 2 and 85 apart at view 3.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/scene/game_table_scene.h"
#include "game/table/melds.h"
#include "game/rules/tile_layout.h"
#include "tests/game/scene_fixture.h"

namespace {

// Own chair 0: chair 1 at view 0, chair 2 at view 2.
int ChairOfSourceView(int view) { return view == 3 ? 0 : (view == 0 ? 1 : (view == 2 ? 2 : 9)); }

// Tiles A, B, C, D and the replacement R: five different faces, so that the
// order of a group can be read back.
const int kA = 20, kB = 21, kC = 22, kD = 23, kR = 33;

void PutInt(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

std::vector<uint8_t> MeldBody(int sourceChair, int a, int b, int c, int d, int r) {
    std::vector<uint8_t> body(64, 0);
    PutInt(&body[16], sourceChair);
    PutInt(&body[20], a);
    PutInt(&body[24], b);
    PutInt(&body[28], c);
    PutInt(&body[32], d);
    PutInt(&body[40], r);
    return body;
}

class MeldScene : public GameTableScene {
public:
    void SetSmall(int small) { FillTileLayoutTable(m_tileLayout, small); }
    TileRecord* Row(int v) { return m_hands[v]; }
    void SetRestoring(int on) { m_restoringLayout = on; }
    int* ShaoKeys() { return m_shaoKeys; }
};

struct Place {
    int face, x, y, sheet, nFace, mark;
};

std::string Show(const TileRecord& r) {
    return "face " + std::to_string(r.Face) + " at (" + std::to_string(r.X) + ", " + std::to_string(r.Y) +
           ") sheet " + std::to_string(r.Orientation) + " nFace " + std::to_string(r.nFace) + " mark " +
           std::to_string(r.MeldMark) + " in use " + std::to_string(r.InUse) + " standing " +
           std::to_string(r.Standing);
}

::testing::AssertionResult Laid(const TileRecord& r, const Place& want) {
    if (r.Face == want.face && r.X == want.x && r.Y == want.y && r.Orientation == want.sheet &&
        r.nFace == want.nFace && r.MeldMark == want.mark && r.InUse == 1 && r.Standing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << Show(r) << "; want face " << want.face << " at (" << want.x << ", " << want.y
           << ") sheet " << want.sheet << " nFace " << want.nFace << " mark " << want.mark;
}

class MeldTest : public ::testing::Test {
protected:
    MeldTest() {
        app_.header.chair = 0;
        app_.profile = &profile_;
        scene_.SetPlayerCount(3);
    }
    ~MeldTest() override { app_.profile = nullptr; }

    // A round's hand rows after `groups` melds: 16 - 3 x groups standing tiles
    // from place 1, face down at views 0 and 2, and at view 3 B, C, D, A, then
    // the faces 45, 46, ...; the groups' top places in use.
    void Deal(int small, int groups) {
        app_.smallScreen = small;
        scene_.SetSmall(small);
        scene_.LayoutHands();
        for (int v = 0; v < kSceneViews; ++v) {
            TileRecord* row = scene_.Row(v);
            for (int i = 1; i <= 16 - 3 * groups; ++i) {
                row[i].InUse = 1;
                row[i].Standing = 1;
                row[i].Face = v == 3 ? OwnFace(i) : kFaceDownTile;
            }
            for (int i = 16 - 3 * groups + 1; i < 22; ++i) row[i].Standing = 0;
            for (int g = 0; g < groups; ++g) row[21 - 4 * g].InUse = 1;
        }
    }
    static int OwnFace(int place) {
        const int first[] = {kB, kC, kD, kA};
        return place <= 4 ? first[place - 1] : 40 + place;
    }
    int L(int v) const { return v == 3 ? 17 * (app_.smallScreen ? 42 : 54) + 12 : 504; }
    int OffY() const { return app_.smallScreen ? 17 : 25; }
    static int Sheet(int v) { return v == 0 ? 2 : (v == 2 ? 0 : 1); }
    int StandingCount(int v) {
        int n = 0;
        for (int i = 0; i < 22; ++i) n += scene_.Row(v)[i].InUse && scene_.Row(v)[i].Standing;
        return n;
    }

    SceneTestApp app_;
    CGameProfile profile_;
    MeldScene scene_;
};

// 吃 and 碰: faces, the claimed tile turned by where it came from, positions.
TEST_F(MeldTest, ChiAndPengByViewAndSource) {
    struct Case {
        int v, r;
        const char* faces;  // of places n, n-1, n-2
        int turned;         // index of the turned tile, -1 for none
    };
    const Case cases[] = {
        {0, 2, "BAC", -1}, {0, 3, "BCA", 2}, {2, 0, "BAC", -1},
        {2, 3, "ABC", 0},  {3, 0, "ABC", 0}, {3, 2, "BCA", 2},
    };
    for (int small : {0, 1})
        for (int groups : {0, 1, 4})
            for (const Case& c : cases)
                for (int chi : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << "small " << small << " m " << groups << " v " << c.v
                                                    << " r " << c.r << (chi ? " chi" : " peng"));
                    Deal(small, groups);
                    const std::vector<uint8_t> body = MeldBody(ChairOfSourceView(c.r), kA, kB, kC, -1, -1);
                    if (chi)
                        scene_.LayChi(c.v, body.data());
                    else
                        scene_.LayPeng(c.v, body.data());
                    const int m = groups;
                    const int n = 21 - 4 * m;
                    int x[3], y[3];
                    for (int i = 0; i < 3; ++i) {
                        switch (c.v) {
                            case 0:
                                x[i] = 0;
                                y[i] = 67 * m + 10 + 21 * i;
                                break;
                            case 2:
                                x[i] = 16;
                                y[i] = L(2) - 67 * m - (c.r == 3 ? 36 : 32) - 21 * i;
                                break;
                            default:
                                y[i] = OffY();
                                break;
                        }
                    }
                    if (c.v == 2 && c.r == 3) x[0] = 16 + 7;
                    if (c.v == 3) {
                        x[0] = 85 * m;
                        x[1] = x[0] + (c.r == 0 ? 33 : 26);
                        x[2] = x[1] + 26;
                        y[c.turned] = OffY() + 4;
                    }
                    const int tiles[] = {kA, kB, kC};
                    for (int i = 0; i < 3; ++i) {
                        const Place want = {tiles[c.faces[i] - 'A'],          x[i], y[i],
                                            i == c.turned ? c.r : Sheet(c.v), 1,    chi ? 3 : 1};
                        EXPECT_TRUE(Laid(scene_.Row(c.v)[n - i], want)) << "place " << n - i;
                    }
                    EXPECT_FALSE(scene_.Row(c.v)[n - 3].InUse);
                }
}

TEST_F(MeldTest, ClaimFromAnUnseatedChairTurnsNoTile) {
    for (int v : {0, 2, 3}) {
        Deal(0, 0);
        const std::vector<uint8_t> body = MeldBody(7, kA, kB, kC, -1, -1);
        scene_.LayPeng(v, body.data());
        for (int i = 19; i <= 21; ++i) EXPECT_EQ(Sheet(v), scene_.Row(v)[i].Orientation) << v;
        if (v == 3) {
            EXPECT_EQ(26, scene_.Row(v)[20].X - scene_.Row(v)[21].X);
        }
    }
}

TEST_F(MeldTest, ChiAndPengTakeTheirTilesFromTheHand) {
    Deal(0, 0);
    // The own hand loses B and C and moves into the drawn place, to discard.
    scene_.LayPeng(3, MeldBody(1, kA, kB, kC, -1, -1).data());
    std::vector<int> want;
    for (int i = 1; i <= 16; ++i)
        if (OwnFace(i) != kB && OwnFace(i) != kC) want.push_back(OwnFace(i));
    std::vector<int> got;
    for (int i = 0; i < 22 && scene_.Row(3)[i].Standing; ++i) got.push_back(scene_.Row(3)[i].Face);
    EXPECT_EQ(want, got);
    EXPECT_EQ(14, StandingCount(3));
    // A face-down hand loses its last three places and shows a drawn place.
    scene_.LayChi(0, MeldBody(2, kA, kB, kC, -1, -1).data());
    const TileRecord* row = scene_.Row(0);
    EXPECT_TRUE(row[0].InUse && row[0].Standing);
    for (int i = 1; i <= 13; ++i) EXPECT_TRUE(row[i].InUse && row[i].Standing) << i;
    for (int i = 14; i <= 16; ++i) EXPECT_FALSE(row[i].InUse || row[i].Standing) << i;
}

TEST_F(MeldTest, SixthMeldFindsNoGroup) {
    Deal(0, 5);
    TileRecord before[22];
    std::memcpy(before, scene_.Row(0), sizeof before);
    scene_.LayPeng(0, MeldBody(2, kA, kB, kC, -1, -1).data());
    // Only the hand step ran.
    for (int i = 17; i < 22; ++i)
        EXPECT_EQ(0, std::memcmp(&before[i], &scene_.Row(0)[i], sizeof before[i])) << i;
    EXPECT_EQ(0, scene_.Row(0)[21].MeldMark);
    // View 1 holds no chair: nothing at all.
    std::memcpy(before, scene_.Row(1), sizeof before);
    scene_.LayPeng(1, MeldBody(2, kA, kB, kC, -1, -1).data());
    EXPECT_EQ(0, std::memcmp(before, scene_.Row(1), sizeof before));
}

// Kongs of a rebuilt round: an exposed one with its claimed tile, a concealed
// one face down under its top tile.
TEST_F(MeldTest, KongsOfARebuiltRound) {
    struct Case {
        int v, r;
        bool concealed;
        const char* faces;  // of places n, n-1, n-2, n-3
        int turned;         // place offset from n, -1 for none
        int top;            // concealed: the top tile's offset from n
    };
    const Case cases[] = {
        {0, 2, false, "BCDA", -1, -1}, {0, 3, false, "BCDA", 2, -1}, {2, 0, false, "ABCD", -1, -1},
        {2, 3, false, "ABCD", 1, -1},  {3, 0, false, "BCDA", 0, -1}, {3, 2, false, "BCDA", 2, -1},
        {0, 2, true, "ABCD", -1, 3},   {2, 0, true, "ABCD", -1, 0},  {3, 0, true, "BCDA", -1, 3},
    };
    for (int small : {0, 1})
        for (int groups : {0, 2})
            for (int faceMode : {0, 1})
                for (const Case& c : cases) {
                    SCOPED_TRACE(testing::Message()
                                 << "small " << small << " m " << groups << " v " << c.v << " r " << c.r
                                 << " concealed " << c.concealed << " face mode " << faceMode);
                    Deal(small, groups);
                    PutInt(profile_.GetRoundStart() + 116, faceMode);
                    scene_.SetRestoring(1);
                    const std::vector<uint8_t> body = MeldBody(ChairOfSourceView(c.r), kA, kB, kC, kD, kR);
                    if (c.concealed)
                        scene_.LayConcealedKong(c.v, body.data());
                    else
                        scene_.LayExposedKong(c.v, body.data());
                    scene_.SetRestoring(0);
                    const int m = groups;
                    const int n = 21 - 4 * m;
                    int x[4], y[4];
                    switch (c.v) {
                        case 0:
                            for (int i = 0; i < 3; ++i) {
                                x[i] = 0;
                                y[i] = 67 * m + 21 * i;
                            }
                            x[3] = 0;
                            y[3] = y[0] + 10;
                            break;
                        case 2: {
                            const int f = L(2) - 67 * m - (c.r == 3 && !c.concealed ? 36 : 32);
                            for (int& v : x) v = 16;
                            y[1] = f;
                            y[2] = f - 21;
                            y[3] = f - 42;
                            y[0] = f - 32;
                            if (c.turned == 1) x[1] = 16 + 7;
                            break;
                        }
                        default:
                            for (int& v : y) v = OffY();
                            y[3] = OffY() - 11;
                            if (c.turned >= 0) y[c.turned] = OffY() + 4;
                            x[0] = 85 * m;
                            x[1] = x[0] + (!c.concealed && c.r == 0 ? 33 : 26);
                            x[2] = x[1] + 26;
                            x[3] = x[1];
                            break;
                    }
                    const int tiles[] = {kA, kB, kC, kD};
                    const int topFace = c.v == 3 ? 1 : faceMode;
                    for (int i = 0; i < 4; ++i) {
                        const int nFace = !c.concealed ? 1 : (i == c.top ? topFace : 0);
                        const Place want = {tiles[c.faces[i] - 'A'],          x[i],  y[i],
                                            i == c.turned ? c.r : Sheet(c.v), nFace, c.v == 3 ? 2 : 0};
                        EXPECT_TRUE(Laid(scene_.Row(c.v)[n - i], want)) << "place " << n - i;
                    }
                }
}

TEST_F(MeldTest, ConcealedTopTileOfTheOwnRowFollowsTheFaceModeForALooker) {
    for (int looker : {0, 1})
        for (int faceMode : {0, 1}) {
            Deal(0, 0);
            app_.lookingOn = looker;
            PutInt(profile_.GetRoundStart() + 116, faceMode);
            scene_.SetRestoring(1);
            scene_.LayConcealedKong(3, MeldBody(0, kA, kB, kC, kD, kR).data());
            scene_.SetRestoring(0);
            EXPECT_EQ(looker ? faceMode : 1, scene_.Row(3)[18].nFace) << looker << faceMode;
            for (int i = 19; i <= 21; ++i) EXPECT_EQ(0, scene_.Row(3)[i].nFace);
        }
    app_.lookingOn = 0;
}

TEST_F(MeldTest, RebuiltKongsTakeTheirTilesFromTheHand) {
    Deal(0, 0);
    // A face-up hand: B, C, D leave and R is drawn with the sheet (v + 2) mod 4.
    scene_.SetRestoring(1);
    scene_.LayExposedKong(3, MeldBody(1, kA, kB, kC, kD, kR).data());
    EXPECT_EQ(14, StandingCount(3));
    EXPECT_EQ(kR, scene_.Row(3)[0].Face);
    EXPECT_EQ(1, scene_.Row(3)[0].nFace);
    EXPECT_EQ(1, scene_.Row(3)[0].Orientation);
    for (int i = 1; i < 17; ++i) {
        if (!scene_.Row(3)[i].InUse) continue;
        EXPECT_NE(kB, scene_.Row(3)[i].Face);
        EXPECT_NE(kD, scene_.Row(3)[i].Face);
    }
    // Concealed: A leaves as well.
    Deal(0, 0);
    scene_.LayConcealedKong(3, MeldBody(0, kA, kB, kC, kD, kR).data());
    EXPECT_EQ(13, StandingCount(3));
    // A face-down hand loses three places from its end and shows a drawn one.
    scene_.LayExposedKong(2, MeldBody(1, kA, kB, kC, kD, kR).data());
    EXPECT_EQ(14, StandingCount(2));
    EXPECT_TRUE(scene_.Row(2)[0].InUse);
    EXPECT_FALSE(scene_.Row(2)[16].InUse);
    scene_.SetRestoring(0);
}

// During play a kong completes the laid group of three of A's face.
TEST_F(MeldTest, KongsDuringPlayCompleteTheLaidGroup) {
    const int kA2 = kA + 9;  // another copy of A's face
    for (int small : {0, 1})
        for (int v : {0, 2, 3})
            for (int r : {0, 2, 3})
                for (int kind = 0; kind < 3; ++kind) {  // exposed, concealed, added
                    if (r == v) continue;
                    SCOPED_TRACE(testing::Message()
                                 << "small " << small << " v " << v << " r " << r << " kind " << kind);
                    Deal(small, 1);
                    // The group of three at top 17, as the declaring phase laid it.
                    TileRecord* row = scene_.Row(v);
                    const int n = 17;
                    for (int i = 0; i < 3; ++i) {
                        row[n - i].InUse = 1;
                        row[n - i].Standing = 0;
                        row[n - i].Face = kA2;
                        row[n - i].nFace = 1;
                        row[n - i].Orientation = Sheet(v);
                        row[n - i].MeldMark = 6;
                        row[n - i].X = 100 + 26 * i;
                        row[n - i].Y = 200 - 21 * i;
                        row[n - i].Z = 50 + i;
                    }
                    const TileRecord was[3] = {row[n], row[n - 1], row[n - 2]};
                    const std::vector<uint8_t> body = MeldBody(ChairOfSourceView(r), kA, kB, kC, kD, kR);
                    if (kind == 0) scene_.LayExposedKong(v, body.data());
                    if (kind == 1) scene_.LayConcealedKong(v, body.data());
                    if (kind == 2) scene_.LayAddedKong(v, body.data());
                    const TileRecord& top = row[n - 3];
                    EXPECT_EQ(kA, top.Face);
                    EXPECT_EQ(1, top.InUse);
                    EXPECT_EQ(0, top.Standing);
                    EXPECT_EQ(Sheet(v), top.Orientation);
                    EXPECT_EQ(kind == 1 && v != 3 ? 0 : 1, top.nFace);  // face mode 0
                    const int m = 1;
                    if (kind == 0 && v == 2) {
                        // Placed again as in the rebuild.
                        const int f = L(2) - 67 * m - (r == 3 ? 36 : 32);
                        EXPECT_EQ(f - 32, row[n].Y);
                        EXPECT_EQ(f, row[n - 1].Y);
                        EXPECT_EQ(f - 21, row[n - 2].Y);
                        EXPECT_EQ(f - 42, top.Y);
                        EXPECT_EQ(r == 3 ? 16 + 7 : 16, row[n - 1].X);
                        EXPECT_EQ(16, top.X);
                        EXPECT_EQ(r == 3 ? 3 : 0, row[n - 1].Orientation);
                        continue;
                    }
                    // The fourth tile one edge above the middle one (view 0: Y(n) + 10).
                    if (v == 0) {
                        EXPECT_EQ(0, top.X);
                        EXPECT_EQ(kind == 2 ? was[1].Y - 11 : was[0].Y + 10, top.Y);
                    } else if (v == 2) {
                        EXPECT_EQ(kind == 2 ? was[1].X : 16, top.X);
                        EXPECT_EQ(was[1].Y - 11, top.Y);
                        EXPECT_EQ(was[0].Z + 1, top.Z);
                    } else {
                        EXPECT_EQ(kind == 2 ? was[1].Y - 11 : OffY() - 11, top.Y);
                        EXPECT_EQ(was[1].X, top.X);
                    }
                    // Marks: 2 on the whole added kong and on the own row's concealed
                    // kong, on the fourth tile only of the own row's exposed kong.
                    for (int i = 0; i < 3; ++i) {
                        const int mark = kind == 2 || (kind == 1 && v == 3) ? 2 : 6;
                        EXPECT_EQ(mark, row[n - i].MeldMark) << i;
                    }
                    EXPECT_EQ(kind == 2 || v == 3 ? 2 : 0, top.MeldMark);
                    // The exposed kong's claimed tile turns toward where it came from.
                    int turned = -1;
                    if (kind == 0 && v == 0 && r == 3) turned = n - 2;
                    if (kind == 0 && v == 3) turned = r == 0 ? n : n - 2;
                    for (int i = 0; i < 3; ++i) {
                        const int p = n - i;
                        EXPECT_EQ(p == turned ? r : Sheet(v), row[p].Orientation) << p;
                        if (v == 3) {
                            EXPECT_EQ(p == turned ? was[i].Y + 4 : was[i].Y, row[p].Y) << p;
                        }
                    }
                }
}

TEST_F(MeldTest, KongDuringPlayWithoutItsGroupOnlyDraws) {
    for (int kind = 0; kind < 3; ++kind) {
        Deal(0, 1);
        scene_.Row(0)[21].Face = kA + 1;  // a group of another face
        scene_.Row(0)[13].Face = kA + 9;  // a standing tile of A's face at a group's top place
        TileRecord before[22];
        std::memcpy(before, scene_.Row(0), sizeof before);
        const std::vector<uint8_t> body = MeldBody(2, kA, kB, kC, kD, kR);
        if (kind == 0) scene_.LayExposedKong(0, body.data());
        if (kind == 1) scene_.LayConcealedKong(0, body.data());
        if (kind == 2) scene_.LayAddedKong(0, body.data());
        EXPECT_TRUE(scene_.Row(0)[0].InUse && scene_.Row(0)[0].Standing) << kind;
        for (int i = 1; i < 22; ++i)
            EXPECT_EQ(0, std::memcmp(&before[i], &scene_.Row(0)[i], sizeof before[i])) << kind << " " << i;
    }
}

TEST_F(MeldTest, OwnKongForgetsOneShaoOfItsFace) {
    for (int kind = 0; kind < 2; ++kind) {
        Deal(0, 0);
        const int key = GetTileKey(kA, kVariantRuleFlags);
        int* keys = scene_.ShaoKeys();
        const int start[kShaoKeySlots] = {5, key, key, -1, -1, -1};
        std::memcpy(keys, start, sizeof start);
        const std::vector<uint8_t> body = MeldBody(1, kA, kB, kC, kD, kR);
        if (kind == 0) scene_.LayExposedKong(3, body.data());
        if (kind == 1) scene_.LayConcealedKong(3, body.data());
        const int want[kShaoKeySlots] = {5, -1, key, -1, -1, -1};
        EXPECT_EQ(0, std::memcmp(want, keys, sizeof want)) << kind;
        // Another seat's kong keeps the own 韶.
        scene_.LayExposedKong(0, body.data());
        EXPECT_EQ(0, std::memcmp(want, keys, sizeof want)) << kind;
    }
}

TEST_F(MeldTest, HandsLaidOpenAtTheResult) {
    for (int small : {0, 1})
        for (int v : {0, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "small " << small << " v " << v);
            Deal(small, 1);
            scene_.Row(v)[21].nFace = 0;  // a concealed kong opens too
            int list[kTileListSize];
            MahjongTableScene::ClearTileList(list);
            const int tiles[] = {5, 8, 7};  // sorted: 8, 7, 5
            for (int i = 0; i < 3; ++i) list[i] = tiles[i];
            scene_.RevealHand(v, list);
            const int sorted[] = {8, 7, 5};
            for (int p = 1; p <= 3; ++p) {
                Place want = {sorted[p - 1], 0, 0, Sheet(v), 1, 0};
                if (v == 0) want.y = L(0) - 22 - 21 * (p + 1) - 8;
                if (v == 2) {
                    want.x = 16;
                    want.y = 21 * p + 19;
                }
                if (v == 3) {
                    want.x = L(3) - 26 * (p + 5) - 12;
                    want.y = OffY();
                }
                EXPECT_TRUE(Laid(scene_.Row(v)[p], want)) << p;
            }
            for (int i = 1; i < 22; ++i) EXPECT_EQ(1, scene_.Row(v)[i].nFace) << i;

            // With a drawn tile: one tile only shows as the winning tile.
            Deal(small, 0);
            MahjongTableScene::ClearTileList(list);
            list[0] = 9;
            scene_.RevealHandWithDrawn(v, list);
            Place win = {9, 0, L(0) - 11 - 21, Sheet(v), 1, 0};
            if (v == 2) win = {9, 16, 0, Sheet(v), 1, 0};
            if (v == 3) win = {9, L(3) - 5 * 26, OffY(), Sheet(v), 1, 0};
            EXPECT_TRUE(Laid(scene_.Row(v)[0], win));
            EXPECT_TRUE(scene_.Row(v)[1].Standing);
        }
}

TEST_F(MeldTest, RestoredRoundLaysTheMeldsOfTheSnapshot) {
    Deal(0, 0);
    for (int v = 0; v < kSceneViews; ++v)
        for (int i = 1; i <= 16; ++i) scene_.Row(v)[i].Face = kFaceDownTile;
    // Chair 1 (view 0) holds a 碰 claimed from chair 2: entry {B, C, A, -, source}.
    uint8_t* snap = app_.snapshot;
    const size_t peng = 196 + 168 * 1;
    PutInt(snap + peng, kB);
    PutInt(snap + peng + 4, kC);
    PutInt(snap + peng + 8, kA);
    PutInt(snap + peng + 16, 2);
    PutInt(snap + 868 + 4, 1);
    // The own chair 0 an exposed kong claimed from chair 1: {B, C, D, A, source}.
    const size_t kong = 1572;
    const int kong4[] = {kB, kC, kD, kA, 1};
    for (int i = 0; i < 5; ++i) PutInt(snap + kong + 4 * i, kong4[i]);
    PutInt(snap + 2244, 1);
    scene_.SetRestoring(1);
    scene_.RestoreMelds();
    EXPECT_FALSE(scene_.IsRestoringLayout());
    const Place peng0[] = {{kB, 0, 10, 2, 1, 1}, {kA, 0, 31, 2, 1, 1}, {kC, 0, 52, 2, 1, 1}};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Laid(scene_.Row(0)[21 - i], peng0[i])) << i;
    const Place kong3[] = {
        {kB, 0, 25 + 4, 0, 1, 2}, {kC, 33, 25, 1, 1, 2}, {kD, 59, 25, 1, 1, 2}, {kA, 33, 14, 1, 1, 2}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Laid(scene_.Row(3)[21 - i], kong3[i])) << i;
}

TEST_F(MeldTest, LaidOpenHandNeverFillsAMeldGroup) {
    Deal(0, 2);  // groups at 21..18 and 17..14
    TileRecord before[22];
    std::memcpy(before, scene_.Row(0), sizeof before);
    int list[kTileListSize];
    for (int i = 0; i < kTileListSize; ++i) list[i] = 100 + i;
    scene_.RevealHand(0, list);
    for (int p = 1; p <= 13; ++p) EXPECT_EQ(0, scene_.Row(0)[p].Standing) << p;
    for (int p = 14; p < 22; ++p) {
        EXPECT_EQ(before[p].Face, scene_.Row(0)[p].Face) << p;
        EXPECT_EQ(before[p].Y, scene_.Row(0)[p].Y) << p;
    }
    // An empty list lays nothing.
    Deal(0, 0);
    std::memcpy(before, scene_.Row(2), sizeof before);
    MahjongTableScene::ClearTileList(list);
    scene_.RevealHand(2, list);
    scene_.RevealHandWithDrawn(2, list);
    EXPECT_EQ(0, std::memcmp(before, scene_.Row(2), sizeof before));
}

}  // namespace
