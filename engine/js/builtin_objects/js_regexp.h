// Regular expressions over PCRE: RegExp objects, the RegExp prototype's
// exec, test and toString, String.prototype.match, search, split and replace,
// and the matching loop they share. Patterns run over the UTF-8 bytes of the
// text (PCRE's UTF-8 mode is off), so every position these routines read or
// give (lastIndex, a match's index, search's answer, the offset a replacement
// function receives) is a byte offset, not a UTF-16 position.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;

// Match vectors handed to pcre_exec: exec, split and replace use the long
// one, test and search the short one.
constexpr int32_t kRegExpLongVector = 100;
constexpr int32_t kRegExpShortVector = 30;

// The RegExp constructor's call and construct routines; both make a new
// RegExp object (pattern, flags). A bad flags text leaves a SyntaxError in
// flight but the object is still made and compiled.
void JS_RegExp_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// RegExp.prototype.exec (string), test (string) and toString ().
void JS_RegExpProto_Exec(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpProto_Test(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// String.prototype.match (regexp), search (regexp), split (separator, limit)
// and replace (searchValue, replaceValue).
void JS_StringProto_Match(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Search(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Split(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Replace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// True for an Object value whose class name is "RegExp" (the RegExp
// prototype included, which has no compiled pattern).
bool JS_IsRegExpValue(const ScriptValue* value);

// One pcre_exec run of the object's compiled pattern over text[0 .. length)
// from `start`; `options` is 0 or PCRE_ANCHORED (only `start` itself tried).
int JS_RegExp_Exec(DVObjectBase* regexp, const char* text, int32_t length, int32_t start, int options, int* vector,
                   int32_t vectorSize);

// Test hook: the pcre_exec runs made through JS_RegExp_Exec since start-up,
// all of them and those that searched on from their start (not anchored).
struct RegExpExecCounts {
    uint64_t runs = 0;
    uint64_t searches = 0;
};
RegExpExecCounts JS_RegExp_ExecCounts();

// Searches one text for the loops that try one start after another (the
// matching loop, split): search from a start and, on an answer the loop does
// not take, from the next start. A search already tries every start from its
// own to the end, so the searcher runs pcre_exec only where the searches
// before leave the answer open: after one found nothing no later start can
// match, and one that found a match at m finds it again from every start up
// to m. Patterns whose outcome depends on where a search begins are the
// exceptions: after \G or (*COMMIT) the later starts are tried one by one,
// anchored, and with (*SKIP), which jumps over starts, every start is
// searched afresh.
class RegExpSearch {
public:
    RegExpSearch(DVObjectBase* regexp, const char* text, int32_t length, int* vector, int32_t vectorSize);

    // pcre_exec's answer for a search from `start` (the vector filled on a
    // match). Starts must rise; for a loop that moves on by one start after
    // every answer it does not take, the first match it takes and the errors
    // it meets are those of searching afresh from every start.
    int Exec(int32_t start);
    // True when the last answer shows that no later start can match.
    bool NothingLater();

private:
    enum class Kind { Unknown, Plain, ProbeLaterStarts, SearchEveryStart };
    Kind KindOf();
    int Run(int32_t start, int options);

    DVObjectBase* regexp_;
    const char* text_;
    int32_t length_;
    int* vector_;
    int32_t vectorSize_;
    Kind kind_ = Kind::Unknown;
    // A match may be reported to start after where its attempt began (\K).
    bool startMoves_ = false;
    // What the last full search showed: its start, its answer (a match or
    // no match) and the vector of a match.
    bool known_ = false;
    int32_t knownFrom_ = 0;
    int knownRc_ = 0;
    int knownVector_[kRegExpLongVector] = {};
};

// The matching loop: runs the object's compiled pattern over text[0 .. length)
// from `start`, trying each later start after a failure, until a match or
// the start `length` has failed. Answers the group count pcre_exec reported
// (the vector filled) or -1 for no match. An error of pcre_exec other than
// no match writes one console line (`unknownText` for codes without a name
// of their own) and counts as no match.
int32_t JS_RegExp_Match(DVObjectBase* regexp, const char* text, int32_t length, int32_t start, int* vector,
                        int32_t vectorSize, const char* unknownText);

// The matching loop with the long vector from `start`, keeping lastIndex: a
// match sets lastIndex to the offset after it (a put that may throw), stores
// the group count and answers that offset; no match sets lastIndex to 0 and
// answers -1; -2 when a script exception is in flight.
int32_t JS_RegExp_MatchFrom(DVObjectBase* regexp, const char* text, int32_t length, int* vector,
                            int32_t* groupCount, int32_t start);

// Writes lastIndex as [[Put]] does (a setter runs, a read-only property is
// kept); with `throwOnReject` a refused write throws TypeError "NoMessage".
// Status 2 when an exception is in flight afterwards, else 0.
int32_t JS_RegExp_PutLastIndex(DVObjectBase* regexp, double value, bool throwOnReject);

// The collector's release of a RegExp's compiled pattern and study data (the
// object services' freeRegularExpression).
void JS_RegExp_FreeCompiled(void* pattern, void* data);

// Installs JS_RegExp_FreeCompiled in the object services and the routines of
// match, replace, search and split on the String prototype (the runtime's
// set-up, once the String prototype exists).
void JS_RegExp_InstallServices();
