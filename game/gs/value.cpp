/*
 * Implements the value.h types by handing each operation to the engine's script-value routines.
 * Arithmetic builds its result in a fresh undefined Val. Bitwise operators and div go through
 * 64-bit integers and give reals. Comparisons call the engine's compare with g_MathEpsilon.
 * ElementRef compound assignments read the element, compute a new Val and write it back through
 * the copy-on-write element set.
 */
#include "game/gs/value.h"

#include <cmath>

#include "engine/script/argument_getters.h"
#include "engine/script/ref_array.h"
#include "engine/script/value_compare.h"
#include "engine/script/value_number.h"
#include "game/gs/frame.h"

namespace gs {

Real::Real(const Val& v) : value_(ScriptValue_ToReal(v.raw())) {}

int32_t Real::Compare(Real a, Real b) {
    double d = a.value_ - b.value_;
    // Two infinities of the same sign subtract to NaN, so their difference is taken as 0 and they
    // compare equal. Any other NaN difference fails both tests below and gives 1.
    if (std::isnan(d) && std::isinf(a.value_) && std::isinf(b.value_)) d = 0.0;
    // A difference within the epsilon counts as equal, so 0.1+0.2 compares equal to 0.3.
    if (std::fabs(d) <= g_MathEpsilon) return 0;
    return d < 0.0 ? -1 : 1;
}

Index::Index(const Val& v) : packed(ScriptValue_ToInt32(v.raw())) {}
Index::Index(Real r) : packed(Real_TruncToInt32(r.value())) {}
Index::Index(const VarRef& r) : Index(r.get()) {}

Index Element2D(const Index& row, const Index& column) { return Index::Of(ArrayIndex_Pack(row.packed, column.packed)); }

Val::Val(const char* text) {
    v_.setUndefined();
    // A null pointer becomes the empty string rather than reaching the engine.
    ScriptValue_MakeString(&v_, text ? text : "");
}

Val& Val::operator=(const Val& o) {
    // kNoArrayIndex makes the element setter replace the whole value instead of one element.
    ScriptValue_SetElement(&v_, &o.v_, kNoArrayIndex);
    return *this;
}

Val& Val::operator=(Val&& o) {
    // Without this guard a self-move would copy onto itself and then release, leaving the value
    // undefined.
    if (this == &o) return *this;
    *this = static_cast<const Val&>(o);
    // The source is released only after the copy, so any shared array keeps its count and owner
    // rules.
    o.Release();
    return *this;
}

Val Val::CopyOf(const ScriptValue* v) {
    Val out;
    ScriptValue_Copy(&out.v_, v);
    return out;
}

Val::operator bool() const { return ScriptValue_ToBool(&v_); }

Val Val::operator[](const Index& i) const {
    // The engine's index routine takes a non-const pointer. The element it returns is copied, so
    // the caller holds its own counted reference.
    return CopyOf(ScriptValue_Index(const_cast<ScriptValue*>(&v_), i.packed));
}

ElementRef Val::at(const Index& i) { return ElementRef(this, i.packed); }
ElementRef Val::at(const Index& row, const Index& column) { return ElementRef(this, Element2D(row, column).packed); }

Val& Val::operator+=(const Val& b) {
    ScriptValue_AddAssign(&v_, &b.v_);
    return *this;
}
Val& Val::operator-=(const Val& b) {
    ScriptValue_SubtractAssign(&v_, &b.v_);
    return *this;
}
Val& Val::operator*=(const Val& b) {
    ScriptValue_MultiplyAssign(&v_, &b.v_);
    return *this;
}
Val& Val::operator/=(const Val& b) {
    ScriptValue_DivideAssign(&v_, &b.v_);
    return *this;
}
Val& Val::operator%=(const Val& b) {
    ScriptValue_ModuloAssign(&v_, &b.v_);
    return *this;
}
Val& Val::operator++() {
    ScriptValue_AddAssignInt(&v_, 1);
    return *this;
}
Val& Val::operator--() {
    ScriptValue_AddAssignInt(&v_, -1);
    return *this;
}

ElementRef& ElementRef::operator=(const Val& x) {
    ScriptValue_SetElement(array_->raw(), x.raw(), packed_);
    return *this;
}

Val ElementRef::get() const { return (*array_)[Index::Of(packed_)]; }

// The sum is computed on a copy and then written with operator=, so the write goes through
// copy-on-write.
ElementRef& ElementRef::operator+=(const Val& x) { return *this = get() + x; }
ElementRef& ElementRef::operator-=(const Val& x) { return *this = get() - x; }
ElementRef& ElementRef::operator*=(const Val& x) { return *this = get() * x; }
ElementRef& ElementRef::operator/=(const Val& x) { return *this = get() / x; }

namespace {

using BinaryOp = ScriptValue* (*)(ScriptValue*, const ScriptValue*, const ScriptValue*);

// dst of the two-operand forms is constructed by them: an undefined Val's
// storage holds nothing to release.
Val Apply(BinaryOp op, const Val& a, const Val& b) {
    // out starts undefined, so the operator writes into storage that holds nothing to release.
    Val out;
    op(out.raw(), a.raw(), b.raw());
    return out;
}

int64_t Int(const Val& v) { return ScriptValue_ToInt64(v.raw()); }

Val FromInt(int64_t n) { return Val(static_cast<double>(n)); }

}  // namespace

Val operator+(const Val& a, const Val& b) { return Apply(ScriptValue_Add, a, b); }
Val operator-(const Val& a, const Val& b) { return Apply(ScriptValue_Subtract, a, b); }
Val operator*(const Val& a, const Val& b) { return Apply(ScriptValue_Multiply, a, b); }
Val operator/(const Val& a, const Val& b) { return Apply(ScriptValue_Divide, a, b); }
Val operator%(const Val& a, const Val& b) { return Apply(ScriptValue_Modulo, a, b); }
// The operand goes through the engine's real conversion, with its messages for non-numbers.
Val operator-(const Val& a) { return Val(-ScriptValue_ToReal(a.raw())); }

Val operator&(const Val& a, const Val& b) { return FromInt(Int(a) & Int(b)); }
Val operator|(const Val& a, const Val& b) { return FromInt(Int(a) | Int(b)); }
Val operator^(const Val& a, const Val& b) { return FromInt(Int(a) ^ Int(b)); }
Val operator<<(const Val& a, const Val& b) {
    // The shift count is masked to 0..63 (1 << 65 shifts by 1, giving 2). The shift is done
    // unsigned, so bits moved past the top are simply lost.
    return FromInt(static_cast<int64_t>(static_cast<uint64_t>(Int(a)) << (Int(b) & 63)));
}
Val operator>>(const Val& a, const Val& b) { return FromInt(Int(a) >> (Int(b) & 63)); }

Val div(const Val& a, const Val& b) {
    // The real quotient is truncated toward zero: -7 div 2 is -3.5, which becomes -3.
    const double quotient = ScriptValue_ToReal(a.raw()) / ScriptValue_ToReal(b.raw());
    return FromInt(Real_TruncToInt64(quotient));
}

// The false flag selects the equality form of the engine compare. The ordering operators below
// pass true.
bool operator==(const Val& a, const Val& b) { return ScriptValue_Compare(a.raw(), b.raw(), false, g_MathEpsilon) == 0; }
bool operator!=(const Val& a, const Val& b) { return !(a == b); }
bool operator<(const Val& a, const Val& b) { return ScriptValue_Compare(a.raw(), b.raw(), true, g_MathEpsilon) < 0; }
bool operator<=(const Val& a, const Val& b) { return ScriptValue_Compare(a.raw(), b.raw(), true, g_MathEpsilon) <= 0; }
bool operator>(const Val& a, const Val& b) { return ScriptValue_Compare(a.raw(), b.raw(), true, g_MathEpsilon) > 0; }
bool operator>=(const Val& a, const Val& b) { return ScriptValue_Compare(a.raw(), b.raw(), true, g_MathEpsilon) >= 0; }

}  // namespace gs
