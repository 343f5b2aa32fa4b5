// Script builtins that build, measure, cut and search text. Positions given
// to and returned by scripts count code points from 1; the byte builtins
// count bytes from 1.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

class CInstance;

BUILTIN_FUNCTION(F_StringFormat);
BUILTIN_FUNCTION(F_Chr);
BUILTIN_FUNCTION(F_AnsiChar);
BUILTIN_FUNCTION(F_Ord);
BUILTIN_FUNCTION(F_StringLength);
BUILTIN_FUNCTION(F_StringPos);
BUILTIN_FUNCTION(F_StringCopy);
BUILTIN_FUNCTION(F_StringCharAt);
BUILTIN_FUNCTION(F_StringOrdAt);
BUILTIN_FUNCTION(F_StringByteLength);
BUILTIN_FUNCTION(F_StringByteAt);
BUILTIN_FUNCTION(F_StringSetByteAt);
BUILTIN_FUNCTION(F_StringDelete);
BUILTIN_FUNCTION(F_StringInsert);
BUILTIN_FUNCTION(F_StringLower);
BUILTIN_FUNCTION(F_StringUpper);
BUILTIN_FUNCTION(F_StringRepeat);
BUILTIN_FUNCTION(F_StringLetters);
BUILTIN_FUNCTION(F_StringDigits);
BUILTIN_FUNCTION(F_StringLettersdigits);
BUILTIN_FUNCTION(F_StringReplace);
BUILTIN_FUNCTION(F_StringReplaceAll);
BUILTIN_FUNCTION(F_StringCount);
BUILTIN_FUNCTION(F_StringHashToNewline);

// The value's text form as a new memory-manager block owned by the caller.
char* ScriptValue_ToNewString(const ScriptValue* v);
