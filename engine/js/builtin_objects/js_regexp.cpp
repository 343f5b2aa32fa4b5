// RegExp objects over PCRE 8: construction, exec, test, toString, and the
// String methods that only search (match and search).
#include "engine/js/builtin_objects/js_regexp.h"

#include <pcre.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_object_access.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/js/properties/js_property_write.h"
#include "engine/script/argument_getters.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

bool HasRegExpClass(const DVObjectBase* object) {
    return object != nullptr && object->className != nullptr && std::strcmp(object->className, "RegExp") == 0;
}

// [[Get]] of a property as a value the argument getters take (an absent
// property reads as undefined); false when a getter threw.
bool ReadProperty(DVObjectBase* object, const char* name, ScriptValue* value) {
    value->setUndefined();
    if (JS_GetPropertyValue(object, value, name) == kJSThrowing) return false;
    if (value->is(K::Unset)) value->setUndefined();
    return true;
}

// The text of a value through ToString into an owned string value. A value
// without text throws TypeError `message`. False when an exception is in flight.
bool ToText(const ScriptValue* value, ScriptValue* text, const char* message) {
    text->setUndefined();
    const int32_t status = F_JS_ToString(text, value);
    if (status == kJSThrowing) return false;
    if (status != kJSDone || !text->is(K::String)) {
        ScriptValue_Clear(text);
        JS_ThrowTypeError(message);
        return false;
    }
    return true;
}

// The text of `this` (String methods).
bool ThisText(CInstance* self, ScriptValue* text) {
    if (self == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    const ScriptValue thisValue = ObjectValue(Self(self));
    return ToText(&thisValue, text, "NoMessage");
}

void ReportExecError(int code, const char* unknownText) {
    switch (code) {
        case PCRE_ERROR_NULL: MainConsole->Output("PCRE_ERROR_NULL error\n"); break;
        case PCRE_ERROR_BADOPTION: MainConsole->Output("PCRE_ERROR_BADOPTION error\n"); break;
        case PCRE_ERROR_BADMAGIC: MainConsole->Output("PCRE_ERROR_BADMAGIC error\n"); break;
        case PCRE_ERROR_UNKNOWN_NODE: MainConsole->Output("PCRE_ERROR_UNKNOWN_NODE error\n"); break;
        case PCRE_ERROR_NOMEMORY: MainConsole->Output("PCRE_ERROR_NOMEMORY error\n"); break;
        default: MainConsole->Output("%s", unknownText); break;
    }
}

// The RegExp `this` of exec and test, or null after throwing.
DVObjectBase* ThisRegExp(CInstance* self) {
    DVObjectBase* object = Self(self);
    // Mended: the RegExp prototype has the class name but no compiled
    // pattern; matching with it reported an error at the same start forever.
    if (!HasRegExpClass(object) || object->regularExpression == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return nullptr;
    }
    return object;
}

// The start of a match: lastIndex when the expression is global, else 0.
// Both properties are read either way. False when a getter threw.
bool StartOffset(DVObjectBase* regexp, int32_t* start) {
    ScriptValue lastIndex;
    ScriptValue global;
    if (!ReadProperty(regexp, "lastIndex", &lastIndex)) return false;
    if (!ReadProperty(regexp, "global", &global)) return false;
    *start = DVGB(&global, 0) ? DVGI32(&lastIndex, 0) : 0;
    return true;
}

// One exec step: the matching loop from the start offset; a match moves
// lastIndex past it, no match resets lastIndex to 0. Answers the group count
// of a match, -1 for none, -2 when an exception is in flight.
int32_t ExecStep(DVObjectBase* regexp, const char* text, int32_t length, int* vector, int32_t vectorSize) {
    int32_t start = 0;
    if (!StartOffset(regexp, &start)) return -2;
    const int32_t rc = JS_RegExp_Match(regexp, text, length, start, vector, vectorSize, "unkown error\n");
    if (rc < 0) {
        JS_RegExp_PutLastIndex(regexp, 0, false);
        return JS_IsUnwinding() ? -2 : -1;
    }
    if (JS_RegExp_PutLastIndex(regexp, vector[1], true) == kJSThrowing) return -2;
    return rc;
}

// exec's result array from a match with `rc` groups reported.
void MatchArray(ScriptValue* result, DVObjectBase* regexp, const ScriptValue& input, int* vector, int32_t rc) {
    int captureCount = 0;
    pcre_fullinfo(static_cast<const pcre*>(regexp->regularExpression),
                  static_cast<const pcre_extra*>(regexp->regularExpressionData), PCRE_INFO_CAPTURECOUNT,
                  &captureCount);
    const char* text = TextOf(input);
    const int32_t count = captureCount + 1;
    std::vector<ScriptValue> elements(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        ScriptValue& element = elements[static_cast<size_t>(j)];
        element.setUndefined();
        const char* substring = nullptr;
        // Groups that took no part below the highest one that did give the
        // empty text; those above it stay undefined.
        if (j < rc && pcre_get_substring(text, vector, rc, j, &substring) >= 0) {
            ScriptValue_MakeString(&element, substring);
            pcre_free_substring(substring);
        }
        element.flags = kECW;
    }
    ScriptValue array;
    JS_NewArrayObject(&array, count);
    JS_Array_SetElements(array.obj, elements.data(), count);
    for (ScriptValue& element : elements) ScriptValue_Clear(&element);
    array.obj->AddRealProperty("index", vector[0], kECW);
    array.obj->AddValueProperty("input", &input, kECW);
    *result = array;
}

// The RegExp a String method searches with: its argument when that is a
// RegExp, else a new one made from the argument alone. Null after a throw.
DVObjectBase* SearchRegExp(const ScriptValue* argument) {
    if (JS_IsRegExpValue(argument)) return argument->obj;
    ScriptValue made;
    made.setUndefined();
    ScriptValue pattern = *argument;
    JS_RegExp_Construct(made, nullptr, nullptr, 1, &pattern);
    if (JS_IsUnwinding() || !made.is(K::Object)) return nullptr;
    return made.obj;
}

}  // namespace

