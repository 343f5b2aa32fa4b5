// Typed argument getters for builtins, the single-value conversions the
// operators use, and the text-to-number parsers beneath both.
#include "engine/script/argument_getters.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/object_runtime.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/temp_string.h"
#include "engine/script/value_number.h"

namespace {

using K = ValueKind;

// Gives an empty string when no builtin is running, so the %s in every message still has text.
const char* BuiltinName() {
    const char* name = Function_CurrentBuiltinName();
    return name ? name : "";
}

// Only a string whose first character is 0-9 counts. "12" passes, but "-3", " 7" and a string with
// no text fail, so the number getters refuse them instead of converting them.
bool IsDigitString(const ScriptValue* v) {
    const char* t = ScriptValue_Text(v);
    return t && t[0] >= '0' && t[0] <= '9';
}

// ToNumber of a digit string or an object; a value it cannot convert reads as 0.
ScriptValue ToNumberTemp(const ScriptValue* v) {
    // Starting at real 0 means a missing hook, a nonzero return or a non-real result all read as
    // 0.0, not whatever the hook left in t.
    ScriptValue t = ScriptValue::Real(0.0);
    const auto toNumber = ObjectRuntime_Get().toNumber;
    if (!toNumber || toNumber(&t, v) != 0 || !t.is(K::Real)) t.setReal(0.0);
    return t;
}

// The position is reported from 1, and tag follows "Number", e.g. " (DVGR)".
void RefuseNumber(ScriptValue* args, int i, const char* tag) {
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Number%s", BuiltinName(), i + 1,
                  ScriptValue_KindName(&args[i]), tag);
}

bool AsciiEqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        // Only ASCII A-Z are lowered. The final test makes a prefix unequal, so "tru" does not
        // match "true" and neither does "TRUEx".
        char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
        if (ca != cb) return false;
    }
    return *a == *b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsers

bool String_ParseReal(const char* text, double* out) {
    char* end = nullptr;
    double d = Text_ToDouble(text, &end);
    // end left at text means nothing was read. Text after the number is accepted, so "3.5abc"
    // gives 3.5.
    if (end == text) return false;
    *out = d;
    return true;
}

bool String_ParseInt32(const char* text, int32_t* out) {
    char* end = nullptr;
    long long n = Text_ToInt64(text, &end, 10);
    if (end == text) return false;
    *out = static_cast<int32_t>(static_cast<uint64_t>(n));
    return true;
}

bool String_ParseInt64(const char* text, int64_t* out) {
    char* end = nullptr;
    long long n = Text_ToInt64(text, &end, 10);
    if (end == text) return false;
    *out = n;
    return true;
}

bool String_ParseBool(const char* text, bool* out) {
    double d = 0.0;
    // A number is tried first, so "1" gives true and "0.5" gives false (the test is strictly
    // greater than 0.5). Only text that starts no number reaches the words.
    if (String_ParseReal(text, &d)) {
        *out = d > 0.5;
        return true;
    }
    if (AsciiEqualNoCase(text, "true")) {
        *out = true;
        return true;
    }
    if (AsciiEqualNoCase(text, "false")) {
        *out = false;
        return true;
    }
    return false;
}

namespace {

// Parses text with `parse`; on failure sets *failed, raises "unable to convert
// string ... to <what>" when asked to report, and gives 0.
template <typename T>
T ConvertText(const char* text, bool (*parse)(const char*, T*), const char* what, bool report, bool* failed) {
    T out{};
    // *failed is only ever set, never cleared, so the caller starts it false. With report false,
    // the comparison can try a conversion quietly and test *failed.
    if (!parse(text, &out)) {
        *failed = true;
        if (report) Error_Runtime("unable to convert string \"%s\" to %s", text, what);
        return T{};
    }
    return out;
}

}  // namespace

double StringConv_ToReal(const char* text, bool report, bool* failed) {
    // The last text argument names the target in the message; the real conversion calls itself
    // "float".
    return ConvertText(text, String_ParseReal, "float", report, failed);
}

