// The built-in functions on a real engine: each case is a script body run as
// 例(s, p, q) with s and p picture sprites of the picture "球" (4 frames of
// 32 x 20; s at 50, 60) and q a plane; what 输出 must print stands beside
// the statements, and a failing case names the code and function it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/blit.h"
#include "engine/core/core_manager.h"
#include "engine/core/engine_log.h"
#include "engine/core/file_utils.h"
#include "engine/entities/picture_entity.h"
#include "engine/entities/plane_entity.h"
#include "engine/media/resource_manager.h"
#include "engine/media/sound_manager.h"
#include "tests/script/script_engine_fixture.h"
#include "tests/script/script_test_runner.h"

namespace {

constexpr int kSpriteX = 50;
constexpr int kSpriteY = 60;
constexpr int kPlaneWidth = 16;
constexpr int kPlaneHeight = 8;

// Fixture for the cases below, created in window mode and used as a plain object inside each TEST.
// Its constructor already calls NewEntities, so s, p and q exist before the first RunBody. One
// instance serves a whole table of cases, and NewEntities resets it between them.
class BuiltinTest : public ScriptEngineFixture {
public:
    BuiltinTest() : ScriptEngineFixture(Screen::Window) { NewEntities(); }
    // Fresh s, p and q; the output and the reports so far are dropped.
    void NewEntities() {
        // Deleting the previous entities by id before creating new ones keeps ids from earlier
        // cases from being found. On the first call all three pointers are null, so nothing is
        // deleted.
        for (Entity* e : {s, p, q})
            if (e) core()->DeleteEntityById(static_cast<uint32_t>(e->GetId()));
        // s sits at kSpriteX, kSpriteY and p at 100, 100. Both show the fixture's picture with
        // kNoBackColor. Only s's position is checked after failing cases.
        s = engine.CreateSprite(2, kSpriteX, kSpriteY, PictureId(), 0, 0, 0, 0, "s", kNoBackColor);
        p = engine.CreateSprite(2, 100, 100, PictureId(), 0, 0, 0, 0, "p", kNoBackColor);
        q = engine.CreatePlane(2, 10, 10, kPlaneWidth, kPlaneHeight, RGB(0, 0, 0), "q");
        // The output and both report stores are emptied, so each case's checks see only what its
        // own run printed and reported.
        interpreter()->output.clear();
        Reports();
        engine.reports.clear();
    }
    // Runs the body as a new script 例<n>(s, p, q); the code of the run.
    int RunBody(const std::string& body) {
        // Every run gets a new name 例1, 例2, and so on, from the counter. ScriptLibrary keeps only
        // the first script of a name, so reusing a name would run an older body.
        const std::string name = "例" + std::to_string(++scripts_);
        const std::string source = "脚本开始 " + name + "(s, p, q);\n" + body + "\n脚本结束;";
        // LoadText returns the number of scripts it found. Here that is 1, since the source holds
        // exactly one script.
        EXPECT_EQ(interpreter()->LoadText(source.c_str()), 1);
        // The ids go in as one comma-separated text, in the order s, p, q. That order matches the
        // parameters declared in the header built above.
        const std::string ids =
            std::to_string(s->GetId()) + "," + std::to_string(p->GetId()) + "," + std::to_string(q->GetId());
        return interpreter()->RunScript(name, ids);
    }
    Entity* s = nullptr;
    Entity* p = nullptr;
    Entity* q = nullptr;

private:
    int scripts_ = 0;
};

struct Case {
    const char* body;
    int code;              // 0: finishes; 15000: no one knows the call; else the call's code
    const char* function;  // the function that fails
};

// The expected numbers are traced from fresh entities. In case two, s moves from 50,60 by 5,-5 to
// 55,55. 宽高 40,30 then 放缩 2,2 give 42,32. The left edge is 55-42/2=34 and the top is 55-32/2=39.
// In case three, 角度 30 and then 旋转 15 give 45. Width 32 in case one is the picture's frame width.
// Failing cases have no 期望 lines, so their expected output is empty.
const Case kCases[] = {
    {R"(操作实体(s, "坐标", 10, 20, "显示", "图层", 3);
        x, y, w, v, z = 读取实体(s, "坐标", "宽度", "显示", "图层");
        输出(x, y, w, v, z);                    // 期望: 10,20,32,TRUE,3
    )",
     0, ""},
    {R"(操作实体(s, "位移", 5, -5, "宽高", 40, 30, "放缩", 2, 2);
        a, b, c, d, l, t = 读取实体(s, "坐标", "宽度", "高度", "左边", "上边");
        输出(a, b, c, d, l, t);                 // 期望: 55,55,42,32,34,39
    )",
     0, ""},
    {R"(操作实体(s, "隐藏", "半透明", 0.5, "角度", 30, "旋转", 15);
        v, a, g = 读取实体(s, "显示", "半透明", "角度");
        输出(v, a, g);                          // 期望: FALSE,0.500000,45.000000
    )",
     0, ""},
    {R"(绑定实体(p, s);
        k, f, n = 读取实体(s, "类型", "老爸", "图层");
        c = 读取实体(p, "儿子", 0);
        输出(k, c == s, n);                     // 期望: 1,TRUE,1
        解除绑定(p, s);
        f = 读取实体(s, "老爸");
        输出(f);                                // 期望: 0
    )",
     0, ""},
    // A word 操作图片 does not know leaves the call to the later groups and
    // the stored scripts: none knows it.
    {R"(操作图片(s, "未知词");)", kScriptNotFound, "操作图片"},
    {R"(操作实体(s, "坐标", 5);)", 1, "操作实体"},
    {R"(操作实体(s);)", 1, "操作实体"},
    {R"(操作实体(s, "飞");)", 20, "操作实体"},
    {R"(操作实体(99999, "显示");)", 10, "操作实体"},
    {R"(x = 读取实体(s, "儿子", 0);)", 10, "读取实体"},
    {R"(x = 读取实体(s, "儿子");)", 1, "读取实体"},
    {R"(x = 读取实体(s, "颜色");)", 20, "读取实体"},
    {R"(绑定实体(p, s, "飞");)", 20, "绑定实体"},
    {R"(绑定实体(p, 99999);)", 10, "绑定实体"},
    {R"(解除绑定(0, s);)", 10, "解除绑定"},
    {R"(操作图片(q, "切帧");)", 10, "操作图片"},
    {R"(操作图片(s, "载入");)", 1, "操作图片"},
    {R"(x = 创建平面(10);)", 1, "创建平面"},
    {R"(贴图(s, "球");)", 10, "贴图"},
    // A picture name that nothing has is an empty frame: the call does not
    // fail and the script goes on.
    {R"(x = 创建图片("无此图");
        k, w, h = 读取实体(x, "类型", "宽度", "高度");
        输出(k, w, h);                          // 期望: 1,0,0
    )",
     0, ""},
    {R"(操作图片(s, "载入", "无此图", 2);
        操作实体(s, "坐标", 1, 2);
        x, y = 读取实体(s, "坐标");
        输出(x, y);                             // 期望: 1,2
    )",
     0, ""},
    {R"(贴图(q, "无此图");
        贴图(q, "无此图", 1, 2, 3, 4, 5);
        输出("画完");                           // 期望: 画完
    )",
     0, ""},
    {R"(操作平面(q, "贴图", 0, 0, "无此图", 0);
        操作实体(q, "坐标", 3, 4);
        x, y = 读取实体(q, "坐标");
        输出(x, y);                             // 期望: 3,4
    )",
     0, ""},
    {R"(操作平面(q, "宽高", 5);)", 1, "操作平面"},
    {R"(操作平面(q, "飞");)", 20, "操作平面"},
    {R"(操作平面(s, "底色", 0);)", 10, "操作平面"},
    {R"(传出; 函数 等待;)", 1, "等待"},
    {R"(传出; 函数 时间戳;)", 1, "时间戳"},
    {R"(传出; 函数 播放音效;)", 1, "播放音效"},
    {R"(传出; 函数 设置资源目录;)", 1, "设置资源目录"},
    {R"(传出; 函数 动态加载;)", 1, "动态加载"},
    {R"(传出; 函数 触发脚本;)", 1, "触发脚本"},
};

