// A request sender for the table-scene tests: records every request the
// scene makes and answers with scripted reply codes and reply bodies.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "engine/core/app_services.h"

// wait is true for requests sent through the waiting senders and false for posts.
struct SentRequest {
    int id;
    std::vector<uint8_t> body;
    bool wait;
};

// A default reply is accepted with no bytes, which is also what an unscripted request gets.
struct ScriptedReply {
    int code = kReplyAccepted;
    std::vector<uint8_t> reply;  // zero-filled to the reply's size
};

class RecordingRequester : public GameRequester {
public:
    std::vector<SentRequest> sent;
    // Replies by request id, used in order; without one: code 10, zero bytes.
    std::map<int, std::deque<ScriptedReply>> script;

    // Replies are queued per id, and each one is used by exactly one request, in order.
    void Answer(int id, int code, std::vector<uint8_t> reply = {}) {
        script[id].push_back({code, std::move(reply)});
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const SentRequest& r : sent) ids.push_back(r.id);
        return ids;
    }

    // Gives out the next code but never reply bytes: the reply size is set to 0 and the result is
    // 1 whatever the code is.
    int SendRequest(std::string*, int id, const void* body, uint32_t size, int* code, void*, uint32_t,
                    uint32_t* replySize, bool wait) override {
        Record(id, body, size, wait);
        if (code) *code = Next(id).code;
        if (replySize) *replySize = 0;
        return 1;
    }
    // Returns the scripted code itself, not a success flag.
    int Send229080(std::string*, const void* body) override {
        Record(229080, body, kBody229080, true);
        return Next(229080).code;
    }
    int Send229000(std::string*, const void* body, void* reply) override {
        return Claim(229000, body, kBody229000, reply);
    }
    int Send229060(std::string*, const void* body, void* reply) override {
        return Claim(229060, body, kBody229060, reply);
    }
    // Only an accepted reply is copied out; on any other code the result is 0 and reply is left
    // untouched.
    int Send229015(std::string*, const void* body, void* reply) override {
        Record(229015, body, kBody229015, true);
        const ScriptedReply r = Next(229015);
        if (r.code != kReplyAccepted) return 0;
        Copy(r, reply, kReply229015);
        return 1;
    }
    int Send229025(std::string*, const void* body, int* code) override { return Coded(229025, body, code); }
    int Send229030(std::string*, const void* body, int* code) override { return Coded(229030, body, code); }
    // The code is written even when it is a refusal, and an accepted reply is copied using the
    // kReply229000 size.
    int SendRequest64(std::string*, int id, const void* body, void* reply, int* code) override {
        Record(id, body, kBody64, true);
        const ScriptedReply r = Next(id);
        if (code) *code = r.code;
        if (r.code != kReplyAccepted) return 0;
        Copy(r, reply, kReply229000);
        return 1;
    }
    int Send221080GetCode(std::string*, const void* body, uint32_t size) override {
        Record(221080, body, size, true);
        return Next(221080).code;
    }
    int Post221080(std::string*, const void* body, uint32_t size) override {
        return Post(221080, body, size);
    }
    int Post229000(std::string*, const void* body) override { return Post(229000, body, kBody229000); }
    int Post229005(std::string*, const void* body) override { return Post(229005, body, kBody229005); }
    int Post229010(std::string*, const void* body) override { return Post(229010, body, kBody64); }
    int Post229020(std::string*, const void* body) override { return Post(229020, body, kBody64); }
    int Post229500(int) override { return Post(229500, nullptr, 0); }
    int AskLookCard() override { return Post(221050, nullptr, 0); }
    int SendReady() override { return Post(201160, nullptr, 0); }
    int SendShao(std::string*, const void* body, int* code) override { return Coded(229565, body, code); }
    int Send229571(std::string*, const void* body, int* code) override { return Coded(229571, body, code); }
    int SendTan(std::string*, const void* body, int* code) override { return Coded(229570, body, code); }
    int SendTanFengPass() override { return Post(221070, nullptr, 0); }
    int SendTanFengPassFor(int) override { return Post(221070, nullptr, 0); }

private:
    // A null body is recorded as empty, which is how the posts without a body show up in sent.
    void Record(int id, const void* body, uint32_t size, bool wait) {
        const uint8_t* p = static_cast<const uint8_t*>(body);
        sent.push_back({id, p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>(), wait});
    }
    // script[id] creates an empty queue for an unscripted id, which then gets the default reply; a
    // scripted reply is removed once used.
    ScriptedReply Next(int id) {
        std::deque<ScriptedReply>& queue = script[id];
        if (queue.empty()) return ScriptedReply();
        ScriptedReply r = queue.front();
        queue.pop_front();
        return r;
    }
    // Zero-fills size bytes, then copies at most size scripted bytes; for example, 8 scripted
    // bytes into a 64-byte reply leave bytes 8 to 63 zero, and a longer reply is cut off at size.
    static void Copy(const ScriptedReply& r, void* out, size_t size) {
        if (!out) return;
        std::memset(out, 0, size);
        std::memcpy(out, r.reply.data(), r.reply.size() < size ? r.reply.size() : size);
    }
    // 229000 and 229060: code 10 copies the reply; 229101 marks it as no tile.
    int Claim(int id, const void* body, uint32_t size, void* reply) {
        Record(id, body, size, true);
        const ScriptedReply r = Next(id);
        if (r.code == kReplyAccepted) {
            Copy(r, reply, kReply229000);
            return 1;
        }
        // On a refusal, only the word at offset 4 is set to -1 and the other bytes are untouched;
        // any other code leaves reply as it was.
        if (r.code == kReplyRefused && reply) {
            const int32_t none = -1;
            std::memcpy(static_cast<uint8_t*>(reply) + 4, &none, 4);
        }
        return 0;
    }
    // Bodies for 229570 and 229571 are recorded at kBody229570 bytes and all others at kBody64.
    int Coded(int id, const void* body, int* code) {
        Record(id, body, id == 229570 || id == 229571 ? kBody229570 : kBody64, true);
        const int c = Next(id).code;
        if (code) *code = c;
        return c == kReplyAccepted ? 1 : 0;
    }
    // Posts are recorded with wait false and always return 1, whatever is scripted.
    int Post(int id, const void* body, uint32_t size) {
        Record(id, body, size, false);
        return 1;
    }
};
