// Script values for compiled game code: gs::Val owns one engine value and
// follows the engine's rules for copying, releasing, operators and arrays;
// gs::Real is a number temporary that compares as scripts compare.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/script/script_value.h"

namespace gs {

// Arithmetic C++ types and unscoped or scoped enumerations (resource
// constants) that become script reals; bool is left out on purpose: a truth
// value is stored with gs::b.
template <typename N>
concept Number = (std::is_arithmetic_v<N> && !std::is_same_v<N, bool>) || std::is_enum_v<N>;

class Val;
class VarRef;

// A double that follows script rules: == within the math epsilon, < and >
// only beyond it, and a truth value above 0.5. It becomes a real Val.
class Real {
public:
    constexpr Real() = default;
    template <Number N>
    constexpr Real(N n) : value_(static_cast<double>(n)) {}
    // The engine's conversion of a value to a real (its messages on refusal).
    explicit Real(const Val& v);

    constexpr double value() const { return value_; }
    // Neither a NaN nor an infinity.
    bool finite() const { return std::isfinite(value_); }
    constexpr explicit operator bool() const { return value_ > 0.5; }

    constexpr Real operator-() const { return Real(-value_); }
    constexpr Real& operator+=(Real o) { value_ += o.value_; return *this; }
    constexpr Real& operator-=(Real o) { value_ -= o.value_; return *this; }
    constexpr Real& operator*=(Real o) { value_ *= o.value_; return *this; }
    constexpr Real& operator/=(Real o) { value_ /= o.value_; return *this; }

    friend constexpr Real operator+(Real a, Real b) { return Real(a.value_ + b.value_); }
    friend constexpr Real operator-(Real a, Real b) { return Real(a.value_ - b.value_); }
    friend constexpr Real operator*(Real a, Real b) { return Real(a.value_ * b.value_); }
    friend constexpr Real operator/(Real a, Real b) { return Real(a.value_ / b.value_); }
    template <Number N> friend constexpr Real operator+(Real a, N b) { return a + Real(b); }
    template <Number N> friend constexpr Real operator-(Real a, N b) { return a - Real(b); }
    template <Number N> friend constexpr Real operator*(Real a, N b) { return a * Real(b); }
    template <Number N> friend constexpr Real operator/(Real a, N b) { return a / Real(b); }
    template <Number N> friend constexpr Real operator+(N a, Real b) { return Real(a) + b; }
    template <Number N> friend constexpr Real operator-(N a, Real b) { return Real(a) - b; }
    template <Number N> friend constexpr Real operator*(N a, Real b) { return Real(a) * b; }
    template <Number N> friend constexpr Real operator/(N a, Real b) { return Real(a) / b; }

    // -1, 0 or 1 as the engine compares two reals (a NaN difference gives 1).
    static int32_t Compare(Real a, Real b);

    friend bool operator==(Real a, Real b) { return Compare(a, b) == 0; }
    friend bool operator!=(Real a, Real b) { return Compare(a, b) != 0; }
    friend bool operator<(Real a, Real b) { return Compare(a, b) < 0; }
    friend bool operator<=(Real a, Real b) { return Compare(a, b) <= 0; }
    friend bool operator>(Real a, Real b) { return Compare(a, b) > 0; }
    friend bool operator>=(Real a, Real b) { return Compare(a, b) >= 0; }
    template <Number N> friend bool operator==(Real a, N b) { return a == Real(b); }
    template <Number N> friend bool operator!=(Real a, N b) { return a != Real(b); }
    template <Number N> friend bool operator<(Real a, N b) { return a < Real(b); }
    template <Number N> friend bool operator<=(Real a, N b) { return a <= Real(b); }
    template <Number N> friend bool operator>(Real a, N b) { return a > Real(b); }
    template <Number N> friend bool operator>=(Real a, N b) { return a >= Real(b); }
    template <Number N> friend bool operator==(N a, Real b) { return Real(a) == b; }
    template <Number N> friend bool operator!=(N a, Real b) { return Real(a) != b; }
    template <Number N> friend bool operator<(N a, Real b) { return Real(a) < b; }
    template <Number N> friend bool operator<=(N a, Real b) { return Real(a) <= b; }
    template <Number N> friend bool operator>(N a, Real b) { return Real(a) > b; }
    template <Number N> friend bool operator>=(N a, Real b) { return Real(a) >= b; }

private:
    double value_ = 0.0;
};

// An array index: a whole number, or a value converted as the engine
// converts an index (to a 32-bit integer). Two-dimensional elements pack
// their row and column.
struct Index {
    int32_t packed;
    template <Number N>
    Index(N n) : packed(static_cast<int32_t>(n)) {}
    Index(const Val& v);
    Index(Real r);
    Index(const VarRef& r);
    static Index Of(int32_t packed) {
        Index i(0);
        i.packed = packed;
        return i;
    }
};
// The packed index of [row][column].
Index Element2D(const Index& row, const Index& column);

class ElementRef;

// Owns one engine value. A default Val is undefined. Copying is the engine's
// copy (strings and arrays shared and counted), the destructor the engine's
// release. A move is a copy followed by a release, never a bitwise move: an
// array's owner is the address of the value that holds it, and writes
// through the owner change the shared block in place while any other holder
// first takes its own copy.
class Val {
public:
    Val() { v_.setUndefined(); }
    template <Number N>
    Val(N n) {
        v_.setReal(static_cast<double>(n));
    }
    Val(Real r) { v_.setReal(r.value()); }
    Val(const char* text);
    Val(bool) = delete;  // store truth values with gs::b
    Val(const Val& o) { ScriptValue_Copy(&v_, &o.v_); }
    Val(Val&& o) : Val(static_cast<const Val&>(o)) { o.Release(); }
    ~Val() { Release(); }
    // The engine's assignment: the new content is copied in, then the old
    // content released.
    Val& operator=(const Val& o);
    Val& operator=(Val&& o);

