// A native library for the extension tests, loaded by the tests at run time.
//
// tx_<argument kinds>_<result kind> exists for every signature of up to four
// arguments (r real, s string; "tx__r" takes none), tr<n>_r and tr<n>_s for
// five to sixteen reals. A real result encodes the arguments by position,
// sum of value(i) * 8^i, where a real counts as itself, a text as its length
// and a null text as -1; a text result lists them, "%g" for reals and
// "(null)" for a null text, joined by ',' ("none" without arguments).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

// extern "C" keeps the exported names unmangled, so the tests can look each one up by its plain
// name, such as tx_rs_r. Default visibility keeps them exported even when the library is built
// with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Value and Text are overloaded on the argument type, so the generated functions below pick the
// real or the text form for each parameter without naming it.
double Value(double x) { return x; }
// A null text counts as -1 and any other text as its byte length, so Value("abc") is 3 and
// Value("") is 0.
double Value(const char* s) { return s != nullptr ? static_cast<double>(std::strlen(s)) : -1.0; }
// "%g" keeps at most six significant digits and drops trailing zeros: 1.5 gives "1.5", 2.0 gives
// "2" and 1e20 gives "1e+20". The 64-byte buffer holds any such result.
std::string Text(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", x);
    return buffer;
}
std::string Text(const char* s) { return s != nullptr ? s : "(null)"; }

// Each value is weighted by 8 to the power of its position, so Encode({1.5, 3, -1}) is 1.5 + 3*8 +
// -1*64 = -38.5. Sixteen reals reach a weight of 8^15 = 2^45, which a double still holds exactly.
double Encode(std::initializer_list<double> values) {
    double sum = 0, weight = 1;
    for (double v : values) {
        sum += v * weight;
        weight *= 8;
    }
    return sum;
}

const char* Join(std::initializer_list<std::string> texts) {
    // The result lives in a per-thread buffer, so the returned pointer stays valid only until the
    // next Join on the same thread. A caller must copy the text before calling again.
    static thread_local std::string out;
    out.clear();
    for (const std::string& t : texts) out += (out.empty() ? "" : ",") + t;
    // Only an empty list gives "none"; a list with entries keeps its joined text.
    if (texts.size() == 0) out = "none";
    return out.c_str();
}

// The tests read these counters back through the testext_*_count and testext_calls exports, and
// testext_reset sets all three to 0.
int g_Init = 0;
int g_Final = 0;
int g_Calls = 0;

using PostMap = void (*)(int32_t map, int32_t eventNumber);
using CreateMap = int32_t (*)(int32_t count, ...);
using AddReal = void (*)(int32_t map, const char* key, double value);
using AddString = void (*)(int32_t map, const char* key, const char* value);
// These are the callbacks handed over by testext_RegisterCallbacks. They stay null until then, and
// again after testext_reset.
PostMap g_Post = nullptr;
CreateMap g_Create = nullptr;
AddReal g_AddReal = nullptr;
AddString g_AddString = nullptr;

}  // namespace

// R and S are the parameter types the MIX calls below paste in, matching the r and s letters of
// each name.
#define R double
#define S const char*

// Only this pair counts calls: the comma operator raises g_Calls before yielding the result.
#define MIX0()                                          \
    EXPORT double tx__r() { return ++g_Calls, 0.0; }   \
    EXPORT const char* tx__s() { return ++g_Calls, Join({}); }
// Token pasting builds the names: MIX1(s, S) defines tx_s_r(const char*) and tx_s_s(const char*).
#define MIX1(a, A)                                                          \
    EXPORT double tx_##a##_r(A x0) { return Encode({Value(x0)}); }        \
    EXPORT const char* tx_##a##_s(A x0) { return Join({Text(x0)}); }
#define MIX2(a, b, A, B)                                                                        \
    EXPORT double tx_##a##b##_r(A x0, B x1) { return Encode({Value(x0), Value(x1)}); }        \
    EXPORT const char* tx_##a##b##_s(A x0, B x1) { return Join({Text(x0), Text(x1)}); }
#define MIX3(a, b, c, A, B, C)                                                                           \
    EXPORT double tx_##a##b##c##_r(A x0, B x1, C x2) { return Encode({Value(x0), Value(x1), Value(x2)}); } \
    EXPORT const char* tx_##a##b##c##_s(A x0, B x1, C x2) { return Join({Text(x0), Text(x1), Text(x2)}); }
#define MIX4(a, b, c, d, A, B, C, D)                                                   \
    EXPORT double tx_##a##b##c##d##_r(A x0, B x1, C x2, D x3) {                      \
        return Encode({Value(x0), Value(x1), Value(x2), Value(x3)});                  \
    }                                                                                 \
    EXPORT const char* tx_##a##b##c##d##_s(A x0, B x1, C x2, D x3) {                 \
        return Join({Text(x0), Text(x1), Text(x2), Text(x3)});                        \
    }

