/*
 * Converts between script values and json-c trees in both directions and registers json_encode and
 * json_decode. Encoding starts at a Json_From entry, which takes the data-structure lock and a
 * fresh EncodePath. FromValue then dispatches on the map or list mark and on the value kind,
 * recursing through FromMap, FromList and FromArray, while the path refuses containers that are
 * already open. Decoding goes through ParseWhole, then Json_FillMap and Json_FillList, which turn
 * nested objects and arrays into new maps and lists and store their handles as marked reals.
 */
#include "engine/data/json_conversion.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_storage/ds_nested.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/memory_manager.h"
#include "engine/js/js_runtime.h"
#include "engine/js/json_tree.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// The containers on the current conversion path: a marked value that leads
// back into one of them is written as null instead of recursing for ever.
struct EncodePath {
    std::vector<const void*> open;
    // Refuses a container already on the path, and any container once the path is kJsonMaxDepth
    // deep. Each true result must be paired with one Leave.
    bool Enter(const void* c) {
        if (open.size() >= static_cast<size_t>(kJsonMaxDepth)) return false;
        for (const void* o : open)
            if (o == c) return false;
        open.push_back(c);
        return true;
    }
    void Leave() { open.pop_back(); }
};

json_object* FromValue(const ScriptValue* v, EncodePath& path);

json_object* FromMap(CDS_Map* map, EncodePath& path);

json_object* FromList(CDS_List* list, EncodePath& path) {
    // A refused list gives null, which json-c writes as a JSON null in its parent.
    if (!path.Enter(list)) return nullptr;
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < list->Size(); ++i) json_object_array_add(array, FromValue(list->GetItem(i), path));
    path.Leave();
    return array;
}

// Unlike a list, a null or refused array still gives an empty JSON array. Rows are flattened in
// order: rows [1, 2] and [3] give [1, 2, 3].
json_object* FromArray(RefArray* a, EncodePath& path) {
    json_object* array = json_object_new_array();
    if (a == nullptr || !path.Enter(a)) return array;
    for (int32_t r = 0; r < a->rowCount; ++r)
        for (int32_t c = 0; c < a->rows[r].length; ++c)
            json_object_array_add(array, FromValue(&a->rows[r].values[c], path));
    path.Leave();
    return array;
}

int32_t HandleOf(const ScriptValue* v) {
    double d = ScriptValue_ToReal(v);
    // The negated test also sends NaN to -1, since every comparison with NaN is false. Other
    // values truncate toward zero, so 3.9 gives handle 3 and 2147483648.0 gives -1.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return -1;
    return static_cast<int32_t>(d);
}

json_object* FromValue(const ScriptValue* v, EncodePath& path) {
    // The marks are tested before the kind, so a marked value is encoded as the container its
    // handle names. A handle with no live container gives null.
    if (v->kindWord & KindMark::Map) {
        CDS_Map* m = DsMap_Table().Get(HandleOf(v));
        return m ? FromMap(m, path) : nullptr;
    }
    if (v->kindWord & KindMark::List) {
        CDS_List* l = DsList_Table().Get(HandleOf(v));
        return l ? FromList(l, path) : nullptr;
    }
    switch (v->kind()) {
        case ValueKind::Real: return Json_NewReal(v->real);
        case ValueKind::String: {
            const char* t = ScriptValue_Text(v);
            return json_object_new_string(t ? t : "");
        }
        case ValueKind::Array: return FromArray(v->arr, path);
        case ValueKind::Pointer: {
            // The pointer is written as the text of its printed address.
            char text[32];
            std::snprintf(text, sizeof text, "%p", v->ptr);
            return json_object_new_string(text);
        }
        case ValueKind::Int32: return json_object_new_int(v->i32);
        // Whole: a 64-bit integer keeps every bit in the text.
        case ValueKind::Int64: return json_object_new_int64(v->i64);
        // A Bool keeps its truth in the real field; any nonzero value is true.
        case ValueKind::Bool: return json_object_new_boolean(v->real != 0.0);
        case ValueKind::Object: {
            // The object runtime walks the properties; the path guard keeps an
            // object that leads back to itself from recursing for ever.
            if (v->obj == nullptr || !path.Enter(v->obj)) return nullptr;
            json_object* object = Json_FromScriptObject(v->obj);
            path.Leave();
            return object;
        }
        default: return nullptr;
    }
}