    // A copy of an engine value.
    static Val CopyOf(const ScriptValue* v);

    // Truth as scripts test it: a real above 0.5, an integer above 0,
    // undefined false; other kinds the engine's conversion (and its message).
    explicit operator bool() const;
    // The engine's conversion to a real.
    Real num() const { return Real(*this); }
    // The text of a string value, null for any other kind.
    const char* text() const { return ScriptValue_Text(&v_); }

    // An element read through the engine's index routine (its messages for a
    // value that is no array and for an index outside it; undefined then).
    Val operator[](const Index& i) const;
    Val operator()(const Index& row, const Index& column) const { return (*this)[Element2D(row, column)]; }
    // An element for writing: copy-on-write element access; writing to a
    // value that is no array makes it a new array.
    ElementRef at(const Index& i);
    ElementRef at(const Index& row, const Index& column);

    Val& operator+=(const Val& b);
    Val& operator-=(const Val& b);
    Val& operator*=(const Val& b);
    Val& operator/=(const Val& b);
    Val& operator%=(const Val& b);
    Val& operator++();
    Val& operator--();

    // The held engine value, for the helper layer and tests (game code never
    // touches it).
    const ScriptValue* raw() const { return &v_; }
    ScriptValue* raw() { return &v_; }

private:
    void Release() {
        if (v_.needsFree()) ScriptValue_Free(&v_);
        v_.setUndefined();
    }

    ScriptValue v_;
};

static_assert(sizeof(Val) == sizeof(ScriptValue));

// A comparison result to be stored: the real 1 or 0.
inline Val b(bool truth) { return Val(truth ? 1 : 0); }

// One element of a Val array, for writing (and reading back).
class ElementRef {
public:
    ElementRef(Val* array, int32_t packed) : array_(array), packed_(packed) {}
    ElementRef& operator=(const Val& x);
    ElementRef& operator=(const ElementRef& x) { return *this = x.get(); }
    operator Val() const { return get(); }
    Val get() const;
    explicit operator bool() const { return static_cast<bool>(get()); }
    ElementRef& operator+=(const Val& x);
    ElementRef& operator-=(const Val& x);
    ElementRef& operator*=(const Val& x);
    ElementRef& operator/=(const Val& x);

private:
    Val* array_;
    int32_t packed_;
};

// The engine's value operators; a type error is the engine's message.
Val operator+(const Val& a, const Val& b);
Val operator-(const Val& a, const Val& b);
Val operator*(const Val& a, const Val& b);
Val operator/(const Val& a, const Val& b);
Val operator%(const Val& a, const Val& b);
// Negation: the value as a real, negated.
Val operator-(const Val& a);
// The bitwise operators take both sides as 64-bit integers and give a real.
Val operator&(const Val& a, const Val& b);
Val operator|(const Val& a, const Val& b);
Val operator^(const Val& a, const Val& b);
Val operator<<(const Val& a, const Val& b);
Val operator>>(const Val& a, const Val& b);
// Whole-number division (div): the quotient truncated toward zero.
Val div(const Val& a, const Val& b);

// The engine's comparison with the math epsilon; == and != never report a
// string that is no number, the orderings do.
bool operator==(const Val& a, const Val& b);
bool operator!=(const Val& a, const Val& b);
bool operator<(const Val& a, const Val& b);
bool operator<=(const Val& a, const Val& b);
bool operator>(const Val& a, const Val& b);
bool operator>=(const Val& a, const Val& b);

}  // namespace gs