// These calls cover every mix of r and s for one to four arguments, 2 + 4 + 8 + 16 = 30 pairs.
// With the argument-less pair that makes 62 functions in all.
MIX0()
MIX1(r, R) MIX1(s, S)
MIX2(r, r, R, R) MIX2(r, s, R, S) MIX2(s, r, S, R) MIX2(s, s, S, S)
MIX3(r, r, r, R, R, R) MIX3(r, r, s, R, R, S) MIX3(r, s, r, R, S, R) MIX3(r, s, s, R, S, S)
MIX3(s, r, r, S, R, R) MIX3(s, r, s, S, R, S) MIX3(s, s, r, S, S, R) MIX3(s, s, s, S, S, S)
MIX4(r, r, r, r, R, R, R, R) MIX4(r, r, r, s, R, R, R, S) MIX4(r, r, s, r, R, R, S, R) MIX4(r, r, s, s, R, R, S, S)
MIX4(r, s, r, r, R, S, R, R) MIX4(r, s, r, s, R, S, R, S) MIX4(r, s, s, r, R, S, S, R) MIX4(r, s, s, s, R, S, S, S)
MIX4(s, r, r, r, S, R, R, R) MIX4(s, r, r, s, S, R, R, S) MIX4(s, r, s, r, S, R, S, R) MIX4(s, r, s, s, S, R, S, S)
MIX4(s, s, r, r, S, S, R, R) MIX4(s, s, r, s, S, S, R, S) MIX4(s, s, s, r, S, S, S, R) MIX4(s, s, s, s, S, S, S, S)

#define P5 double x0, double x1, double x2, double x3, double x4
#define V5 x0, x1, x2, x3, x4
#define P6 P5, double x5
#define V6 V5, x5
#define P7 P6, double x6
#define V7 V6, x6
#define P8 P7, double x7
#define V8 V7, x7
#define P9 P8, double x8
#define V9 V8, x8
#define P10 P9, double x9
#define V10 V9, x9
#define P11 P10, double x10
#define V11 V10, x10
#define P12 P11, double x11
#define V12 V11, x11
#define P13 P12, double x12
#define V13 V12, x12
#define P14 P13, double x13
#define V14 V13, x13
#define P15 P14, double x14
#define V15 V14, x14
#define P16 P15, double x15
#define V16 V15, x15

#define REALS(n)                                                                        \
    EXPORT double tr##n##_r(P##n) { return Encode({V##n}); }                           \
    EXPORT const char* tr##n##_s(P##n) {                                               \
        const double values[] = {V##n};                                                \
        static thread_local std::string out;                                           \
        out.clear();                                                                   \
        for (double v : values) out += (out.empty() ? "" : ",") + Text(v);             \
        return out.c_str();                                                            \
    }

REALS(5) REALS(6) REALS(7) REALS(8) REALS(9) REALS(10) REALS(11) REALS(12) REALS(13) REALS(14) REALS(15) REALS(16)

// ---- Life cycle and counters ------------------------------------------------

EXPORT double testext_init() { return ++g_Init; }
// Like testext_init, this returns the new count after raising it.
EXPORT double testext_final() { return ++g_Final; }
EXPORT double testext_init_count() { return g_Init; }
EXPORT double testext_final_count() { return g_Final; }
// Calls of the argument-less functions.
EXPORT double testext_calls() { return g_Calls; }
// Clears the counters and forgets every callback. Until callbacks are registered again,
// testext_registered reads 0 and testext_post returns -1.
EXPORT double testext_reset() {
    g_Init = g_Final = g_Calls = 0;
    g_Post = nullptr;
    g_Create = nullptr;
    g_AddReal = nullptr;
    g_AddString = nullptr;
    return 0;
}

// ---- The engine's callbacks ---------------------------------------------------

EXPORT void testext_RegisterCallbacks(void* post, void* create, void* addReal, void* addString) {
    // The void pointers are cast back to the function types declared above, so the tests must pass
    // functions with exactly these signatures.
    g_Post = reinterpret_cast<PostMap>(post);
    g_Create = reinterpret_cast<CreateMap>(create);
    g_AddReal = reinterpret_cast<AddReal>(addReal);
    g_AddString = reinterpret_cast<AddString>(addString);
}

// Only the posting callback is checked.
EXPORT double testext_registered() { return g_Post != nullptr ? 1 : 0; }

// Builds {"real": 1.5, "text": "abc", "added": 2.5, "note": "hi"} through the
// callbacks and posts it as asynchronous event `eventNumber`; the map's
// handle, -1 without callbacks.
EXPORT double testext_post(double eventNumber) {
    if (g_Post == nullptr) return -1;
    // After the count of 2, each entry goes as a key, a real and a text. The cast makes the first
    // entry's null arrive as a const char* in its text slot.
    const int32_t map = g_Create(2, "real", 1.5, static_cast<const char*>(nullptr), "text", 0.0, "abc");
    g_AddReal(map, "added", 2.5);
    g_AddString(map, "note", "hi");
    // The event number is truncated toward zero into an int32_t, so 3.9 posts event 3.
    g_Post(map, static_cast<int32_t>(eventNumber));
    // The handle from g_Create is returned as a real.
    return map;
}