// The text of a map key: a string's text, else the value's text form.
std::string KeyText(const ScriptValue* key) {
    // A string key is used as it is. Any other key is printed with its map or list mark cleared by
    // kKindMask. The buffer and capacity are passed by address, and the pointer read back
    // afterwards is the one copied and freed.
    if (const char* t = ScriptValue_Text(key)) return t;
    int32_t capacity = 32;
    char* text = static_cast<char*>(MM_ALLOC(32));
    text[0] = '\0';
    ScriptValue k = *key;
    k.kindWord &= kKindMask;
    ScriptValue_AppendText(&text, &capacity, &k);
    std::string s = text;
    MM_FREE(text);
    return s;
}

json_object* FromMap(CDS_Map* map, EncodePath& path) {
    if (!path.Enter(map)) return nullptr;
    json_object* object = json_object_new_object();
    map->ForEach([&](MapEntry* e) {
        // json-c's object add replaces a member of the same name, so of two map keys whose texts
        // match, only the one visited later remains.
        json_object_object_add(object, KeyText(&e->key).c_str(), FromValue(&e->value, path));
    });
    path.Leave();
    return object;
}

// Parses the whole text (trailing white space allowed); empty when it is not
// one JSON value.
JsonTree ParseWhole(const char* text, size_t length) {
    // Json_Parse reports in end how far it read, and only white space may follow. So "{} " is
    // accepted and "{} x" gives an empty tree.
    JsonParse parse = Json_Parse(text, length);
    if (!parse.parsed) return JsonTree();
    size_t used = parse.end;
    while (used < length && std::isspace(static_cast<unsigned char>(text[used]))) ++used;
    if (used < length) return JsonTree();
    return std::move(parse.tree);
}

// A new list filled from a JSON array; its handle, marked as a list.
ScriptValue NestedList(json_object* array) {
    // A null member makes Json_FillList read the array itself. The handle goes into a real and
    // gets the list mark, so encoding treats the value as a container again.
    CDS_List* list = new CDS_List();
    Json_FillList(array, nullptr, list);
    ScriptValue v = ScriptValue::Real(DsList_AllocIndex(list));
    v.kindWord |= KindMark::List;
    return v;
}

ScriptValue NestedMap(json_object* object) {
    ScriptValue v = ScriptValue::Real(Json_ToNewMap(object));
    v.kindWord |= KindMark::Map;
    return v;
}

void JsonEncodeBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t handle = DVGI32(args, 0);
    char* text = nullptr;
    DsMap_ToJsonText(handle, &text);
    ScriptValue_Free(&result);
    result.setUndefined();
    if (text != nullptr) {
        ScriptValue_AdoptString(&result, text);
    } else {
        // A string value without text: the handle names no map.
        result.setKind(ValueKind::String);
        result.str = nullptr;
    }
}

void JsonDecodeBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    std::string text;
    if (const char* t = ScriptValue_Text(&args[0])) {
        text = t;
    } else {
        // A non-string argument is printed with two decimals, so 3 becomes "3.00" and ends up as
        // the string under "default".
        char number[64];
        std::snprintf(number, sizeof number, "%.2f", DVGR(args, 0));
        text = number;
    }
    ScriptValue_Free(&result);
    // -1 stands until the end, where it is always replaced by the new map's handle.
    result.setReal(-1.0);
    // A UTF-8 byte-order mark is dropped before anything else.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);

    // Trimming only chooses the case; the text handed on keeps its outer white space.
    size_t first = 0, last = text.size();
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    char open = first < last ? text[first] : '\0';
    char close = first < last ? text[last - 1] : '\0';

    // The tree is built around the text rather than by pasting the text into
    // a wrapper, so no text can add members of its own next to "default".
    JsonTree tree;
    if (open == '{' && close == '}') {
        tree = ParseWhole(text.c_str(), text.size());
        // A text that parses as something other than an object is discarded and falls to the
        // string case.
        if (tree && !json_object_is_type(tree.get(), json_type_object)) tree = JsonTree();
    } else if (open == '[' && close == ']') {
        if (JsonTree array = ParseWhole(text.c_str(), text.size())) {
            tree = JsonTree(json_object_new_object());
            json_object_object_add(tree.get(), "default", array.release());
        }
    }
    // Any other text, or braces and brackets that do not parse as a whole, becomes {"default":
    // text}. The text hello gives a map whose "default" is "hello".
    if (!tree) {
        tree = JsonTree(json_object_new_object());
        json_object_object_add(tree.get(), "default",
                               json_object_new_string_len(text.c_str(), static_cast<int>(text.size())));
    }
    result.setReal(Json_ToNewMap(tree.get()));
}

}  // namespace

