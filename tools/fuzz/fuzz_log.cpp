// The network library's log for the native fuzz build: lines are dropped
// (the real writer appends to the daily file through Windows).
#include "net/net_log.h"

void InitLog(const char*, uint32_t) {}
void WriteLog(const char*, ...) {}
void CloseLog() {}
void ResetLogState() {}
const char* GetLogPrefix() { return kDefaultLogPrefix; }
uint32_t GetLogFlags() { return kDefaultLogFlags; }