bool JS_IsRegExpValue(const ScriptValue* value) {
    return value != nullptr && value->is(K::Object) && HasRegExpClass(value->obj);
}

// ---------------------------------------------------------------------------
// Searching

namespace {

RegExpExecCounts g_execCounts;

// The size of one level of PCRE's recursive matcher on the stack; 0 when it
// recurses on the heap.
uintptr_t MatcherFrameSize() {
    static const uintptr_t size = [] {
        int onStack = 0;
        pcre_config(PCRE_CONFIG_STACKRECURSE, &onStack);
        if (onStack == 0) return uintptr_t{0};
        // A call with these arguments answers the frame size, negated.
        const int negated = pcre_exec(nullptr, nullptr, nullptr, -999, -999, 0, nullptr, 0);
        return negated < 0 ? static_cast<uintptr_t>(-negated) : uintptr_t{1024};
    }();
    return size;
}

// The lowest address of this thread's stack; 0 when unknown.
uintptr_t StackBottom() {
    thread_local const uintptr_t bottom = [] {
        uintptr_t low = 0;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) != 0) return low;
        void* address = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &address, &size) == 0) low = reinterpret_cast<uintptr_t>(address);
        pthread_attr_destroy(&attributes);
        return low;
    }();
    return bottom;
}

// How deep PCRE's matcher may recurse from here: as many levels as the stack
// left below this frame holds, less a margin for what runs beside it.
unsigned long RecursionLimit(uintptr_t frameSize) {
    constexpr uintptr_t kMargin = 256 * 1024;
    // Where the stack's extent is unknown, what 4 MB hold.
    constexpr uintptr_t kAssumedStack = 4 * 1024 * 1024;
    const uintptr_t bottom = StackBottom();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t left = bottom == 0 ? kAssumedStack : here > bottom ? here - bottom : 0;
    return left > kMargin ? static_cast<unsigned long>((left - kMargin) / frameSize) : 1;
}

}  // namespace

