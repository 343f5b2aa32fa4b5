// The Date constructor with its functions now, UTC and parse, the Date
// prototype's toISOString, and the time arithmetic under them. A time value
// counts milliseconds since 1970-01-01T00:00:00 UTC (or is NaN); no time
// zone is applied, so every component is a UTC component. A Date object is
// an ordinary object of class "Date" whose time value is its own real
// property "[[PrimitiveValue]]".
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// new Date(), new Date(time value or text), new Date(year, month[, date[,
// hours[, minutes[, seconds[, ms]]]]]).
void JS_Date_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Date(...) called as a function: the text of the Date made as above.
void JS_Date_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Date.now(): the system clock in whole seconds, as milliseconds.
void JS_Date_Now(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Date.UTC(year, month[, date[, hours[, minutes[, seconds[, ms]]]]]).
void JS_Date_UTC(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Date.parse(text): "YYYY-MM-DDTHH:mm:ss.sss" with an optional "+HH:mm" or
// "-HH:mm" offset, read as far as its fields are well formed.
void JS_Date_Parse(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Date.prototype.toISOString(): "YYYY-MM-DDTHH:mm:ss.sssZ".
void JS_Date_ToISOString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// A new Date object holding the time value.
void JS_Date_Create(ScriptValue* result, double timeValue);
// The time value of a text as Date.parse reads it.
double JS_Date_ParseText(const char* text);
