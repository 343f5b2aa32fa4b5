// The tagged 16-byte value that compiled game code, builtins, variables and
// data structures pass around. Copies and releases are explicit calls
// (ScriptValue_Copy / ScriptValue_Free); the type itself stays trivially
// copyable so it can live in raw arrays, pools and unions.
#pragma once

#include <cstdint>
#include <type_traits>

struct RefString;
struct RefArray;
struct DVObjectBase;

enum class ValueKind : uint32_t {
    Real = 0,
    String = 1,
    Array = 2,
    Pointer = 3,
    Vec3 = 4,
    Undefined = 5,
    Object = 6,
    Int32 = 7,
    Vec4 = 8,
    Vec44 = 9,
    Int64 = 10,
    Accessor = 11,
    Null = 12,
    Bool = 13,
    Iterator = 14,
    Unset = 0xFFFFFF,
};

namespace ValueFlag {
constexpr uint32_t Enumerable = 0x1;
constexpr uint32_t Configurable = 0x2;
constexpr uint32_t Writable = 0x4;
constexpr uint32_t OwnedPointer = 0x8;
}  // namespace ValueFlag

// The low 24 bits of the kind word are the kind; the top byte carries marks
// that containers set on values they hold (see KindMark), so every kind test
// masks first.
constexpr uint32_t kKindMask = 0x00FFFFFFu;

namespace KindMark {
constexpr uint32_t List = 0x40000000u;  // value holds a nested ds list it owns
constexpr uint32_t Map = 0x80000000u;   // value holds a nested ds map it owns
constexpr uint32_t All = 0xFF000000u;
}  // namespace KindMark

struct ScriptValue {
    union {
        double real;
        int32_t i32;
        int64_t i64;
        void* ptr;
        RefString* str;
        RefArray* arr;
        DVObjectBase* obj;
    };
    uint32_t flags;
    uint32_t kindWord;

    ValueKind kind() const { return static_cast<ValueKind>(kindWord & kKindMask); }
    bool is(ValueKind k) const { return kind() == k; }
    // Kinds String, Array, Pointer and Vec3 are the ones whose release does work.
    bool needsFree() const { return (((kindWord & kKindMask) - 1u) & 0xFFFFFCu) == 0; }

    void setKind(ValueKind k) { kindWord = static_cast<uint32_t>(k); }
    void setUndefined() { i64 = 0; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Undefined); }
    void setReal(double d) { real = d; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Real); }
    void setInt32(int32_t v) { i64 = 0; i32 = v; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Int32); }
    void setInt64(int64_t v) { i64 = v; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Int64); }
    void setBool(bool b) { real = b ? 1.0 : 0.0; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Bool); }
    void setPointer(void* p) { ptr = p; flags = 0; kindWord = static_cast<uint32_t>(ValueKind::Pointer); }

    static ScriptValue Undefined() { ScriptValue v; v.setUndefined(); return v; }
    static ScriptValue Real(double d) { ScriptValue v; v.setReal(d); return v; }
};

static_assert(sizeof(ScriptValue) == 16, "ScriptValue must stay 16 bytes");
static_assert(std::is_trivially_copyable_v<ScriptValue>, "ScriptValue must stay trivially copyable");
static_assert(std::is_standard_layout_v<ScriptValue>, "ScriptValue must stay standard layout");

// Reference-counted immutable string block (allocated from the process heap).
struct RefString {
    char* text;        // zero-terminated, from the memory manager, or null
    int32_t refCount;  // atomic access only (std::atomic_ref)
    int32_t length;    // strlen(text) at creation, 0 for null
    // Whether the text is valid UTF-8, once someone checked (0 not known,
    // 1 valid, -1 not); the text never changes. Atomic access only.
    int8_t utf8 = 0;
};

struct RefArrayRow {
    int32_t length;
    ScriptValue* values;
};

// Reference-counted two-dimensional array; element (row, column) is addressed
// by the packed index row * 32000 + column.
struct RefArray {
    int32_t refCount;  // atomic access only (std::atomic_ref)
    RefArrayRow* rows;
    ScriptValue* owner;
    int32_t visitMark;
    int32_t rowCount;
};
static_assert(sizeof(RefArray) == 32, "RefArray layout");

constexpr int32_t kArrayRowStride = 32000;
constexpr int32_t kNoArrayIndex = static_cast<int32_t>(0x80000000u);

class IBuffer;

// Base of every object a Pointer value may own (ValueFlag::OwnedPointer):
// releasing the value deletes it.
struct ScriptOwnedObject {
    virtual ~ScriptOwnedObject() = default;
};

// The tolerance of every script comparison of reals (math_set_epsilon).
extern double g_MathEpsilon;
constexpr double kDefaultMathEpsilon = 1e-05;

// Life cycle (script_value.cpp).
void ScriptValue_Copy(ScriptValue* dst, const ScriptValue* src);
void ScriptValue_Free(ScriptValue* v);
void ScriptValue_CopyClone(ScriptValue* dst, const ScriptValue* src);
void ScriptValue_Assign(ScriptValue* dst, const ScriptValue* src);
const char* ScriptValue_KindName(const ScriptValue* v);
// Releases what v holds when its kind needs it, then makes it undefined.
inline void ScriptValue_Clear(ScriptValue* v) {
    if (v->needsFree()) ScriptValue_Free(v);
    v->setUndefined();
}

