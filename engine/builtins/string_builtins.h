// Script builtins that build, measure, cut and search text. Positions given
// to and returned by scripts count code points from 1; the byte builtins
// count bytes from 1.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

#define STRING_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

STRING_BUILTIN(F_StringFormat);
STRING_BUILTIN(F_Chr);
STRING_BUILTIN(F_AnsiChar);
STRING_BUILTIN(F_Ord);
STRING_BUILTIN(F_StringLength);
STRING_BUILTIN(F_StringPos);
STRING_BUILTIN(F_StringCopy);
STRING_BUILTIN(F_StringCharAt);
STRING_BUILTIN(F_StringOrdAt);
STRING_BUILTIN(F_StringByteLength);
STRING_BUILTIN(F_StringByteAt);
STRING_BUILTIN(F_StringSetByteAt);
STRING_BUILTIN(F_StringDelete);
STRING_BUILTIN(F_StringInsert);
STRING_BUILTIN(F_StringLower);
STRING_BUILTIN(F_StringUpper);
STRING_BUILTIN(F_StringRepeat);
STRING_BUILTIN(F_StringLetters);
STRING_BUILTIN(F_StringDigits);
STRING_BUILTIN(F_StringLettersdigits);
STRING_BUILTIN(F_StringReplace);
STRING_BUILTIN(F_StringReplaceAll);
STRING_BUILTIN(F_StringCount);
STRING_BUILTIN(F_StringHashToNewline);

#undef STRING_BUILTIN

// The value's text form as a new memory-manager block owned by the caller.
char* ScriptValue_ToNewString(const ScriptValue* v);
