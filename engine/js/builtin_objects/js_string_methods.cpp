// The String prototype's methods on positions and characters, and the get-own
// hook through which String objects answer their index names.
#include "engine/js/builtin_objects/js_string_methods.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/js/builtin_objects/js_string.h"
#include "engine/js/builtin_objects/js_string_object.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

// Positions are worked out in doubles (whole numbers after ToInteger), so a
// position far outside the int32 range clamps like any other one beyond the
// text.
double Clamp(double x, double low, double high) { return x < low ? low : (x > high ? high : x); }

bool IsUndefinedArg(int argc, const ScriptValue* args, int i) { return Arg(argc, args, i)->is(K::Undefined); }

// A text converted from a value; released when it goes out of scope (also
// when a method leaves early through an exception).
class OwnedText {
public:
    OwnedText() { value_.setUndefined(); }
    ~OwnedText() { ScriptValue_Clear(&value_); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;

    // ToString of v: false when it threw, or had no text (TypeError thrown).
    bool From(const ScriptValue* v) {
        const int32_t status = F_JS_ToString(&value_, v);
        if (status == kJSDone && value_.is(K::String)) return true;
        if (status != kJSThrowing) {
            value_.setUndefined();
            JS_ThrowTypeError("NoMessage");
        }
        if (!value_.is(K::String)) value_.setUndefined();
        return false;
    }
    // ToString of this (as an object value).
    bool FromThis(CInstance* self) {
        ScriptValue object;
        object.obj = reinterpret_cast<DVObjectBase*>(self);
        object.flags = 0;
        object.setKind(K::Object);
        return From(&object);
    }
    const char* c_str() const {
        const char* text = ScriptValue_Text(&value_);
        return text ? text : "";
    }

private:
    ScriptValue value_;
};

// ToInteger of a value: false when its conversion threw. A value without a
// number counts as NaN, that is 0.
bool ToInteger(const ScriptValue* v, double* out) {
    ScriptValue number = ScriptValue::Real(0.0);
    const int32_t status = F_JS_ToNumber(&number, v);
    *out = 0;
    if (status == kJSThrowing) return false;
    const double d = status == kJSDone && number.is(K::Real) ? number.real : 0.0;
    if (std::isnan(d)) return true;
    *out = (d == 0.0 || std::isinf(d)) ? d : std::trunc(d);
    return true;
}

// A zeroed working buffer: small ones on the stack, larger ones on the heap.
class WorkBuffer {
public:
    explicit WorkBuffer(size_t size) {
        if (size > sizeof small_) {
            large_.assign(size, 0);
            data_ = large_.data();
        } else {
            std::memset(small_, 0, sizeof small_);
        }
    }
    char* data() { return data_; }

private:
    char small_[1024];
    std::vector<char> large_;
    char* data_ = small_;
};

// Result of a method: a new string (the slot is overwritten, not released).
void MakeResult(ScriptValue& result, const char* text) { ScriptValue_MakeString(&result, text); }

// Units [start, start + count) of the UTF-16 form as a new string.
void CutResult(ScriptValue& result, const C_UTF16String& s, double start, double count) {
    ScriptValue cut = ScriptValue::Undefined();
    s.CopyToString(&cut, static_cast<int32_t>(start), static_cast<int32_t>(count));
    result = cut;
}

// True when units [at, at + t.count) of s equal t.
bool UnitsMatch(const C_UTF16String& s, int32_t at, const C_UTF16String& t) {
    return t.count == 0 || std::memcmp(s.units + at, t.units, sizeof(uint16_t) * static_cast<size_t>(t.count)) == 0;
}

// The white space trim removes (not 0x0B, not 0xFEFF).
bool IsTrimSpace(uint32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

// S with every code point mapped, written back as UTF-8 (a mapping never
// needs more than four bytes per input byte).
void MapCase(ScriptValue& result, CInstance* self, uint32_t (*map)(uint32_t)) {
    OwnedText s;
    if (!s.FromThis(self)) return;
    const char* text = s.c_str();
    WorkBuffer buffer(std::strlen(text) * 4 + 1);
    char* out = buffer.data();
    for (const char* p = text;;) {
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) break;
        JS_UTF8_Encode(&out, map(c));
    }
    MakeResult(result, buffer.data());
}

// The one-unit strings index reads of String objects answer with. The hook
// hands out a view of its answer (the caller takes no reference), so the
// string must outlive the read: one string per code unit, kept until the
// end of the pass.
std::unordered_map<uint32_t, ScriptValue>& UnitStrings() {
    static std::unordered_map<uint32_t, ScriptValue> strings;
    return strings;
}

const ScriptValue& UnitString(uint32_t unit) {
    auto& strings = UnitStrings();
    auto found = strings.find(unit);
    if (found != strings.end()) return found->second;
    ScriptValue made = ScriptValue::Undefined();
    ScriptValue argument = ScriptValue::Real(unit);
    JS_String_FromCharCode(made, nullptr, nullptr, 1, &argument);
    return strings.emplace(unit, made).first->second;
}

}  // namespace

