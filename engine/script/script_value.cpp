// The value life cycle, the operator helpers compiled game code calls, the
// text form of a value, its hash and its record in byte buffers.
#include "engine/script/script_value.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/script/ibuffer.h"
#include "engine/foundation/crc32.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/object_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/text_builder.h"
#include "engine/script/value_compare.h"
#include "engine/script/value_number.h"

// The tolerance that CompareScalar passes to ScriptValue_Compare for every scalar comparison in
// this file.
double g_MathEpsilon = kDefaultMathEpsilon;

namespace {

using K = ValueKind;

// A pointee owned by a Pointer value: destroyed through its virtual deleting destructor.
void AddRefString(RefString* s) {
    // The count is a plain int32 field, bumped atomically through atomic_ref; relaxed order is
    // enough because only the count itself must be exact. A null string does nothing.
    if (s) std::atomic_ref<int32_t>(s->refCount).fetch_add(1, std::memory_order_relaxed);
}

void AddRefArray(RefArray* a) {
    if (a) std::atomic_ref<int32_t>(a->refCount).fetch_add(1, std::memory_order_relaxed);
}

// Number of the right operand: b's double when it is a Real, else the conversion.
double Num(const ScriptValue* b) { return b->is(K::Real) ? b->real : ScriptValue_ToReal(b); }

// A value that holds a reference, such as a string, releases it before its payload is overwritten
// by the double; otherwise that reference would be lost.
void BecomeReal(ScriptValue* a, double x) {
    if (a->needsFree()) ScriptValue_Free(a);
    a->setReal(x);
}

// These are the kinds that ScriptValue_MultiplyAssign treats as a repeat count when the right
// operand is a string. Bool counts as a number.
bool IsNumberKind(K k) { return k == K::Real || k == K::Int32 || k == K::Int64 || k == K::Bool; }

// Before a real remainder: a zero divisor is reported, the remainder is still taken.
double RealRemainder(double x, double d) {
    // Error_Runtime returns when errors are suppressed or captured. fmod with a zero divisor then
    // yields NaN, which becomes the result.
    if (d == 0.0) Error_Runtime("unable to mod by 0");
    return std::fmod(x, d);
}

// Text form helpers. The text being built and its length, kept as it
// grows so that no append measures the whole text again.
struct TextSink {
    // Points at the caller's text pointer and capacity, so growing the block updates the caller's
    // own variables.
    char** text;
    int32_t* capacity;
    size_t length;
};

// Counts every allocation or reallocation of a text block; ScriptValue_TextBlockGrowths reports
// it.
uint64_t g_TextBlockGrowths = 0;

void AppendRaw(TextSink& sink, const char* s, size_t n) {
    char*& text = *sink.text;
    const size_t needed = sink.length + n + 1;
    if (text == nullptr || needed > static_cast<size_t>(*sink.capacity)) {
        // Capacity at least doubles. For example, capacity 16 holding 10 characters plus 10 more
        // gives needed 21, so the block grows to 32; capacity 4 and 20 characters gives needed 21,
        // doubling gives only 8, and the size becomes 22.
        size_t grown = static_cast<size_t>(*sink.capacity) * 2;
        if (grown < needed + 1) grown = needed + 1;
        char* bigger = static_cast<char*>(text ? MM_REALLOC(text, grown) : MM_ALLOC(grown));
        ++g_TextBlockGrowths;
        // A newly allocated block gets a terminator, so it is a valid empty text before the copy.
        if (text == nullptr) bigger[0] = 0;
        text = bigger;
        *sink.capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(text + sink.length, s, n);
    sink.length += n;
    // The text is terminated after every append, so the caller can read it at any time.
    text[sink.length] = 0;
}

void AppendStr(TextSink& sink, const char* s) { AppendRaw(sink, s, std::strlen(s)); }

void AppendValueText(TextSink& sink, const ScriptValue* v);

// A NaN prints as "NaN". A whole number inside the int64 range prints without decimals (3.0 gives
// "3"). Anything else prints in fixed form with two decimals (2.5 gives "2.50"), and infinities
// take that path too.
void FormatReal(char* out, size_t size, double x) {
    if (std::isnan(x)) {
        std::snprintf(out, size, "NaN");
        return;
    }
    std::to_chars_result r;
    // The range is -2^63 inclusive to 2^63 exclusive: exactly the doubles that convert to int64
    // without overflow.
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0 && x == std::trunc(x)) {
        // The end is one byte short of the buffer, leaving room for the terminator written below.
        r = std::to_chars(out, out + size - 1, static_cast<int64_t>(x));
    } else {
        r = std::to_chars(out, out + size - 1, x, std::chars_format::fixed, 2);
    }
    *r.ptr = 0;
}

// Shared by every nested AppendValueText call: the current pass, the pass at which the outermost
// rendering began, the nesting depth, and the objects already rendered.
uint32_t g_TextPass = 0;
uint32_t g_TextPassStart = 0;
int32_t g_TextDepth = 0;
std::vector<DVObjectBase*> g_TextVisitedObjects;

// The pass counter wraps after 2^32 renderings, so a block counts as visited
// when its mark lies between the pass start and the current pass counted
// modulo 2^32, not when it is merely at or above the start (after a wrap
// every block marked before it would look visited). 0 is never a pass: it
// is the mark of a block that was never rendered.
bool VisitedInThisRendering(const RefArray* block) {
    const uint32_t mark = static_cast<uint32_t>(block->visitMark);
    // For example, with the start at 4294967290 and the pass wrapped to 3, the span is 9. A mark
    // of 4294967295 lies 5 past the start, so it counts as visited; a stale mark of 100 lies 106
    // past the start, so it does not.
    return mark != 0 && mark - g_TextPassStart <= g_TextPass - g_TextPassStart;
}

void NextTextPass() {
    // Zero is skipped so that it stays the mark of a block that was never rendered.
    if (++g_TextPass == 0) g_TextPass = 1;
}

// One row [1,2] renders as "{ { 1,2 },  }". A null block, or a block already met in the same
// rendering (an array that holds itself, or one shared between places), renders as "undefined".
void AppendArrayText(TextSink& sink, const ScriptValue* v) {
    AppendStr(sink, "{ ");
    RefArray* block = v->arr;
    if (block == nullptr || VisitedInThisRendering(block)) {
        AppendStr(sink, "undefined");
    } else {
        // The block is marked before its values are rendered, so a nested reference to it is
        // caught by the check above.
        block->visitMark = static_cast<int32_t>(g_TextPass);
        for (int32_t r = 0; r < block->rowCount; ++r) {
            AppendStr(sink, "{ ");
            const RefArrayRow& row = block->rows[r];
            for (int32_t c = 0; c < row.length; ++c) {
                if (c > 0) AppendStr(sink, ",");
                AppendValueText(sink, &row.values[c]);
            }
            AppendStr(sink, " }, ");
        }
    }
    AppendStr(sink, " }");
}

// An object that was already rendered in the same top-level rendering adds nothing. Otherwise its
// "toString" property is called when it is a function object, and only a string result is
// appended; an object without such a method also adds nothing.
void AppendObjectText(TextSink& sink, const ScriptValue* v) {
    DVObjectBase* object = v->obj;
    if (object == nullptr) {
        AppendStr(sink, "null");
        return;
    }
    for (DVObjectBase* seen : g_TextVisitedObjects) {
        if (seen == object) return;
    }
    g_TextVisitedObjects.push_back(object);
    ScriptValue method;
    const ObjectRuntime& runtime = ObjectRuntime_Get();
    runtime.getProperty(object, &method, "toString");
    if (method.is(K::Object) && method.obj && runtime.isFunctionObject(method.obj)) {
        ScriptValue result = ScriptValue::Undefined();
        // Text is appended only when the call answers 0 and its result is a string.
        if (runtime.call(object, &result, &method, 0, nullptr) == 0 && result.is(K::String)) {
            const char* s = ScriptValue_Text(&result);
            if (s) AppendStr(sink, s);
        }
        ScriptValue_Clear(&result);
    }
}

// Serialise with a guard against arrays that hold themselves: a block that
// is already being written is written as an empty array.
struct SerialiseChain {
    // A stack-allocated list of the arrays now being written, innermost first.
    const RefArray* block;
    const SerialiseChain* outer;
};

// The integer goes through the buffer's scratch value as a Real and is written as a signed 32-bit
// field.
void WriteInt(IBuffer* buffer, int32_t n) {
    buffer->scratch.setReal(static_cast<double>(n));
    buffer->Write(kBufferS32, &buffer->scratch);
}

// The kind comes first, then the payload: Real and Bool as f64, Pointer and Int64 as u64, String
// as its text, Int32 as s32, and Array as its row count followed by each row's length and values.
// Other kinds write only the kind. For example, an array holding the real 5 writes Array, 1, 1,
// Real, 5.0.
void SerialiseValue(const ScriptValue* v, IBuffer* buffer, const SerialiseChain* chain) {
    WriteInt(buffer, static_cast<int32_t>(v->kindWord & kKindMask));
    switch (v->kind()) {
        case K::Real:
        case K::Bool:
            buffer->scratch.setReal(v->real);
            buffer->Write(kBufferF64, &buffer->scratch);
            break;
        case K::Pointer:
        case K::Int64:
            buffer->scratch.setInt64(v->i64);
            buffer->Write(kBufferU64, &buffer->scratch);
            break;
        case K::String: {
            const char* s = ScriptValue_Text(v);
            buffer->WriteString(s ? s : "");
            break;
        }
        case K::Int32:
            WriteInt(buffer, v->i32);
            break;
        case K::Array: {
            const RefArray* block = v->arr;
            for (const SerialiseChain* c = chain; c && block; c = c->outer) {
                // A block that is already on the chain is written as zero rows, so an array that
                // holds itself reads back as an empty array at that point.
                if (c->block == block) block = nullptr;
            }
            if (block == nullptr) {
                WriteInt(buffer, 0);
                break;
            }
            SerialiseChain link{block, chain};
            WriteInt(buffer, block->rowCount);
            for (int32_t r = 0; r < block->rowCount; ++r) {
                WriteInt(buffer, block->rows[r].length);
                for (int32_t c = 0; c < block->rows[r].length; ++c)
                    SerialiseValue(&block->rows[r].values[c], buffer, &link);
            }
            break;
        }
        default:
            break;
    }
}

// Reads a signed 32-bit field through the scratch value and converts it with DVGI32.
int32_t ReadInt(IBuffer* buffer) {
    buffer->Read(kBufferS32, &buffer->scratch);
    return DVGI32(&buffer->scratch, 0);
}

// Deeper nesting than this in a record is taken as damaged data.
constexpr int32_t kMaxRecordDepth = 256;
// Every value record takes at least the 4 bytes of its kind word.
constexpr int64_t kMinRecordBytes = 4;

void DeserialiseValue(ScriptValue* v, IBuffer* buffer, int32_t depth) {
    // The target's flags are kept. The string case puts them back after ScriptValue_SetString.
    const uint32_t flags = v->flags;
    // The payload is zeroed first, so a kind with nothing to read ends with zero bits.
    v->i64 = 0;
    // Records carry bare kinds; container marks never come from stored data.
    const uint32_t kind = static_cast<uint32_t>(ReadInt(buffer)) & kKindMask;
    v->kindWord = kind;
    switch (static_cast<K>(kind)) {
        case K::Real:
        case K::Bool:
            buffer->Read(kBufferF64, &buffer->scratch);
            v->real = ScriptValue_ToReal(&buffer->scratch);
            break;
        case K::Pointer:
        case K::Int64:
            buffer->Read(kBufferU64, &buffer->scratch);
            v->i64 = ScriptValue_ToInt64(&buffer->scratch);
            // An address read from stored data is never owned: releasing the
            // value must not delete whatever lives there now.
            if (static_cast<K>(kind) == K::Pointer) v->flags &= ~ValueFlag::OwnedPointer;
            break;
        case K::String: {
            char* s = buffer->ReadString();
            // Setting the kind to Undefined first means ScriptValue_SetString finds nothing to
            // release in the zeroed payload.
            v->kindWord = static_cast<uint32_t>(K::Undefined);
            ScriptValue_SetString(v, s ? s : "");
            if (s) MM_FREE(s);
            v->flags = flags;
            break;
        }
        case K::Int32:
            v->i32 = ReadInt(buffer);
            break;
        case K::Array: {
            // The array exists before its counts are read, so a damaged count gives an empty array
            // rather than a failure.
            RefArray* block = RefArray_Create(v);
            v->arr = block;
            int32_t rows = ReadInt(buffer);
            // Counts come from the data: never allocate more than its bytes can fill.
            if (rows < 0 || depth >= kMaxRecordDepth || rows > buffer->BytesLeft() / kMinRecordBytes) rows = 0;
            if (rows == 0) break;
            block->rows = static_cast<RefArrayRow*>(MM_ALLOC_CLEAR(sizeof(RefArrayRow) * static_cast<size_t>(rows)));
            block->rowCount = rows;
            for (int32_t r = 0; r < rows; ++r) {
                int32_t length = ReadInt(buffer);
                // Each row length is capped the same way against the bytes still left.
                if (length < 0 || length > buffer->BytesLeft() / kMinRecordBytes) length = 0;
                if (length == 0) continue;
                RefArrayRow& row = block->rows[r];
                row.values = static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * static_cast<size_t>(length)));
                row.length = length;
                for (int32_t c = 0; c < length; ++c) DeserialiseValue(&row.values[c], buffer, depth + 1);
            }
            break;
        }
        default:
            break;
    }
}

