// The String constructor, String.fromCharCode, the String prototype's
// toString and valueOf, ToUint16, and the case mapping of code points that
// the string methods use.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;
struct utf8proc_property_struct;

// String called as a function: the empty string without an argument (or
// with an unset one), else the argument's text; TypeError "NoMessage" when
// it has none.
void JS_String_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// fromCharCode (units...): the UTF-16 code units as UTF-8 text; a pair
// combines, a lone surrogate is written by itself, a code unit 0 ends the text.
void JS_String_FromCharCode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// toString and valueOf of the String prototype: the text of a String
// wrapper; TypeError "NoMessage" for anything else.
void JS_StringProto_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// ToUint16: the number truncated toward zero, reduced to its low 16 bits (0
// for zero, NaN, the infinities and a value without a number).
double F_JS_ToUint16(const ScriptValue* value);

// Simple one-to-one case mappings of the Unicode character database; a code
// point without one, or above 0x10FFFF, maps to itself.
uint32_t Unicode_ToUpper(uint32_t codePoint);
uint32_t Unicode_ToLower(uint32_t codePoint);
// The character database's record of a code point (null above 0x10FFFF).
const utf8proc_property_struct* Unicode_GetCharRecord(uint32_t codePoint);
