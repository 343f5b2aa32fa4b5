// A small JSON reader for the packer's plain data sources.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gamepack {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    const JsonValue* Get(const std::string& key) const;
    double NumberOr(const std::string& key, double fallback) const;
    std::string TextOr(const std::string& key, const std::string& fallback) const;
};

// Parses text; on a syntax error returns false and sets `error`.
bool ParseJson(const std::string& text, JsonValue* out, std::string* error);

}  // namespace gamepack
