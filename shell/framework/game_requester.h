// CGameRequester: the framework's connection to the game server. Opens the
// game channel, switches on the channel cipher, and sends the framework's own
// requests through one primitive that waits for the reply with a time-out
// per request id and turns the outcome into a reply code and a text.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "engine/core/app_services.h"
#include "net/proxy_socket.h"
#include "net/socket_connection.h"
#include "platform/classlib/cstring.h"
#include "shell/framework/deploy_settings.h"
#include "shell/framework/player_records.h"

// ---- request ids
constexpr uint32_t kReqEnterGame = 200110;
constexpr uint32_t kReqCheckVersion = 201001;
constexpr uint32_t kReqKeepAlive = 201020;
constexpr uint32_t kReqLeave = 201120;
constexpr uint32_t kReqAskLeave = 201125;
constexpr uint32_t kReqIsGameRunning = 201130;
constexpr uint32_t kReqFetchGameState = 201140;
constexpr uint32_t kReqReady = 201160;
constexpr uint32_t kReqUnnamed201180 = 201180;
constexpr uint32_t kReqCallPlayer = 201200;
constexpr uint32_t kReqChat = 201210;
constexpr uint32_t kReqChatNoEcho = 201211;

// ---- reply codes
// The codes the requester makes itself (1030 no reply in time, 1031 connection
// down) are the ones the table game sees: engine/core/app_services.h defines them.
constexpr uint32_t kReplySuccess = kReplyAccepted;
constexpr uint32_t kReplyNotConnected = kReplyDisconnected;
constexpr uint32_t kReplyEntered = 200500;
constexpr uint32_t kReplyGameRunning = 210030;
constexpr uint32_t kReplyLeaveWait = 210085;
constexpr uint32_t kReplyLeaveRefused = 210086;

// ---- body layouts
constexpr size_t kRequestHeaderBytes = 16;
constexpr size_t kHeaderRequestBytes = 32;  // 201130, 201140, 201160
constexpr size_t kEnterHeaderBytes = 108;
constexpr size_t kEnterRandomSeatBytes = kEnterHeaderBytes + sizeof(NetPlayerRecord);  // 244
constexpr size_t kLeaveRequestBytes = 96;
constexpr size_t kChatRequestBytes = 128;
constexpr size_t kChatTextOffset = 48;
constexpr size_t kChatTextMaxBytes = 61;  // and its NUL
constexpr size_t kCallPlayerBytes = 40;
constexpr size_t kRequest201180Bytes = 36;
constexpr size_t kKeepAliveBytes = 16;
constexpr size_t kMachineIdFieldBytes = 32;
constexpr size_t kVersionReplyMinBytes = 8;  // major, minor (of 28)
constexpr size_t kGameStateBytes = 7180;

// ---- channel
constexpr int kChannelMaxPayload = 4000;
constexpr int kChannelConnectTimeoutSec = 10;
constexpr int kProxyHandshakeTimeoutSec = 10;
constexpr DWORD kChannelFirstReceptionMs = 10000;
constexpr int kChannelKeyBits = 128;
constexpr uint32_t kChannelCipherFlags = 0x100;
constexpr size_t kProxyTextBytes = 32;
constexpr size_t kChannelTextBytes = 32;

// ---- proxy settings (section PROXY of the hall's INI file)
constexpr int kProxyDefaultPort = 1080;
constexpr int kProxyDefaultType = 3;  // SOCKS5

// What the requester reads of the application (its own ids, records, settings
// and the game-state block). The application implements it; tests fake it.
class GameRequesterHost {
public:
    virtual ~GameRequesterHost() = default;
    virtual int32_t GetMyUserId() const = 0;
    virtual int32_t GetMyRoomId() const = 0;
    virtual int32_t GetMyTable() const = 0;
    virtual int32_t GetMyChair() const = 0;
    virtual int32_t GetGameId() const = 0;
    virtual bool IsLooker() const = 0;
    // Seats, then lookers-on; null when absent.
    virtual const PlayerRecord* FindPlayerRecord(int32_t userId) const = 0;
    // -1 when the user is neither seated nor looking on.
    virtual int GetUserChair(int32_t userId) const = 0;
    virtual bool IsRandomSeatRoom() const = 0;
    virtual bool IsQuickCatch() const = 0;
    virtual int32_t GetRoomEnterValue() const = 0;
    virtual void SetRoomOptionsA(int32_t value) = 0;
    virtual void SetInRunningGame(bool on) = 0;
    // The game-state block of kGameStateBytes, or null.
    virtual uint8_t* GetGameSnapshot() = 0;
    virtual int GetVersionMajor() const = 0;
    virtual int GetVersionMinor() const = 0;
};