uint32_t JS_String_CodeUnitAt(const char* text, int64_t index) {
    if (text == nullptr || index < 0) return 0;
    for (const char* p = text;;) {
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) return 0;
        if (c > 0xFFFF) {
            if (index == 0) return 0xD800 | (((c - 0x10000) >> 10) & 0x3FF);
            if (index == 1) return 0xDC00 | (c & 0x3FF);
            index -= 2;
        } else {
            if (index == 0) return c;
            --index;
        }
    }
}

namespace {

// The code unit of this's text at ToInteger(pos); false when that threw.
bool UnitAtPosition(CInstance* self, int argc, ScriptValue* args, uint32_t* unit) {
    *unit = 0;
    OwnedText s;
    if (!s.FromThis(self)) return false;
    double k = 0;
    if (!ToInteger(Arg(argc, args, 0), &k)) return false;
    if (k >= 0 && k < 9.0e18) *unit = JS_String_CodeUnitAt(s.c_str(), static_cast<int64_t>(k));
    return true;
}

}  // namespace

void JS_StringProto_CharAt(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    uint32_t unit = 0;
    if (!UnitAtPosition(self, argc, args, &unit)) return;
    ScriptValue argument = ScriptValue::Real(unit);
    JS_String_FromCharCode(result, nullptr, nullptr, 1, &argument);
}

void JS_StringProto_CharCodeAt(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    uint32_t unit = 0;
    if (!UnitAtPosition(self, argc, args, &unit)) return;
    result.setReal(unit);
}

void JS_StringProto_Concat(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s;
    if (!s.FromThis(self)) return;
    const int count = args == nullptr || argc < 0 ? 0 : argc;
    std::vector<OwnedText> items(static_cast<size_t>(count));
    size_t length = std::strlen(s.c_str());
    for (int i = 0; i < count; ++i) {
        if (!items[i].From(Arg(argc, args, i))) return;
        length += std::strlen(items[i].c_str());
    }
    auto* text = static_cast<char*>(MM_ALLOC(length + 1));
    char* out = text;
    auto append = [&out](const char* part) {
        const size_t n = std::strlen(part);
        std::memcpy(out, part, n);
        out += n;
    };
    append(s.c_str());
    for (const OwnedText& item : items) append(item.c_str());
    *out = 0;
    ScriptValue joined = ScriptValue::Undefined();
    ScriptValue_AdoptString(&joined, text);
    result = joined;
}

void JS_StringProto_IndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s, searched;
    if (!s.FromThis(self) || !searched.From(Arg(argc, args, 0))) return;
    const C_UTF16String s16(s.c_str());
    const C_UTF16String t16(searched.c_str());
    double start = 0;
    if (argc >= 2 && !ToInteger(Arg(argc, args, 1), &start)) return;
    const int32_t from = static_cast<int32_t>(Clamp(start, 0, s16.count));
    int32_t found = -1;
    if (t16.count == 0) {
        found = from;
    } else {
        for (int32_t k = from; k + t16.count <= s16.count; ++k) {
            if (UnitsMatch(s16, k, t16)) {
                found = k;
                break;
            }
        }
    }
    result.setReal(found);
}

void JS_StringProto_LastIndexOf(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s, searched;
    if (!s.FromThis(self) || !searched.From(Arg(argc, args, 0))) return;
    const C_UTF16String s16(s.c_str());
    const C_UTF16String t16(searched.c_str());
    // A position that is NaN (undefined included) counts as 0, not as the end.
    double position = s16.count;
    if (argc >= 2 && !ToInteger(Arg(argc, args, 1), &position)) return;
    // Mended: a negative position gave -1 even where the text starts with the
    // searched one; it searches at position 0, as any position before the
    // text does.
    position = Clamp(position, 0, s16.count);
    int32_t k = static_cast<int32_t>(position);
    if (k > s16.count - t16.count) k = s16.count - t16.count;
    int32_t found = -1;
    for (; k >= 0; --k) {
        if (UnitsMatch(s16, k, t16)) {
            found = k;
            break;
        }
    }
    result.setReal(found);
}

