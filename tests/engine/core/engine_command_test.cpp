// The command data allocator: what it hands out it frees once; anything
// else given to it is logged and left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_command.h"
#include "engine/core/engine_log.h"

namespace {

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}
void RecordLine(const char* text) { LogLines().push_back(text ? text : ""); }

const char kStaticText[] = "音乐";

TEST(CommandData, OnlyBlocksHandedOutAreFreedAndEachOnce) {
    LogLines().clear();
    SetEngineLogSink(&RecordLine);
    const long live = CommandDataLiveCount();
    const long foreign = CommandDataForeignFreeCount();
    char* text = CopyCommandText(kStaticText);
    void* block = AllocCommandData(8);
    int onStack = 0;
    EXPECT_STREQ(text, kStaticText);
    EXPECT_EQ(live + 2, CommandDataLiveCount());
    struct Case {
        const char* name;
        void* data;
        long liveAfter;     // over the count at the start
        long foreignAfter;  // over the count at the start
    };
    const Case cases[] = {
        {"a copied text", text, 1, 0},
        {"a static text", const_cast<char*>(kStaticText), 1, 1},
        {"the copied text again", text, 1, 2},
        {"a local", &onStack, 1, 3},
        {"null", nullptr, 1, 3},
        {"a block", block, 0, 3},
    };
    for (const Case& c : cases) {
        FreeCommandData(c.data);
        EXPECT_EQ(live + c.liveAfter, CommandDataLiveCount()) << c.name;
        EXPECT_EQ(foreign + c.foreignAfter, CommandDataForeignFreeCount()) << c.name;
    }
    SetEngineLogSink(nullptr);
    // One line for each pointer refused.
    EXPECT_EQ(3u, LogLines().size());
}

}  // namespace
