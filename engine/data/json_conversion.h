// JSON text of ds maps and lists, and back: json_encode turns a map, with the
// lists and maps nested in it, into JSON text; json_decode turns JSON text
// into a new map whose objects and arrays become nested, owned maps and
// lists. The trees are json-c's; the text is json-c's spaced form with reals
// as "%f" (six decimals) whenever that text reads back as the same number.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct json_object;
class CDS_Map;
class CDS_List;

void JsonBuiltins_Register();

// The JSON tree of a value (the caller releases it with json_object_put; null
// stands for JSON null). Holds DsMutex for the whole conversion. A marked
// value names a nested map or list (null when it names no live one, or when
// it leads back into a container being converted).
json_object* Json_FromValue(const ScriptValue* value);
json_object* Json_FromMap(CDS_Map* map);
json_object* Json_FromList(CDS_List* list);
json_object* Json_FromArray(RefArray* array);

// A new memory-manager text of the map's JSON, replacing *text (freed
// first); nothing when the handle names no live map.
void DsMap_ToJsonText(int32_t handle, char** text);
// Parses the whole text as JSON (no wrapping). With a negative handle: a new
// map of the object's members, its handle, or -1 when the text is not a JSON
// object. Otherwise the members are added to that map and the answer is -1.
int32_t DsMap_FromJsonText(const char* text, int32_t handle);
// A new map filled with the members of a JSON object; its handle.
int32_t Json_ToNewMap(json_object* object);
// Adds every non-null member of a JSON object to the map (existing keys keep
// their values); objects and arrays become nested, marked containers.
void Json_FillMap(json_object* object, CDS_Map* map);
// Appends the elements of the array member `member` of source (or of source
// itself when member is null) to the list.
void Json_FillList(json_object* source, const char* member, CDS_List* list);
// Parses text and fills a list from its array member `member` when that has
// at least one element: a new list (its handle) for a negative handle, else
// the given list (answer -1). -1 on a parse error or no such array.
int32_t Json_MemberToList(const char* text, const char* member, int32_t listHandle);
int32_t Json_MemberToNewList(json_object* object, const char* member);
// Booleans as 1 or 0, numbers as reals (integers beyond the exact range of
// a double as Int64), strings copied; null gives undefined; objects and
// arrays leave out unchanged.
void Json_ScalarToValue(json_object* node, ScriptValue* out);
// Moves over white space by step (+1 or -1) at most n times.
const char* Json_SkipSpace(const char* text, int step, int n);
