// Scripts made of random keywords, names and punctuation must compile or
// fail cleanly and run to an end, an error or the step budget: no crash, no
// hang, no read past a text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/script/script_test_runner.h"

namespace {

// Small fixed-seed generator (xorshift32), so every run sees the same texts.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    size_t Below(size_t n) { return Next() % n; }

private:
    uint32_t state_;
};

const char* const kPieces[] = {
    "如果",
    "或者",
    "否则",
    "当",
    "从",
    "跳出",
    "变量",
    "全局变量",
    "传出",
    "传入",
    "运算",
    "匹配",
    "匹配完毕",
    "标记",
    "跳转",
    "函数",
    "返回",
    "并行",
    "字符",
    "整数",
    "解释器",
    "脚本开始",
    "%WhileStart%",
    "%ForStart%",
    "%ForBeGin%",
    "%ForIF%",
    "(",
    ")",
    "{",
    "}",
    ";",
    ";",
    ",",
    "=",
    "==",
    "+",
    "-",
    "*",
    "/",
    "%",
    "!",
    "<",
    ">=",
    "&&",
    "|",
    "\"",
    "a",
    "b",
    "i",
    "1",
    "0",
    "2.5",
    "输出",
    "缓存0",
    "//",
    "\n",
    " ",
    "@a",
};

TEST(ScriptRobustness, RandomScriptsEndCleanly) {
    Random random(20261216);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::string body;
        size_t count = 1 + random.Below(60);
        for (size_t i = 0; i < count; ++i) {
            body += kPieces[random.Below(sizeof(kPieces) / sizeof(kPieces[0]))];
            if (random.Below(3) == 0) body += ' ';
        }
        std::string source = "脚本开始 r(a);\n" + body + "\n脚本结束;";
        TestScriptRunner runner(2000);
        int result = runner.Load(source);
        ASSERT_TRUE(result == 1 || result == -1) << source;
        if (result != 1 || !runner.Library().Find("r")) continue;
        ++loaded;
        ScriptRun run = runner.Run("r", "1");
        EXPECT_TRUE(run.code == kScriptFinished || run.code == kScriptError || run.code == -1) << run.code;
        EXPECT_LE(run.last.GetBlockDepth(), ScriptContext::kMaxBlockDepth);
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
