// Helpers shared by the value tests: values of every kind, and capture of
// runtime errors (the reporter hands messages to the hook and returns).
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace valuetest {

inline std::vector<std::string>& CapturedErrors() {
    static std::vector<std::string> messages;
    return messages;
}

// Captures every Error_Runtime message while it lives.
class ErrorCapture {
public:
    ErrorCapture() {
        CapturedErrors().clear();
        Error_SetCaptureHook([](const char* m) { CapturedErrors().push_back(m ? m : ""); });
    }
    ~ErrorCapture() { Error_SetCaptureHook(nullptr); }
    const std::vector<std::string>& messages() const { return CapturedErrors(); }
    std::string joined() const {
        std::string all;
        for (const std::string& m : CapturedErrors()) all += (all.empty() ? "" : " | ") + m;
        return all;
    }
    void clear() { CapturedErrors().clear(); }
};

inline ScriptValue Real(double d) { return ScriptValue::Real(d); }
inline ScriptValue I32(int32_t n) { ScriptValue v; v.setInt32(n); return v; }
inline ScriptValue I64(int64_t n) { ScriptValue v; v.setInt64(n); return v; }
inline ScriptValue Bool(bool b) { ScriptValue v; v.setBool(b); return v; }
inline ScriptValue Undef() { return ScriptValue::Undefined(); }
inline ScriptValue Ptr(void* p) { ScriptValue v; v.setPointer(p); return v; }
inline ScriptValue OfKind(ValueKind k) { ScriptValue v; v.i64 = 0; v.flags = 0; v.setKind(k); return v; }
inline ScriptValue Str(const char* s) { ScriptValue v; ScriptValue_MakeString(&v, s); return v; }

// Owns a value for the length of a test.
class Held {
public:
    explicit Held(ScriptValue v) : value(v) {}
    ~Held() { ScriptValue_Clear(&value); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ScriptValue* operator->() { return &value; }
    ScriptValue* get() { return &value; }
    ScriptValue value;
};

// The text form of a value.
inline std::string TextOf(const ScriptValue* v) {
    char* text = nullptr;
    int32_t capacity = 0;
    ScriptValue_AppendText(&text, &capacity, v);
    std::string s = text ? text : "";
    if (text) MM_FREE(text);
    return s;
}

}  // namespace valuetest
