/*
 * Implements the frame that compiled game code runs in and the variable access built on it. A
 * Frame pushes a stack-trace record and refers to the caller's self and other object pointers; in
 * script form it also holds the result slot and arguments. VarRef reads and writes one self, other
 * or global variable, optionally an array element, and reports refused accesses as runtime errors.
 * TargetRef reaches variables by instance target, delegating self and other to VarRef. With runs a
 * with-block by letting the engine's iterator rewrite the frame's self and other pointers.
 */
#include "game/gs/frame.h"

#include "engine/instance/instance_iterator.h"
#include "engine/instance/variable_access.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/variable_names.h"

namespace gs {

// Null means no observer; DirectCall and CallBuiltin check it before every report.
CallObserver* g_CallObserver = nullptr;

void SetCallObserver(CallObserver* observer) { g_CallObserver = observer; }

namespace {

// The target number that global references carry and that error messages print.
constexpr int32_t kTargetGlobal = -5;

// A read the engine refused: the message the engine's checked read gives.
void ReportFailedRead(int32_t target, int32_t id, int32_t index) {
    // The flag is cleared right before each access, so a set flag means this access's array index
    // was out of range, and the row and column details belong to it.
    if (g_ArrayIndexError.failed) {
        Error_Runtime("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", g_ArrayIndexError.row,
                      g_ArrayIndexError.column, g_ArrayIndexError.rowCount, g_ArrayIndexError.rowLength, target, id,
                      id, index);
        return;
    }
    // Without an index failure, the read was refused for another reason and gets the plain
    // message.
    Error_Runtime("Variable Get %d (%d, %d)", target, id, index);
}

// A write the element access refused (a negative index).
void ReportFailedWrite(int32_t target, int32_t id, int32_t index) {
    // A refused write with no index failure is silent.
    if (!g_ArrayIndexError.failed) return;
    Error_Runtime("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", g_ArrayIndexError.row,
                  g_ArrayIndexError.column, g_ArrayIndexError.rowCount, g_ArrayIndexError.rowLength, target, id, id,
                  index);
}

// User variable ids follow the builtin range: slot 3 becomes kUserVariableBase + 3.
int32_t GameVarId(GameVar v) { return kUserVariableBase + v.slot; }

}  // namespace

Target::Target(const Val& v) : id(ScriptValue_ToInt32(v.raw())) {}
Target::Target(const VarRef& r) : Target(r.get()) {}

// ---------------------------------------------------------------------------
// Variables

bool VarRef::IsBuiltin() const { return id_ >= 0 && id_ < kBuiltinVariableLimit; }
// A builtin's index goes straight to the engine in ReadWhole, while a user variable's element is
// taken by reading the whole value and indexing it in get.
bool VarRef::IsElement() const { return !IsBuiltin() && index_ != kNoArrayIndex; }

Val VarRef::ReadWhole() const {
    // One named result on every path, so the engine reads straight into the
    // caller's value (no copy and release of it on the way out).
    Val out;
    const int32_t index = IsBuiltin() ? index_ : kNoArrayIndex;
    // Cleared first so a stale failure from an earlier access is not reported as this one.
    g_ArrayIndexError.failed = false;
    const bool read = global_ ? Variable_GetGlobal(id_, index, out.raw()) : Variable_GetValue(object_, id_, index, out.raw());
    if (!read) {
        ReportFailedRead(target_, id_, index);
        // After the error, a failed read yields an undefined value rather than whatever the engine
        // left in out.
        out = Val();
    }
    return out;
}

Val VarRef::get() const {
    if (!IsElement()) return ReadWhole();
    return ReadWhole()[Index::Of(index_)];
}

void VarRef::Write(const Val& x) const {
    g_ArrayIndexError.failed = false;
    if (global_) {
        Variable_SetGlobal(id_, index_, x.raw());
    } else {
        // Compiled code ignores the answer: a read-only built-in stays as it is.
        Variable_SetValue(object_, id_, index_, x.raw());
    }
    // Only element writes check the flag; a whole-variable write that the engine refuses is not
    // reported.
    if (IsElement()) ReportFailedWrite(target_, id_, index_);
}

VarRef& VarRef::operator=(const Val& x) {
    Write(x);
    return *this;
}

VarRef& VarRef::operator+=(const Val& x) {
    // The compound operators read, change and write back as separate accesses; a refused read has
    // already been reported and continues with an undefined value.
    Val v = get();
    v += x;
    Write(v);
    return *this;
}
VarRef& VarRef::operator-=(const Val& x) {
    Val v = get();
    v -= x;
    Write(v);
    return *this;
}
VarRef& VarRef::operator*=(const Val& x) {
    Val v = get();
    v *= x;
    Write(v);
    return *this;
}
VarRef& VarRef::operator/=(const Val& x) {
    Val v = get();
    v /= x;
    Write(v);
    return *this;
}
VarRef& VarRef::operator%=(const Val& x) {
    Val v = get();
    v %= x;
    Write(v);
    return *this;
}
VarRef& VarRef::operator++() {
    Val v = get();
    ++v;
    Write(v);
    return *this;
}
VarRef& VarRef::operator--() {
    Val v = get();
    --v;
    Write(v);
    return *this;
}

// Keeps the object, target and scope and replaces only the packed index.
VarRef VarRef::at(const Index& i) const { return VarRef(object_, target_, id_, i.packed, global_); }
// Row and column are packed into one index by Element2D.
VarRef VarRef::at(const Index& row, const Index& column) const { return at(Element2D(row, column)); }

// ---------------------------------------------------------------------------
// The frame

Frame::Frame(const char* name, int32_t line, DVObjectBase*& self, DVObjectBase*& other) : self_(self), other_(other) {
    // Code-form frames have no result slot, and arg() rejects every index because args_ stays
    // null.
    StackTrace_Push(&record_, name, line);
}

Frame::Frame(const char* name, int32_t line, DVObjectBase*& self, DVObjectBase*& other, ScriptValue* result,
             int32_t argc, ScriptValue** args)
    : self_(self), other_(other), result_(result), argc_(argc < 0 ? 0 : argc), args_(args) {
    StackTrace_Push(&record_, name, line);
    if (result_) {
        // The result starts as real 0, so a script that never calls ret returns 0.
        ScriptValue_Clear(result_);
        result_->setReal(0.0);
    }
}

VarRef Frame::Of(DVObjectBase* object, int32_t target, int32_t id, int32_t index, const Loc& loc) {
    // The location is recorded before the reference exists, so an error raised by the access
    // points at this call site.
    SetLine(loc);
    return VarRef(object, target, id, index, false);
}

VarRef Frame::me(GameVar v, Loc loc) { return Of(self_, kTargetSelf, GameVarId(v), kNoArrayIndex, loc); }
VarRef Frame::me(BuiltinVar v, Loc loc) { return Of(self_, kTargetSelf, v.ref->id, kNoArrayIndex, loc); }
VarRef Frame::me(BuiltinVar v, const Index& i, Loc loc) { return Of(self_, kTargetSelf, v.ref->id, i.packed, loc); }
VarRef Frame::oth(GameVar v, Loc loc) { return Of(other_, kTargetOther, GameVarId(v), kNoArrayIndex, loc); }
VarRef Frame::oth(BuiltinVar v, Loc loc) { return Of(other_, kTargetOther, v.ref->id, kNoArrayIndex, loc); }
VarRef Frame::oth(BuiltinVar v, const Index& i, Loc loc) { return Of(other_, kTargetOther, v.ref->id, i.packed, loc); }

VarRef Frame::g(GameVar v, Loc loc) {
    SetLine(loc);
    // Global references carry no object; the global flag routes reads and writes to the global
    // variable routines.
    return VarRef(nullptr, kTargetGlobal, GameVarId(v), kNoArrayIndex, true);
}

TargetRef Frame::on(Target t, Loc loc) {
    SetLine(loc);
    return TargetRef(*this, t.id);
}

With Frame::with(Target t, Loc loc) {
    SetLine(loc);
    return With(*this, t.id);
}

Val Frame::arg(int32_t i, Loc loc) {
    SetLine(loc);
    // With argc 2, arg(2) raises the error and yields an undefined value.
    if (i < 0 || i >= argc_ || args_ == nullptr) {
        Error_Runtime("referencing argument index out of range %d", i);
        return Val();
    }
    return Val::CopyOf(args_[i]);
}

void Frame::ret(const Val& v, Loc loc) {
    SetLine(loc);
    // Writes into the caller's slot as a whole value; in code form there is no slot and nothing
    // happens.
    if (result_) ScriptValue_SetElement(result_, v.raw(), kNoArrayIndex);
}

Val Frame::CallBuiltin(Builtin b, int32_t argc, const ScriptValue* const* args) {
    if (g_CallObserver) g_CallObserver->OnBuiltinCall(b.ref->name, argc, args);
    Val result;
    // Builtins are called by engine index with this frame's current self and other, which a
    // with-block may have rewritten.
    Function_CallByIndex(self_, other_, result.raw(), argc, b.ref->id, const_cast<ScriptValue**>(args));
    return result;
}

Val Frame::CallScript(CompiledScriptFunction fn, int32_t argc, const ScriptValue* const* args) {
    Val result;
    // Scripts are called directly, receiving the frame's current self and other.
    fn(self_, other_, result.raw(), argc, const_cast<ScriptValue**>(args));
    return result;
}

// ---------------------------------------------------------------------------
// Targets

namespace {

bool IsSelf(int32_t target) { return target == kTargetSelf; }
bool IsOther(int32_t target) { return target == kTargetOther; }

}  // namespace

Val TargetRef::get(GameVar v) const { return get(v, Index::Of(kNoArrayIndex)); }

Val TargetRef::get(GameVar v, const Index& element) const {
    // Self and other go through VarRef, so they get the same error reporting as me and oth.
    if (IsSelf(target_)) return VarRef(frame_.self_, kTargetSelf, GameVarId(v), element.packed, false).get();
    if (IsOther(target_)) return VarRef(frame_.other_, kTargetOther, GameVarId(v), element.packed, false).get();
    Val whole;
    // For any other target, a refused read returns 0 without an error, unlike the undefined value
    // from VarRef.
    if (!Variable_GetUserOnTarget(target_, v.slot, kNoArrayIndex, whole.raw())) return Val(0);
    if (element.packed == kNoArrayIndex) return whole;
    return whole[element];
}

Val TargetRef::get(BuiltinVar v) const { return get(v, Index::Of(kNoArrayIndex)); }

Val TargetRef::get(BuiltinVar v, const Index& i) const {
    if (IsSelf(target_)) return VarRef(frame_.self_, kTargetSelf, v.ref->id, i.packed, false).get();
    if (IsOther(target_)) return VarRef(frame_.other_, kTargetOther, v.ref->id, i.packed, false).get();
    Val out;
    // The checked read reports its own errors; an unset answer becomes an undefined value.
    Variable_GetOnTargetChecked(target_, v.ref->id, i.packed, out.raw());
    if (out.raw()->is(ValueKind::Unset)) return Val();
    return out;
}

void TargetRef::set(GameVar v, const Val& x) const { set(v, Index::Of(kNoArrayIndex), x); }

void TargetRef::set(GameVar v, const Index& element, const Val& x) const {
    if (IsSelf(target_)) {
        VarRef(frame_.self_, kTargetSelf, GameVarId(v), element.packed, false) = x;
    } else if (IsOther(target_)) {
        VarRef(frame_.other_, kTargetOther, GameVarId(v), element.packed, false) = x;
    } else {
        // For other targets the packed element goes to the engine unchanged, with no failure check
        // here.
        Variable_SetUserOnTarget(target_, v.slot, element.packed, x.raw());
    }
}

void TargetRef::set(BuiltinVar v, const Val& x) const { set(v, Index::Of(kNoArrayIndex), x); }

void TargetRef::set(BuiltinVar v, const Index& i, const Val& x) const {
    if (IsSelf(target_)) {
        VarRef(frame_.self_, kTargetSelf, v.ref->id, i.packed, false) = x;
    } else if (IsOther(target_)) {
        VarRef(frame_.other_, kTargetOther, v.ref->id, i.packed, false) = x;
    } else {
        Variable_SetOnTarget(target_, v.ref->id, i.packed, x.raw());
    }
}

// ---------------------------------------------------------------------------
// With-blocks

With::With(Frame& frame, int32_t target) : frame_(frame) {
    // The engine iterator may replace the frame's self and other pointers for the block's
    // duration; its answer is kept in passes_.
    passes_ = WithIterator_Begin(&iterator_, &frame_.self_, &frame_.other_, target);
}

// Hands the frame's pointers back to the engine when the block ends; the With keeps a reference to
// the frame, so the frame must outlive it.
With::~With() { WithIterator_End(&iterator_, &frame_.self_, &frame_.other_); }

With::Iterator& With::Iterator::operator++() {
    // Each step lets the engine move self to the next instance; live_ turning false ends the loop.
    live_ = WithIterator_Next(&with_->iterator_, &with_->frame_.self_);
    return *this;
}

}  // namespace gs