// A single BuiltinTest runs every row. Its script counter starts at 0 and advances once per case,
// in step with n below.
TEST(ScriptBuiltins, Cases) {
    BuiltinTest t;
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.body);
        // The message names the script: 例1, 例2, ...
        const std::string script = "例" + std::to_string(++n);
        t.NewEntities();
        const int code = t.RunBody(c.body);
        // Output is compared for failing cases too. Since they carry no 期望 lines, any print before
        // the failing call would make this check fail.
        EXPECT_EQ(t.interpreter()->output, ExpectedLines(c.body, "// 期望:"));
        if (c.code == 0) {
            EXPECT_EQ(code, kScriptFinished);
            EXPECT_TRUE(t.Reports().empty());
            continue;
        }
        // Every failing row expects the run to end with kScriptError, whatever code the call
        // reported.
        EXPECT_EQ(code, kScriptError);
        // The call's message, then the context's own (empty) error text.
        ASSERT_EQ(t.Reports().size(), 2u);
        // An unknown call gets a fixed text built here from colour tags, the script name and the
        // function name. Every other code is formatted by CallErrorText.
        EXPECT_EQ(t.Reports()[0], c.code == kScriptNotFound
                                      ? "<color=255>脚本<rgb=0,0,255;>" + script +
                                            "<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>" +
                                            c.function
                                      : CallErrorText(c.code, script, c.function));
        EXPECT_EQ(t.Reports()[1], "");
        // A failed operation moved nothing.
        EXPECT_EQ(t.s->GetX(), kSpriteX);
        EXPECT_EQ(t.s->GetY(), kSpriteY);
    }
}