json_object* Json_FromValue(const ScriptValue* value) {
    // Each public entry takes the lock and a fresh path, so cycle checking starts empty on every
    // call.
    DsMutexGuard lock;
    EncodePath path;
    return FromValue(value, path);
}

json_object* Json_FromMap(CDS_Map* map) {
    DsMutexGuard lock;
    EncodePath path;
    return FromMap(map, path);
}

json_object* Json_FromList(CDS_List* list) {
    DsMutexGuard lock;
    EncodePath path;
    return FromList(list, path);
}

json_object* Json_FromArray(RefArray* array) {
    DsMutexGuard lock;
    EncodePath path;
    return FromArray(array, path);
}

void DsMap_ToJsonText(int32_t handle, char** text) {
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Get(handle);
    // An unknown handle leaves *text as it was. Otherwise the old text is freed and replaced, with
    // "{ }" when no JSON text came out.
    if (map == nullptr) return;
    EncodePath path;
    const JsonTree tree(FromMap(map, path));
    MM_FREE(*text);
    const char* json = tree ? tree.Text() : nullptr;
    *text = String_Duplicate(json != nullptr ? json : "{ }");
}

int32_t DsMap_FromJsonText(const char* text, int32_t handle) {
    if (text == nullptr) return -1;
    // The text is parsed before the lock is taken. Only an object at the top level is accepted;
    // anything else returns -1.
    const JsonTree tree = ParseWhole(text, std::strlen(text));
    if (!tree || !json_object_is_type(tree.get(), json_type_object)) return -1;
    DsMutexGuard lock;
    // A negative handle asks for a new map and returns its handle. Filling an existing map returns
    // -1 whether or not the handle was found.
    if (handle < 0) return Json_ToNewMap(tree.get());
    if (CDS_Map* map = DsMap_Table().Get(handle)) Json_FillMap(tree.get(), map);
    return -1;
}

int32_t Json_ToNewMap(json_object* object) {
    DsMutexGuard lock;
    CDS_Map* map = new CDS_Map(CDS_Map::kDefaultBuckets);
    Json_FillMap(object, map);
    return DsMap_AllocIndex(map);
}

void Json_FillMap(json_object* object, CDS_Map* map) {
    if (object == nullptr || !json_object_is_type(object, json_type_object)) return;
    json_object_object_foreach(object, name, member) {
        // JSON nulls are skipped, so their keys are absent from the map rather than undefined.
        if (member == nullptr || json_object_is_type(member, json_type_null)) continue;
        ScriptValue key = ScriptValue::Undefined();
        ScriptValue_MakeString(&key, name);
        ScriptValue value = ScriptValue::Undefined();
        if (json_object_is_type(member, json_type_object))
            value = NestedMap(member);
        else if (json_object_is_type(member, json_type_array))
            value = NestedList(member);
        else
            Json_ScalarToValue(member, &value);
        // A key already there keeps its value; a container made for the
        // refused one would have no owner.
        if (!map->Add(&key, &value)) DsNested_DestroyMarked(&value);
        // The local key and value are released after Add, whatever it returned.
        DsValue_Release(&key);
        DsValue_Release(&value);
    }
}