// Keep in step with DeserialiseValue: the same reads in the same order.
bool CheckValueRecord(IBuffer* buffer, int32_t depth) {
    // A dry run that makes the same reads and fails wherever DeserialiseValue would clamp or cut
    // short. For example, 3 rows with 8 bytes left fails, since 8/4 is 2. The buffer's position
    // moves past whatever was read.
    if (buffer->BytesLeft() < kMinRecordBytes) return false;
    const uint32_t kind = static_cast<uint32_t>(ReadInt(buffer)) & kKindMask;
    switch (static_cast<K>(kind)) {
        case K::Real:
        case K::Bool:
        case K::Pointer:
        case K::Int64:
            // Eight bytes of payload must remain; the read only advances the position.
            if (buffer->BytesLeft() < 8) return false;
            buffer->Read(static_cast<K>(kind) == K::Real || static_cast<K>(kind) == K::Bool ? kBufferF64 : kBufferU64,
                         &buffer->scratch);
            return true;
        case K::String:
            // The terminator at least; a text cut short is found by the
            // value after it (a record never ends a saved game).
            if (buffer->BytesLeft() < 1) return false;
            // The text is read and freed only to move past it.
            MM_FREE(buffer->ReadString());
            return true;
        case K::Int32:
            if (buffer->BytesLeft() < 4) return false;
            ReadInt(buffer);
            return true;
        case K::Array: {
            if (buffer->BytesLeft() < 4) return false;
            const int32_t rows = ReadInt(buffer);
            if (rows < 0 || rows > buffer->BytesLeft() / kMinRecordBytes) return false;
            // Depth counts only when there are rows, matching DeserialiseValue, which reads an
            // empty array at any depth.
            if (rows > 0 && depth >= kMaxRecordDepth) return false;
            for (int32_t r = 0; r < rows; ++r) {
                if (buffer->BytesLeft() < 4) return false;
                const int32_t length = ReadInt(buffer);
                if (length < 0 || length > buffer->BytesLeft() / kMinRecordBytes) return false;
                for (int32_t c = 0; c < length; ++c) {
                    if (!CheckValueRecord(buffer, depth + 1)) return false;
                }
            }
            return true;
        }
        default:
            // Other kinds carry no payload, so the kind word alone is a complete record.
            return true;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

const char* ScriptValue_KindName(const ScriptValue* v) {
    switch (v->kind()) {
        case K::Real: return "number";
        case K::String: return "string";
        case K::Array: return "array";
        case K::Pointer: return "ptr";
        case K::Vec3: return "vec3";
        case K::Undefined: return "undefined";
        // An object that is a function object is named "method".
        case K::Object: return (v->obj && ObjectRuntime_Get().isFunctionObject(v->obj)) ? "method" : "object";
        case K::Int32: return "int32";
        case K::Vec4: return "vec4";
        case K::Vec44: return "vec44";
        case K::Int64: return "int64";
        case K::Accessor: return "accessor";
        case K::Null: return "null";
        case K::Bool: return "bool";
        case K::Iterator: return "iterator";
        default: return "unknown";
    }
}

// Strings and arrays share the source's block and add a reference to it. Objects are shared
// without a count, but the collector is told through its write barrier. Real, Pointer, Int64, Bool
// and Iterator copy all 64 bits; other kinds copy only the kind and flags.
void ScriptValue_Copy(ScriptValue* dst, const ScriptValue* src) {
    dst->flags = src->flags;
    dst->kindWord = src->kindWord;
    switch (src->kind()) {
        case K::Real:
        case K::Pointer:
        case K::Int64:
        case K::Bool:
        case K::Iterator:
            dst->i64 = src->i64;
            break;
        case K::String:
            dst->str = src->str;
            AddRefString(src->str);
            break;
        case K::Array:
            dst->arr = src->arr;
            if (src->arr) {
                AddRefArray(src->arr);
                // The first value seen holding a block that has no owner becomes its owner;
                // ScriptValue_Index does the same.
                if (src->arr->owner == nullptr) src->arr->owner = const_cast<ScriptValue*>(src);
            }
            break;
        case K::Object:
            dst->obj = src->obj;
            if (src->obj) GC_WriteBarrier(GC_CurrentContext(), src->obj);
            break;
        case K::Int32:
            dst->i32 = src->i32;
            break;
        default:
            break;
    }
}

void ScriptValue_Free(ScriptValue* v) {
    // Strings and arrays give back their reference, and an owned pointer deletes its pointee
    // through ScriptOwnedObject. The kind word is left unchanged, so a caller that reuses the
    // value sets a new kind, as Script_Execute does with setUndefined.
    switch (v->kind()) {
        case K::String:
            RefString_Release(v->str);
            v->str = nullptr;
            break;
        case K::Array:
            RefArray_Release(v->arr, v);
            v->arr = nullptr;
            break;
        case K::Pointer:
            if ((v->flags & ValueFlag::OwnedPointer) && v->ptr) delete static_cast<ScriptOwnedObject*>(v->ptr);
            break;
        default:
            break;
    }
}

// An array gets its own copy of the block made by RefArray_Clone. An object is copied bit for bit,
// without the write barrier. Every other kind copies as ScriptValue_Copy does.
void ScriptValue_CopyClone(ScriptValue* dst, const ScriptValue* src) {
    if (src->is(K::Array)) {
        dst->flags = src->flags;
        dst->kindWord = src->kindWord;
        dst->arr = nullptr;
        if (src->arr) {
            AddRefArray(src->arr);  // the clone gives this reference back
            dst->arr = RefArray_Clone(src->arr, dst);
        }
    } else if (src->is(K::Object)) {
        *dst = *src;
    } else {
        ScriptValue_Copy(dst, src);
    }
}

void ScriptValue_Assign(ScriptValue* dst, const ScriptValue* src) {
    // Whatever dst held is overwritten without being released, so dst must be empty, or already
    // released, before this call.
    dst->i64 = 0;
    dst->flags = 0;
    dst->kindWord = static_cast<uint32_t>(K::Unset);
    ScriptValue_Copy(dst, src);
}

// ---------------------------------------------------------------------------
// Compound operators

ScriptValue* ScriptValue_AddAssign(ScriptValue* a, const ScriptValue* b) {
    // Real and Bool add the number of b and keep their kind. Two strings join. A string plus
    // anything else is an error. Int32 plus a Real becomes a Real (5 + 2.5 gives 7.5), while any
    // other right operand is converted and added, keeping the left kind.
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            a->real += Num(b);
            break;
        case K::String:
            if (b->is(K::String)) {
                char* joined = String_Concat(ScriptValue_Text(a), ScriptValue_Text(b));
                // When the join gives null, the value becomes an empty string.
                ScriptValue_AdoptString(a, joined ? joined : String_Duplicate(""));
            } else {
                Error_Runtime("unable to add a number to string");
            }
            break;
        case K::Int32:
            if (b->is(K::Real)) a->setReal(static_cast<double>(a->i32) + b->real);
            else a->i32 = Int32_Add(a->i32, ScriptValue_ToInt32(b));
            break;
        case K::Int64:
            if (b->is(K::Real)) a->setReal(static_cast<double>(a->i64) + b->real);
            else a->i64 = Int64_Add(a->i64, ScriptValue_ToInt64(b));
            break;
        default:
            // Undefined, arrays, objects and the other kinds have no addition.
            ScriptValue_TypeError("+=", a, b);
            break;
    }
    return a;
}

ScriptValue* ScriptValue_SubtractAssign(ScriptValue* a, const ScriptValue* b) {
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            a->real -= Num(b);
            break;
        case K::String: {
            // The string's numeric value is used and the string is released. For example, "10" - 3
            // becomes the Real 7.
            double x = ScriptValue_ToReal(a);
            BecomeReal(a, x - Num(b));
            break;
        }
        case K::Int32:
            if (b->is(K::Real)) a->setReal(static_cast<double>(a->i32) - b->real);
            else a->i32 = Int32_Sub(a->i32, ScriptValue_ToInt32(b));
            break;
        case K::Int64:
            if (b->is(K::Real)) a->setReal(static_cast<double>(a->i64) - b->real);
            else a->i64 = Int64_Sub(a->i64, ScriptValue_ToInt64(b));
            break;
        default:
            ScriptValue_TypeError("-=", a, b);
            break;
    }
    return a;
}