// Each row appends words to 绑定实体(p, s). The row with no words gives a default set of flags. Once
// any word is given, only the words' flags are set: the row with 显示, 放缩 and 刷新 has no LINK_MOVE.
TEST(ScriptBuiltins, LinkWordsGiveTheirFlags) {
    const struct {
        const char* words;
        uint32_t flags;
    } kLinks[] = {
        {"", LINK_MOVE | LINK_Z | LINK_COMMIT | LINK_ALPHA | LINK_SHOW | LINK_ROTATE},
        {", \"删除\"", LINK_DELETE},
        {", \"全部\"", LINK_MOVE | LINK_Z | LINK_CLIP | LINK_SIZE | LINK_COMMIT | LINK_ALPHA | LINK_SHOW |
                           LINK_ROTATE | LINK_DELETE},
        {", \"位置\", \"半透明\", \"记忆显示\"",
         LINK_MOVE | LINK_Z | LINK_ROTATE | LINK_ALPHA | LINK_HIDE_VISIBLE},
        {", \"显示\", \"放缩\", \"刷新\"", LINK_SHOW | LINK_SIZE | LINK_COMMIT},
    };
    BuiltinTest t;
    for (const auto& link : kLinks) {
        SCOPED_TRACE(link.words);
        t.NewEntities();
        EXPECT_EQ(t.RunBody(std::string("绑定实体(p, s") + link.words + ");"), kScriptFinished);
        // Binding adds exactly one link to p, with these flags, and makes p the parent of s.
        ASSERT_EQ(t.p->GetLinkCount(), 1u);
        EXPECT_EQ(t.p->GetLink(0)->flags, link.flags);
        EXPECT_EQ(t.s->GetParent(), t.p);
    }
}

// Frames wrap modulo the picture's 4 frames. The first bare 切帧 moves from 0 to 1. 切帧 2 then goes
// from 1 to 3, and 切帧 3 from 3 gives 6 mod 4 = 2. 跳帧 with no number sets frame 1, and 跳帧 6 sets 6
// mod 4 = 2.
TEST(ScriptBuiltins, PictureFramesAndPlayback) {
    BuiltinTest t;
    EXPECT_EQ(t.RunBody(R"(
        操作图片(s, "切帧");
        f = 读取实体(s, "类型");
    )"),
              kScriptFinished);
    EXPECT_EQ(BitSingle::GetFrame(t.s), 1);
    const struct {
        const char* body;
        int frame;
    } kFrames[] = {
        {"操作图片(s, \"切帧\", 2);", 3},  // from 1
        {"操作图片(s, \"切帧\", 3);", 2},  // past the last frame: modulo 4
        {"操作图片(s, \"跳帧\");", 1},
        {"操作图片(s, \"跳帧\", 6);", 2},
    };
    // The rows run in order on the same s, so each expected frame depends on the row before it.
    for (const auto& step : kFrames) {
        SCOPED_TRACE(step.body);
        EXPECT_EQ(t.RunBody(step.body), kScriptFinished);
        EXPECT_EQ(BitSingle::GetFrame(t.s), step.frame);
    }
    // Playback is checked only as one more request on the core. The 背景色 word that follows must set
    // the sprite's back colour to 255.
    const int requests = t.core()->GetRequestCount();
    EXPECT_EQ(t.RunBody("操作图片(s, \"播放\", \"时间\", 500); 操作图片(s, \"背景色\", 255);"),
              kScriptFinished);
    EXPECT_EQ(t.core()->GetRequestCount(), requests + 1);
    EXPECT_EQ(BitSingle::GetBackColor(t.s), static_cast<COLORREF>(255));
}

