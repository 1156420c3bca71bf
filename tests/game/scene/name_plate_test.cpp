// Seat names on the name plates: outside text, drawn through the engine's
// mark-up as the text it is, whatever tags it spells.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/entities/entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/text/text_layout.h"
#include "game/scene/game_table_scene.h"
#include "game/scene/seat_plates.h"
#include "tests/fixtures/engine/engine_test_host.h"
#include "tests/game/scene_fixture.h"

namespace {

constexpr uint32_t kStartColour = 0x123456;
constexpr int kStartSize = 14;

// Records each glyph the layout draws, with the style it is drawn in.
class GlyphRecorder : public TextLayout {
public:
    struct Drawn {
        std::string bytes;
        uint32_t colour;
        int size;
        int weight;
    };
    GlyphRecorder() : bitmap_(static_cast<size_t>(kTextMaxSize) * kTextMaxSize, 0xffffff) {
        SelectFont(kStartSize, 400, "宋体", 0, 0);
        TextStyle s;
        GetStyle(&s);
        s.colour = kStartColour;
        s.wrap = 1;
        SetStyle(s);
    }
    std::vector<Drawn> drawn;

protected:
    const uint32_t* RenderGlyph(const char* bytes, int count) override {
        drawn.push_back(
            {std::string(bytes, static_cast<size_t>(count)), style_.colour, style_.size, style_.weight});
        return bitmap_.data();
    }

private:
    std::vector<uint32_t> bitmap_;
};

// Names that spell the engine's tags, a comment, a script note, lone and
// doubled brackets, a '<' behind a GBK character and behind a lone lead
// byte (which takes it as its second byte), and behind 0x80 and 0xFF, which
// lead no character of code page 936.
TEST(EscapeTextMarkup, EveryByteOfTheNameIsDrawnInTheStyleItStartsIn) {
    const std::string names[] = {
        "<size=90><color=255>BIG",
        "<bold>x</bold>",
        "<script:quit>me",
        "<//>note",
        "<<c=255>>",
        "a<b>c",
        "<",
        "x>y<",
        "<>",
        "<rgb=255,0,0;size=40>",
        "\xcd\xe6\xbc\xd2<c=255>",  // 玩家 and a colour tag
        "\xb0<size=90>",
        "\x80<size=90>",
        "\xff<size=90>",
        "x\x80<color=255>y\xff<b>z",
        "plain name",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        GlyphRecorder layout;
        std::vector<uint32_t> pixels(400 * 60);
        layout.DrawText(pixels.data(), 400, 60, 0, 0, EscapeTextMarkup(name.c_str()).c_str());
        std::string all;
        for (const GlyphRecorder::Drawn& d : layout.drawn) {
            all += d.bytes;
            EXPECT_EQ(d.colour, kStartColour) << d.bytes;
            EXPECT_EQ(d.size, kStartSize) << d.bytes;
            EXPECT_EQ(d.weight, 400) << d.bytes;
        }
        EXPECT_EQ(all, name);
        EXPECT_TRUE(layout.GetScriptTags().empty());
    }
    EXPECT_EQ(EscapeTextMarkup(nullptr), "");
}

// 0x80 and 0xFF lead no character of code page 936: each ends its character,
// so the '<' behind it is escaped as one at the start of a text would be,
// whether or not a reader takes the byte for a lead.
TEST(EscapeTextMarkup, ABracketBehindANonLeadByteIsEscapedAsAtTheStart) {
    const std::string pieces[][2] = {
        {"\x80", "<size=90>"},   {"\xff", "<size=90>"},    {"name\xff", "<color=255>x"},
        {"\xb0\xb0\x80", "<b>"}, {"\xcd\xe6\xff", "<<>>"}, {"\xff\xff", "<c=1>"},
    };
    for (const auto& p : pieces) {
        SCOPED_TRACE(p[0] + p[1]);
        EXPECT_EQ(EscapeTextMarkup((p[0] + p[1]).c_str()),
                  EscapeTextMarkup(p[0].c_str()) + EscapeTextMarkup(p[1].c_str()));
    }
}

// The plate of a seat whose name spells a larger size and a red colour: the
// real plate drawing, through the engine's own text renderer.
class PlateScene : public GameTableScene {
public:
    CGameSeatPlates plates;
    void LoadResources() override {}
    void InitGameData() override {}
    void OnGameStart() override {}
    CGameSeatPlates* GetSeatPlates() override { return &plates; }
    void GetHandRect(int, RECT* out) override { *out = {100, 100, 300, 200}; }
    uint32_t PlateId(int view) const { return m_plates[view].planeId; }
};

TEST(NamePlate, ANameSpellingTagsIsDrawnInThePlatesSizeAndColour) {
    SceneTestApp app;  // its INI in a folder of its own: the scene writes its settings back
    PlateScene scene;
    EngineTestHost host(744, 600);
    ASSERT_TRUE(host.ok());
    app.tableView = &host;
    ASSERT_TRUE(host.Attach(&scene));
    host.FirstUpdate();
    scene.CreateNamePlates();
    // Also behind 0x80, which leads no character: the tags still count as text.
    for (const char* name : {"<size=40><color=255>WW", "\x80<size=40><color=255>WW"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(scene.plates.SetPlateName(kViewOwn, name));
        scene.DrawNamePlate(kViewOwn);

        const PlaneSurface* surface = PlaneEntity::Surface(scene.FindEntity(scene.PlateId(kViewOwn)));
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->head.pixels, nullptr);
        const int w = surface->head.width, h = surface->head.height;
        // The plate's text: idle white, its rows from the middle less half the
        // font size, one font size high.
        const int size = scene.GetFontSize();
        const int top = h / 2 - size / 2;
        int painted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = surface->head.pixels[static_cast<size_t>(y) * w + x];
                if ((p >> 24) == 0) continue;
                ++painted;
                const uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                EXPECT_TRUE(r == g && g == b) << "a coloured pixel at " << x << "," << y;
                EXPECT_TRUE(y >= top && y < top + size)
                    << "a pixel outside the text's rows at " << x << "," << y;
                if (HasFailure()) return;
            }
        EXPECT_GT(painted, 0);
        if (HasFailure()) break;
    }
    app.tableView = nullptr;
}

}  // namespace
