// The frame every compiled game function runs in: its call-stack record,
// self and other, its arguments and result, and the helpers through which
// game code reads and writes variables, runs with-blocks and calls builtins
// and scripts. The GS_EVENT, GS_SCRIPT, GS_ROOMCODE and GS_GLOBAL_SCRIPT
// macros define the functions the identity lists declare.
#pragma once

#include <cstdint>
#include <source_location>

#include "engine/script/compiled_code.h"
#include "engine/script/stack_trace.h"
#include "game/gs/value.h"

namespace gs {

using Loc = std::source_location;

// v::name: a game variable by its slot (the same slot serves globals and
// instances).
struct GameVar {
    int32_t slot;
};
// bv::name: a built-in variable; its id is resolved when the game loads.
struct BuiltinVar {
    CompiledNameRef* ref;
};
// bi::name: a builtin; its id is resolved when the game loads (a name that
// does not resolve ends the load).
struct Builtin {
    CompiledNameRef* ref;
};

// A value together with the C++ line that hands it over, for helpers whose
// trailing parameters are a pack.
template <typename T>
struct At {
    T value;
    Loc loc;
    At(T v, Loc l = Loc::current()) : value(v), loc(l) {}
};

class VarRef;

// What a target names: an object index (obj::), an instance id, or one of
// self, other, all and noone.
struct Target {
    int32_t id;
    template <Number N>
    constexpr Target(N n) : id(static_cast<int32_t>(n)) {}
    // An instance or object id held in a value (the engine's integer conversion).
    Target(const Val& v);
    Target(const VarRef& r);
};

inline constexpr Target self{-1};
inline constexpr Target other{-2};
inline constexpr Target all{-3};
inline constexpr Target noone{-4};

// Sees every builtin call of game code, by index and through direct entries,
// with the builtin's name and its arguments, before the call runs. It only
// observes. Tests use it to check draw and sound sequences.
class CallObserver {
public:
    virtual ~CallObserver() = default;
    virtual void OnBuiltinCall(const char* name, int32_t argc, const ScriptValue* const* args) = 0;
};
// Null removes the observer; unset it costs one pointer test per call.
void SetCallObserver(CallObserver* observer);
extern CallObserver* g_CallObserver;

class Frame;
class With;
class TargetRef;

// A variable of an object (self, other, the global object), by id: read,
// assigned, changed in place, or one element of a game variable's array.
// Built-in variables run their getters and setters on every access, so
// `F.me(bv::x) += 0.1` reads the stored float widened to a real, adds in
// double precision and stores it back through the setter.
class VarRef {
public:
    VarRef(DVObjectBase* object, int32_t target, int32_t id, int32_t index, bool global)
        : object_(object), target_(target), id_(id), index_(index), global_(global) {}

    Val get() const;
    operator Val() const { return get(); }
    explicit operator bool() const { return static_cast<bool>(get()); }
    Real num() const { return get().num(); }

    VarRef& operator=(const Val& x);
    VarRef& operator=(const VarRef& x) { return *this = x.get(); }
    VarRef& operator+=(const Val& x);
    VarRef& operator-=(const Val& x);
    VarRef& operator*=(const Val& x);
    VarRef& operator/=(const Val& x);
    VarRef& operator%=(const Val& x);
    VarRef& operator++();
    VarRef& operator--();

    // One element of a game variable's array: reads go through the engine's
    // index routine, writes through its copy-on-write element access.
    VarRef at(const Index& i) const;
    VarRef at(const Index& row, const Index& column) const;
    Val operator[](const Index& i) const { return get()[i]; }
    Val operator()(const Index& row, const Index& column) const { return get()(row, column); }

private:
    bool IsBuiltin() const;
    bool IsElement() const;
    Val ReadWhole() const;
    void Write(const Val& x) const;