int64_t StringConv_ToInt64(const char* text, bool report, bool* failed) {
    return ConvertText(text, String_ParseInt64, "int64", report, failed);
}

bool StringConv_ToBool(const char* text, bool report, bool* failed) {
    return ConvertText(text, String_ParseBool, "bool", report, failed);
}

// ---------------------------------------------------------------------------
// Argument getters

namespace {

// The number getters share one shape: real and bool read the payload, the two
// integer kinds convert as integers, a digit string or an object converts
// through ToNumber, and any other kind is refused with the getter's tag.
// `converted` sees the ToNumber result first (the 32-bit getter refuses nan).
template <typename T, typename FromReal, typename FromInteger, typename Converted>
T NumberArgument(ScriptValue* args, int i, const char* tag, FromReal fromReal, FromInteger fromInteger,
                 Converted converted) {
    const ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
        // Bool shares the real payload, so a bool converts the number stored in real.
        case K::Bool:
            return fromReal(v->real);
        case K::Int32:
            // Int32 is widened so one fromInteger serves both integer kinds.
            return fromInteger(int64_t{v->i32});
        case K::Int64:
            return fromInteger(v->i64);
        case K::String:
            // A string not starting with a digit breaks out to the refusal; a digit string falls
            // through to the ToNumber path.
            if (!IsDigitString(v)) break;
            [[fallthrough]];
        case K::Object: {
            double d = ToNumberTemp(v).real;
            // converted sees the double before fromReal narrows it, so the 32-bit getter can
            // report nan first. A Real argument never passes through converted.
            converted(v, i, d);
            return fromReal(d);
        }
        default:
            break;
    }
    // Reached by every kind not converted above; if Error_Runtime returns, the getter gives T{},
    // which is 0.
    RefuseNumber(args, i, tag);
    return T{};
}

template <typename T, typename FromReal, typename FromInteger>
T NumberArgument(ScriptValue* args, int i, const char* tag, FromReal fromReal, FromInteger fromInteger) {
    // The no-op check, for the getters that let a nan through to fromReal.
    return NumberArgument<T>(args, i, tag, fromReal, fromInteger, [](const ScriptValue*, int, double) {});
}

}  // namespace

double DVGR(ScriptValue* args, int i) {
    return NumberArgument<double>(
        args, i, " (DVGR)", [](double d) { return d; }, [](int64_t n) { return static_cast<double>(n); });
}

float DVGF(ScriptValue* args, int i) {
    // Narrows the double to float, so precision beyond float is lost.
    return NumberArgument<float>(
        args, i, " (DVGF)", [](double d) { return static_cast<float>(d); },
        [](int64_t n) { return static_cast<float>(n); });
}

int32_t DVGI32(ScriptValue* args, int i) {
    return NumberArgument<int32_t>(
        args, i, " (DVGI32)", [](double d) { return Real_TruncLow32(d); },
        [](int64_t n) { return static_cast<int32_t>(static_cast<uint64_t>(n)); },
        [](const ScriptValue* v, int index, double d) {
            // Only the ToNumber result of a digit string or an object is checked here. The message
            // quotes the text when the source was a string.
            if (!std::isnan(d)) return;
            if (v->is(K::String))
                Error_Runtime("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                              BuiltinName(), index + 1, ScriptValue_Text(v));
            else
                Error_Runtime("%s argument %d unable to convert to integer, result is nan", BuiltinName(), index + 1);
        });
}

uint32_t DVGU32(ScriptValue* args, int i) {
    return NumberArgument<uint32_t>(
        args, i, " (DVGU32)",
        [](double d) {
            // A negative real takes Real_TruncToInt32, and its signed result is reinterpreted as
            // unsigned; zero and above take Real_TruncLow32.
            if (d < 0.0) return static_cast<uint32_t>(Real_TruncToInt32(d));
            return static_cast<uint32_t>(Real_TruncLow32(d));
        },
        [](int64_t n) { return static_cast<uint32_t>(static_cast<uint64_t>(n)); });
}

int64_t DVGI64(ScriptValue* args, int i) {
    // The empty tag makes this refusal end at "expecting a Number".
    return NumberArgument<int64_t>(
        args, i, "", [](double d) { return Real_TruncToInt64(d); }, [](int64_t n) { return n; });
}

bool DVGB(ScriptValue* args, int i) {
    // Unlike the number getters, no string is accepted, not even a digit string.
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
            // Real is true only above 0.5, while Bool is true for any nonzero payload. Both
            // integer kinds are true only when positive, so -1 gives false.
            return v->real > 0.5;
        case K::Bool:
            return v->real != 0.0;
        case K::Int32:
            return v->i32 > 0;
        case K::Int64:
            return v->i64 > 0;
        case K::Undefined:
            // Undefined reads as false without a message.
            return false;
        default:
            break;
    }
    RefuseNumber(args, i, " (DVGB)");
    return false;
}