namespace {

// a (a number kind) becomes b's text repeated ToInt32(a) times.
void RepeatText(ScriptValue* a, const ScriptValue* b) {
    // For example, 3 * "ab" gives "ababab". A count of zero or less, or an empty text, gives "".
    int32_t count = ScriptValue_ToInt32(a);
    const char* text = ScriptValue_Text(b);
    size_t length = text ? std::strlen(text) : 0;
    if (count <= 0 || length == 0) {
        a->kindWord = static_cast<uint32_t>(K::Undefined);
        ScriptValue_SetString(a, "");
        return;
    }
    uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(count);
    // A result of INT32_MAX bytes or more is reported, and a is left unchanged.
    if (total >= static_cast<uint64_t>(INT32_MAX)) {
        Error_Runtime("unable to repeat string, result is too long");
        return;
    }
    char* out = static_cast<char*>(MM_ALLOC(total + 1));
    // Doubling copies: the text already made is the source of the next run.
    std::memcpy(out, text, length);
    uint64_t made = length;
    while (made < total) {
        // Each copy takes the part already built, so the source and destination never overlap.
        // Length 2, count 5: 2 becomes 4, then 8, then 10, in three copies.
        uint64_t n = made <= total - made ? made : total - made;
        std::memcpy(out + made, out, n);
        made += n;
    }
    out[total] = 0;
    // The kind is cleared first, so ScriptValue_AdoptString does not release the number's bits as
    // a string.
    a->kindWord = static_cast<uint32_t>(K::Undefined);
    ScriptValue_AdoptString(a, out);
}

}  // namespace

