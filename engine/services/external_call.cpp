// The native function table and the call thunks.
#include "engine/services/external_call.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"
#include "engine/services/platform_services/service_paths.h"

namespace {

// Calls `fn` with the real and text slots of the arguments and stores the
// result. Chosen once, when the function is defined, from its signature.
using Thunk = void (*)(void* fn, const double* reals, const char* const* texts, ScriptValue* result);

// One table entry. Its index in g_Functions is the number External_Define returned. Entries are
// only appended, and External_FreeAll is the only place that removes them.
struct ExternalFunction {
    std::string libraryPath;  // the resolved path the library was opened under
    void* handle = nullptr;   // null once the library was freed
    std::string symbol;
    // The address dlsym gave, passed as fn to the thunk.
    void* address = nullptr;
    int32_t callType = 0;
    int32_t argumentCount = 0;
    // Only the first argumentCount entries are set.
    int32_t argumentKinds[kExternalMaxArguments] = {};
    int32_t resultKind = 0;
    // Never null in a stored entry, because External_Define returns before storing when
    // SelectThunk gives null.
    Thunk thunk = nullptr;
};

// External_LoadLibrary searches this table from the back to reuse an open handle.
std::vector<ExternalFunction> g_Functions;
// Read at call time, and at define time to skip the RegisterCallbacks hand-over.
bool g_CallsDisabled = false;

void SetTextResult(ScriptValue* result, const char* text) {
    // A null text from the library reads as the empty string, whatever the
    // signature.
    ScriptValue_SetString(result, text);
}

// ---- Thunks ----------------------------------------------------------------
// Up to four arguments, each a real or a text (bit i of Mask set: argument i
// is a text), with a real or text result; five to sixteen reals.

template <unsigned Mask, size_t I>
using MixedArg = std::conditional_t<((Mask >> I) & 1u) != 0, const char*, double>;

template <unsigned Mask, size_t I>
MixedArg<Mask, I> Pick(const double* reals, const char* const* texts) {
    if constexpr (((Mask >> I) & 1u) != 0)
        return texts[I];
    else
        return reals[I];
}

// Casts fn to the exact C signature built from Mask, so the native function receives doubles and
// char pointers as separately typed parameters.
template <bool TextResult, unsigned Mask, size_t... I>
void CallMixed(void* fn, const double* reals, const char* const* texts, ScriptValue* result, std::index_sequence<I...>) {
    if constexpr (TextResult) {
        using F = const char* (*)(MixedArg<Mask, I>...);
        SetTextResult(result, reinterpret_cast<F>(fn)(Pick<Mask, I>(reals, texts)...));
    } else {
        using F = double (*)(MixedArg<Mask, I>...);
        result->setReal(reinterpret_cast<F>(fn)(Pick<Mask, I>(reals, texts)...));
    }
}

// Gives the index-sequence call a Thunk-shaped entry point, so it can be stored in the tables.
template <size_t N, unsigned Mask, bool TextResult>
void MixedThunk(void* fn, const double* reals, const char* const* texts, ScriptValue* result) {
    CallMixed<TextResult, Mask>(fn, reals, texts, result, std::make_index_sequence<N>{});
}

// Builds one thunk per mask value from 0 to 2^N - 1, so the array index is the mask itself; for N
// = 3 there are 8 entries.
template <size_t N, bool TextResult, size_t... Masks>
constexpr std::array<Thunk, sizeof...(Masks)> MixedRow(std::index_sequence<Masks...>) {
    return {&MixedThunk<N, static_cast<unsigned>(Masks), TextResult>...};
}

template <size_t N, bool TextResult>
Thunk MixedFor(unsigned mask) {
    // Each row is built at compile time, once per (N, TextResult), and read by a mask that
    // SelectThunk keeps below 1 << N.
    static constexpr auto row = MixedRow<N, TextResult>(std::make_index_sequence<size_t{1} << N>{});
    return row[mask];
}

// Ignores I, so a pack of indices expands into that many double parameters.
template <size_t I>
using Real = double;

template <bool TextResult, size_t... I>
void CallReals(void* fn, const double* reals, ScriptValue* result, std::index_sequence<I...>) {
    if constexpr (TextResult) {
        using F = const char* (*)(Real<I>...);
        SetTextResult(result, reinterpret_cast<F>(fn)(reals[I]...));
    } else {
        using F = double (*)(Real<I>...);
        result->setReal(reinterpret_cast<F>(fn)(reals[I]...));
    }
}

template <size_t N, bool TextResult>
void RealThunk(void* fn, const double* reals, const char* const*, ScriptValue* result) {
    CallReals<TextResult>(fn, reals, result, std::make_index_sequence<N>{});
}

template <bool TextResult, size_t... N>
constexpr std::array<Thunk, sizeof...(N)> RealRow(std::index_sequence<N...>) {
    // Entry k is the thunk for k + 5 reals, so row 0 serves five arguments and row 11 serves
    // sixteen.
    return {&RealThunk<N + kExternalMaxMixedArguments + 1, TextResult>...};
}

// The thunk of a signature; null for one the layer cannot call. Both call
// types share the thunks: on this platform they call alike.
Thunk SelectThunk(int32_t count, const int32_t* kinds, bool textResult) {
    if (count < 0 || count > kExternalMaxArguments) return nullptr;
    // Above four arguments, any text kind refuses the signature. Count 7 gives row 7 - 4 - 1 = 2,
    // the seven-real thunk.
    if (count > kExternalMaxMixedArguments) {
        for (int32_t i = 0; i < count; ++i)
            if (kinds[i] != 0) return nullptr;
        constexpr size_t kRows = kExternalMaxArguments - kExternalMaxMixedArguments;
        static constexpr auto reals = RealRow<false>(std::make_index_sequence<kRows>{});
        static constexpr auto texts = RealRow<true>(std::make_index_sequence<kRows>{});
        const size_t row = static_cast<size_t>(count - kExternalMaxMixedArguments - 1);
        return textResult ? texts[row] : reals[row];
    }
    // Bit i is set for a text argument. Count 3 with kinds {0,1,1} gives mask 6, which selects
    // MixedThunk<3, 6, ...>.
    unsigned mask = 0;
    for (int32_t i = 0; i < count; ++i)
        if (kinds[i] != 0) mask |= 1u << i;
    switch (count) {
        case 0: return textResult ? MixedFor<0, true>(mask) : MixedFor<0, false>(mask);
        case 1: return textResult ? MixedFor<1, true>(mask) : MixedFor<1, false>(mask);
        case 2: return textResult ? MixedFor<2, true>(mask) : MixedFor<2, false>(mask);
        case 3: return textResult ? MixedFor<3, true>(mask) : MixedFor<3, false>(mask);
        // Only count 4 reaches here, because larger counts returned above.
        default: return textResult ? MixedFor<4, true>(mask) : MixedFor<4, false>(mask);
    }
}

// ---- The callbacks handed to "RegisterCallbacks" ----------------------------
// Plain C signatures the libraries call through.

void PostMapCallback(int32_t map, int32_t eventNumber) { AsyncEvent_PostMap(map, eventNumber); }
void AddRealCallback(int32_t map, const char* key, double value) { DsMap_AddRealChecked(map, key, value); }
void AddStringCallback(int32_t map, const char* key, const char* value) { DsMap_AddStringChecked(map, key, value); }

using RegisterCallbacksFn = void (*)(void* postMap, void* createMap, void* addReal, void* addString);

// The argument order is the contract with the library: event post, map create, add real, add
// string. All four go over as void pointers, and the library must cast them back to matching
// types.
void HandOverCallbacks(void* symbol) {
    reinterpret_cast<RegisterCallbacksFn>(symbol)(reinterpret_cast<void*>(&PostMapCallback),
                                                  reinterpret_cast<void*>(&DsMap_CreateFromArgs),
                                                  reinterpret_cast<void*>(&AddRealCallback),
                                                  reinterpret_cast<void*>(&AddStringCallback));
}

// The library name with a Windows-style ending, tried in the four forms this
// platform gives shared libraries.
void* LoadUnderPlatformNames(const char* library, std::string* resolvedPath) {
    // Mended: the name was cut at its last '.' in place and put back, which
    // writes into texts that may be shared or read-only; the base is a copy.
    const char* dot = std::strrchr(library, '.');
    // A name without '.' has no ending to replace, so no other form is tried.
    if (dot == nullptr) return nullptr;
    // "tools.dll" gives the base "tools" and the forms "tools.so", "libtools.so", "tools_linux.so"
    // and "libtools_linux.so".
    const std::string base(library, static_cast<size_t>(dot - library));
    const std::string forms[] = {base + ".so", "lib" + base + ".so", base + "_linux.so", "lib" + base + "_linux.so"};
    for (const std::string& form : forms) {
        // Each form goes through External_LoadLibrary, so it is also looked for in the save area
        // and bundle. On success, resolvedPath holds the form that opened.
        if (void* handle = External_LoadLibrary(form.c_str(), resolvedPath)) return handle;
    }
    return nullptr;
}

}  // namespace

