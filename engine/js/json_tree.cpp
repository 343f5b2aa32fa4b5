/*
 * Wraps json-c for the runtime. JsonTree holds one reference to a json-c value and drops it with
 * json_object_put when destroyed or move-assigned over. Json_NewReal attaches WriteJsonReal as the
 * node's serializer, so reals print as text that reads back as the same double. Json_Parse runs
 * one tokener pass over a text; if a bare literal runs to the end of the text, it feeds an empty
 * chunk to finish it. It then reports whether the parse succeeded and where it stopped.
 */
#include "engine/js/json_tree.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The serializer json-c calls for nodes made by Json_NewReal. "%f" is kept only when it reads back
// exactly: 0.5 gives "0.500000" and stays, while 1e-7 gives "0.000000", fails the check, and moves
// on to "%.15g", which gives "1e-07".
int WriteJsonReal(json_object* node, printbuf* out, int, int) {
    const double d = json_object_get_double(node);
    char text[64];
    if (std::isnan(d)) {
        std::snprintf(text, sizeof text, "NaN");
    } else if (std::isinf(d)) {
        std::snprintf(text, sizeof text, d > 0 ? "Infinity" : "-Infinity");
    } else {
        std::snprintf(text, sizeof text, "%f", d);
        if (std::strtod(text, nullptr) != d) {
            for (int digits = 15; digits <= 17; ++digits) {
                std::snprintf(text, sizeof text, "%.*g", digits, d);
                if (std::strtod(text, nullptr) == d) break;
            }
        }
    }
    return printbuf_memappend(out, text, static_cast<int>(std::strlen(text)));
}

}  // namespace

JsonTree::~JsonTree() { json_object_put(node_); }

JsonTree& JsonTree::operator=(JsonTree&& other) noexcept {
    // The self check matters: without it the own reference would be dropped first, and
    // other.release() would then hand back that same dropped node.
    if (this != &other) {
        json_object_put(node_);
        node_ = other.release();
    }
    return *this;
}

json_object* JsonTree::release() {
    json_object* node = node_;
    node_ = nullptr;
    return node;
}

const char* JsonTree::Text() const { return json_object_to_json_string_ext(node_, JSON_C_TO_STRING_SPACED); }

json_object* Json_NewReal(double value) {
    json_object* node = json_object_new_double(value);
    json_object_set_serializer(node, WriteJsonReal, nullptr, nullptr);
    return node;
}

JsonParse Json_Parse(const char* text, size_t length, int maxDepth) {
    JsonParse result;
    json_tokener* tokener = json_tokener_new_ex(maxDepth);
    if (tokener == nullptr) {
        result.end = length;
        return result;
    }
    // json_tokener_parse_ex takes an int length, so longer texts are clamped and the tokener sees
    // only their first 0x7FFFFFFF bytes.
    result.tree =
        JsonTree(json_tokener_parse_ex(tokener, text, static_cast<int>(std::min<size_t>(length, 0x7FFFFFFF))));
    result.end = json_tokener_get_parse_end(tokener);
    if (!result.tree && result.end >= length && json_tokener_get_error(tokener) == json_tokener_continue) {
        // A number, true, false or null making up the rest of the text waits
        // for a character that could still extend it: the end of the text
        // is handed over as its terminator.
        result.tree = JsonTree(json_tokener_parse_ex(tokener, "", 1));
    }
    // The result is judged by the final tokener state. Any error leaves parsed false and discards
    // a partial tree, so callers only see a tree when parsed is set.
    result.parsed = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!result.parsed) result.tree = JsonTree();
    return result;
}
