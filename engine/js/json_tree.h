// The one wrapper over json-c that the object runtime (JSON.parse,
// JSON.stringify) and the data builtins (json_encode, json_decode, the ds
// readers) share: an owning holder of a json-c tree, the nesting limit, the
// parse of a text, the writer of reals and the one text form (json-c's
// spaced form).
#pragma once

#include <cstddef>

struct json_object;

// Nesting deeper than this is refused by the data readers' parse and
// written as null by the converters to JSON (a container or object that
// would open past it).
constexpr int kJsonMaxDepth = 64;

// Owns one reference to a json-c value (released with json_object_put); an
// empty holder stands for JSON null.
class JsonTree {
public:
    JsonTree() = default;
    explicit JsonTree(json_object* node) : node_(node) {}
    ~JsonTree();
    JsonTree(JsonTree&& other) noexcept : node_(other.release()) {}
    JsonTree& operator=(JsonTree&& other) noexcept;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    json_object* get() const { return node_; }
    // Hands the reference to the caller; the holder is empty afterwards.
    json_object* release();
    explicit operator bool() const { return node_ != nullptr; }

    // The tree's JSON text in json-c's spaced form ("null" for an empty
    // holder); it lives as long as the tree and while the tree is unchanged.
    const char* Text() const;

private:
    json_object* node_ = nullptr;
};

// A json-c real that writes itself as "%f" when that text reads back as the
// same number; other numbers (very small ones, many digits) take the
// shortest "%.15g" to "%.17g" text that does, so no value is lost on the
// way; NaN and the infinities as NaN, Infinity and -Infinity.
json_object* Json_NewReal(double value);

// One parse of a text from its start.
struct JsonParse {
    JsonTree tree;  // the value, when `parsed`
    bool parsed = false;
    // Where the parser stopped in the text: below the length when characters
    // follow the value (or a fault stopped it there).
    size_t end = 0;
};
// Parses one JSON value at the start of text[0, length) with a tokener that
// nests at most maxDepth deep; a value the end of the text leaves open (a
// bare number, true, false, null) is completed by the end of the text.
JsonParse Json_Parse(const char* text, size_t length, int maxDepth = kJsonMaxDepth);