int JS_RegExp_Exec(DVObjectBase* regexp, const char* text, int32_t length, int32_t start, int options, int* vector,
                   int32_t vectorSize) {
    ++g_execCounts.runs;
    if ((options & PCRE_ANCHORED) == 0) ++g_execCounts.searches;
    pcre_extra extra{};
    if (const auto* study = static_cast<const pcre_extra*>(regexp->regularExpressionData)) extra = *study;
    // Mended: backtracking over a long text (/(a|b)*c/ over 10,000 letters)
    // recursed in PCRE until the stack overflowed and the process died; the
    // depth is limited to what the stack holds, and a search that needs more
    // ends with PCRE's recursion-limit error.
    if (const uintptr_t frameSize = MatcherFrameSize()) {
        extra.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        extra.match_limit_recursion = RecursionLimit(frameSize);
    }
    return pcre_exec(static_cast<const pcre*>(regexp->regularExpression), &extra, text, length, start, options, vector,
                     vectorSize);
}

RegExpExecCounts JS_RegExp_ExecCounts() { return g_execCounts; }

RegExpSearch::RegExpSearch(DVObjectBase* regexp, const char* text, int32_t length, int* vector, int32_t vectorSize)
    : regexp_(regexp),
      text_(text),
      length_(length),
      vector_(vector),
      vectorSize_(std::min(vectorSize, kRegExpLongVector)) {}

RegExpSearch::Kind RegExpSearch::KindOf() {
    if (kind_ != Kind::Unknown) return kind_;
    // The compiled source ("source" is neither writable nor configurable).
    // Any text that could spell one of these constructs counts, even where
    // it is escaped or quoted: that costs searches, never a different answer.
    ScriptValue source;
    JS_Object_GetOwnProperty(regexp_, &source, "source");
    if (!source.is(K::String)) {
        kind_ = Kind::SearchEveryStart;
        return kind_;
    }
    const std::string_view text(TextOf(source));
    const auto has = [&text](const char* piece) { return text.find(piece) != std::string_view::npos; };
    startMoves_ = has("\\K");
    if (has("(*SKIP")) {
        kind_ = Kind::SearchEveryStart;
    } else if (has("\\G") || has("(*COMMIT")) {
        kind_ = Kind::ProbeLaterStarts;
    } else {
        kind_ = Kind::Plain;
    }
    return kind_;
}

int RegExpSearch::Run(int32_t start, int options) {
    return JS_RegExp_Exec(regexp_, text_, length_, start, options, vector_, vectorSize_);
}

int RegExpSearch::Exec(int32_t start) {
    if (known_ && start > knownFrom_ && KindOf() != Kind::SearchEveryStart) {
        const bool probe = kind_ == Kind::ProbeLaterStarts;
        if (knownRc_ == PCRE_ERROR_NOMATCH) {
            // Every later start failed where \G does not hold; \G holds at
            // the start of a search, and (*COMMIT) may have ended the search
            // early: that start is tried on its own.
            return probe ? Run(start, PCRE_ANCHORED) : PCRE_ERROR_NOMATCH;
        }
        const int32_t at = knownVector_[0];
        if (!startMoves_ && (start < at || (start == at && !probe))) {
            // The starts before the match failed; only the start itself may
            // answer otherwise where the search begins there.
            if (probe) {
                const int rc = Run(start, PCRE_ANCHORED);
                if (rc != PCRE_ERROR_NOMATCH) return rc;
            }
            std::copy(knownVector_, knownVector_ + vectorSize_, vector_);
            return knownRc_;
        }
    }
    const int rc = Run(start, 0);
    known_ = rc >= 0 || rc == PCRE_ERROR_NOMATCH;
    if (known_) {
        knownFrom_ = start;
        knownRc_ = rc;
        if (rc >= 0) std::copy(vector_, vector_ + vectorSize_, knownVector_);
    }
    return rc;
}

bool RegExpSearch::NothingLater() { return known_ && knownRc_ == PCRE_ERROR_NOMATCH && KindOf() == Kind::Plain; }

// ---------------------------------------------------------------------------
// The matching loop

