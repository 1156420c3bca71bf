// One script: its compiled text and everything needed to run it statement
// by statement. The run loop (calls, suspension, reporting) drives Step and
// acts on its result codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_value.h"

// Result codes of Step and of the run time's operations.
constexpr int kScriptFinished = 10000;     // the end, 脚本结束 or 返回
constexpr int kScriptContinue = 10500;     // statement done, go on
constexpr int kScriptSuspended = 11000;    // waiting for a timer or a callee
constexpr int kScriptCallPending = 12000;  // call the function named by the call name
constexpr int kScriptError = 13000;        // the error text says why
constexpr int kScriptStopped = 14000;      // no longer steps
constexpr int kScriptNotFound = 15000;     // a function a group does not know

// Variables by name, in byte order of the names (ScriptValue::Less of text
// names); the globals map is shared by every context of one interpreter.
using ScriptVariables = std::map<std::string, ScriptValue>;

// The engine command the run loop posts when a context finishes.
struct ScriptCompletionCommand {
    bool present = false;
    int32_t code = 0;
    void* data = nullptr;
    int32_t target = 0;
};

class ScriptContext {
public:
    // Nested blocks and loops one context tracks ("段落嵌套过多!" beyond):
    // the depth the script language is written for.
    static constexpr size_t kMaxBlockDepth = 12;
    // Positions are kept in 32 bits and labels store them as numbers.
    static constexpr size_t kMaxTextBytes = 0x7FFFFFFF;
    // The highest interpreter version a script may ask for.
    static constexpr double kInterpreterVersion = 1.0;

    ScriptContext() = default;

    // Resets a used context, stores the text (cut at a NUL byte), version
    // 1.0, position 0, state 0, and parses the header.
    bool Init(const ScriptValue& compiled);
    // Finds 脚本开始, reads the name and counts the parameter names.
    bool ParseHeader();
    // Parameters and locals cleared, version 0, position 0, call name
    // untyped, text emptied; block stack and state untouched.
    void Reset();
    // Executes one statement.
    int Step();

    // Parameters: the channel of arguments, results and operands.
    size_t PushParam(const ScriptValue& value);
    ScriptValue PopParam();  // callers test the count first
    ScriptValue GetParam(size_t index) const;
    size_t GetParamCount() const { return params_.size(); }
    void ClearParams() { params_.clear(); }
    size_t SetParamsFromList(std::string_view list);
    std::string JoinParams() const;
    // A quoted text without its quotes, a local's value, or the text itself.
    void PushArgument(std::string_view argument);

    // Locals, then globals, then the name itself.
    ScriptValue GetVariable(const ScriptValue& name) const;
    void SetLocal(const ScriptValue& name, const ScriptValue& value);
    void ClearLocals() { locals_.clear(); }
    bool GetParamValue(size_t index, const ScriptValue& name);
    bool PushBlock(uint32_t entry);

    ScriptValue GetName() const { return name_; }
    ScriptValue GetErrorText() const { return error_; }
    ScriptValue GetCallName() const { return call_name_; }
    const ScriptValue& GetText() const { return text_; }

    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    uint32_t GetPosition() const { return position_; }
    double GetVersion() const { return version_; }
    int32_t GetTypeMode() const { return type_mode_; }
    size_t GetBlockDepth() const { return depth_; }
    uint8_t GetDeclaredParamCount() const { return declared_params_; }
    int32_t GetParallelCount() const { return parallel_; }
    void SetParallelCount(int32_t count) { parallel_ = count; }
    ScriptContext* GetCaller() const { return caller_; }
    void SetCaller(ScriptContext* caller) { caller_ = caller; }
    uint32_t GetSerial() const { return serial_; }
    void SetSerial(uint32_t serial) { serial_ = serial; }
    uint32_t GetAwaitedSerial() const { return awaited_serial_; }
    void SetAwaitedSerial(uint32_t serial) { awaited_serial_ = serial; }
    const ScriptCompletionCommand& GetCompletion() const { return completion_; }
    void SetCompletion(const ScriptCompletionCommand& command) { completion_ = command; }
    ScriptVariables* GetGlobals() const { return globals_; }
    void SetGlobals(ScriptVariables* globals) { globals_ = globals; }

private:
    // The text after the statement word; empty when that word ended its
    // statement with ';' (so an operand-less "传出;" reads no operands).
    std::string_view Rest() const;
    // The whole text after the position (for messages and block walks).
    std::string_view Remaining() const;
    int Fail(std::string text);
    int FailLexer(const ScriptValue& error);
    void MovePastSemicolon();
    int BindNames(std::string_view list);

    int DoVariable(bool global);
    int DoTakeIn();
    int DoGiveOut();
    int DoFunction();
    int DoJump();
    int DoLabel();
    int DoOperate();
    int DoScriptBegin();
    int DoInterpreter();
    int DoMatch();
    int DoIf();
    int DoElse();
    int DoLoopStart(bool for_loop);
    // A false condition skips the block that follows (a loop's or an if's).
    int SkipBlockUnless(int skipFrom, bool loop, const char* bracesMessage);
    int DoWhile();
    int DoForIf();
    int DoBreak();
    int DoOpenBlock();
    int DoCloseBlock();
    // Walks from the position to the '}' that ends a block, counting '{' and
    // loop start markers up and '}' down: the count starts at start_count; stop_at_one stops at a '}' met while the count is 1,
    // otherwise at the '}' that takes the count below 0. Then moves past the
    // next ';'. False at the end of the text.
    bool SkipBlock(int start_count, bool stop_at_one);
    int ReadTemporary(ScriptValue* value);

    ScriptCompletionCommand completion_;
    int32_t parallel_ = 0;
    uint8_t declared_params_ = 0;
    ScriptValue text_;
    ScriptContext* caller_ = nullptr;
    ScriptValue name_;
    ScriptValue error_;
    double version_ = 0.0;
    uint32_t position_ = 0;
    int state_ = 0;
    uint32_t serial_ = 0;
    uint32_t awaited_serial_ = 0;
    int32_t type_mode_ = 0;
    std::array<uint32_t, kMaxBlockDepth> blocks_{};
    uint8_t depth_ = 0;
    ScriptValue call_name_;
    bool word_ended_statement_ = false;
    std::vector<ScriptValue> params_;
    ScriptVariables locals_;
    ScriptVariables* globals_ = nullptr;
};