    DVObjectBase* object_;
    int32_t target_;  // for messages: -1 self, -2 other, -5 global
    int32_t id_;
    int32_t index_;  // a built-in's array index, or the element of a game variable
    bool global_;
};

// target.variable: `F.on(t).get(v::rand)`, `.set(bv::visible, 0)`. Through a
// target that names no instance a game variable reads 0 and a write does
// nothing; a built-in variable is the engine's error.
class TargetRef {
public:
    TargetRef(Frame& frame, int32_t target) : frame_(frame), target_(target) {}
    Val get(GameVar v) const;
    Val get(GameVar v, const Index& element) const;
    Val get(BuiltinVar v) const;
    Val get(BuiltinVar v, const Index& i) const;
    void set(GameVar v, const Val& x) const;
    void set(GameVar v, const Index& element, const Val& x) const;
    void set(BuiltinVar v, const Val& x) const;
    void set(BuiltinVar v, const Index& i, const Val& x) const;

private:
    Frame& frame_;
    int32_t target_;
};

// with (t) { ... } as `for (auto _ : F.with(t)) { ... }`: the body runs once
// for each instance the target names, as self, with the old self as other.
// The engine's end runs whenever the loop is left (break, return included):
// it restores self and other and frees the instance list.
class With {
public:
    With(Frame& frame, int32_t target);
    ~With();
    With(const With&) = delete;
    With& operator=(const With&) = delete;

    struct [[maybe_unused]] Pass {};
    class Iterator {
    public:
        Iterator(With* with, bool live) : with_(with), live_(live) {}
        Pass operator*() const { return {}; }
        Iterator& operator++();
        bool operator!=(const Iterator& o) const { return live_ != o.live_; }

