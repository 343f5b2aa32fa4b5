// Operator instructions: conv, dup, the two-operand arithmetic, bitwise and
// shift instructions, neg, not and set. Operands are classified by their
// declared type (and by kind for values) and computed through the value
// operators of the script runtime.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_operators.h"
#include "engine/js/js_exception.h"
#include "engine/script/argument_getters.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_compare.h"
#include "engine/script/value_number.h"
#include "engine/vm/frames/vm_error.h"
#include "engine/vm/vm_run.h"

namespace {

using K = ValueKind;

// Handler names by handler index, for messages.
const char* HandlerName(uint32_t index) {
    // The index is the 5-bit handler field of the instruction word. Any index not listed,
    // including ones outside the operator set, falls to "DoSet", so a message for an unknown index
    // names DoSet. For example, index 12 gives "DoAdd".
    switch (index) {
        case 7: return "DoConv";
        case 8: return "DoMul";
        case 9: return "DoDiv";
        case 10: return "DoRem";
        case 11: return "DoMod";
        case 12: return "DoAdd";
        case 13: return "DoSub";
        case 14: return "DoAnd";
        case 15: return "DoOr";
        case 16: return "DoXor";
        case 17: return "DoNeg";
        case 18: return "DoNot";
        case 19: return "DoShl";
        case 20: return "DoShr";
        default: return "DoSet";
    }
}

// A .u operand takes no stack entry and every other declared type takes exactly one, so a
// two-operand instruction consumes 0, 1 or 2 entries. For example, a .u left beside a .v right
// consumes 1.
uint8_t EntryWidth(uint8_t type) { return type == VMType::U ? 0 : 1; }

// The value an entry holds, read by its declared type without popping it:
// scalars become values of their own kind (d and f reals, i int32, l int64,
// b bool), s a string value sharing the block, v the value itself (shared).
bool PeekValue(VMRun& run, int32_t depth, uint8_t type, ScriptValue* out) {
    // A .u operand reads as undefined without touching the stack, which matches its zero width in
    // EntryWidth.
    if (type == VMType::U) {
        out->setUndefined();
        return true;
    }
    // Declared types from 8 upward are rejected. The message takes the handler index from the low
    // five bits of the current instruction's fourth byte.
    if (type >= 8) {
        VM_Error(&run, "%s :: Execution Error", HandlerName((run.bytes[run.currentInstruction + 3]) & 0x1F));
        return false;
    }
    // The entry at `depth` below run.sp is checked against the declared type before any field is
    // read. Depth 0 is the top entry.
    if (!VM_CheckEntry(run, depth, type)) return false;
    // The entry is read in place and stays on the stack. Handlers drop operands only once a result
    // exists, so every error return leaves the stack as it was.
    const ScriptValue& e = run.values[run.sp + depth];
    switch (type) {
        case VMType::D: out->setReal(e.real); break;
        // An F entry keeps a float in the leading bytes of the value slot. memcpy reads those
        // bytes as a float, which is then widened to a real.
        case VMType::F: {
            float f;
            std::memcpy(&f, &e, sizeof f);
            out->setReal(f);
            break;
        }
        case VMType::I: out->setInt32(e.i32); break;
        case VMType::L: out->setInt64(e.i64); break;
        // A B entry keeps its truth in the i32 field, and any nonzero value reads as true.
        case VMType::B: out->setBool(e.i32 != 0); break;
        default: *out = e; break;
    }
    return true;
}

// The illegal-kind message of an operand (side 1 right, 2 left).
void IllegalKind(VMRun& run, const char* handler, int side, const ScriptValue& v) {
    // The message is chosen by kind: array, pointer, undefined, and anything else is "Malformed
    // variable". Side 1 gets ":1:" and side 2 gets ":2:", except that DoShl's right side gets
    // "::". For example, DoAdd with an array on the left gives "DoAdd :2: illegal array use".
    const char* what = "Malformed variable";
    if (v.is(K::Array)) what = "illegal array use";
    else if (v.is(K::Pointer)) what = "illegal pointer use";
    else if (v.is(K::Undefined)) what = "undefined value";
    const char* prefix = side == 1 ? ":1:" : ":2:";
    if (side == 1 && std::strcmp(handler, "DoShl") == 0) prefix = "::";
    VM_Error(&run, "%s %s %s", handler, prefix, what);
}

// Bools count as numbers here. Their truth lives in the `real` field, which is why Promote, IsZero
// and the bool cases below read `.real`.
bool IsNumber(const ScriptValue& v) {
    return v.is(K::Real) || v.is(K::Bool) || v.is(K::Int32) || v.is(K::Int64);
}
bool IsInteger(const ScriptValue& v) { return v.is(K::Int32) || v.is(K::Int64); }

// A string operand read as a real; false (after the errors) when its text
// does not parse.
bool StringAsReal(VMRun& run, const char* handler, ScriptValue* v) {
    // Non-strings pass through untouched and succeed, so callers can run both operands through
    // this unconditionally.
    if (!v->is(K::String)) return true;
    const char* text = ScriptValue_Text(v);
    bool failed = false;
    // A null text is parsed as an empty string. The parse counts as failed if either the failure
    // flag is set or the run has ended during the conversion.
    const double d = StringConv_ToReal(text ? text : "", true, &failed);
    if (failed || run.ended) {
        VM_Error(&run, "%s :: Execution Engine - Cannot operate on string type", handler);
        return false;
    }
    v->setReal(d);
    return true;
}

// Both integers: an int32 beside an int64 widens; bools become reals.
void Promote(ScriptValue* a, ScriptValue* b) {
    // Bools are rewritten as reals with the same `real` field. An Int32 is widened only when the
    // other side is Int64, so for example 5 (Int32) beside 7 (Int64) makes both Int64. An Int32
    // beside a Real is left for the value operators to combine.
    if (a->is(K::Bool)) a->setReal(a->real);
    if (b->is(K::Bool)) b->setReal(b->real);
    if (a->is(K::Int32) && b->is(K::Int64)) a->setInt64(a->i32);
    if (b->is(K::Int32) && a->is(K::Int64)) b->setInt64(b->i32);
}

// Bools and reals both go through the `real` field and Real_TruncToInt64. Only the two integer
// kinds use their own fields.
int64_t AsInt64(const ScriptValue& v) {
    if (v.is(K::Int32)) return v.i32;
    if (v.is(K::Int64)) return v.i64;
    return Real_TruncToInt64(v.real);
}

// Only the integer kinds compare their own fields. Any other kind, including bool, is tested
// through `real`, so a false bool counts as zero.
bool IsZero(const ScriptValue& v) { return v.is(K::Int32) ? v.i32 == 0 : v.is(K::Int64) ? v.i64 == 0 : v.real == 0; }

// Classic two-operand computation into res (constructed). False after an error.
bool Classic(VMRun& run, uint32_t index, const char* name, ScriptValue a, ScriptValue b, ScriptValue* res) {
    // The left operand is checked first, so when both operands are bad the error names side 2.
    if (!IsNumber(a) && !a.is(K::String)) {
        IllegalKind(run, name, 2, a);
        return false;
    }
    if (!IsNumber(b) && !b.is(K::String)) {
        IllegalKind(run, name, 1, b);
        return false;
    }
    // Only add and mul have string rules of their own. Every other index leaves this switch and
    // goes down the common numeric path below.
    switch (index) {
        case 12:  // add
            if (a.is(K::String) && b.is(K::String)) {
                ScriptValue_Add(res, &a, &b);
                return true;
            }
            // A string on the left with a number on the right is rejected outright. Only string +
            // string or number + string reach a result.
            if (a.is(K::String)) {
                VM_Error(&run, "DoAdd :: Execution Error");
                return false;
            }
            // For a Real or Bool left, the string parses as a real and is truncated to int32
            // before it is added. For example, 1.5 + "2.7" adds the int32 2 to 1.5. For an integer
            // left, the string parses as int64 instead.
            if (b.is(K::String)) {
                const char* text = ScriptValue_Text(&b);
                bool failed = false;
                if (a.is(K::Real) || a.is(K::Bool)) {
                    const double d = StringConv_ToReal(text ? text : "", true, &failed);
                    // A failed parse breaks to the common path below. There StringAsReal meets the
                    // same unparsable string again and reports "Cannot operate on string type".
                    if (failed || run.ended) break;
                    // A Bool left is turned into a real holding the same field before it is added.
                    a.setReal(a.real);
                    *res = a;
                    ScriptValue_AddAssignInt(res, Real_TruncToInt32(d));
                    return true;
                }
                const int64_t n = StringConv_ToInt64(text ? text : "", true, &failed);
                if (failed || run.ended) break;
                ScriptValue right;
                right.setInt64(n);
                *res = a;
                ScriptValue_AddAssign(res, &right);
                return true;
            }
            Promote(&a, &b);
            ScriptValue_Add(res, &a, &b);
            return true;
        case 8:  // mul
            // A number times a string goes to ScriptValue_Multiply with the string still in place,
            // and only a Bool left is first made real. A string on the left, or a string on both
            // sides, is an error.
            if (IsNumber(a) && b.is(K::String)) {
                ScriptValue left = a;
                if (left.is(K::Bool)) left.setReal(left.real);
                ScriptValue_Multiply(res, &left, &b);
                return true;
            }
            if (a.is(K::String) || b.is(K::String)) {
                VM_Error(&run, "DoMul :: Execution Error");
                return false;
            }
            Promote(&a, &b);
            ScriptValue_Multiply(res, &a, &b);
            return true;
        default: break;
    }
    // Strings are turned into reals before any of the remaining operators, so "3" - 1 is computed
    // as 3.0 - 1.
    if (!StringAsReal(run, name, &a) || !StringAsReal(run, name, &b)) return false;
    // This is recorded before Promote because Promote turns bools into reals. The bitwise
    // operators use the flag to give a bool result for two bools.
    const bool bothBool = a.is(K::Bool) && b.is(K::Bool);
    Promote(&a, &b);
    const bool integers = IsInteger(a) && IsInteger(b);
    switch (index) {
        case 13: ScriptValue_Subtract(res, &a, &b); return true;
        case 9:  // div
            // A zero divisor is an error only when both operands are integers. A real divisor goes
            // to ScriptValue_Divide unchanged. The `break` leads to the divide-by-zero message at
            // the end.
            if (integers && IsZero(b)) break;
            ScriptValue_Divide(res, &a, &b);
            return true;
        case 11:  // mod
            if (integers && IsZero(b)) break;
            ScriptValue_Modulo(res, &a, &b);
            return true;
        case 10: {  // rem: the truncating quotient
            // Both sides are cut to int64 first, so a zero divisor fails for any kind. The result
            // kind follows the operands. For example, 7.9 rem 2 gives AsInt64 values 7 and 2, and
            // Int64_Div's result is then stored as a real.
            const int64_t l = AsInt64(a), r = AsInt64(b);
            if (r == 0) break;
            if (a.is(K::Int32) && b.is(K::Int32)) res->setInt32(Int32_Div(a.i32, b.i32));
            else if (integers) res->setInt64(Int64_Div(l, r));
            else res->setReal(static_cast<double>(Int64_Div(l, r)));
            return true;
        }
        case 14:
        case 15:
        case 16: {
            // As an example, true & false (both Bool) gives the bool false. Int32 6 & Int64 3 is
            // widened and gives Int64 2. Real 6.0 & 3 gives the real 2.0.
            const int64_t l = AsInt64(a), r = AsInt64(b);
            const int64_t v = index == 14 ? (l & r) : index == 15 ? (l | r) : (l ^ r);
            if (bothBool) res->setBool(v != 0);
            else if (a.is(K::Int32) && b.is(K::Int32)) res->setInt32(static_cast<int32_t>(v));
            else if (integers) res->setInt64(v);
            else res->setReal(static_cast<double>(v));
            return true;
        }
        case 19:
        case 20: {
            const int64_t count = AsInt64(b);
            const bool right = index == 20;
            // An Int32 left is shifted in 32 bits with the count masked to five bits. The shift is
            // done on an unsigned copy so that bits shifted out cannot overflow a signed value.
            // For example, 1 << 33 uses c = 1 and gives 2. The result stays Int32 only when the
            // count is also Int32.
            if (a.is(K::Int32)) {
                const uint32_t c = static_cast<uint32_t>(count) & 31u;
                const int32_t v = right ? (a.i32 >> c) : static_cast<int32_t>(static_cast<uint32_t>(a.i32) << c);
                if (b.is(K::Int32)) res->setInt32(v);
                else res->setReal(v);
                return true;
            }
            // Any other left is shifted in 64 bits with a six-bit count mask. For example, real
            // 5.0 >> 1 becomes AsInt64 5, shifted to 2, and since the operands are not both
            // integers the result is stored as the real 2.0.
            const uint32_t c = static_cast<uint32_t>(count) & 63u;
            const int64_t l = AsInt64(a);
            int64_t v = right ? (l >> c) : static_cast<int64_t>(static_cast<uint64_t>(l) << c);
            // Bit 0x80 of the instruction's second byte marks an unsigned right shift. After the
            // arithmetic shift, only the sign bit is cleared, whatever the count. For example, -8
            // >> 1 gives -4, which becomes a large positive value.
            if (right && (run.bytes[run.currentInstruction + 1] & 0x80)) v &= INT64_MAX;
            if (integers) res->setInt64(v);
            else res->setReal(static_cast<double>(v));
            return true;
        }
        // Indexes with no computation here, such as conv, neg and not, reach a generic execution
        // error.
        default:
            VM_Error(&run, "%s :: Execution Error", name);
            return false;
    }
    // Only div, mod and rem `break` to this point, each with a zero divisor. A run that has
    // already ended gets no second message.
    if (!run.ended) VM_Error(&run, "%s :: Divide by zero", name);
    return false;
}

// ECMAScript-mode failures are script exceptions a handler may catch: a
// missing operand a ReferenceError, a failed conversion a TypeError.
void ThrowReference(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message is formatted into 256 bytes, so longer text is truncated before it is thrown as a
// ReferenceError.
void ThrowReference(const char* format, ...) {
    char message[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    JS_ThrowReferenceError(message);
}

// Returns true when the caller must stop. kJSNotConvertible raises a TypeError with `message`. Any
// other status besides kJSDone is taken as an exception already pending and raises nothing new.
bool Throwing(int32_t status, const char* message) {
    if (status == kJSDone) return false;
    // Status 2: the conversion has thrown already.
    if (status == kJSNotConvertible) JS_ThrowTypeError(message);
    return true;
}

// ECMAScript modes of the two-operand instructions.
bool Ecma(VMRun& run, uint32_t index, uint32_t mode, const ScriptValue& a, const ScriptValue& b, ScriptValue* res) {
    // Unset marks an operand whose variable was not found. The left operand decides "before",
    // otherwise the message says "after".
    if (a.is(K::Unset) || b.is(K::Unset)) {
        // Each handler words a missing operand its own way.
        const bool left = a.is(K::Unset);
        const char* symbol = nullptr;
        switch (index) {
            case 12: symbol = mode == 1 ? "'+' operator" : "'+'"; break;
            case 13: symbol = "'-'"; break;
            case 14: symbol = "'&'"; break;
            case 15: symbol = "'|'"; break;
            case 16: symbol = "'^'"; break;
            case 19: symbol = "'<<'"; break;
            case 20: symbol = "'>>'"; break;
            default: break;
        }
        // Mul, div and mod have no symbol and always say "lhs variable", whichever side is
        // missing. For example, index 9 gives "could not find lhs variable on div".
        if (symbol) {
            ThrowReference("could not find variable %s %s", left ? "before" : "after", symbol);
        } else {
            ThrowReference("could not find lhs variable on %s",
                     index == 8 ? "multiply" : index == 9 ? "div" : "mod");
        }
        return false;
    }
    ScriptValue x, y;
    // Mode-1 add converts both operands to primitives with a Real hint, left first. A string on
    // either side then concatenates the two; otherwise the sum is numeric.
    if (index == 12 && mode == 1) {
        ScriptValue pa, pb;
        if (Throwing(F_JS_ToPrimitive(&pa, &a, K::Real),
                     "Could not convert left-hand-side of add operator to a primitive"))
            return false;
        // If the right conversion fails, `pa` already holds a converted value, so it is freed
        // before returning.
        if (Throwing(F_JS_ToPrimitive(&pb, &b, K::Real),
                     "Could not convert right-hand-side of add operator to a primitive")) {
            ScriptValue_Free(&pa);
            return false;
        }
        if (pa.is(K::String) || pb.is(K::String)) {
            // Both are set to undefined first because `&&` may skip the second ToString, and both
            // are freed regardless.
            ScriptValue sa, sb;
            sa.setUndefined();
            sb.setUndefined();
            const bool ok = F_JS_ToString(&sa, &pa) == kJSDone && F_JS_ToString(&sb, &pb) == kJSDone;
            if (ok) ScriptValue_Add(res, &sa, &sb);
            ScriptValue_Free(&sa);
            ScriptValue_Free(&sb);
            ScriptValue_Free(&pa);
            ScriptValue_Free(&pb);
            // A failed string conversion here is reported as a VM error, not as a script
            // exception.
            if (!ok) VM_Error(&run, "DoAdd :: Execution Error");
            return ok;
        }
        // Whichever side fails to become a number, the TypeError names the left-hand side.
        const bool ok = F_JS_ToNumber(&x, &pa) == kJSDone && F_JS_ToNumber(&y, &pb) == kJSDone;
        ScriptValue_Free(&pa);
        ScriptValue_Free(&pb);
        if (!ok) {
            JS_ThrowTypeError("Could not convert left-hand-side of add operator to a number");
            return false;
        }
        res->setReal(x.real + y.real);
        return true;
    }
    // Every index from 14 upward takes the 32-bit integer path, and its result is always pushed as
    // a real.
    const bool bitwise = index >= 14;
    if (bitwise) {
        // For an unsigned shift, the right side is converted with ToUint32 and the left is shifted
        // as unsigned. For example, -1 shifted by 28 gives 0xFFFFFFFF >> 28 = 15, so the result is
        // 15.0.
        const bool unsignedShift = index == 20 && (run.bytes[run.currentInstruction + 1] & 0x80);
        if (Throwing(F_JS_ToInt32(&x, &a), "Could not convert left-hand-side to a number")) return false;
        if (Throwing(unsignedShift ? F_JS_ToUint32(&y, &b) : F_JS_ToInt32(&y, &b),
                     "Could not convert right-hand-side to a number"))
            return false;
        const int32_t l = ScriptValue_ToInt32(&x);
        const int32_t r = ScriptValue_ToInt32(&y);
        // Only the low five bits of the count are used, so a count of 33 shifts by 1.
        const uint32_t c = static_cast<uint32_t>(r) & 31u;
        double v = 0;
        switch (index) {
            case 14: v = l & r; break;
            case 15: v = l | r; break;
            case 16: v = l ^ r; break;
            case 19: v = static_cast<int32_t>(static_cast<uint32_t>(l) << c); break;
            default: v = unsignedShift ? static_cast<double>(static_cast<uint32_t>(l) >> c) : (l >> c); break;
        }
        res->setReal(v);
        return true;
    }
    // The text names the operator, and add in modes other than 1 gets the " # 2" suffix. The left
    // conversion runs first, so a failing left stops before the right is converted.
    const char* what = index == 12 ? "add operator" : index == 13 ? "subtraction operator"
                       : index == 8  ? "'*' operator" : index == 9 ? "'/' operator" : "'%' operator";
    const char* suffix = index == 12 ? " # 2" : "";
    char message[128];
    std::snprintf(message, sizeof message, "Could not convert left-hand-side of %s to a number%s", what, suffix);
    if (Throwing(F_JS_ToNumber(&x, &a), message)) return false;
    std::snprintf(message, sizeof message, "Could not convert right-hand-side of %s to a number%s", what, suffix);
    if (Throwing(F_JS_ToNumber(&y, &b), message)) return false;
    // Division by zero follows IEEE reals here and raises no error. fmod keeps the dividend's
    // sign, so -7 % 3 gives -1.
    const double l = ScriptValue_ToReal(&x), r = ScriptValue_ToReal(&y);
    switch (index) {
        case 12: res->setReal(l + r); return true;
        case 13: res->setReal(l - r); return true;
        case 8: res->setReal(l * r); return true;
        case 9: res->setReal(l / r); return true;
        case 11: res->setReal(std::fmod(l, r)); return true;
        // Rem never reaches this function, so any index that lands here is one with no ECMAScript
        // form.
        default: VM_Error(&run, "%s :: Execution Error", HandlerName(index)); return false;
    }
}

// Replaces `consumed` entries by the result: a value when either declared
// type is v, else an entry of the result's own type.
void PushResult(VMRun& run, int32_t consumed, bool asValue, ScriptValue res) {
    // Operands are dropped before the room check. If there is no room, the result is freed and
    // nothing is pushed, but the operands are already gone.
    VM_Drop(run, consumed);
    if (!VM_Room(run, 1)) {
        ScriptValue_Free(&res);
        return;
    }
    if (asValue) {
        VM_PushValue(run, res);
        return;
    }
    // Without asValue, the result's kind picks a typed entry. A Bool is pushed from its `real`
    // field, and a String is pushed as an S entry that refers to the result's text.
    switch (res.kind()) {
        case K::Int32: VM_PushInt(run, res.i32); break;
        case K::Int64: VM_PushLong(run, res.i64); break;
        case K::Bool: VM_PushBool(run, res.real != 0); break;
        case K::String: VM_PushStringRef(run, res); break;
        case K::Real: VM_PushReal(run, res.real); break;
        default: VM_PushValue(run, res); break;
    }
}

// Drops the converted entry (none for a .u operand) and makes room for the
// result.
bool DropForResult(VMRun& run, int32_t width) {
    // A width of 0 drops nothing, so a .u operand's result is simply pushed on top.
    VM_Drop(run, width);
    return VM_Room(run, 1);
}

char* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The output is limited to 63 characters, then duplicated with String_Duplicate, so the caller
// receives a new heap string.
char* FormatText(const char* format, ...) {
    char buffer[64];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    return String_Duplicate(buffer);
}

// The text form of a value for conv to s.
void ToText(const ScriptValue& v, ScriptValue* out) {
    // A string is copied with ScriptValue_Copy. Any other value is appended as text into a growing
    // buffer. If nothing was written, a duplicated empty string is used, so `out` always adopts a
    // non-null text.
    if (v.is(K::String)) {
        ScriptValue_Copy(out, &v);
        return;
    }
    char* text = nullptr;
    int32_t capacity = 0;
    ScriptValue_AppendText(&text, &capacity, &v);
    out->setUndefined();
    ScriptValue_AdoptString(out, text ? text : String_Duplicate(""));
}

}  // namespace

void VM_DoBinary(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    // Instruction word layout: bits 24-28 hold the handler index, 20-23 the left type, 16-19 the
    // right type and 8-11 the mode. For example, a top byte of 0x0C selects index 12, DoAdd.
    const uint32_t index = (word >> 24) & 0x1F;
    const uint8_t right = (word >> 16) & 0xF;
    const uint8_t left = (word >> 20) & 0xF;
    const uint32_t mode = (word >> 8) & 0xF;
    const char* name = HandlerName(index);
    const int32_t rightWidth = EntryWidth(right);
    const int32_t consumed = rightWidth + EntryWidth(left);
    if (!VM_Need(run, consumed)) return;
    ScriptValue a, b;
    // The right operand is the top entry. The left sits rightWidth entries below it, so when the
    // right is .u the left is the top entry.
    if (!PeekValue(run, 0, right, &b) || !PeekValue(run, rightWidth, left, &a)) return;
    ScriptValue res;
    res.setUndefined();
    // Rem (index 10) always takes the classic path, even when the mode field is set.
    const bool ok = (mode != 0 && index != 10) ? Ecma(run, index, mode, a, b, &res) : Classic(run, index, name, a, b, &res);
    if (!ok) {
        // The generic message is added only when no specific error has ended the run and no script
        // exception is unwinding. The thrown exception is never overlaid by a VM error.
        if (!run.ended && !JS_IsUnwinding()) VM_Error(&run, "%s :: Execution Error", name);
        return;
    }
    // The result is a whole value if either side was declared .v or the mode is ECMAScript.
    // Otherwise it gets a typed entry of its own kind.
    PushResult(run, consumed, left == VMType::V || right == VMType::V || mode != 0, res);
}

void VM_DoNeg(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t type = (word >> 16) & 0xF;
    const uint32_t mode = (word >> 8) & 0xF;
    if (!VM_Need(run, EntryWidth(type))) return;
    ScriptValue v;
    if (!PeekValue(run, 0, type, &v)) return;
    ScriptValue res;
    // In ECMAScript mode, an Unset operand throws a ReferenceError. Otherwise the operand goes
    // through ToNumber, and the negated real is always pushed as a value.
    if (mode != 0) {
        ScriptValue n;
        if (v.is(K::Unset)) {
            JS_ThrowReferenceError("could not find lhs variable in unary-");
            return;
        }
        if (Throwing(F_JS_ToNumber(&n, &v), "Unary - could not convert expr to a number")) return;
        res.setReal(-ScriptValue_ToReal(&n));
        PushResult(run, EntryWidth(type), true, res);
        return;
    }
    // Classic neg parses strings as reals first and negates a bool as a real. Integers are negated
    // through Int32_Sub and Int64_Sub, subtracting from 0.
    if (v.is(K::String) && !StringAsReal(run, "DoNeg", &v)) return;
    switch (v.kind()) {
        case K::Real:
        case K::Bool: res.setReal(-v.real); break;
        case K::Int32: res.setInt32(Int32_Sub(0, v.i32)); break;
        case K::Int64: res.setInt64(Int64_Sub(0, v.i64)); break;
        default: IllegalKind(run, "DoNeg", 1, v); return;
    }
    // An F operand gets its result back as a float, so the entry keeps its type. Dropping 1
    // matches EntryWidth(F), and that freed slot holds the result.
    if (type == VMType::F) {
        VM_Drop(run, 1);
        VM_PushFloat(run, static_cast<float>(res.real));
        return;
    }
    PushResult(run, EntryWidth(type), type == VMType::V, res);
}

void VM_DoNot(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t type = (word >> 16) & 0xF;
    const uint32_t mode = (word >> 8) & 0xF;
    if (!VM_Need(run, EntryWidth(type))) return;
    ScriptValue v;
    if (!PeekValue(run, 0, type, &v)) return;
    ScriptValue res;
    // Mode 1 is a logical not using ECMAScript truthiness. Any other nonzero mode is a bitwise not
    // of ToInt32 pushed as a real; for example, ~5 gives -6.0.
    if (mode == 1) {
        if (v.is(K::Unset)) {
            JS_ThrowReferenceError("could not find lhs variable in logical not");
            return;
        }
        const bool b = JS_ToBoolean(&v);
        VM_Drop(run, EntryWidth(type));
        if (VM_Room(run, 1)) VM_PushBool(run, !b);
        return;
    }
    if (mode != 0) {
        ScriptValue n;
        if (v.is(K::Unset)) {
            JS_ThrowReferenceError("could not find lhs variable in binary not");
            return;
        }
        if (Throwing(F_JS_ToInt32(&n, &v), "Unary ~ could not convert expr to a number")) return;
        res.setReal(~ScriptValue_ToInt32(&n));
        PushResult(run, EntryWidth(type), true, res);
        return;
    }
    if (v.is(K::String) && !StringAsReal(run, "DoNot", &v)) return;
    switch (v.kind()) {
        // For a Bool the truth is flipped. A real becomes the bitwise complement of its
        // Real_TruncToInt64 value, stored as a real, so 5.0 gives -6.0.
        case K::Bool: res.setBool(v.real == 0); break;
        case K::Real: res.setReal(static_cast<double>(~Real_TruncToInt64(v.real))); break;
        case K::Int32: res.setInt32(~v.i32); break;
        case K::Int64: res.setInt64(~v.i64); break;
        default:
            // Strings that parse have already become reals, so only other kinds reach this error.
            VM_Error(&run, "DoNot :: %s", v.is(K::Array) ? "illegal array use" : "Malformed variable");
            return;
    }
    if (type == VMType::F) {
        VM_Drop(run, 1);
        VM_PushFloat(run, static_cast<float>(res.real));
        return;
    }
    PushResult(run, EntryWidth(type), type == VMType::V, res);
}

namespace {

// The object runtime's relational comparison x < y: 1 true, 0 false, -1
// undefined (a NaN took part), -2 an exception was thrown.
int32_t Relational(const ScriptValue& x, const ScriptValue& y, bool leftFirst) {
    // A status other than kJSDone means an exception is pending. An undefined result is the NaN
    // case, and otherwise a nonzero `real` means true.
    ScriptValue res;
    if (JS_Compare(&res, &x, &y, leftFirst) != kJSDone) return -2;
    if (res.is(K::Undefined)) return -1;
    return res.real != 0 ? 1 : 0;
}

}  // namespace

void VM_DoSet(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t right = (word >> 16) & 0xF;
    const uint8_t left = (word >> 20) & 0xF;
    // Kind 1 is <, 2 is <=, 3 is ==, 4 is !=, 5 is >= and 6 is >, all classic comparisons. 7-10
    // are ECMAScript relational comparisons, 11 is `in`, 12-13 are loose equality and 14-15 are
    // strict equality.
    const uint32_t kind = (word >> 8) & 0xF;
    const int32_t rightWidth = EntryWidth(right);
    const int32_t consumed = rightWidth + EntryWidth(left);
    if (!VM_Need(run, consumed)) return;
    ScriptValue a, b;
    if (!PeekValue(run, 0, right, &b) || !PeekValue(run, rightWidth, left, &a)) return;
    bool answer = false;
    // Ordering kinds require numbers or strings. The equality kinds 3 and 4 let any pair reach
    // ScriptValue_Compare.
    if (kind >= 1 && kind <= 6) {
        const bool equality = kind == 3 || kind == 4;
        if (!equality) {
            if (!IsNumber(a) && !a.is(K::String)) {
                VM_Error(&run, "DoSet :2: Malformed variable");
                return;
            }
            if (!IsNumber(b) && !b.is(K::String)) {
                VM_Error(&run, "DoSet :1: Malformed variable");
                return;
            }
        }
        // The comparison takes g_MathEpsilon as a tolerance. The run is checked afterwards because
        // the comparison itself can end it, and then nothing is pushed.
        const int32_t order = ScriptValue_Compare(&a, &b, true, g_MathEpsilon);
        if (run.ended) return;
        switch (kind) {
            case 1: answer = order < 0; break;
            case 2: answer = order <= 0; break;
            case 3: answer = order == 0; break;
            case 4: answer = order != 0; break;
            case 5: answer = order >= 0; break;
            default: answer = order > 0; break;
        }
    } else if (kind >= 7 && kind <= 10) {
        if (a.is(K::Unset) || b.is(K::Unset)) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return;
        }
        // a < b, a > b (b < a, b converted first), a <= b (not b < a), a >= b (not a < b).
        const bool swapped = kind == 8 || kind == 9;
        // For kind 9 (a <= b), Relational(b, a, false) is called. If it returns 1 (b < a), the
        // answer is false. An undefined result (-1, when NaN is involved) also gives false,
        // because only 0 counts. Kind 10 likewise gives false for NaN.
        const int32_t order = swapped ? Relational(b, a, false) : Relational(a, b, true);
        // An exception is pending; nothing is dropped or pushed, so the handler sees the operands
        // still in place.
        if (order == -2) return;
        answer = (kind == 7 || kind == 8) ? order == 1 : order == 0;
    } else if (kind == 11) {
        if (a.is(K::Unset) || b.is(K::Unset)) {
            ThrowReference("could not find variable %s 'in'", a.is(K::Unset) ? "before" : "after");
            return;
        }
        // The right side must be a non-null object. The left is turned into a property name with
        // ToString, and a null text answers false.
        if (!b.is(K::Object) || !b.obj) {
            JS_ThrowTypeError("right-hand side of in operator must be an object");
            return;
        }
        ScriptValue name;
        name.setUndefined();
        if (F_JS_ToString(&name, &a) != kJSDone) {
            JS_ThrowTypeError("could not convert left-hand side of in operator to a string");
            return;
        }
        const char* text = ScriptValue_Text(&name);
        answer = text && b.obj->HasProperty(text);
        ScriptValue_Free(&name);
    } else if (kind == 12 || kind == 13) {
        ScriptValue equal;
        // Kind 12 asks for equal and 13 for not equal. Unlike the other ECMAScript kinds, Unset
        // operands are not checked here. A failed JS_Equals leaves the stack as it was.
        if (JS_Equals(&equal, &a, &b) != kJSDone) return;
        answer = (equal.real != 0) == (kind == 12);
    } else if (kind == 14 || kind == 15) {
        if (a.is(K::Unset) || b.is(K::Unset)) {
            ThrowReference("could not find variable %s '==='/'!=='", a.is(K::Unset) ? "before" : "after");
            return;
        }
        answer = JS_StrictEquals(&a, &b) == (kind == 14);
    } else {
        VM_Error(&run, "DoSet :: Execution Error");
        return;
    }
    // Dropping only after an answer exists keeps every error return above from losing the
    // operands.
    VM_Drop(run, consumed);
    if (VM_Room(run, 1)) VM_PushBool(run, answer);
}

void VM_DoConv(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    // The mode bits choose the conversion. Bit 1 gives ECMAScript ToBoolean and is tested first.
    // Bit 2 gives ToNumber pushed as a value. With neither bit set, the conversion runs from
    // `from` to `to`.
    const uint8_t from = (word >> 16) & 0xF;
    const uint8_t to = (word >> 20) & 0xF;
    const uint32_t mode = (word >> 8) & 0xF;
    const int32_t width = EntryWidth(from);  // 0 for a .u operand
    if (!VM_Need(run, width)) return;
    ScriptValue v;
    if (!PeekValue(run, 0, from, &v)) return;
    if (mode & 1) {
        const bool b = JS_ToBoolean(&v);
        if (DropForResult(run, width)) VM_PushBool(run, b);
        return;
    }
    if (mode & 2) {
        ScriptValue n;
        if (v.is(K::Unset)) {
            JS_ThrowReferenceError("could not find lhs variable on conv");
            return;
        }
        if (Throwing(F_JS_ToNumber(&n, &v), "DoConv - could not convert expr to a number")) return;
        ScriptValue res;
        res.setReal(ScriptValue_ToReal(&n));
        PushResult(run, width, true, res);
        return;
    }
    // A conversion to the same type is a no-op, except .v to .v, which goes on to push a copied
    // value.
    if (from == to && to != VMType::V) return;  // nothing to do
    // Kinds no conversion accepts.
    if (v.is(K::Array) || v.is(K::Pointer) || v.is(K::Unset) ||
        ((v.is(K::Undefined) || v.is(K::Null)) && to != VMType::B && to != VMType::V && to != VMType::S)) {
        const char* what = v.is(K::Array)     ? "illegal array use"
                           : v.is(K::Pointer) ? "illegal pointer use"
                           : v.is(K::Unset)   ? "Could not find variable"
                                              : "illegal undefined/null use";
        // Arrays, pointers, undefined and null may still convert to .v. Unset always errors.
        // Undefined and null also reach the .b and .s cases.
        if (!(to == VMType::V && !v.is(K::Unset))) {
            VM_Error(&run, "DoConv :1: %s", what);
            return;
        }
    }
    // The text is non-null only for strings, and a string with null text reads as "".
    const char* text = v.is(K::String) ? (ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "") : nullptr;
    bool failed = false;
    ScriptValue res;
    res.setUndefined();
    switch (to) {
        case VMType::D:
        case VMType::F: {
            double d;
            // Only an F source goes through Real_TruncToInt64 before being widened back to a
            // double. Strings are parsed, and other sources use ScriptValue_ToReal.
            if (from == VMType::F) d = static_cast<double>(Real_TruncToInt64(v.real));
            else if (text) d = StringConv_ToReal(text, true, &failed);
            else d = ScriptValue_ToReal(&v);
            // A failed parse breaks to the generic error at the end, with the entry still on the
            // stack.
            if (failed || run.ended) break;
            if (!DropForResult(run, width)) return;
            if (to == VMType::D) VM_PushReal(run, d);
            else VM_PushFloat(run, static_cast<float>(d));
            return;
        }
        case VMType::I:
        case VMType::L: {
            int64_t n;
            // A .i target is narrowed from int64 by static_cast, so a value such as 2^32 + 5
            // becomes 5.
            if (text) n = StringConv_ToInt64(text, true, &failed);
            else if (v.is(K::Real)) n = Real_TruncToInt64(v.real);
            else if (v.is(K::Bool)) n = v.real != 0;
            else n = ScriptValue_ToInt64(&v);
            if (failed || run.ended) break;
            if (!DropForResult(run, width)) return;
            if (to == VMType::I) VM_PushInt(run, static_cast<int32_t>(n));
            else VM_PushLong(run, n);
            return;
        }
        case VMType::B: {
            bool b;
            // A string from a .v entry is true only if it is exactly "true". An .s string goes
            // through StringConv_ToBool, which can fail.
            if (text) {
                if (from == VMType::V) b = std::strcmp(text, "true") == 0;
                else b = StringConv_ToBool(text, true, &failed);
            } else if (v.is(K::Real)) {
                // NaN and anything above 0.5 count as true, so 0.5 is false and 0.6 is true.
                // Integers must be positive to be true, so -1 is false.
                b = std::isnan(v.real) || v.real > 0.5;
            } else if (v.is(K::Bool)) {
                b = v.real != 0;
            } else if (v.is(K::Int32)) {
                b = v.i32 > 0;
            } else if (v.is(K::Int64)) {
                b = v.i64 > 0;
            } else if (v.is(K::Undefined) || v.is(K::Null)) {
                b = false;
            } else {
                b = ScriptValue_ToBool(&v);
            }
            if (failed || run.ended) break;
            if (!DropForResult(run, width)) return;
            VM_PushBool(run, b);
            return;
        }
        case VMType::V:
            // An Int32 becomes a real. Values from .v or .s get their own copy through
            // ScriptValue_Copy, and other scalars are assigned as they are.
            if (v.is(K::Int32)) res.setReal(v.i32);
            else if (from == VMType::V || from == VMType::S) ScriptValue_Copy(&res, &v);
            else res = v;
            PushResult(run, width, true, res);
            return;
        case VMType::S: {
            switch (from) {
                case VMType::D:
                // "%g" keeps six significant digits, so 1234567.0 becomes "1.23457e+06". An F
                // source formats the float already widened into `real`.
                case VMType::F: res.setUndefined(); ScriptValue_AdoptString(&res, FormatText("%g", v.real)); break;
                case VMType::I: ScriptValue_AdoptString(&res, FormatText("%d", v.i32)); break;
                case VMType::L: ScriptValue_AdoptString(&res, FormatText("%lld", static_cast<long long>(v.i64))); break;
                case VMType::B: ScriptValue_MakeString(&res, v.real != 0 ? "true" : "false"); break;
                default: ToText(v, &res); break;
            }
            // The formatted string is freed if it cannot be pushed.
            if (!DropForResult(run, width)) {
                ScriptValue_Free(&res);
                return;
            }
            VM_PushStringRef(run, res);
            return;
        }
        default:
            VM_Error(&run, "DoConv :: Execution Error");
            return;
    }
    // Only failed string conversions for .d, .f, .i, .l and .b break to this point.
    if (!run.ended) VM_Error(&run, "DoConv :: Execution Error");
}

void VM_DoDup(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t type = (word >> 16) & 0xF;
    const uint32_t imm = word & 0xFFFF;
    // When bit 15 is clear and bits 8-14 are not all zero, the instruction swaps. `moved` is taken
    // from bits 4-7 and `past` from bits 0-3.
    if (!(imm & 0x8000) && (imm & 0x7F00) != 0) {
        // Swap mode: the top `moved` values go below the next `past` values.
        if (type != VMType::V) {
            // Declared types 0-6 other than .v raise a runtime error, and higher types are ignored
            // silently.
            if (type <= 6) Error_Runtime("Argument type %d currently unhandled by DoDup swap mode", type);
            return;
        }
        const int32_t moved = (imm >> 4) & 0xF;
        const int32_t past = imm & 0xF;
        if (!VM_Need(run, moved + past)) return;
        for (int32_t i = 0; i < moved + past; ++i)
            if (!VM_CheckEntry(run, i, VMType::V)) return;
        // With `moved` at most 15, `held` always fits. Whole slots are moved raw, and every tag
        // involved is .v, so tags need no change. For example, moved 1 and past 2 turn a top-first
        // x, y, z into y, z, x.
        ScriptValue held[16];
        std::memcpy(held, &run.values[run.sp], sizeof(ScriptValue) * static_cast<size_t>(moved));
        std::memmove(&run.values[run.sp], &run.values[run.sp + moved], sizeof(ScriptValue) * static_cast<size_t>(past));
        std::memcpy(&run.values[run.sp + past], held, sizeof(ScriptValue) * static_cast<size_t>(moved));
        return;
    }
    if (type >= 8) return;
    int32_t first, count;
    // With bit 15 set, the entry at depth imm & 0x7FFF is copied once. Otherwise the top (imm &
    // 0x7FFF) + 1 entries are copied, so imm 1 duplicates the top two.
    if (imm & 0x8000) {
        first = static_cast<int32_t>(imm & 0x7FFF);
        count = 1;
    } else {
        first = 0;
        count = static_cast<int32_t>(imm & 0x7FFF) + 1;
    }
    if (!VM_Need(run, first + count) || !VM_Room(run, count)) return;
    for (int32_t i = 0; i < count; ++i)
        if (!VM_CheckEntry(run, first + i, type)) return;
    // Copies keep their order: the deepest copied entry is pushed first.
    const int32_t from = run.sp + first;
    // The stack grows toward lower indexes. `from` is taken before sp moves, so the source indexes
    // stay valid while the new slots are filled.
    run.sp -= count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t src = from + i;
        const int32_t dst = run.sp + i;
        const uint8_t tag = run.tags[src];
        // .v entries are copied with ScriptValue_Copy. .s entries get a new string built from
        // their text, and scalars are copied as they are. Each copy also takes its source's tag.
        if (tag == VMType::V) {
            ScriptValue_Copy(&run.values[dst], &run.values[src]);
        } else if (tag == VMType::S) {
            const char* text = ScriptValue_Text(&run.values[src]);
            run.values[dst].setUndefined();
            ScriptValue_MakeString(&run.values[dst], text ? text : "");
        } else {
            run.values[dst] = run.values[src];
        }
        run.tags[dst] = tag;
    }
}