ScriptValue* ScriptValue_MultiplyAssign(ScriptValue* a, const ScriptValue* b) {
    // Only a number on the left repeats text. A string on the left falls through to the type error
    // below.
    if (IsNumberKind(a->kind()) && b->is(K::String)) {
        RepeatText(a, b);
        return a;
    }
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            a->real *= Num(b);
            break;
        case K::Int32:
            // Int32 times Int64 becomes Int64, and Int32 times Int32 stays Int32. Anything else
            // becomes a Real.
            if (b->is(K::Int64)) a->setInt64(Int64_Mul(a->i32, b->i64));
            else if (b->is(K::Int32)) a->i32 = Int32_Mul(a->i32, b->i32);
            else a->setReal(static_cast<double>(a->i32) * Num(b));
            break;
        case K::Int64:
            if (b->is(K::Int64)) a->i64 = Int64_Mul(a->i64, b->i64);
            else if (b->is(K::Int32)) a->i64 = Int64_Mul(a->i64, b->i32);
            else a->setReal(static_cast<double>(a->i64) * Num(b));
            break;
        default:
            ScriptValue_TypeError("*=", a, b);
            break;
    }
    return a;
}

ScriptValue* ScriptValue_DivideAssign(ScriptValue* a, const ScriptValue* b) {
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            // A Pointer divisor is a type error. Otherwise this is plain double division, with no
            // zero check.
            if (b->is(K::Pointer)) ScriptValue_TypeError("/=", a, b);
            else a->real /= Num(b);
            break;
        case K::String: {
            // The text's numeric value becomes the dividend, and the value turns into a Real.
            double x = ScriptValue_ToReal(a);
            BecomeReal(a, x / Num(b));
            break;
        }
        case K::Int32:
            // Int32 by Int64 becomes Int64, and Int32 by Int32 stays Int32. Any other divisor
            // gives a Real, so 7 / 2.0 is 3.5.
            if (b->is(K::Int64)) a->setInt64(Int64_Div(a->i32, b->i64));
            else if (b->is(K::Int32)) a->i32 = Int32_Div(a->i32, b->i32);
            else a->setReal(static_cast<double>(a->i32) / Num(b));
            break;
        case K::Int64:
            if (b->is(K::Pointer)) ScriptValue_TypeError("/=", a, b);
            else if (b->is(K::Int64)) a->i64 = Int64_Div(a->i64, b->i64);
            else if (b->is(K::Int32)) a->i64 = Int64_Div(a->i64, b->i32);
            else a->setReal(static_cast<double>(a->i64) / Num(b));
            break;
        default:
            ScriptValue_TypeError("/=", a, b);
            break;
    }
    return a;
}

