// JSON.parse and JSON.stringify over json-c, and script objects as JSON.
#include "engine/js/js_json.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/js/json_tree.h"
#include "engine/js/properties/js_for_in.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

// Default hooks are null, so scalars come back undefined and objects' members become JSON null
// until JS_SetJsonHooks runs.
JSJsonHooks g_JsonHooks;

// The objects whose members are being converted right now, outermost first.
std::vector<DVObjectBase*>& OpenObjects() {
    // A single list for the whole process. Each object is pushed before its members are converted
    // and popped afterwards, so it always holds the chain of objects currently open.
    static std::vector<DVObjectBase*> open;
    return open;
}

void ThrowPosition(size_t offset) {
    char message[128];
    std::snprintf(message, sizeof message, "JSON.parse - unexpected non-whitespace character at pos %d of input",
                  static_cast<int>(offset));
    JS_ThrowSyntaxError(message);
}

}  // namespace

void JS_SetJsonHooks(const JSJsonHooks& hooks) { g_JsonHooks = hooks; }

// ---------------------------------------------------------------------------
// JSON to script values

void JS_Json_ToValue(json_object* node, ScriptValue* out) {
    // Objects and arrays are converted here. Every other node, a null one included, goes to the
    // scalar hook and is undefined when there is no hook.
    if (node != nullptr && json_object_is_type(node, json_type_object)) {
        JS_Json_ToObject(node, out);
        return;
    }
    if (node != nullptr && json_object_is_type(node, json_type_array)) {
        const size_t n = json_object_array_length(node);
        // Counts above the int32 range are capped at 0x7FFFFFFF.
        const auto count = static_cast<int32_t>(std::min<size_t>(n, 0x7FFFFFFF));
        JS_NewArrayObject(out, count);
        std::vector<ScriptValue> elements(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            ScriptValue& element = elements[static_cast<size_t>(i)];
            element.setUndefined();
            JS_Json_ToValue(json_object_array_get_idx(node, static_cast<size_t>(i)), &element);
            element.flags = kCW;
        }
        JS_Array_SetElements(out->obj, elements.data(), count);
        // Each temporary is cleared after the store, so nothing is left in the vector when it is
        // destroyed.
        for (ScriptValue& element : elements) ScriptValue_Clear(&element);
        return;
    }
    out->setUndefined();
    if (g_JsonHooks.scalarToValue) g_JsonHooks.scalarToValue(node, out);
}

void JS_Json_ToObject(json_object* node, ScriptValue* out) {
    JS_MakeObject(out);
    DVObjectBase* object = out->obj;
    if (node == nullptr || !json_object_is_type(node, json_type_object)) return;
    json_object_object_foreach(node, name, member) {
        ScriptValue value;
        value.setUndefined();
        JS_Json_ToValue(member, &value);
        // Every member becomes an enumerable, configurable, writable property.
        object->AddValueProperty(name, &value, kECW);
        ScriptValue_Clear(&value);
    }
}

void JS_JSON_Parse(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // A missing argument converts as undefined.
    ScriptValue argument = argc >= 1 && args != nullptr ? args[0] : ScriptValue::Undefined();
    ScriptValue text;
    text.setUndefined();
    const int32_t status = F_JS_ToString(&text, &argument);
    // A throw during conversion is left in flight. Any other failure, or a non-string result,
    // becomes a TypeError.
    if (status == kJSThrowing) return;
    if (status != kJSDone || !text.is(ValueKind::String)) {
        ScriptValue_Clear(&text);
        JS_ThrowTypeError("Could not convert JSON.parse argument to string before parsing");
        return;
    }
    const char* chars = ScriptValue_Text(&text);
    if (chars == nullptr) chars = "";
    const size_t n = std::strlen(chars);

    // JSON.parse nests as deep as json-c's own tokener lets it.
    const JsonParse parse = Json_Parse(chars, n, JSON_TOKENER_DEFAULT_DEPTH);
    ScriptValue_Clear(&text);
    // Trailing input is checked before the parse result. When the parse stops short of the text,
    // for example at 2 in a text of length 3, the error names pos 2.
    if (parse.end < n) {
        ThrowPosition(parse.end);
        return;
    }
    if (!parse.parsed) {
        JS_ThrowSyntaxError("JSON.parse - error parsing input data");
        return;
    }
    JS_Json_ToValue(parse.tree.get(), &result);
}

// ---------------------------------------------------------------------------
// Script values to JSON

json_object* JS_Json_FromObject(const ScriptValue* value) {
    // A non-object value, or a null object, gives no JSON object.
    if (value == nullptr || !value->is(ValueKind::Object) || value->obj == nullptr) return nullptr;
    DVObjectBase* object = value->obj;
    auto& open = OpenObjects();
    // Mended: an object holding itself, directly or through other objects or
    // containers, was converted again for every pass around the loop until
    // the stack ran out; on its second visit (or past the depth limit) it is
    // written as null.
    if (open.size() >= static_cast<size_t>(kJsonMaxDepth) || std::find(open.begin(), open.end(), object) != open.end()) {
        return nullptr;
    }
    open.push_back(object);

    json_object* json = json_object_new_object();
    // Only the object's own enumerable names are visited; prototypes and internal names are left
    // out.
    JS_ForInIterator names(object, ValueFlag::Enumerable);
    names.walkPrototypes = false;
    names.includeInternalNames = false;
    names.firstObject = nullptr;
    ScriptValue name;
    name.setUndefined();
    while (names.Next(&name)) {
        const char* text = ScriptValue_Text(&name);
        if (text != nullptr) {
            ScriptValue member;
            member.setUndefined();
            JS_GetProperty(object, &member, text);
            // With no hook the member is added as a null value, which json-c writes as JSON null.
            json_object* converted = g_JsonHooks.fromValue ? g_JsonHooks.fromValue(&member) : nullptr;
            json_object_object_add(json, text, converted);
        }
        ScriptValue_Clear(&name);
    }
    // Popped on the one path that pushed, so the list again holds only the objects still open.
    open.pop_back();
    return json;
}

json_object* Json_FromScriptObject(DVObjectBase* object) {
    if (object == nullptr) return nullptr;
    ScriptValue value;
    value.obj = object;
    value.flags = 0;
    value.setKind(ValueKind::Object);
    return JS_Json_FromObject(&value);
}

void JS_JSON_Stringify(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue argument = argc >= 1 && args != nullptr ? args[0] : ScriptValue::Undefined();
    // An argument missing or not converted gives a tree with no text, which is written as "null".
    const JsonTree tree(g_JsonHooks.fromValue ? g_JsonHooks.fromValue(&argument) : nullptr);
    const char* text = tree.Text();
    ScriptValue_MakeString(&result, text != nullptr ? text : "null");
}