int32_t JS_RegExp_Match(DVObjectBase* regexp, const char* text, int32_t length, int32_t start, int* vector,
                        int32_t vectorSize, const char* unknownText) {
    if (regexp == nullptr || regexp->regularExpression == nullptr) return -1;
    RegExpSearch search(regexp, text, length, vector, vectorSize);
    for (int32_t i = start; i >= 0 && i <= length; ++i) {
        const int rc = search.Exec(i);
        // Mended: a result of 0 (more groups than the vector holds) is a
        // match whose first groups are in the vector; taking it as a count
        // of 0 dropped even the whole match.
        if (rc == 0) return vectorSize / 3;
        if (rc > 0) return rc;
        // Mended: after a search that found nothing, one more ran from every
        // later start, each over the rest of the text again, so a text
        // without a match cost time growing with the square of its length.
        if (rc == PCRE_ERROR_NOMATCH) {
            if (search.NothingLater()) return -1;
            continue;
        }
        ReportExecError(rc, unknownText);
        // Mended: retrying at the same start repeated a lasting error (a
        // match limit, say) without end; the error ends the search.
        return -1;
    }
    return -1;
}

int32_t JS_RegExp_MatchFrom(DVObjectBase* regexp, const char* text, int32_t length, int* vector,
                            int32_t* groupCount, int32_t start) {
    const int32_t rc = JS_RegExp_Match(regexp, text, length, start, vector, kRegExpLongVector, "unkown error\n");
    if (rc < 0) {
        JS_RegExp_PutLastIndex(regexp, 0, false);
        return JS_IsUnwinding() ? -2 : -1;
    }
    if (JS_RegExp_PutLastIndex(regexp, vector[1], true) == kJSThrowing) return -2;
    *groupCount = rc;
    return vector[1];
}

int32_t JS_RegExp_PutLastIndex(DVObjectBase* regexp, double value, bool throwOnReject) {
    ScriptValue number;
    number.setReal(value);
    JS_PutPropertyValue(regexp, &number, "lastIndex", throwOnReject);
    return JS_IsUnwinding() ? kJSThrowing : kJSDone;
}

// A collected RegExp's compiled pattern and study data go with it.
void JS_RegExp_FreeCompiled(void* pattern, void* data) {
    if (data != nullptr) pcre_free_study(static_cast<pcre_extra*>(data));
    if (pattern != nullptr) pcre_free(pattern);
}

// ---------------------------------------------------------------------------
// Construction

void JS_RegExp_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue made;
    JS_MakeObject(&made);
    DVObjectBase* regexp = made.obj;
    regexp->className = "RegExp";
    JS_SetPrototypeLink(regexp, JS_Intrinsic(JSIntrinsic::RegExpPrototype));
    regexp->flags |= ObjectFlag::Extensible;
    result = made;

    const ScriptValue* pattern = Arg(argc, args, 0);
    const ScriptValue* flags = Arg(argc, args, 1);
    std::string source;
    std::string flagText;
    if (pattern->is(K::Undefined)) {
        // The empty source.
    } else if (JS_IsRegExpValue(pattern)) {
        if (!flags->is(K::Undefined)) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        ScriptValue value;
        if (!ReadProperty(pattern->obj, "source", &value)) return;
        source = DVGS(&value, 0);
        static const struct {
            const char* name;
            char flag;
        } kFlags[] = {{"global", 'g'}, {"ignoreCase", 'i'}, {"multiline", 'm'}};
        for (const auto& f : kFlags) {
            if (!ReadProperty(pattern->obj, f.name, &value)) return;
            if (DVGB(&value, 0)) flagText += f.flag;
        }
    } else {
        ScriptValue text;
        if (!ToText(pattern, &text, "Could not convert pattern argument to a string in new RegExp")) return;
        source = TextOf(text);
        ScriptValue_Clear(&text);
    }
    if (!JS_IsRegExpValue(pattern) && !flags->is(K::Undefined)) {
        ScriptValue text;
        if (!ToText(flags, &text, "Could not convert flags argument to a string in new RegExp")) return;
        flagText = TextOf(text);
        ScriptValue_Clear(&text);
    }

    bool global = false;
    bool ignoreCase = false;
    bool multiline = false;
    bool malformed = false;
    for (char c : flagText) {
        bool* seen = c == 'g' ? &global : c == 'i' ? &ignoreCase : c == 'm' ? &multiline : nullptr;
        if (seen == nullptr || *seen) malformed = true;
        if (seen != nullptr) *seen = true;
    }
    // The object is still made with the flags seen; the error stays in flight.
    if (malformed) JS_ThrowSyntaxError("malformed flags in RegExp");

    int options = PCRE_JAVASCRIPT_COMPAT;
    if (ignoreCase) options |= PCRE_CASELESS;
    if (multiline) options |= PCRE_MULTILINE;
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(source.c_str(), options, &error, &errorOffset, nullptr);
    if (code == nullptr) {
        JS_ThrowSyntaxError(error ? error : "NoMessage");
        return;
    }
    pcre_extra* study = pcre_study(code, 0, &error);
    regexp->regularExpression = code;
    regexp->regularExpressionData = study;

    regexp->AddStringProperty("source", source.c_str(), kNone);
    regexp->AddBoolProperty("global", global, kNone);
    regexp->AddBoolProperty("ignoreCase", ignoreCase, kNone);
    regexp->AddBoolProperty("multiline", multiline, kNone);
    regexp->AddRealProperty("lastIndex", 0, ValueFlag::Writable);
}