ScriptValue* ScriptValue_ModuloAssign(ScriptValue* a, const ScriptValue* b) {
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            if (b->is(K::Pointer)) ScriptValue_TypeError("%=", a, b);
            else a->real = RealRemainder(a->real, Num(b));
            break;
        case K::String: {
            double d = Num(b);
            // The zero divisor is checked before the text is converted. The remainder is still
            // taken and gives NaN when the report returns.
            if (d == 0.0) Error_Runtime("unable to mod by 0");
            double x = ScriptValue_ToReal(a);
            BecomeReal(a, std::fmod(x, d));
            break;
        }
        case K::Int32:
            if (b->is(K::Pointer)) ScriptValue_TypeError("%=", a, b);
            else if (b->is(K::Int64)) a->setInt64(Int64_Rem(a->i32, b->i64));
            else if (b->is(K::Int32)) a->i32 = Int32_Rem(a->i32, b->i32);
            else a->setReal(RealRemainder(static_cast<double>(a->i32), Num(b)));
            break;
        case K::Int64:
            if (b->is(K::Pointer)) ScriptValue_TypeError("%=", a, b);
            else if (b->is(K::Int64)) a->i64 = Int64_Rem(a->i64, b->i64);
            else if (b->is(K::Int32)) a->i64 = Int64_Rem(a->i64, b->i32);
            else a->setReal(RealRemainder(static_cast<double>(a->i64), Num(b)));
            break;
        default:
            ScriptValue_TypeError("%=", a, b);
            break;
    }
    return a;
}