void* External_LoadLibrary(const char* name, std::string* resolvedPath) {
    if (name == nullptr) return nullptr;
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = Services_SaveAreaPath(name);
    else if (LoadSave_BundleFileExists(name))
        path = Services_BundlePath(name);
    // A name found in neither place reaches dlopen as given, and dlopen applies its own search.
    if (path.empty()) path = name;
    if (resolvedPath != nullptr) *resolvedPath = path;
    // The newest entry with this path decides. If its handle was freed, the search stops and the
    // library is opened anew; External_Free nulls every entry of that path anyway.
    for (auto it = g_Functions.rbegin(); it != g_Functions.rend(); ++it) {
        if (it->libraryPath == path) {
            if (it->handle != nullptr) return it->handle;
            break;
        }
    }
    // RTLD_LAZY resolves the library's function references on first use.
    void* handle = dlopen(path.c_str(), RTLD_LAZY);
    if (handle == nullptr) {
        const char* why = dlerror();
        MainConsole->Output("error trying to load %s - %s\n", path.c_str(), why != nullptr ? why : "");
    }
    return handle;
}

int32_t External_Define(const char* library, const char* symbol, int32_t callType, int32_t argumentCount,
                        const int32_t* argumentKinds, int32_t resultKind) {
    // Mended: an empty library name opened the runner itself, so game data
    // could reach the executable's own symbols.
    if (library == nullptr || library[0] == '\0' || symbol == nullptr) return -1;
    if (argumentCount < 0 || argumentCount > kExternalMaxArguments) return -1;
    if (argumentCount > 0 && argumentKinds == nullptr) return -1;
    // The thunk is picked before any library opens, so an unsupported signature loads nothing.
    const Thunk thunk = SelectThunk(argumentCount, argumentKinds, resultKind != 0);
    if (thunk == nullptr) return -1;

    std::string path;
    void* handle = External_LoadLibrary(library, &path);
    if (handle == nullptr) handle = LoadUnderPlatformNames(library, &path);
    if (handle == nullptr) return -1;

    // Clears any pending error text before dlsym.
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) return -1;  // the library stays open

    ExternalFunction f;
    f.libraryPath = std::move(path);
    f.handle = handle;
    f.symbol = symbol;
    f.address = address;
    f.callType = callType;
    f.argumentCount = argumentCount;
    for (int32_t i = 0; i < argumentCount; ++i) f.argumentKinds[i] = argumentKinds[i];
    f.resultKind = resultKind != 0 ? 1 : 0;
    f.thunk = thunk;
    g_Functions.push_back(std::move(f));
    // The new index; the first definition gets 0. Defining the same symbol twice adds a second
    // entry.
    const auto number = static_cast<int32_t>(g_Functions.size() - 1);

    // The substring match hands the callbacks to any symbol containing that text, calling into the
    // library while it is being defined. With calls disabled, the entry is stored but not called.
    if (std::strstr(symbol, "RegisterCallbacks") != nullptr && !g_CallsDisabled) HandOverCallbacks(address);
    return number;
}