int64_t DVGPtrOrInt(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::Real:
            // Real goes through Real_TruncToInt64, while Pointer and Int64 share the i64 payload.
            // A refusal gives -1, not 0.
            return Real_TruncToInt64(v->real);
        case K::Pointer:
        case K::Int64:
            return v->i64;
        case K::Int32:
            return v->i32;
        default:
            break;
    }
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Number or Pointer", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return -1;
}

void* DVGPtr(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    // Only the Pointer kind is accepted; an integer holding an address is refused.
    if (v->is(K::Pointer)) return v->ptr;
    Error_Runtime("%s argument %d incorrect type (%s) expecting a Pointer", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return nullptr;
}

const char* DVGS(ScriptValue* args, int i) {
    ScriptValue* v = &args[i];
    switch (v->kind()) {
        case K::String: {
            const char* t = ScriptValue_Text(v);
            // A string with no text reads as "", so the caller never gets null.
            return t ? t : "";
        }
        case K::Real:
        case K::Object:
        case K::Int32:
        case K::Int64:
        case K::Bool: {
            // The capacity is passed by address so ScriptValue_AppendText can grow the buffer. It
            // starts equal to the 16-byte allocation, and text[0] = 0 makes the buffer an empty
            // string to append to.
            int32_t capacity = 16;
            char* text = static_cast<char*>(MM_ALLOC(16));
            text[0] = 0;
            ScriptValue_AppendText(&text, &capacity, v);
            // The formatted text is copied with TempString_Copy before the scratch buffer is
            // freed, so the returned pointer does not point into the freed block.
            const char* copy = TempString_Copy(text);
            MM_FREE(text);
            return copy;
        }
        default:
            break;
    }
    Error_Runtime("%s argument %d incorrect type (%s) expecting a String (DVGS)", BuiltinName(), i + 1,
                  ScriptValue_KindName(v));
    return "";
}

// ---------------------------------------------------------------------------
// Value conversions

namespace {

// What one conversion says of the kinds it cannot convert.
struct Refusals {
    const char* undefined;
    const char* array;
    const char* unset;
    const char* other;  // "<other> incorrect type <kind number>"
};

constexpr Refusals kRealRefusals{"REAL argument is undefined", "REAL argument is array", "REAL argument is unset",
                                 "REAL argument"};
constexpr Refusals kInt32Refusals{"I32 argument is undefined", "I32 argument is array", "I32 argument is unset",
                                  "I32 argument"};
constexpr Refusals kInt64Refusals{"I64 argument is undefined", "INT64 argument is array", "I64 argument is unset",
                                  "I64 argument"};
constexpr Refusals kPtrRefusals{"PTR argument is undefined", "PTR argument is array", "PTR argument is unset",
                                "PTR argument"};
// bool takes undefined as false; it refuses a pointer instead.
constexpr Refusals kBoolRefusals{nullptr, "bool argument is array", "bool argument is unset", "bool argument"};

// Undefined, Array and Unset each have a fixed text. Any other kind reports "<other> incorrect
// type N", where N is the kind bits masked by kKindMask.
void Refuse(const Refusals& refusals, const ScriptValue* v) {
    switch (v->kind()) {
        case K::Undefined:
            Error_Runtime("%s", refusals.undefined);
            break;
        case K::Array:
            Error_Runtime("%s", refusals.array);
            break;
        case K::Unset:
            Error_Runtime("%s", refusals.unset);
            break;
        default:
            Error_Runtime("%s incorrect type %d", refusals.other, static_cast<int32_t>(v->kindWord & kKindMask));
            break;
    }
}

// A string value's text through `parse`; a string without a block reads as 0.
template <typename T>
T ParseStringValue(const ScriptValue* v, bool (*parse)(const char*, T*), const char* what) {
    const char* t = ScriptValue_Text(v);
    // A string value without text gives 0 silently. Otherwise a failed parse is always reported,
    // and the local failed flag is dropped.
    if (t == nullptr) return T{};
    bool failed = false;
    return ConvertText(t, parse, what, true, &failed);
}

// The number conversions share one shape: real and bool through `fromReal`,
// a string through its parser, the integer kinds and a pointer through
// `fromInteger`, and any other kind refused with the conversion's texts.
template <typename T, typename FromReal, typename FromInteger>
T ConvertNumber(const ScriptValue* v, FromReal fromReal, FromInteger fromInteger, bool (*parse)(const char*, T*),
                const char* what, const Refusals& refusals) {
    // Unlike NumberArgument, every string is parsed, not only a digit string; Pointer is accepted
    // and Object is refused.
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return fromReal(v->real);
        case K::String:
            return ParseStringValue(v, parse, what);
        case K::Pointer:
        case K::Int64:
            return fromInteger(v->i64);
        case K::Int32:
            return fromInteger(int64_t{v->i32});
        default:
            Refuse(refusals, v);
            return T{};
    }
}

}  // namespace