ScriptValue* ScriptValue_AddAssignInt(ScriptValue* a, int32_t n) {
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            a->real += n;
            break;
        case K::String:
            Error_Runtime("unable to add a number to string");
            break;
        case K::Int32:
            // An integer operand keeps Int32 and Int64 in their own kind.
            a->i32 = Int32_Add(a->i32, n);
            break;
        case K::Int64:
            a->i64 = Int64_Add(a->i64, n);
            break;
        default: {
            // The number is wrapped as a Real so that the error message can show it.
            ScriptValue right = ScriptValue::Real(n);
            ScriptValue_TypeError("+=", a, &right);
            break;
        }
    }
    return a;
}

ScriptValue* ScriptValue_AddAssignReal(ScriptValue* a, double x) {
    switch (a->kind()) {
        case K::Real:
        case K::Bool:
            a->real += x;
            break;
        case K::String:
            Error_Runtime("unable to add a number to string");
            break;
        case K::Int32:
            // x is truncated before the add, yet the result is a Real. For example, Int32 5 plus
            // 2.7 gives Real 7.
            a->setReal(static_cast<double>(Int32_Add(a->i32, Real_TruncToInt32(x))));
            break;
        case K::Int64:
            a->setReal(static_cast<double>(a->i64) + x);
            break;
        default: {
            ScriptValue right = ScriptValue::Real(x);
            ScriptValue_TypeError("+=", a, &right);
            break;
        }
    }
    return a;
}

ScriptValue* ScriptValue_AddAssignString(ScriptValue* a, const char* s) {
    ScriptValue right;
    ScriptValue_MakeString(&right, s);
    // A number on the left takes the text's numeric conversion through ScriptValue_AddAssign. The
    // temporary string is released on every path.
    if (a->is(K::String) || IsNumberKind(a->kind())) ScriptValue_AddAssign(a, &right);
    else ScriptValue_TypeError("+=", a, &right);
    ScriptValue_Free(&right);
    return a;
}

// ---------------------------------------------------------------------------
// Two-operand forms: the left operand is copied, the compound operator
// applied, and the result moved into dst (nothing is written to dst before
// the result exists, so dst may be one of the operands).

namespace {

template <typename Op, typename Right>
ScriptValue* Binary(ScriptValue* dst, const ScriptValue* a, Op op, Right right) {
    // The copy holds its own references, and the result's references move into dst, so t is never
    // freed here.
    ScriptValue t;
    ScriptValue_Copy(&t, a);
    op(&t, right);
    *dst = t;
    return dst;
}

// A number right operand taken as a Real value.
template <typename Op>
ScriptValue* ScalarRight(ScriptValue* dst, const ScriptValue* a, Op op, double right) {
    // The number is wrapped as a Real, so Int32 5 through ScriptValue_SubtractInt with 3 becomes
    // Real 2, while ScriptValue_AddInt keeps Int32.
    ScriptValue r = ScriptValue::Real(right);
    return Binary(dst, a, op, &r);
}

template <typename Op, typename Right>
ScriptValue* ScalarLeft(ScriptValue* dst, double left, Op op, Right right) {
    // The left number starts as a Real. So ScriptValue_IntMultiply with 3 and a string repeats the
    // text, and Int32 right operands take the Real path.
    ScriptValue t = ScriptValue::Real(left);
    op(&t, right);
    *dst = t;
    return dst;
}

}  // namespace