    private:
        With* with_;
        bool live_;
    };
    Iterator begin() { return Iterator(this, passes_ > 0); }
    Iterator end() { return Iterator(this, false); }

private:
    Frame& frame_;
    WithIterator iterator_;
    int32_t passes_;
};

namespace detail {
inline const Val& AsVal(const Val& v) { return v; }
inline Val AsVal(const VarRef& r) { return r.get(); }
inline Val AsVal(const ElementRef& r) { return r.get(); }
inline Val AsVal(Real r) { return Val(r); }
inline Val AsVal(const char* text) { return Val(text); }
template <Number N>
Val AsVal(N n) {
    return Val(n);
}
Val AsVal(bool) = delete;  // store truth values with gs::b
}  // namespace detail

class Frame {
public:
    // Code form (events, creation code, global scripts).
    Frame(const char* name, int32_t line, DVObjectBase*& self, DVObjectBase*& other);
    // Script form: the result starts as the real 0.
    Frame(const char* name, int32_t line, DVObjectBase*& self, DVObjectBase*& other, ScriptValue* result,
          int32_t argc, ScriptValue** args);
    ~Frame() { StackTrace_Pop(&record_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Own variables.
    VarRef me(GameVar v, Loc loc = Loc::current());
    VarRef me(BuiltinVar v, Loc loc = Loc::current());
    VarRef me(BuiltinVar v, const Index& i, Loc loc = Loc::current());
    // Variables of other.
    VarRef oth(GameVar v, Loc loc = Loc::current());
    VarRef oth(BuiltinVar v, Loc loc = Loc::current());
    VarRef oth(BuiltinVar v, const Index& i, Loc loc = Loc::current());
    // Global game variables.
    VarRef g(GameVar v, Loc loc = Loc::current());
    // Variables through a target.
    TargetRef on(Target t, Loc loc = Loc::current());
    // A with-block over a target.
    With with(Target t, Loc loc = Loc::current());

    // A builtin by its index: F.call(bi::instance_create_depth, x, y, -1000, obj::o_validation).
    template <typename... A>
    Val call(At<Builtin> b, const A&... args) {
        SetLine(b.loc);
        return CallValues(b.value, detail::AsVal(args)...);
    }
    // A script through its compiled function: F.script(krl_Script_sirandom, n).
    template <typename... A>
    Val script(At<CompiledScriptFunction> fn, const A&... args) {
        SetLine(fn.loc);
        return ScriptValues(fn.value, detail::AsVal(args)...);
    }

    // Argument i; past the argument count the runtime error "referencing
    // argument index out of range %d", then undefined.
    Val arg(int32_t i, Loc loc = Loc::current());
    int32_t argc() const { return argc_; }
    // Sets the result of a script: `return F.ret(v);`.
    void ret(const Val& v, Loc loc = Loc::current());

    DVObjectBase* Self() const { return self_; }
    DVObjectBase* Other() const { return other_; }
    // Stores the C++ line into the call-stack record. Every helper that can
    // raise an error does (me, oth, g, on, with, call, script, arg, ret and
    // the direct entries), so a report names the failing call's line; the
    // operators of Val keep the line of the statement's last helper call.
    void SetLine(const Loc& loc) { record_.line = static_cast<int32_t>(loc.line()); }
    const StackTraceRecord& Record() const { return record_; }

    // The calls behind call() and script(), and the direct entries'
    // notification of the call observer.
    Val CallBuiltin(Builtin b, int32_t argc, const ScriptValue* const* args);
    Val CallScript(CompiledScriptFunction fn, int32_t argc, const ScriptValue* const* args);

private:
    friend class With;
    friend class TargetRef;

    template <typename... V>
    Val CallValues(Builtin b, const V&... values) {
        const ScriptValue* args[] = {values.raw()..., nullptr};
        return CallBuiltin(b, static_cast<int32_t>(sizeof...(values)), args);
    }
    template <typename... V>
    Val ScriptValues(CompiledScriptFunction fn, const V&... values) {
        const ScriptValue* args[] = {values.raw()..., nullptr};
        return CallScript(fn, static_cast<int32_t>(sizeof...(values)), args);
    }
    VarRef Of(DVObjectBase* object, int32_t target, int32_t id, int32_t index, const Loc& loc);

    StackTraceRecord record_;
    DVObjectBase*& self_;
    DVObjectBase*& other_;
    ScriptValue* result_ = nullptr;
    int32_t argc_ = 0;
    ScriptValue** args_ = nullptr;
};

}  // namespace gs

// Definitions of the compiled functions the identity lists declare. Each runs
// its body with `F`, the function's gs::Frame:
//   GS_EVENT(o_controllerparent, Step, 0) { ... }   krl_Object_o_controllerparent_Step_0
//   GS_EVENT(o_controllerparent, User, 1) { ... }   krl_Object_o_controllerparent_Other_11
//   GS_EVENT(o_KESTRAVO, DrawGui) { ... }            krl_Object_o_KESTRAVO_Draw_64
//   GS_SCRIPT(sirandom) { ... return F.ret(x); }     krl_Script_sirandom
//   GS_ROOMCODE(LevelSelect, 7, PreCreate) { ... }   krl_RoomCC_LevelSelect_7_PreCreate
//   GS_GLOBAL_SCRIPT(0) { ... }                      krl_GlobalScript_0
// An event is its kind and number (Create, 0; Alarm, 2; Step, 0; Draw, 0;
// KeyPress, <key>) or, for the step, mouse, other and draw events whose
// numbers say nothing, its name: BeginStep, EndStep; LeftPressed,
// LeftReleased, RightReleased, MouseEnter, GlobalLeftPressed,
// GlobalLeftReleased; GameStart, GameEnd, RoomStart, RoomEnd, AnimationEnd,
// User, k (user event k), AsyncSaveLoad; DrawBegin, DrawEnd, DrawGui,
// DrawGuiBegin, DrawGuiEnd. The function keeps the kind and number in its
// name, as the code lists write it.
#define GS_EVENT(object, Kind, ...) GS_EVENT_DEF_(GS_EVENT_NAME_(object, GS_EV_##Kind(__VA_ARGS__)))
#define GS_EVENT_NAME_(object, suffix) GS_EVENT_CAT_(krl_Object_##object##_, suffix)
#define GS_EVENT_CAT_(a, b) a##b
#define GS_EVENT_DEF_(fn) GS_DEFINE_CODE_(fn)
#define GS_EV_Create(n) Create_##n
#define GS_EV_Destroy(n) Destroy_##n
#define GS_EV_Alarm(n) Alarm_##n
#define GS_EV_Step(n) Step_##n
#define GS_EV_Keyboard(n) Keyboard_##n
#define GS_EV_Mouse(n) Mouse_##n
#define GS_EV_Other(n) Other_##n
#define GS_EV_Draw(n) Draw_##n
#define GS_EV_KeyPress(n) KeyPress_##n
#define GS_EV_KeyRelease(n) KeyRelease_##n
#define GS_EV_CleanUp(n) CleanUp_##n
#define GS_EV_PreCreate(n) PreCreate_##n
#define GS_EV_BeginStep() Step_1
#define GS_EV_EndStep() Step_2
#define GS_EV_LeftPressed() Mouse_4
#define GS_EV_LeftReleased() Mouse_7
#define GS_EV_RightReleased() Mouse_8
#define GS_EV_MouseEnter() Mouse_10
#define GS_EV_GlobalLeftPressed() Mouse_53
#define GS_EV_GlobalLeftReleased() Mouse_56
#define GS_EV_GameStart() Other_2
#define GS_EV_GameEnd() Other_3
#define GS_EV_RoomStart() Other_4
#define GS_EV_RoomEnd() Other_5
#define GS_EV_AnimationEnd() Other_7
#define GS_EV_AsyncSaveLoad() Other_72
#define GS_EV_User(k) GS_EV_USER_##k
#define GS_EV_USER_0 Other_10
#define GS_EV_USER_1 Other_11
#define GS_EV_USER_2 Other_12
#define GS_EV_USER_3 Other_13
#define GS_EV_USER_4 Other_14
#define GS_EV_USER_5 Other_15
#define GS_EV_USER_6 Other_16
#define GS_EV_USER_7 Other_17
#define GS_EV_USER_8 Other_18
#define GS_EV_USER_9 Other_19
#define GS_EV_USER_10 Other_20
#define GS_EV_USER_11 Other_21
#define GS_EV_USER_12 Other_22
#define GS_EV_USER_13 Other_23
#define GS_EV_USER_14 Other_24
#define GS_EV_USER_15 Other_25
#define GS_EV_DrawBegin() Draw_72
#define GS_EV_DrawEnd() Draw_73
#define GS_EV_DrawGui() Draw_64
#define GS_EV_DrawGuiBegin() Draw_74
#define GS_EV_DrawGuiEnd() Draw_75
#define GS_ROOMCODE(room, n, Kind) GS_DEFINE_CODE_(krl_RoomCC_##room##_##n##_##Kind)
#define GS_GLOBAL_SCRIPT(n) GS_DEFINE_CODE_(krl_GlobalScript_##n)
#define GS_SCRIPT(name) GS_DEFINE_SCRIPT_(krl_Script_##name)

#define GS_DEFINE_CODE_(fn)                                              \
    static void fn##_body(::gs::Frame& F);                               \
    void fn(DVObjectBase* self, DVObjectBase* other) {                   \
        ::gs::Frame F(#fn, __LINE__, self, other);                       \
        fn##_body(F);                                                    \
    }                                                                    \
    static void fn##_body([[maybe_unused]] ::gs::Frame& F)

#define GS_DEFINE_SCRIPT_(fn)                                                                                \
    static void fn##_body(::gs::Frame& F);                                                                   \
    ScriptValue* fn(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argc,              \
                    ScriptValue** args) {                                                                    \
        ::gs::Frame F(#fn, __LINE__, self, other, result, argc, args);                                       \
        fn##_body(F);                                                                                        \
        return result;                                                                                       \
    }                                                                                                        \
    static void fn##_body([[maybe_unused]] ::gs::Frame& F)