void Json_FillList(json_object* source, const char* member, CDS_List* list) {
    json_object* array = source;
    if (member != nullptr && !json_object_object_get_ex(source, member, &array)) return;
    // Without a member name the source itself must be the array. A missing member or a non-array
    // leaves the list untouched.
    if (array == nullptr || !json_object_is_type(array, json_type_array)) return;
    size_t n = json_object_array_length(array);
    for (size_t i = 0; i < n; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        ScriptValue value = ScriptValue::Undefined();
        // Unlike in maps, null elements are kept: json-c returns a null pointer for them and
        // Json_ScalarToValue stores undefined, so [1, null] fills two entries.
        if (element != nullptr && json_object_is_type(element, json_type_object))
            value = NestedMap(element);
        else if (element != nullptr && json_object_is_type(element, json_type_array))
            value = NestedList(element);
        else
            Json_ScalarToValue(element, &value);
        list->Add(&value);
        DsValue_Release(&value);
    }
}

int32_t Json_MemberToNewList(json_object* object, const char* member) {
    DsMutexGuard lock;
    CDS_List* list = new CDS_List();
    Json_FillList(object, member, list);
    return DsList_AllocIndex(list);
}

int32_t Json_MemberToList(const char* text, const char* member, int32_t listHandle) {
    if (text == nullptr || member == nullptr) return -1;
    // Parsed outside the lock. It needs a top-level object whose member is a non-empty array;
    // otherwise it returns -1 with no list made or changed.
    const JsonTree tree = ParseWhole(text, std::strlen(text));
    json_object* array = nullptr;
    if (!tree || !json_object_is_type(tree.get(), json_type_object) ||
        !json_object_object_get_ex(tree.get(), member, &array) || !json_object_is_type(array, json_type_array) ||
        json_object_array_length(array) == 0) {
        return -1;
    }
    DsMutexGuard lock;
    // Same handle rule as DsMap_FromJsonText: a negative handle returns a new list's handle, and
    // an existing list is filled and -1 returned.
    if (listHandle < 0) return Json_MemberToNewList(tree.get(), member);
    if (CDS_List* list = DsList_Table().Get(listHandle)) Json_FillList(tree.get(), member, list);
    return -1;
}

void Json_ScalarToValue(json_object* node, ScriptValue* out) {
    if (node == nullptr) {
        out->setUndefined();
        return;
    }
    switch (json_object_get_type(node)) {
        case json_type_null: out->setUndefined(); break;
        case json_type_boolean: out->setReal(json_object_get_boolean(node) ? 1.0 : 0.0); break;
        case json_type_double: out->setReal(json_object_get_double(node)); break;
        case json_type_int: {
            // Integers a double holds exactly become reals; larger ones stay
            // whole as 64-bit integers.
            int64_t i = json_object_get_int64(node);
            constexpr int64_t kExact = int64_t{1} << 53;
            // Values above INT64_MAX fit only the unsigned reading and become reals with rounding.
            // Within plus or minus 2^53 a double is exact, so 9007199254740992 becomes a real
            // while 9007199254740993 stays an Int64.
            if (json_object_get_uint64(node) > static_cast<uint64_t>(INT64_MAX))
                out->setReal(static_cast<double>(json_object_get_uint64(node)));
            else if (i >= -kExact && i <= kExact)
                out->setReal(static_cast<double>(i));
            else
                out->setInt64(i);
            break;
        }
        case json_type_string: {
            // Cleared to undefined first, so MakeString starts from an empty value.
            out->setUndefined();
            ScriptValue_MakeString(out, json_object_get_string(node));
            break;
        }
        // Objects and arrays leave out as it was; the fill functions handle those before calling
        // here.
        default: break;
    }
}

// step may be negative to walk backwards. At most n bytes are passed, and a null text is returned
// as it is.
const char* Json_SkipSpace(const char* text, int step, int n) {
    if (text == nullptr) return text;
    while (n-- > 0 && std::isspace(static_cast<unsigned char>(*text))) text += step;
    return text;
}

void JsonBuiltins_Register() {
    // Both builtins take one argument.
    Function_Register("json_encode", JsonEncodeBuiltin, 1);
    Function_Register("json_decode", JsonDecodeBuiltin, 1);
}
