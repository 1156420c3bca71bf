// The table scene's request sender over this game's requester: what reaches
// the requester, what comes back to the scene, and a discard body whose tile
// count does not fit the bytes the scene holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/final/main_requester.h"
#include "shell/final/scene_request_sender.h"

namespace {

struct Call {
    uint32_t id;
    std::vector<uint8_t> body;
    bool wait;
};

// Answers every request at once with a scripted code and reply.
class ScriptedRequester : public CMainRequester {
public:
    std::vector<Call> calls;
    uint32_t code = kReplySuccess;
    std::vector<uint8_t> reply;

    BOOL SendRequest(CString*, uint32_t id, int* length, const void* body, uint32_t* outCode, uint8_t** out,
                     BOOL wait) override {
        const uint8_t* p = static_cast<const uint8_t*>(body);
        calls.push_back({id, std::vector<uint8_t>(p, p + *length), wait != FALSE});
        if (outCode) *outCode = code;
        if (out) {
            *out = new uint8_t[reply.size() + 1];
            std::memcpy(*out, reply.data(), reply.size());
            *length = int(reply.size());
        }
        return TRUE;
    }
};

std::vector<uint8_t> DiscardBody(int32_t count, size_t size) {
    std::vector<uint8_t> body(size, 0x5A);
    std::memcpy(&body[kBody221080CountOffset], &count, 4);
    return body;
}

TEST(SceneRequestSender, DiscardCountMustFitTheBody) {
    ScriptedRequester requester;
    SceneRequestSender sender(&requester);
    struct Case {
        int32_t count;
        size_t size;
        bool sent;
    };
    const Case cases[] = {{1, 108, true},
                          {0, 104, true},
                          {1, 104, false},
                          {-1, 200, false},
                          {kBody221080MaxTiles + 1, 400, false}};
    for (const Case& c : cases) {
        requester.calls.clear();
        std::vector<uint8_t> body = DiscardBody(c.count, c.size);
        const int code = sender.Send221080GetCode(nullptr, body.data(), uint32_t(body.size()));
        EXPECT_EQ(c.sent ? int(kReplySuccess) : kReplySendFailed, code) << c.count << " " << c.size;
        ASSERT_EQ(c.sent ? 1u : 0u, requester.calls.size()) << c.count;
        if (c.sent) {
            EXPECT_EQ(kReqDiscard, requester.calls[0].id);
            EXPECT_EQ(body, requester.calls[0].body);  // 104 + 4 x count bytes, all of them
        }
        EXPECT_EQ(c.sent ? 1 : 0, sender.Post221080(nullptr, body.data(), uint32_t(body.size())));
    }
}

TEST(SceneRequestSender, RepliesAndCodesComeBack) {
    ScriptedRequester requester;
    SceneRequestSender sender(&requester);
    requester.reply.assign(32, 0);
    for (size_t i = 0; i < 32; ++i) requester.reply[i] = uint8_t(i + 1);
    uint8_t body[96] = {7};
    uint8_t reply[32] = {};
    EXPECT_EQ(1, sender.Send229000(nullptr, body, reply));
    EXPECT_EQ(0, std::memcmp(reply, requester.reply.data(), 32));
    EXPECT_EQ(kReqMJ229000, requester.calls.back().id);
    EXPECT_EQ(96u, requester.calls.back().body.size());

    // A refused draw marks the reply's tile as none.
    requester.code = uint32_t(kReplyRefused);
    EXPECT_EQ(0, sender.Send229000(nullptr, body, reply));
    int32_t tile = 0;
    std::memcpy(&tile, reply + 4, 4);
    EXPECT_EQ(-1, tile);

    // Codes of the claims reach the scene as they came.
    int code = 0;
    requester.code = uint32_t(kReplyAcceptedNotDone);
    EXPECT_EQ(0, sender.Send229025(nullptr, body, &code));
    EXPECT_EQ(kReplyAcceptedNotDone, code);
    EXPECT_EQ(0, sender.SendRequest64(nullptr, 229047, body, reply, &code));
    EXPECT_EQ(kReplyAcceptedNotDone, code);
    EXPECT_EQ(229047u, requester.calls.back().id);
    EXPECT_EQ(kReplyAcceptedNotDone, sender.Send229080(nullptr, body));
    EXPECT_EQ(48u, requester.calls.back().body.size());

    // Readiness does not wait.
    EXPECT_EQ(1, sender.SendReady());
    EXPECT_EQ(kReqReady, requester.calls.back().id);
    EXPECT_FALSE(requester.calls.back().wait);
}

}  // namespace