ScriptValue* ScriptValue_Add(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b) {
    return Binary(dst, a, ScriptValue_AddAssign, b);
}
ScriptValue* ScriptValue_AddInt(ScriptValue* dst, const ScriptValue* a, int32_t n) {
    return Binary(dst, a, ScriptValue_AddAssignInt, n);
}
ScriptValue* ScriptValue_AddReal(ScriptValue* dst, const ScriptValue* a, double x) {
    return Binary(dst, a, ScriptValue_AddAssignReal, x);
}
ScriptValue* ScriptValue_AddFloat(ScriptValue* dst, const ScriptValue* a, float f) {
    return Binary(dst, a, ScriptValue_AddAssignReal, static_cast<double>(f));
}
ScriptValue* ScriptValue_IntAdd(ScriptValue* dst, int32_t n, const ScriptValue* b) {
    return ScalarLeft(dst, n, ScriptValue_AddAssign, b);
}
ScriptValue* ScriptValue_RealAdd(ScriptValue* dst, double x, const ScriptValue* b) {
    return ScalarLeft(dst, x, ScriptValue_AddAssign, b);
}
ScriptValue* ScriptValue_Subtract(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b) {
    return Binary(dst, a, ScriptValue_SubtractAssign, b);
}
ScriptValue* ScriptValue_SubtractInt(ScriptValue* dst, const ScriptValue* a, int32_t n) {
    return ScalarRight(dst, a, ScriptValue_SubtractAssign, n);
}
ScriptValue* ScriptValue_SubtractReal(ScriptValue* dst, const ScriptValue* a, double x) {
    return ScalarRight(dst, a, ScriptValue_SubtractAssign, x);
}
ScriptValue* ScriptValue_SubtractFloat(ScriptValue* dst, const ScriptValue* a, float f) {
    return ScalarRight(dst, a, ScriptValue_SubtractAssign, f);
}
ScriptValue* ScriptValue_IntSubtract(ScriptValue* dst, int32_t n, const ScriptValue* b) {
    return ScalarLeft(dst, n, ScriptValue_SubtractAssign, b);
}
ScriptValue* ScriptValue_RealSubtract(ScriptValue* dst, double x, const ScriptValue* b) {
    return ScalarLeft(dst, x, ScriptValue_SubtractAssign, b);
}
ScriptValue* ScriptValue_FloatSubtract(ScriptValue* dst, float f, const ScriptValue* b) {
    return ScalarLeft(dst, f, ScriptValue_SubtractAssign, b);
}
ScriptValue* ScriptValue_Multiply(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b) {
    return Binary(dst, a, ScriptValue_MultiplyAssign, b);
}
ScriptValue* ScriptValue_MultiplyInt(ScriptValue* dst, const ScriptValue* a, int32_t n) {
    return ScalarRight(dst, a, ScriptValue_MultiplyAssign, n);
}
ScriptValue* ScriptValue_MultiplyReal(ScriptValue* dst, const ScriptValue* a, double x) {
    return ScalarRight(dst, a, ScriptValue_MultiplyAssign, x);
}
ScriptValue* ScriptValue_IntMultiply(ScriptValue* dst, int32_t n, const ScriptValue* b) {
    return ScalarLeft(dst, n, ScriptValue_MultiplyAssign, b);
}
ScriptValue* ScriptValue_RealMultiply(ScriptValue* dst, double x, const ScriptValue* b) {
    return ScalarLeft(dst, x, ScriptValue_MultiplyAssign, b);
}
ScriptValue* ScriptValue_Divide(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b) {
    return Binary(dst, a, ScriptValue_DivideAssign, b);
}
ScriptValue* ScriptValue_DivideReal(ScriptValue* dst, const ScriptValue* a, double x) {
    return ScalarRight(dst, a, ScriptValue_DivideAssign, x);
}
ScriptValue* ScriptValue_RealDivide(ScriptValue* dst, double x, const ScriptValue* b) {
    return ScalarLeft(dst, x, ScriptValue_DivideAssign, b);
}
ScriptValue* ScriptValue_Modulo(ScriptValue* dst, const ScriptValue* a, const ScriptValue* b) {
    return Binary(dst, a, ScriptValue_ModuloAssign, b);
}
ScriptValue* ScriptValue_ModuloInt(ScriptValue* dst, const ScriptValue* a, int32_t n) {
    return ScalarRight(dst, a, ScriptValue_ModuloAssign, n);
}

// ---------------------------------------------------------------------------
// Comparisons with a scalar

namespace {
// The report flag goes to ScriptValue_Compare: the ordering tests pass true, and the equality test
// passes false.
int32_t CompareScalar(const ScriptValue* a, double x, bool report) {
    ScriptValue t = ScriptValue::Real(x);
    return ScriptValue_Compare(a, &t, report, g_MathEpsilon);
}
}  // namespace

bool ScriptValue_LessInt(const ScriptValue* a, int32_t n) { return CompareScalar(a, n, true) < 0; }
bool ScriptValue_LessEqualInt(const ScriptValue* a, int32_t n) { return CompareScalar(a, n, true) <= 0; }
bool ScriptValue_GreaterInt(const ScriptValue* a, int32_t n) { return CompareScalar(a, n, true) > 0; }
bool ScriptValue_GreaterEqualInt(const ScriptValue* a, int32_t n) { return CompareScalar(a, n, true) >= 0; }
bool ScriptValue_EqualInt(const ScriptValue* a, int32_t n) { return CompareScalar(a, n, false) == 0; }
bool ScriptValue_LessReal(const ScriptValue* a, double x) { return CompareScalar(a, x, true) < 0; }
bool ScriptValue_GreaterReal(const ScriptValue* a, double x) { return CompareScalar(a, x, true) > 0; }
bool ScriptValue_GreaterEqualReal(const ScriptValue* a, double x) { return CompareScalar(a, x, true) >= 0; }

// ---------------------------------------------------------------------------
// Indexing, type error, text form, hash, value record

namespace {

// What a failed index read gives when the error reporter returns: an
// undefined value, made afresh for every failure.
ScriptValue* FailedIndexRead() {
    // One value per thread, set back to undefined on every failure, so a write through a pointer
    // from an earlier failure does not reach the next caller.
    thread_local ScriptValue undefined;
    undefined.setUndefined();
    return &undefined;
}

}  // namespace

