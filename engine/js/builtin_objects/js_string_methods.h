// The String prototype's methods on positions and characters (charAt,
// charCodeAt, concat, indexOf, lastIndexOf, localeCompare, slice, substring,
// toLowerCase, toUpperCase, trim). Script strings are UTF-8; every position
// and length they take or give counts UTF-16 code units, so a code point
// above 0xFFFF occupies two positions. The String objects' get-own hook
// (index names) is declared in js_string_object.h.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

// The UTF-16 code unit at `index` of UTF-8 text: a code point above 0xFFFF
// gives its high surrogate at its first index and its low one at the second;
// 0 past the end, for a negative index and for null text.
uint32_t JS_String_CodeUnitAt(const char* text, int64_t index);

// The methods (builtin signature). this is converted with ToString; one that
// has no text throws TypeError "NoMessage", and an exception thrown while
// converting this or an argument propagates.
void JS_StringProto_CharAt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_CharCodeAt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Concat(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_IndexOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_LastIndexOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_LocaleCompare(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Slice(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Substring(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_ToLowerCase(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_ToUpperCase(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Trim(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Releases the one-unit strings that index reads of String objects hand out
// (the end of a pass; tests).
void JS_StringMethods_Reset();