// The hall's proxy settings as read; the password is zeroed once the channel
// has used it.
struct HallProxySettings {
    int need = 0;
    int port = kProxyDefaultPort;
    int type = kProxyDefaultType;
    char host[kProxyTextBytes] = {};
    char user[kProxyTextBytes] = {};
    char password[kProxyTextBytes] = {};
};

class CGameRequester : public SocketConnection {
public:
    explicit CGameRequester(GameRequesterHost* host = nullptr);
    ~CGameRequester() override;

    void SetHost(GameRequesterHost* host) { host_ = host; }

    // The channel key of the deployment ([DEPLOY] ChannelKey of iniPath).
    // False, keeping no key, when it is missing or malformed.
    BOOL LoadChannelKey(const char* iniPath);
    // Tests and the application may hand the 128-byte table directly.
    void SetChannelKeyTable(const uint8_t table[kDeployKeyBytes]);
    bool HasChannelKey() const { return hasKey_; }

    // Tests shorten the wait of the requests named by ShortenRequest, or of
    // every one when none is named (0: the per-id time-outs).
    void SetRequestTimeoutMs(DWORD ms) { timeoutOverrideMs_ = ms; }
    // False when kMaxShortenedRequests are named already.
    bool ShortenRequest(uint32_t id);
    DWORD GetRequestTimeoutMs(uint32_t id);
    // A fault test withholds the replies of one or two requests.
    static constexpr int kMaxShortenedRequests = 8;
    const HallProxySettings& GetProxySettings() const { return proxy_; }
    int GetChannelPort() const { return channelPort_; }
    const char* GetChannelHost() const { return channelHost_; }

    // ---- the requester's own operations
    // Switches the codec on with the channel key (AES-128, no compression).
    // False when no channel key was loaded: the codec stays off.
    virtual BOOL SetChannelKey();
    void Close() override;
    // Through the proxy when the hall's settings ask for one. *proxyFailed is
    // 1 when it was the proxy that could not be reached or refused.
    virtual BOOL OpenChannel(const char* channelName, const char* host, int port, int* proxyFailed);
    virtual CString GetProxyDescription();
    virtual void SetOwnerThread(DWORD threadId);
    virtual void LoadProxySettings(const char* hallIniPath);
    // Sends one request. In: *length bytes of body. Out on success: the reply's
    // length, code and data (a new[] block the caller frees with delete[]; null
    // when no reply was wanted). *text gets a user-facing text on failure and
    // for the server codes GetErrorText knows, and is left alone otherwise.
    virtual BOOL SendRequest(CString* text, uint32_t id, int* length, const void* body, uint32_t* code,
                             uint8_t** reply, BOOL wait);
    virtual int GetRequestTimeout(uint32_t id);
    virtual void GetErrorText(CString* text, uint32_t code);
    virtual GameRequesterHost* GetHost() { return host_; }
    virtual BOOL IsGameRunning();
    virtual BOOL FetchGameState();
    virtual BOOL CheckVersion(CString* text, int* requiredMajor, int* requiredMinor);
    virtual BOOL EnterGame(CString* text);
    virtual BOOL SendReady(CString* text);
    virtual BOOL SendLeave(int32_t userId, int32_t chair);
    // True when the server refused the leave; *text says why.
    virtual BOOL AskLeave(CString* text, int32_t userId, int32_t chair);
    virtual BOOL SendChat(const char* text);
    virtual BOOL SendChatNoEcho(const char* text);
    virtual BOOL CallPlayer(int32_t userId);
    virtual BOOL SendRequest201180(int32_t value);
    virtual BOOL SendKeepAlive();
    virtual BOOL BuildEnterHeader(uint8_t out[kEnterHeaderBytes]);
    virtual BOOL BuildEnterPlayer(uint8_t out[sizeof(NetPlayerRecord)]);
    virtual void StoreGameState(const uint8_t* bytes, int length);

protected:
    // RequestHeader: my user id, room, table and chair.
    void WriteRequestHeader(uint8_t* out) const;
    void WriteLeaveRequest(uint8_t out[kLeaveRequestBytes], int32_t userId, int32_t chair) const;
    BOOL SendChatWithId(uint32_t id, const char* text);
    // A request that does not wait for its reply.
    BOOL PostBody(uint32_t id, const uint8_t* body, size_t length);

private:
    GameRequesterHost* host_;
    uint8_t channelKey_[kDeployKeyBytes];
    bool hasKey_ = false;
    DWORD ownerThread_ = 0;
    DWORD timeoutOverrideMs_ = 0;
    uint32_t shortenedIds_[kMaxShortenedRequests] = {};
    int shortenedCount_ = 0;
    HallProxySettings proxy_;
    // Opens the channel through the proxy; the connection then owns the socket.
    BlockingProxySocket proxyChannel_;
    int channelPort_ = 0;
    char channelName_[kChannelTextBytes] = {};
    char channelHost_[kChannelTextBytes] = {};
};
