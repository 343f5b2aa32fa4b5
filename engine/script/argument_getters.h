// Typed argument getters for builtins and the single-value conversions the
// operators use. Refusals report through Error_Runtime and give a fallback.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

double DVGR(ScriptValue* args, int i);
float DVGF(ScriptValue* args, int i);
int32_t DVGI32(ScriptValue* args, int i);
uint32_t DVGU32(ScriptValue* args, int i);
int64_t DVGI64(ScriptValue* args, int i);
bool DVGB(ScriptValue* args, int i);
int64_t DVGPtrOrInt(ScriptValue* args, int i);
void* DVGPtr(ScriptValue* args, int i);
const char* DVGS(ScriptValue* args, int i);

double ScriptValue_ToReal(const ScriptValue* v);
int32_t ScriptValue_ToInt32(const ScriptValue* v);
int64_t ScriptValue_ToInt64(const ScriptValue* v);
int64_t ScriptValue_ToPtr(const ScriptValue* v);
bool ScriptValue_ToBool(const ScriptValue* v);

// Text parsers (C library, "C" locale; no messages). Each succeeds when at
// least one character was read.
bool String_ParseReal(const char* text, double* out);
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);
// A number reads as number > 0.5; otherwise "true" or "false" in any case.
bool String_ParseBool(const char* text, bool* out);

// String conversions for the comparison; failure sets *failed and, with
// report, raises the conversion error.
double StringConv_ToReal(const char* text, bool report, bool* failed);
int64_t StringConv_ToInt64(const char* text, bool report, bool* failed);
bool StringConv_ToBool(const char* text, bool report, bool* failed);