// The plane and the picture are made with the layer and offset shown. The plane is at x = -100000
// and the sprite at y = -100000, both on layer 4. The plane's surface starts with back colour
// 0xFF00FF.
TEST(ScriptBuiltins, CreationPlacesNewEntitiesOffTheViewOnLayer4) {
    BuiltinTest t;
    EXPECT_EQ(t.RunBody(R"(
        a = 创建平面(100, 50);
        b = 创建图片("球", 2);
        输出(a, b);
    )"),
              kScriptFinished);
    ASSERT_EQ(t.interpreter()->output.size(), 1u);
    // 输出 prints "a,b". Splitting at the first comma gives the two ids, which must both name live
    // entities.
    const std::string ids = t.interpreter()->output[0];
    const size_t comma = ids.find(',');
    ASSERT_NE(comma, std::string::npos);
    Entity* plane = t.core()->FindEntity(static_cast<uint32_t>(std::stoul(ids.substr(0, comma))));
    Entity* sprite = t.core()->FindEntity(static_cast<uint32_t>(std::stoul(ids.substr(comma + 1))));
    ASSERT_NE(plane, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(plane->GetKind(), ENTITY_PLANE);
    EXPECT_EQ(plane->GetWidth(), 100);
    EXPECT_EQ(plane->GetHeight(), 50);
    EXPECT_EQ(plane->GetLayer(), 4);
    EXPECT_EQ(plane->GetX(), -100000);
    ASSERT_NE(PlaneEntity::Surface(plane), nullptr);
    EXPECT_EQ(PlaneEntity::Surface(plane)->head.backColor, 0xFF00FFu);
    EXPECT_EQ(sprite->GetKind(), BIT_SINGLE);
    EXPECT_EQ(sprite->GetLayer(), 4);
    EXPECT_EQ(sprite->GetY(), -100000);
}

// 底色 fills the whole surface and 边界色 draws a one-pixel border. So pixel (0,0) is red, while index
// 16*3+3 = 51, pixel (3,3), is inside and blue.
TEST(ScriptBuiltins, PlaneOperationsDrawIntoTheSurface) {
    BuiltinTest t;
    EXPECT_EQ(t.RunBody(R"(
        操作平面(q, "底色", RGB(0, 0, 255), "边界色", RGB(255, 0, 0));
    )"),
              kScriptFinished);
    const uint32_t* pixels = PlaneEntity::GetPixels(t.q);
    ASSERT_NE(pixels, nullptr);
    // Surface pixels are 0xAARRGGBB: the border red, the inside blue.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[kPlaneWidth * 3 + 3] & 0xFFFFFF, 0x0000FFu);
    // Drawing frame 0 of 球 at 2,2 onto q only has to finish. Its pixels are not checked.
    EXPECT_EQ(t.RunBody("贴图(q, \"球\", 0, 2, 2);"), kScriptFinished);
}

TEST(ScriptBuiltins, MissingPictureIsAnEmptyFrame) {
    BuiltinTest t;
    std::vector<std::string> lines;
    // The lambda captures nothing, so it reaches the local vector through this static pointer. The
    // sink is unset at once after the run, before any assertion can return.
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    SetEngineLogSink([](const char* text) { sink->push_back(text); });
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    const int code = t.RunBody(R"(
        x = 创建图片("无此图", 3, 3);
        操作图片(s, "载入", "无此图");
        操作平面(q, "底色", RGB(0, 0, 255));
        贴图(q, "无此图", 0, 2, 2);
        操作平面(q, "贴图", 0, 0, "无此图", 1, "边界色", RGB(255, 0, 0));
        输出(x);
    )");
    SetEngineLogSink(nullptr);
    EXPECT_EQ(code, kScriptFinished);
    EXPECT_TRUE(t.Reports().empty());
    // A missing picture must not fail the script, report anything or write to the engine log.
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(t.interpreter()->output.size(), 1u);

    // The new sprite and the reloaded one show the empty frame.
    Entity* made = t.core()->FindEntity(static_cast<uint32_t>(std::stoul(t.interpreter()->output[0])));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKind(), BIT_SINGLE);
    // The three-argument 创建图片 here gives layer 3, while the two-argument call in the creation test
    // gives layer 4.
    EXPECT_EQ(made->GetLayer(), 3);
    EXPECT_EQ(made->GetX(), -100000);
    // Both the new sprite and s after loading 无此图 must hold picture 0 with zero source and size,
    // and back colour 0xFF00FF.
    for (Entity* sprite : {made, t.s}) {
        const SinglePictureData* data = BitSingle::Data(sprite);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->pictureId, 0);
        EXPECT_EQ(data->sourceX, 0);
        EXPECT_EQ(data->sourceY, 0);
        EXPECT_EQ(data->width, 0);
        EXPECT_EQ(data->height, 0);
        EXPECT_EQ(data->backColor, 0xFF00FFu);
    }

    // Nothing was drawn over the fill; the border after the missing picture was.
    const uint32_t* pixels = PlaneEntity::GetPixels(t.q);
    ASSERT_NE(pixels, nullptr);
    // Every pixel is checked: edges red, the rest blue. So neither 贴图 of the missing picture drew
    // anything, and 边界色, which comes after it in the same 操作平面 call, was still applied.
    for (int y = 0; y < kPlaneHeight; ++y)
        for (int x = 0; x < kPlaneWidth; ++x) {
            const bool edge = x == 0 || y == 0 || x == kPlaneWidth - 1 || y == kPlaneHeight - 1;
            const COLORREF c = edge ? red : blue;
            // Surface pixels are 0xAARRGGBB.
            const uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            EXPECT_EQ(pixels[y * kPlaneWidth + x] & 0xFFFFFF, rgb) << x << "," << y;
        }
}

