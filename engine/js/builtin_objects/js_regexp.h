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
