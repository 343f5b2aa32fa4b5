// The small tree parser the skeleton reader reads its JSON with (separate
// from the engine's JSON library). Lenient: leading zeros, a lone '-' and
// text after the first complete value are accepted. Lookups by name ignore
// ASCII letter case, and the typed getters do not check the node's type.
#pragma once

#include <cstdint>

enum class JsonType : int32_t {
    False = 0,
    True = 1,
    Null = 2,
    Number = 3,
    String = 4,
    Array = 5,
    Object = 6,
};

struct Json {
    Json* next;   // next sibling
    Json* child;  // first element or member, in text order
    JsonType type;
    int32_t size;       // children of an array or object
    char* valueString;  // owned, strings only
    int32_t valueInt;   // number truncated toward zero; 1 for true
    float valueFloat;   // number rounded to single precision
    char* name;         // owned, the member's key
};

// Parses the zero-terminated text; none on malformed text (Json_GetError
// then points at the failing character) or a none text.
Json* Json_Create(const char* text);
// Frees the node and every sibling after it, with their children.
void Json_Dispose(Json* node);
// Where in the text the last parse failed, or none.
const char* Json_GetError();
// Forgets the last failure position.
void Json_ResetError();

// First child whose name equals the given one ignoring ASCII case; with a
// none name, the first child without a name.
Json* Json_GetItem(Json* object, const char* name);
// The child's valueString (none when it is not a string), or the default
// when there is no such child.
const char* Json_GetString(Json* object, const char* name, const char* defaultValue);
float Json_GetFloat(Json* object, const char* name, float defaultValue);
int32_t Json_GetInt(Json* object, const char* name, int32_t defaultValue);