void JS_StringProto_LocaleCompare(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s, that;
    if (!s.FromThis(self) || !that.From(Arg(argc, args, 0))) return;
    // Bytes compared unsigned: no locale data is used, only the sign counts.
    result.setReal(std::strcmp(s.c_str(), that.c_str()));
}

void JS_StringProto_Slice(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s;
    if (!s.FromThis(self)) return;
    const C_UTF16String s16(s.c_str());
    const double len = s16.count;
    double from = 0;
    double to = len;
    if (!ToInteger(Arg(argc, args, 0), &from)) return;
    if (!IsUndefinedArg(argc, args, 1) && !ToInteger(Arg(argc, args, 1), &to)) return;
    // Negative positions count from the end.
    from = from < 0 ? std::fmax(len + from, 0) : std::fmin(from, len);
    to = to < 0 ? std::fmax(len + to, 0) : std::fmin(to, len);
    CutResult(result, s16, from, std::fmax(to - from, 0));
}

void JS_StringProto_Substring(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    OwnedText s;
    if (!s.FromThis(self)) return;
    const C_UTF16String s16(s.c_str());
    const double len = s16.count;
    double from = 0;
    double to = len;
    if (!ToInteger(Arg(argc, args, 0), &from)) return;
    if (!IsUndefinedArg(argc, args, 1) && !ToInteger(Arg(argc, args, 1), &to)) return;
    from = Clamp(from, 0, len);
    to = Clamp(to, 0, len);
    // The two positions may come in either order.
    CutResult(result, s16, std::fmin(from, to), std::fabs(to - from));
}

void JS_StringProto_ToLowerCase(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    MapCase(result, self, Unicode_ToLower);
}

void JS_StringProto_ToUpperCase(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    MapCase(result, self, Unicode_ToUpper);
}

void JS_StringProto_Trim(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    OwnedText s;
    if (!s.FromThis(self)) return;
    const char* text = s.c_str();
    WorkBuffer buffer(std::strlen(text) * 4 + 1);
    char* out = buffer.data();
    char* end = out;  // just after the last code point that is not white space
    bool leading = true;
    for (const char* p = text;;) {
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) break;
        const bool space = IsTrimSpace(c);
        if (leading && space) continue;
        leading = false;
        JS_UTF8_Encode(&out, c);
        if (!space) end = out;
    }
    *end = 0;
    MakeResult(result, buffer.data());
}

void JS_StringObject_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    // A value of the object's own (a write, a definition) answers first.
    JS_Object_GetOwnProperty(object, result, name);
    if (!result->is(K::Unset) && !result->is(K::Undefined)) return;
    result->kindWord = static_cast<uint32_t>(K::Unset);
    if (object == nullptr || name == nullptr) return;

    // Only the canonical text of a whole number is an index (not 01, -1, 1.5).
    ScriptValue nameValue;
    ScriptValue_MakeString(&nameValue, name);
    double k = 0;
    ToInteger(&nameValue, &k);
    ScriptValue_Clear(&nameValue);
    k = std::fabs(k);
    ScriptValue number = ScriptValue::Real(k);
    ScriptValue canonical = ScriptValue::Undefined();
    F_JS_ToString(&canonical, &number);
    const char* text = ScriptValue_Text(&canonical);
    const bool isIndex = text != nullptr && std::strcmp(text, name) == 0;
    ScriptValue_Clear(&canonical);
    if (!isIndex) return;

    ScriptValue held;
    JS_Object_GetOwnProperty(object, &held, "[[PrimitiveValue_UTF16]]");
    const auto* utf16 = held.is(K::Pointer) ? static_cast<const C_UTF16String*>(held.ptr) : nullptr;
    // An object that only inherits this hook (a String object as its
    // prototype) has no text of its own: the lookup goes on along its chain.
    if (utf16 == nullptr) return;
    if (k < utf16->count) {
        *result = UnitString(utf16->units[static_cast<int32_t>(k)]);
        result->flags = ValueFlag::Enumerable;
        return;
    }
    // An index past the text: undefined, and the lookup ends here.
    result->setUndefined();
}

void JS_StringMethods_Reset() {
    for (auto& entry : UnitStrings()) ScriptValue_Clear(&entry.second);
    UnitStrings().clear();
}