TEST(ScriptBuiltins, ViewLogSoundAndResources) {
    BuiltinTest t;
    std::vector<std::string> lines;
    static std::vector<std::string>* sink = nullptr;
    sink = &lines;
    // Log lines and played sounds are caught through static storage, because the hooks take
    // capture-free lambdas. Both hooks are removed before the checks.
    SetEngineLogSink([](const char* text) { sink->push_back(text); });
    static std::vector<std::string> played;
    played.clear();
    SetSndPlaySoundHook([](const char* sound, UINT) -> BOOL {
        played.push_back(sound);
        return TRUE;
    });
    // The sound folder is prefixed to the played name, giving C:\snd\ding.wav.
    t.core()->GetSoundManager()->SetSoundDir("C:\\snd\\");
    t.core()->NowMs();
    const int code = t.RunBody(R"(
        w, h = 获取当前屏幕大小();
        输出(w, h);                             // 期望: 320,240
        时间戳("开始");
        播放音效("ding.wav");
        设置资源目录("pics");
        动态加载("球.bmp");
    )");
    // A text far over the log's line limit is cut, not overrun.
    ASSERT_EQ(t.interpreter()->LoadText("脚本开始 长(t); 时间戳(t); 脚本结束;"), 1);
    // The script's parameter receives 3000 x's. Its stamp must still appear, starting with
    // kStartMs and ":xxx", and stay within kEngineLogMessageMax like every other line.
    EXPECT_EQ(t.interpreter()->RunScript("长", std::string(3000, 'x')), kScriptFinished);
    SetEngineLogSink(nullptr);
    SetSndPlaySoundHook(nullptr);
    EXPECT_EQ(code, kScriptFinished);
    EXPECT_EQ(t.interpreter()->output, std::vector<std::string>{"320,240"});
    int stamped = 0, cut = 0;
    for (const std::string& line : lines) {
        // Stamps read as kStartMs, a colon, then the text. Exactly one plain and one cut stamp are
        // expected.
        stamped += line == std::to_string(ScriptEngineFixture::kStartMs) + ":开始";
        cut += line.rfind(std::to_string(ScriptEngineFixture::kStartMs) + ":xxx", 0) == 0;
        EXPECT_LE(line.size(), static_cast<size_t>(kEngineLogMessageMax));
    }
    EXPECT_EQ(stamped, 1);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(played, std::vector<std::string>{"C:\\snd\\ding.wav"});
    ResourceManager* resources = ResourceManager::GetInstance();
    // 设置资源目录 takes a name relative to the program folder and adds a trailing backslash.
    EXPECT_EQ(std::string(resources->GetRootDir()), std::string(GetProgramDir()) + "pics\\");
    // A picture of that title exists already: it keeps its registration.
    EXPECT_EQ(resources->FindImageId("球"), t.PictureId());
    // ResourceManager is one shared instance, so its root is put back for later tests.
    resources->SetRootDir(GetProgramDir());
}

}  // namespace