double ScriptValue_ToReal(const ScriptValue* v) {
    return ConvertNumber<double>(
        v, [](double d) { return d; }, [](int64_t n) { return static_cast<double>(n); }, String_ParseReal, "number",
        kRealRefusals);
}

int32_t ScriptValue_ToInt32(const ScriptValue* v) {
    // Reals use Real_TruncToInt32 here, where DVGI32 uses Real_TruncLow32. Strings go through
    // String_ParseInt32, so "3.7" reads as 3.
    return ConvertNumber<int32_t>(
        v, [](double d) { return Real_TruncToInt32(d); },
        [](int64_t n) { return static_cast<int32_t>(static_cast<uint64_t>(n)); }, String_ParseInt32, "integer",
        kInt32Refusals);
}

int64_t ScriptValue_ToInt64(const ScriptValue* v) {
    return ConvertNumber<int64_t>(
        v, [](double d) { return Real_TruncToInt64(d); }, [](int64_t n) { return n; }, String_ParseInt64, "int64",
        kInt64Refusals);
}

int64_t ScriptValue_ToPtr(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            return Real_TruncToInt64(v->real);
        case K::String: {
            const char* t = ScriptValue_Text(v);
            // Text is read in base 16 without any failure report, so "ff" gives 255 and text that
            // starts no number gives 0.
            return t ? static_cast<int64_t>(Text_ToInt64(t, nullptr, 16)) : 0;
        }
        case K::Pointer:
        case K::Int64:
            return v->i64;
        case K::Int32:
            return v->i32;
        case K::Object:
            // An object converts to its address.
            return static_cast<int64_t>(reinterpret_cast<intptr_t>(v->obj));
        default:
            Refuse(kPtrRefusals, v);
            return 0;
    }
}

bool ScriptValue_ToBool(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            // Bool is true only above 0.5 here, unlike DVGB, where any nonzero bool payload is
            // true.
            return v->real > 0.5;
        case K::String:
            return ParseStringValue(v, String_ParseBool, "bool");
        case K::Pointer:
            // Pointer has its own refusal text, so Refuse never sees it.
            Error_Runtime("bool argument is ptr");
            return false;
        case K::Int32:
            return v->i32 > 0;
        case K::Int64:
            return v->i64 > 0;
        case K::Undefined:
            return false;
        default:
            Refuse(kBoolRefusals, v);
            return false;
    }
}