void External_Call(int32_t number, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result) {
    // The result is freed and set to real 0 first, so every early return below leaves real 0.
    ScriptValue_Free(result);
    result->setReal(0);
    if (number < 0 || number >= static_cast<int32_t>(g_Functions.size())) return;
    const ExternalFunction& f = g_Functions[static_cast<size_t>(number)];
    if (argumentCount != f.argumentCount || f.handle == nullptr) return;
    if (argumentCount > 0 && arguments == nullptr) return;

    // Both arrays start zeroed, so a value of an unhandled kind reaches the function as 0.0 or a
    // null text.
    double reals[kExternalMaxArguments + 1] = {};
    const char* texts[kExternalMaxArguments + 1] = {};
    for (int32_t i = 0; i < argumentCount; ++i) {
        ScriptValue* v = &arguments[i];
        // A pointer value is matched on the raw kindWord before kind() and goes only to the text
        // slot. Its real slot stays 0, so a real-kind parameter receives 0.0.
        if (v->kindWord == static_cast<uint32_t>(ValueKind::Pointer)) {
            texts[i] = static_cast<const char*>(v->ptr);
            continue;
        }
        switch (v->kind()) {
            case ValueKind::Real:
            case ValueKind::Int32:
            case ValueKind::Int64:
            // Each value fills only the slot of its own kind, while the thunk reads the slot of
            // the defined kind. A string passed where a real is defined therefore arrives as 0.0.
            case ValueKind::Bool: reals[i] = DVGR(arguments, i); break;
            case ValueKind::String: texts[i] = ScriptValue_Text(v); break;
            default: break;
        }
    }
    // Arguments are converted before this check; with calls disabled, the result stays real 0.
    if (g_CallsDisabled) return;
    f.thunk(f.address, reals, texts, result);
}

// Matches the resolved path stored at define time, not the name given to external_define. Entries
// of one path with a non-null handle share the handle External_LoadLibrary reused, so dlclose runs
// once per path.
void External_Free(const char* libraryPath) {
    if (libraryPath == nullptr) return;
    bool closed = false;
    for (ExternalFunction& f : g_Functions) {
        if (f.handle == nullptr || f.libraryPath != libraryPath) continue;
        if (!closed) {
            dlclose(f.handle);
            closed = true;
        }
        f.handle = nullptr;
    }
}

void External_SetCallsDisabled(bool disabled) { g_CallsDisabled = disabled; }

bool External_CallsDisabled() { return g_CallsDisabled; }

int32_t External_Count() { return static_cast<int32_t>(g_Functions.size()); }

void External_FreeAll() {
    g_Functions.clear();
    // Also releases the vector's storage; numbering restarts at 0.
    g_Functions.shrink_to_fit();
}