void JS_RegExp_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    JS_RegExp_Construct(result, self, other, argc, args);
}

// ---------------------------------------------------------------------------
// The prototype's methods

void JS_RegExpProto_Exec(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* regexp = ThisRegExp(self);
    if (regexp == nullptr) return;
    ScriptValue input;
    if (!ToText(Arg(argc, args, 0), &input, "Could not convert pattern argument to a string in new RegExp")) return;
    const char* text = TextOf(input);
    int vector[kRegExpLongVector];
    const int32_t rc = ExecStep(regexp, text, static_cast<int32_t>(std::strlen(text)), vector, kRegExpLongVector);
    if (rc >= 0) {
        MatchArray(&result, regexp, input, vector, rc);
    } else if (rc == -1) {
        result.i64 = 0;
        result.flags = 0;
        result.setKind(K::Null);
    }
    ScriptValue_Clear(&input);
}

void JS_RegExpProto_Test(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* regexp = ThisRegExp(self);
    if (regexp == nullptr) return;
    ScriptValue input;
    if (!ToText(Arg(argc, args, 0), &input, "Could not convert pattern argument to a string in new RegExp")) return;
    const char* text = TextOf(input);
    int32_t start = 0;
    if (StartOffset(regexp, &start)) {
        int vector[kRegExpShortVector];
        const int32_t rc = JS_RegExp_Match(regexp, text, static_cast<int32_t>(std::strlen(text)), start, vector,
                                           kRegExpShortVector, "unkown error\n");
        result.setBool(rc >= 0);
    }
    ScriptValue_Clear(&input);
}

void JS_RegExpProto_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* regexp = Self(self);
    if (!HasRegExpClass(regexp)) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    ScriptValue value;
    if (!ReadProperty(regexp, "source", &value)) return;
    std::string text = "/";
    text += DVGS(&value, 0);
    text += '/';
    static const struct {
        const char* name;
        char flag;
    } kFlags[] = {{"global", 'g'}, {"ignoreCase", 'i'}, {"multiline", 'm'}};
    for (const auto& f : kFlags) {
        if (!ReadProperty(regexp, f.name, &value)) return;
        if (DVGB(&value, 0)) text += f.flag;
    }
    ScriptValue_MakeString(&result, text.c_str());
}

// ---------------------------------------------------------------------------
// String.prototype.match and search