// Objects (script_value_object.cpp).
void ScriptValue_MakeObject(ScriptValue* v);
void ScriptValue_MakeScriptRef(ScriptValue* v);

// Compound operators: a is changed in place and returned.
ScriptValue* ScriptValue_AddAssign(ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_SubtractAssign(ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_MultiplyAssign(ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_DivideAssign(ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_ModuloAssign(ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_AddAssignInt(ScriptValue* a, int32_t n);
ScriptValue* ScriptValue_AddAssignReal(ScriptValue* a, double x);
ScriptValue* ScriptValue_AddAssignString(ScriptValue* a, const char* s);

// Two-operand forms: dst is constructed (its old content is not released).
ScriptValue* ScriptValue_Add(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_AddInt(ScriptValue* dst, const ScriptValue* a, int32_t n);
ScriptValue* ScriptValue_AddReal(ScriptValue* dst, const ScriptValue* a, double x);
ScriptValue* ScriptValue_AddFloat(ScriptValue* dst, const ScriptValue* a, float f);
ScriptValue* ScriptValue_IntAdd(ScriptValue* dst, int32_t n, const ScriptValue* b);
ScriptValue* ScriptValue_RealAdd(ScriptValue* dst, double x, const ScriptValue* b);
ScriptValue* ScriptValue_Subtract(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_SubtractInt(ScriptValue* dst, const ScriptValue* a, int32_t n);
ScriptValue* ScriptValue_SubtractReal(ScriptValue* dst, const ScriptValue* a, double x);
ScriptValue* ScriptValue_SubtractFloat(ScriptValue* dst, const ScriptValue* a, float f);
ScriptValue* ScriptValue_IntSubtract(ScriptValue* dst, int32_t n, const ScriptValue* b);
ScriptValue* ScriptValue_RealSubtract(ScriptValue* dst, double x, const ScriptValue* b);
ScriptValue* ScriptValue_FloatSubtract(ScriptValue* dst, float f, const ScriptValue* b);
ScriptValue* ScriptValue_Multiply(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_MultiplyInt(ScriptValue* dst, const ScriptValue* a, int32_t n);
ScriptValue* ScriptValue_MultiplyReal(ScriptValue* dst, const ScriptValue* a, double x);
ScriptValue* ScriptValue_IntMultiply(ScriptValue* dst, int32_t n, const ScriptValue* b);
ScriptValue* ScriptValue_RealMultiply(ScriptValue* dst, double x, const ScriptValue* b);
ScriptValue* ScriptValue_Divide(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_DivideReal(ScriptValue* dst, const ScriptValue* a, double x);
ScriptValue* ScriptValue_RealDivide(ScriptValue* dst, double x, const ScriptValue* b);
ScriptValue* ScriptValue_Modulo(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b);
ScriptValue* ScriptValue_ModuloInt(ScriptValue* dst, const ScriptValue* a, int32_t n);

// Comparisons with a scalar (the math epsilon is the tolerance).
bool ScriptValue_LessInt(const ScriptValue* a, int32_t n);
bool ScriptValue_LessEqualInt(const ScriptValue* a, int32_t n);
bool ScriptValue_GreaterInt(const ScriptValue* a, int32_t n);
bool ScriptValue_GreaterEqualInt(const ScriptValue* a, int32_t n);
bool ScriptValue_EqualInt(const ScriptValue* a, int32_t n);
bool ScriptValue_LessReal(const ScriptValue* a, double x);
bool ScriptValue_GreaterReal(const ScriptValue* a, double x);
bool ScriptValue_GreaterEqualReal(const ScriptValue* a, double x);

// Others.
// The element a packed index names, for reading. A value that is not an array
// and an index outside the array are reported; the answer is then an
// undefined value (never null, never v itself).
ScriptValue* ScriptValue_Index(ScriptValue* v, int32_t index);
void ScriptValue_TypeError(const char* op, const ScriptValue* a, const ScriptValue* b);
// Appends the text form of v to *text (a memory-manager block of *capacity
// bytes, grown as needed; *text may start null with capacity 0).
void ScriptValue_AppendText(char** text, int32_t* capacity, const ScriptValue* v);
// The same for a builder that keeps the length of its text (*length, updated).
void ScriptValue_AppendText(char** text, int32_t* capacity, int32_t* length, const ScriptValue* v);
uint32_t ScriptValue_Hash(const ScriptValue* v);
void ScriptValue_Serialise(const ScriptValue* v, IBuffer* buffer);
void ScriptValue_Deserialise(ScriptValue* v, IBuffer* buffer);
// Reads a value record as ScriptValue_Deserialise does without making the
// value: false when the record runs past the data, or holds a count or a
// nesting the reader would not follow.
bool ScriptValue_CheckRecord(IBuffer* buffer);

// Strings (ref_string.cpp).
void ScriptValue_MakeString(ScriptValue* v, const char* s);
void ScriptValue_SetString(ScriptValue* v, const char* s);
void ScriptValue_SetRefString(ScriptValue* v, RefString* shared);
// Makes v a String that takes over a memory-manager text (no copy).
void ScriptValue_AdoptString(ScriptValue* v, char* text);
void RefString_Release(RefString* block);
// The text of a String value, or null when it has no block or text.
inline const char* ScriptValue_Text(const ScriptValue* v) {
    return (v->is(ValueKind::String) && v->str) ? v->str->text : nullptr;
}
char* String_Duplicate(const char* s);
char* String_Concat(const char* a, const char* b);
int32_t String_BoundedLength(const char* buffer, int32_t n);