ScriptValue* ScriptValue_Index(ScriptValue* v, int32_t index) {
    if (!v->is(K::Array) || v->arr == nullptr) {
        Error_Runtime("trying to index variable that is not an array");
        return FailedIndexRead();
    }
    RefArray* block = v->arr;
    // The single index carries both the row and the column, split apart by ArrayIndex_Row and
    // ArrayIndex_Column.
    int32_t row = ArrayIndex_Row(index);
    int32_t column = ArrayIndex_Column(index);
    // A block without an owner takes this value as its owner, as in ScriptValue_Copy.
    if (block->owner == nullptr) block->owner = v;
    if (row < 0 || row >= block->rowCount) {
        Error_Runtime("first index out of bounds request %d maximum size is %d", row, block->rowCount);
        return FailedIndexRead();
    }
    if (column < 0 || column >= block->rows[row].length) {
        Error_Runtime("second index out of bounds request %d,%d maximum size is %d", row, column, block->rowCount);
        return FailedIndexRead();
    }
    return &block->rows[row].values[column];
}

void ScriptValue_TypeError(const char* op, const ScriptValue* a, const ScriptValue* b) {
    CTextBuilder left;
    CTextBuilder right;
    left.AppendValue(a);
    right.AppendValue(b);
    // Both operands are rendered as text, and each kind is printed as its masked kind number.
    Error_Runtime("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, left.Text(),
                  static_cast<int32_t>(a->kindWord & kKindMask), right.Text(),
                  static_cast<int32_t>(b->kindWord & kKindMask));
}

namespace {

void AppendValueText(TextSink& sink, const ScriptValue* v) {
    // Every call advances the pass. The outermost call (depth 0) records the starting pass and
    // empties the object list, so marks made anywhere in one top-level rendering count as visited
    // while older marks do not.
    NextTextPass();
    if (g_TextDepth == 0) {
        g_TextPassStart = g_TextPass;
        g_TextVisitedObjects.clear();
    }
    ++g_TextDepth;
    char buf[400];
    switch (v->kind()) {
        case K::Real:
            FormatReal(buf, sizeof buf, v->real);
            AppendStr(sink, buf);
            break;
        case K::String: {
            const char* s = ScriptValue_Text(v);
            AppendStr(sink, s ? s : "");
            break;
        }
        case K::Array:
            AppendArrayText(sink, v);
            break;
        case K::Pointer:
            std::snprintf(buf, sizeof buf, "%p", v->ptr);
            AppendStr(sink, buf);
            break;
        case K::Undefined:
            AppendStr(sink, "undefined");
            break;
        case K::Int32:
            *std::to_chars(buf, buf + sizeof buf - 1, v->i32).ptr = 0;
            AppendStr(sink, buf);
            break;
        case K::Int64:
            *std::to_chars(buf, buf + sizeof buf - 1, v->i64).ptr = 0;
            AppendStr(sink, buf);
            break;
        case K::Bool:
            // A Bool prints as 1 or 0, whatever its stored real.
            AppendStr(sink, v->real != 0.0 ? "1" : "0");
            break;
        case K::Object:
            AppendObjectText(sink, v);
            break;
        case K::Unset:
            // An unset value is reported and adds no text.
            Error_Runtime("STRING argument is unset");
            break;
        default:
            AppendStr(sink, "");
            break;
    }
    --g_TextDepth;
}

}  // namespace

// The caller's length goes in and comes back out, so repeated appends never measure the text
// again.
void ScriptValue_AppendText(char** text, int32_t* capacity, int32_t* length, const ScriptValue* v) {
    TextSink sink{text, capacity, static_cast<size_t>(*length)};
    AppendValueText(sink, v);
    *length = static_cast<int32_t>(sink.length);
}

void ScriptValue_AppendText(char** text, int32_t* capacity, const ScriptValue* v) {
    // This form measures the existing text with strlen first; a null text counts as empty.
    int32_t length = *text ? static_cast<int32_t>(std::strlen(*text)) : 0;
    ScriptValue_AppendText(text, capacity, &length, v);
}

uint64_t ScriptValue_TextBlockGrowths() { return g_TextBlockGrowths; }

uint32_t ScriptValue_Hash(const ScriptValue* v) {
    // A Real hashes to its value through Real_TruncToInt32, a string to the CRC32 of its text, and
    // an array to the address of its rows, so equal arrays in different blocks hash apart.
    // Undefined gives 1, and other kinds give the low 32 bits of their payload.
    switch (v->kind()) {
        case K::Real:
            return static_cast<uint32_t>(Real_TruncToInt32(v->real));
        case K::String:
            return v->str ? CRC32_String(v->str->text) : 0;
        case K::Array:
            return v->arr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->arr->rows)) : 0;
        case K::Undefined:
            return 1;
        case K::Unset:
            Error_Runtime("HASH argument is unset");
            return static_cast<uint32_t>(v->i64);
        default:
            return static_cast<uint32_t>(v->i64);
    }
}

// Writing starts with an empty chain, so only arrays inside this value are guarded.
void ScriptValue_Serialise(const ScriptValue* v, IBuffer* buffer) { SerialiseValue(v, buffer, nullptr); }

void ScriptValue_Deserialise(ScriptValue* v, IBuffer* buffer) {
    // Whatever the target held is released rather than overwritten.
    if (v->needsFree()) ScriptValue_Free(v);
    DeserialiseValue(v, buffer, 0);
}

// The check consumes what it reads, moving the buffer's position past the record.
bool ScriptValue_CheckRecord(IBuffer* buffer) { return CheckValueRecord(buffer, 0); }