void JS_StringProto_Match(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ScriptValue subject;
    if (!ThisText(self, &subject)) return;
    DVObjectBase* regexp = SearchRegExp(Arg(argc, args, 0));
    if (regexp == nullptr) {
        ScriptValue_Clear(&subject);
        return;
    }
    ScriptValue global;
    if (!ReadProperty(regexp, "global", &global)) {
        ScriptValue_Clear(&subject);
        return;
    }
    if (!DVGB(&global, 0)) {
        ScriptValue argument = subject;
        JS_RegExpProto_Exec(result, reinterpret_cast<CInstance*>(regexp), other, 1, &argument);
        ScriptValue_Clear(&subject);
        return;
    }
    const char* text = TextOf(subject);
    const auto length = static_cast<int32_t>(std::strlen(text));
    std::vector<ScriptValue> matches;
    bool failed = JS_RegExp_PutLastIndex(regexp, 0, true) == kJSThrowing;
    int32_t previous = 0;
    int vector[kRegExpLongVector];
    while (!failed) {
        const int32_t rc = ExecStep(regexp, text, length, vector, kRegExpLongVector);
        if (rc == -2) failed = true;
        if (rc < 0) break;
        ScriptValue lastIndex;
        if (!ReadProperty(regexp, "lastIndex", &lastIndex)) {
            failed = true;
            break;
        }
        const int32_t thisIndex = ScriptValue_ToInt32(&lastIndex);
        if (thisIndex == previous) {
            // An empty match: move on by one so the next search ends.
            if (JS_RegExp_PutLastIndex(regexp, static_cast<double>(thisIndex) + 1, true) == kJSThrowing) {
                failed = true;
                break;
            }
            previous = thisIndex + 1;
        } else {
            previous = thisIndex;
        }
        ScriptValue match;
        match.setUndefined();
        const char* substring = nullptr;
        if (pcre_get_substring(text, vector, rc, 0, &substring) >= 0) {
            ScriptValue_MakeString(&match, substring);
            pcre_free_substring(substring);
        }
        match.flags = kECW;
        matches.push_back(match);
    }
    if (!failed) {
        if (matches.empty()) {
            result.i64 = 0;
            result.flags = 0;
            result.setKind(K::Null);
        } else {
            const auto count = static_cast<int32_t>(matches.size());
            ScriptValue array;
            JS_NewArrayObject(&array, count);
            JS_Array_SetElements(array.obj, matches.data(), count);
            result = array;
        }
    }
    for (ScriptValue& m : matches) ScriptValue_Clear(&m);
    ScriptValue_Clear(&subject);
}

void JS_StringProto_Search(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue subject;
    if (!ThisText(self, &subject)) return;
    DVObjectBase* regexp = SearchRegExp(Arg(argc, args, 0));
    if (regexp == nullptr) {
        result.setReal(-1);
        ScriptValue_Clear(&subject);
        return;
    }
    const char* text = TextOf(subject);
    int vector[kRegExpShortVector];
    const int32_t rc = JS_RegExp_Match(regexp, text, static_cast<int32_t>(std::strlen(text)), 0, vector,
                                       kRegExpShortVector, "unknown error\n");
    result.setReal(rc >= 0 ? vector[0] : -1);
    ScriptValue_Clear(&subject);
}

// ---------------------------------------------------------------------------
// Installation

void JS_RegExp_InstallServices() {
    ObjectServices services = Object_GetServices();
    services.freeRegularExpression = JS_RegExp_FreeCompiled;
    Object_SetServices(services);
    if (JS_Intrinsic(JSIntrinsic::StringPrototype) == nullptr) return;
    static const struct {
        const char* name;
        JSBuiltin routine;
    } kMethods[] = {{"match", JS_StringProto_Match},
                    {"replace", JS_StringProto_Replace},
                    {"search", JS_StringProto_Search},
                    {"split", JS_StringProto_Split}};
    // The String set-up made these by name; the routines replace them in
    // place, keeping their order, length and attributes.
    for (const auto& m : kMethods) {
        ScriptValue existing;
        existing.setKind(K::Unset);
        JS_Object_GetOwnProperty(JS_Intrinsic(JSIntrinsic::StringPrototype), &existing, m.name);
        if (existing.is(K::Object) && existing.obj != nullptr && JS_IsFunctionObject(existing.obj)) {
            static_cast<CScriptRef*>(existing.obj)->native = reinterpret_cast<ScriptRefNative>(m.routine);
        }
    }
}
