// RegExp objects over PCRE 8: construction, exec, test, toString, and the
// String methods that only search (match and search).
#include "engine/js/builtin_objects/js_regexp.h"

#include <pcre.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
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

void ReportExecError(int code) {
    switch (code) {
        case PCRE_ERROR_NULL: MainConsole->Output("PCRE_ERROR_NULL error\n"); break;
        case PCRE_ERROR_BADOPTION: MainConsole->Output("PCRE_ERROR_BADOPTION error\n"); break;
        case PCRE_ERROR_BADMAGIC: MainConsole->Output("PCRE_ERROR_BADMAGIC error\n"); break;
        case PCRE_ERROR_UNKNOWN_NODE: MainConsole->Output("PCRE_ERROR_UNKNOWN_NODE error\n"); break;
        case PCRE_ERROR_NOMEMORY: MainConsole->Output("PCRE_ERROR_NOMEMORY error\n"); break;
        // A search that ran out of the work PCRE allows one start names it.
        case PCRE_ERROR_MATCHLIMIT: MainConsole->Output("PCRE_ERROR_MATCHLIMIT error\n"); break;
        // Mended: exec, test, match and replace wrote "unkown error".
        default: MainConsole->Output("unknown error\n"); break;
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
// of a match (the searcher's vector filled), -1 for none, -2 when an
// exception is in flight.
int32_t ExecStep(RegExpSearch& search) {
    int32_t start = 0;
    if (!StartOffset(search.regexp(), &start)) return -2;
    const int32_t rc = JS_RegExp_Match(search, start);
    if (rc < 0) {
        if (JS_IsUnwinding()) return -2;
        JS_RegExp_PutLastIndex(search.regexp(), 0, false);
        return JS_IsUnwinding() ? -2 : -1;
    }
    if (JS_RegExp_PutLastIndex(search.regexp(), search.vector()[1], true) == kJSThrowing) return -2;
    return rc;
}

// A group's text as a string value; false for a group beyond rc or one that
// took no part.
bool GroupValue(ScriptValue* value, const char* text, int32_t length, const int* vector, int32_t rc, int32_t group) {
    const char* at = nullptr;
    int32_t size = 0;
    const bool took = JS_RegExp_GroupText(text, length, vector, rc, group, &at, &size);
    if (!took && group >= rc) return false;
    // Mended: groups were copied by pcre_get_substring with whatever length
    // their offsets gave: a match that \K made begin after its end gave -1,
    // which crashed. Only checked offsets are read.
    const std::string copy = took ? std::string(at, static_cast<size_t>(size)) : std::string();
    ScriptValue_MakeString(value, copy.c_str());
    return true;
}

// exec's result array from a match with `rc` groups reported: one element
// for every group of the pattern.
void MatchArray(ScriptValue* result, const RegExpSearch& search, const ScriptValue& input, int32_t rc) {
    const char* text = search.text();
    const int32_t length = search.length();
    const int* vector = search.vector();
    const int32_t count = JS_RegExp_GroupCount(search.regexp());
    std::vector<ScriptValue> elements(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        ScriptValue& element = elements[static_cast<size_t>(j)];
        element.setUndefined();
        // Groups that took no part below the highest one that did give the
        // empty text; those above it stay undefined.
        GroupValue(&element, text, length, vector, rc, j);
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

// The kinds of pattern the searcher tells apart (see RegExpSearch).
enum class RegExpKind { Plain, ProbeLaterStarts, FollowStarts, SearchEveryStart };

struct RegExpCompiled {
    RegExpCompiled() = default;
    RegExpCompiled(const RegExpCompiled&) = delete;
    RegExpCompiled& operator=(const RegExpCompiled&) = delete;
    ~RegExpCompiled() {
        if (study != nullptr) pcre_free_study(study);
        if (calloutStudy != nullptr) pcre_free_study(calloutStudy);
        if (calloutCode != nullptr) pcre_free(calloutCode);
    }

    pcre_extra* study = nullptr;
    std::string source;
    int compileOptions = 0;
    // The capturing groups plus one.
    int32_t groups = 1;
    bool utf8 = false;
    RegExpKind kind = RegExpKind::Plain;
    // A match may be reported to start after where its attempt began (\K).
    bool startMoves = false;
    // A byte every match holds at or after the start of its attempt, -1 for
    // none: PCRE's required character, where no case folding can stand in
    // for it. An ASCII letter stands for both its cases.
    int requiredChar = -1;
    // The copy of the pattern with callouts before every item, made the
    // first time a search follows its starts; when it cannot be made, the
    // pattern's searches start afresh from every start instead.
    pcre* calloutCode = nullptr;
    pcre_extra* calloutStudy = nullptr;
    bool calloutTried = false;
};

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
// left below this frame holds, less a margin for what runs beside it, and
// no more than `most` takes.
unsigned long RecursionLimit(uintptr_t frameSize, uintptr_t most) {
    constexpr uintptr_t kMargin = 256 * 1024;
    // Where the stack's extent is unknown, what 4 MB hold.
    constexpr uintptr_t kAssumedStack = 4 * 1024 * 1024;
    const uintptr_t bottom = StackBottom();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t left = std::min(bottom == 0 ? kAssumedStack : here > bottom ? here - bottom : 0, most);
    return left > kMargin ? static_cast<unsigned long>((left - kMargin) / frameSize) : 1;
}

// The most of a caller's stack a search takes: a search deeper than that
// goes to the large-stack thread, whatever the caller's stack.
constexpr uintptr_t kCallerStack = 8 * 1024 * 1024;
uintptr_t g_callerStack = kCallerStack;

// The stack of the thread that runs a search too deep for its caller's
// stack: /(a|b)*c/ takes two levels of about 500 bytes a character, so this
// holds such a search over some 250,000 characters. Its pages are taken
// only as deep as the search goes.
constexpr size_t kDeepStack = size_t{256} * 1024 * 1024;

// One pcre_exec call, with what it answered.
struct PcreRun {
    const pcre* code = nullptr;
    pcre_extra extra{};
    const char* text = nullptr;
    int length = 0;
    int start = 0;
    int options = 0;
    int* vector = nullptr;
    int vectorSize = 0;
    int rc = PCRE_ERROR_NOMATCH;
};

// Runs it on this thread, recursing no deeper than this thread's stack holds.
// The work of each start it tries is PCRE's to limit (its match limit).
void RunHere(PcreRun* run, uintptr_t most) {
    if (const uintptr_t frameSize = MatcherFrameSize()) {
        run->extra.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        run->extra.match_limit_recursion = RecursionLimit(frameSize, most);
    }
    run->rc = pcre_exec(run->code, &run->extra, run->text, run->length, run->start, run->options, run->vector,
                        run->vectorSize);
}

// The thread with a large stack, started the first time a search needs it
// and kept waiting for the next one: a new thread would take each page of
// its stack afresh from the system, which costs a deep search more than the
// search itself. After a search it gives back the pages deeper than
// kKeptStack.
class DeepStackThread {
public:
    // Runs `run` on the thread; false when the thread could not be started.
    static bool Run(PcreRun* run) {
        static DeepStackThread* const started = Start();
        DeepStackThread* thread = started;
        if (thread == nullptr) return false;
        std::unique_lock<std::mutex> lock(thread->mutex_);
        thread->idle_.wait(lock, [thread] { return thread->job_ == nullptr; });
        thread->job_ = run;
        thread->done_ = false;
        thread->wake_.notify_all();
        thread->idle_.wait(lock, [thread] { return thread->done_; });
        thread->job_ = nullptr;
        thread->idle_.notify_all();
        return true;
    }

private:
    static constexpr uintptr_t kKeptStack = 32u * 1024 * 1024;

    // Made once and never released: the thread waits on it until the
    // process ends.
    static DeepStackThread* Start() {
        auto* made = new DeepStackThread;
        pthread_attr_t attributes;
        bool started = false;
        if (pthread_attr_init(&attributes) == 0) {
            pthread_t thread;
            started = pthread_attr_setstacksize(&attributes, kDeepStack) == 0 &&
                      pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                      pthread_create(&thread, &attributes, Loop, made) == 0;
            pthread_attr_destroy(&attributes);
        }
        if (!started) {
            delete made;
            return nullptr;
        }
        return made;
    }

    static void* Loop(void* self) {
        auto* thread = static_cast<DeepStackThread*>(self);
        for (;;) {
            PcreRun* run = nullptr;
            {
                std::unique_lock<std::mutex> lock(thread->mutex_);
                thread->wake_.wait(lock, [thread] { return thread->job_ != nullptr && !thread->done_; });
                run = thread->job_;
            }
            RunHere(run, kDeepStack);
            GiveBackDeepPages();
            {
                std::lock_guard<std::mutex> lock(thread->mutex_);
                thread->done_ = true;
            }
            thread->idle_.notify_all();
        }
        return nullptr;
    }

    // The pages of this thread's stack deeper than kKeptStack below this
    // frame read as zero again and no longer take memory.
    static void GiveBackDeepPages() {
        const uintptr_t bottom = StackBottom();
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        if (bottom == 0 || page == 0 || here < bottom + kKeptStack + page) return;
        const uintptr_t from = (bottom + page - 1) / page * page;
        const uintptr_t to = (here - kKeptStack) / page * page;
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    PcreRun* job_ = nullptr;
    bool done_ = false;
};

// A pcre_exec run of `code` with its study data and callout data, on this
// thread or on the large-stack one; a match is answered in sound form. Runs
// on the large stack count as deep runs, the others as runs.
int RunPcre(const void* code, const void* study, void* calloutData, const char* text, int32_t length, int32_t start,
            int options, int* vector, int32_t vectorSize, bool onDeepStack) {
    if (onDeepStack) {
        ++g_execCounts.deepRuns;
    } else {
        ++g_execCounts.runs;
        if ((options & PCRE_ANCHORED) == 0) ++g_execCounts.searches;
    }
    PcreRun run;
    run.code = static_cast<const pcre*>(code);
    if (study != nullptr) run.extra = *static_cast<const pcre_extra*>(study);
    if (calloutData != nullptr) {
        run.extra.flags |= PCRE_EXTRA_CALLOUT_DATA;
        run.extra.callout_data = calloutData;
    }
    run.text = text;
    run.length = length;
    run.start = start;
    run.options = options;
    run.vector = vector;
    run.vectorSize = vectorSize;
    if (!onDeepStack) {
        RunHere(&run, g_callerStack);
    } else if (!DeepStackThread::Run(&run)) {
        run.rc = PCRE_ERROR_RECURSIONLIMIT;
    }
    if (run.rc >= 0) JS_RegExp_NormalizeMatch(vector, run.rc, vectorSize, start, length);
    return run.rc;
}

// What a search that follows its starts learns through the callouts of the
// copy of its pattern.
struct FollowedStarts {
    // What every start known so far answers.
    const RegExpStartAnswers* answers = nullptr;
    int32_t length = 0;
    // The pattern position of the callout that opens every attempt (the one
    // before the first item), from the first callout of the search.
    int firstItem = -1;
    int lastTried = -1;
    // The starts this search tried whose answer was unknown.
    std::vector<int32_t> tried;
    // The answer of a start tried before, where the search stopped.
    int32_t met = -1;
};

// What the callout answers to stop a search at a start already known.
constexpr int kStopAtKnownStart = PCRE_ERROR_CALLOUT;

// The callout of every RegExp search: does nothing but for a search that
// follows its starts. There the first callout of each attempt sits before
// the first item with nothing consumed; the attempt's start is noted, and
// the search stops when that start's answer is known already. (A search run
// again on the large stack tries the same starts again; those are passed
// over.)
int SearchCallout(pcre_callout_block* block) {
    auto* followed = static_cast<FollowedStarts*>(block->callout_data);
    if (followed == nullptr) return 0;
    if (followed->firstItem < 0) followed->firstItem = block->pattern_position;
    const int at = block->start_match;
    if (block->pattern_position != followed->firstItem || block->current_position != at || at <= followed->lastTried ||
        at < 0 || at > followed->length) {
        return 0;
    }
    followed->lastTried = at;
    const int32_t known = followed->answers->At(at);
    if (known >= 0) {
        followed->met = known;
        return kStopAtKnownStart;
    }
    followed->tried.push_back(at);
    return 0;
}

// The groups a match answered with `rc` holds in a vector of `vectorSize`
// (rc 0: the vector is full).
int32_t GroupsHeld(int rc, int32_t vectorSize) { return std::min(rc == 0 ? vectorSize / 3 : rc, vectorSize / 3); }

bool InsideCharacter(const char* text, int32_t length, int32_t at) {
    return at > 0 && at < length && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

bool IsAsciiLetter(unsigned c) { return (c | 0x20u) >= 'a' && (c | 0x20u) <= 'z'; }

// The first offset in [from, length) that holds `c` (either case of an
// ASCII letter); `length` when none does.
int32_t FindRequired(const char* text, int32_t from, int32_t length, int c) {
    if (!IsAsciiLetter(static_cast<unsigned>(c))) {
        const void* at = std::memchr(text + from, c, static_cast<size_t>(length - from));
        return at == nullptr ? length : static_cast<int32_t>(static_cast<const char*>(at) - text);
    }
    const unsigned lower = static_cast<unsigned>(c) | 0x20u;
    for (int32_t i = from; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) | 0x20u) == lower) return i;
    }
    return length;
}

// What the searcher reads of a pattern, once, when the RegExp is made. Any
// text of the source that could spell one of the constructs below counts,
// even where it is escaped or quoted: that costs searches, never a
// different answer.
void Analyse(RegExpCompiled* compiled, const pcre* code) {
    int captures = 0;
    pcre_fullinfo(code, compiled->study, PCRE_INFO_CAPTURECOUNT, &captures);
    compiled->groups = captures + 1;
    unsigned long options = 0;
    pcre_fullinfo(code, nullptr, PCRE_INFO_OPTIONS, &options);
    compiled->utf8 = (options & PCRE_UTF8) != 0;
    const std::string_view text(compiled->source);
    const auto has = [&text](const char* piece) { return text.find(piece) != std::string_view::npos; };
    compiled->startMoves = has("\\K");
    if (has("(*SKIP")) {
        // Following the starts takes every attempt to begin as a search from
        // that start would, and to be told apart from the rest of the match:
        // \G holds only where a search begins, after \K a recursion into the
        // whole pattern looks like an attempt of its own, and an anchored
        // pattern tries one start a search anyway.
        const bool recursion = has("(?R") || has("(?0") || has("(?+0") || has("\\g");
        const bool anchored = (options & PCRE_ANCHORED) != 0;
        compiled->kind = has("\\G") || (compiled->startMoves && recursion) || anchored ? RegExpKind::SearchEveryStart
                                                                                       : RegExpKind::FollowStarts;
    } else if (has("\\G") || has("(*COMMIT")) {
        compiled->kind = RegExpKind::ProbeLaterStarts;
    } else {
        compiled->kind = RegExpKind::Plain;
    }
    // PCRE itself looks for the required character only within 1,000 bytes
    // of a start. In UTF-8 mode a letter may match a character of more than
    // one byte caselessly, and a byte above 127 is part of one.
    int hasRequired = 0;
    uint32_t required = 0;
    if (pcre_fullinfo(code, nullptr, PCRE_INFO_REQUIREDCHARFLAGS, &hasRequired) == 0 && hasRequired != 0 &&
        pcre_fullinfo(code, nullptr, PCRE_INFO_REQUIREDCHAR, &required) == 0 && required < 0x80 &&
        !(compiled->utf8 && IsAsciiLetter(required))) {
        compiled->requiredChar = static_cast<int>(required);
    }
}

// The pattern's copy with callouts (made once); false when it cannot be
// made, and the pattern's searches then start afresh from every start.
bool MakeCalloutCopy(RegExpCompiled* compiled) {
    if (!compiled->calloutTried) {
        compiled->calloutTried = true;
        ++g_execCounts.calloutCopies;
        const char* error = nullptr;
        int errorOffset = 0;
        compiled->calloutCode = pcre_compile(compiled->source.c_str(), compiled->compileOptions | PCRE_AUTO_CALLOUT,
                                             &error, &errorOffset, nullptr);
        if (compiled->calloutCode != nullptr) {
            compiled->calloutStudy = pcre_study(compiled->calloutCode, 0, &error);
        } else {
            // Mended: the searches fell back to starting afresh, but one too
            // deep for the caller's stack needed the copy to run on the large
            // stack and threw. The large-stack thread runs the pattern itself.
            compiled->kind = RegExpKind::SearchEveryStart;
        }
        pcre_callout = SearchCallout;
    }
    return compiled->calloutCode != nullptr;
}

}  // namespace

void JS_RegExp_NormalizeMatch(int* vector, int rc, int32_t vectorSize, int32_t start, int32_t length) {
    const int32_t groups = GroupsHeld(rc, vectorSize);
    for (int32_t g = 0; g < groups; ++g) {
        int& from = vector[2 * g];
        int& to = vector[2 * g + 1];
        if (g > 0 && (from < 0 || to < 0)) {
            from = to = -1;
            continue;
        }
        to = std::clamp(to, 0, length);
        const int lowest = g == 0 ? std::clamp(start, 0, to) : 0;
        from = std::clamp(from, lowest, to);
    }
}

bool JS_RegExp_GroupText(const char* text, int32_t length, const int* vector, int32_t rc, int32_t group,
                         const char** at, int32_t* size) {
    if (group < 0 || group >= rc) return false;
    const int from = vector[2 * group];
    const int to = vector[2 * group + 1];
    if (from < 0 || to < from || to > length) return false;
    *at = text + from;
    *size = to - from;
    return true;
}

RegExpExecCounts JS_RegExp_ExecCounts() { return g_execCounts; }

void JS_RegExp_SetCallerStack(uintptr_t bytes) { g_callerStack = bytes == 0 ? kCallerStack : bytes; }

int32_t JS_RegExp_GroupCount(const DVObjectBase* regexp) {
    if (regexp == nullptr || regexp->regularExpression == nullptr || regexp->regularExpressionData == nullptr) return 1;
    return static_cast<const RegExpCompiled*>(regexp->regularExpressionData)->groups;
}

int32_t RegExpStartAnswers::At(int32_t at) const {
    if (at >= tailFrom_) return tailAnswer_;
    if (base_ < 0 || at < base_) return -1;
    const auto i = static_cast<size_t>(at - base_);
    return i < known_.size() ? known_[i] : -1;
}

void RegExpStartAnswers::Set(int32_t at, int32_t answer) {
    if (at >= tailFrom_) return;
    if (base_ < 0) base_ = at;
    if (at < base_) {
        // Starts rise within a call; kept sound for any order all the same.
        known_.insert(known_.begin(), static_cast<size_t>(base_ - at), -1);
        g_execCounts.startSlots += static_cast<uint64_t>(base_ - at);
        base_ = at;
    }
    const auto i = static_cast<size_t>(at - base_);
    if (i >= known_.size()) {
        g_execCounts.startSlots += i + 1 - known_.size();
        known_.resize(i + 1, -1);
    }
    known_[i] = answer;
}

void RegExpStartAnswers::SetRange(int32_t from, int32_t to, int32_t length, int32_t answer) {
    if (to > length) {
        if (from < tailFrom_) {
            tailFrom_ = from;
            tailAnswer_ = answer;
        }
        return;
    }
    for (int32_t i = from; i < to; ++i) Set(i, answer);
}

RegExpSearch::RegExpSearch(DVObjectBase* regexp, const ScriptValue& text, int* vector, int32_t vectorSize)
    : regexp_(regexp),
      compiled_(regexp != nullptr && regexp->regularExpression != nullptr
                    ? static_cast<RegExpCompiled*>(regexp->regularExpressionData)
                    : nullptr),
      text_(TextOf(text)),
      length_(text.is(K::String) && text.str != nullptr && text.str->text != nullptr ? text.str->length : 0),
      block_(text.is(K::String) ? text.str : nullptr),
      vector_(vector),
      vectorSize_(std::min(vectorSize, kRegExpLongVector)) {
    if (Utf8() && block_ != nullptr) {
        const int8_t known = std::atomic_ref<int8_t>(block_->utf8).load(std::memory_order_relaxed);
        subject_ = known > 0 ? Subject::Valid : known < 0 ? Subject::Invalid : Subject::Unchecked;
    }
}

bool RegExpSearch::Utf8() const { return compiled_ != nullptr && compiled_->utf8; }

void RegExpSearch::LearnSubject(Subject subject) {
    subject_ = subject;
    if (block_ != nullptr) {
        std::atomic_ref<int8_t>(block_->utf8)
            .store(subject == Subject::Valid ? int8_t{1} : int8_t{-1}, std::memory_order_relaxed);
    }
}

int RegExpSearch::Run(int32_t start, int options) {
    return RunWith(regexp_->regularExpression, compiled_->study, nullptr, start, options);
}

bool RegExpSearch::RequiredCharMissing(int32_t start) {
    if (compiled_->requiredChar < 0 || start < 0 || start > length_) return false;
    // An invalid text answers PCRE's error, not "no match".
    if (Utf8() && subject_ != Subject::Valid) return false;
    if (requiredAt_ < start) requiredAt_ = FindRequired(text_, start, length_, compiled_->requiredChar);
    if (requiredAt_ < length_) return false;
    noneLater_ = true;
    return true;
}

int RegExpSearch::RunWith(const void* code, const void* study, void* followed, int32_t start, int options) {
    if (Utf8()) {
        if (subject_ == Subject::Invalid) return PCRE_ERROR_BADUTF8;
        if (subject_ == Subject::Valid) {
            if (InsideCharacter(text_, length_, start)) return PCRE_ERROR_BADUTF8_OFFSET;
            options |= PCRE_NO_UTF8_CHECK;
        }
    }
    // Mended: a search that needs a character the rest of the text lacks
    // ran anyway, trying every start; over a long text with deep attempts
    // (/(a|b)*c/ over letters a) that took time growing with the square of
    // the text's length.
    if (RequiredCharMissing(start)) {
        ++g_execCounts.requiredCharSkips;
        return PCRE_ERROR_NOMATCH;
    }
    if (Utf8() && (options & PCRE_NO_UTF8_CHECK) == 0) ++g_execCounts.utf8Checks;
    int rc = RunPcre(code, study, followed, text_, length_, start, options, vector_, vectorSize_, false);
    // Mended: every search checked the whole text as UTF-8 again, so a split
    // or a global replace in UTF-8 mode took time growing with the square of
    // the text's length, and so did a loop of exec calls over one text. PCRE
    // checks the text before anything but the arguments, so any answer but
    // those of bad arguments tells; the string keeps what it told.
    if (subject_ == Subject::Unchecked && Utf8()) {
        if (rc == PCRE_ERROR_BADUTF8 || rc == PCRE_ERROR_SHORTUTF8) {
            LearnSubject(Subject::Invalid);
        } else if (rc >= 0 || rc == PCRE_ERROR_NOMATCH || rc == PCRE_ERROR_BADUTF8_OFFSET ||
                   rc == PCRE_ERROR_MATCHLIMIT || rc == PCRE_ERROR_RECURSIONLIMIT || rc == kStopAtKnownStart) {
            LearnSubject(Subject::Valid);
        }
    }
    // Mended: a search deeper than the stack left (/(a|b)*c/ over 10,000
    // letters) ended with PCRE's recursion-limit error, which answered "no
    // match"; it runs again on the thread with a large stack. Only that
    // search goes there: the next one starts on the caller's stack again.
    if (rc == PCRE_ERROR_RECURSIONLIMIT && MatcherFrameSize() != 0) {
        if (Utf8() && subject_ == Subject::Valid) options |= PCRE_NO_UTF8_CHECK;
        rc = RunPcre(code, study, followed, text_, length_, start, options, vector_, vectorSize_, true);
    }
    // Where even that was not enough, the search throws.
    if (rc == PCRE_ERROR_RECURSIONLIMIT && !JS_IsUnwinding()) {
        JS_ThrowRangeError("RegExp match needs more stack than is available");
    }
    return rc;
}

int RegExpSearch::Exec(int32_t start) {
    if (compiled_ == nullptr) return PCRE_ERROR_NULL;
    if (compiled_->kind == RegExpKind::FollowStarts && MakeCalloutCopy(compiled_)) return Follow(start);
    const RegExpKind kind = compiled_->kind;
    if (known_ && start > knownFrom_ && kind != RegExpKind::SearchEveryStart) {
        const bool probe = kind == RegExpKind::ProbeLaterStarts;
        if (knownRc_ == PCRE_ERROR_NOMATCH) {
            // Every later start failed where \G does not hold; \G holds at
            // the start of a search, and (*COMMIT) may have ended the search
            // early: that start is tried on its own.
            return probe ? Run(start, PCRE_ANCHORED) : PCRE_ERROR_NOMATCH;
        }
        const int32_t at = knownVector_[0];
        if (!compiled_->startMoves && (start < at || (start == at && !probe))) {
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
    // A start inside a character is no search: what the last one showed holds.
    if (rc == PCRE_ERROR_BADUTF8_OFFSET) return rc;
    known_ = rc >= 0 || rc == PCRE_ERROR_NOMATCH;
    if (known_) {
        knownFrom_ = start;
        knownRc_ = rc;
        if (rc >= 0) std::copy(vector_, vector_ + vectorSize_, knownVector_);
    }
    return rc;
}

// Mended: with (*SKIP) every start was searched afresh, each search over the
// rest of the text, so a split by /a(*SKIP)(*FAIL)|,/ took time growing with
// the square of the text's length. A search follows the starts PCRE tries
// (a failed attempt goes on at the next start, or past the starts (*SKIP)
// jumps over, or nowhere after (*COMMIT)); what a search answers, every
// start it tried answers too, since each attempt does not depend on where
// the search began. So each start is tried once in a call.
int RegExpSearch::Follow(int32_t start) {
    if (start < 0 || start > length_) return Run(start, 0);
    // A start inside a character is no start, whatever the starts around it
    // answer.
    if (Utf8() && subject_ == Subject::Valid && InsideCharacter(text_, length_, start)) {
        return PCRE_ERROR_BADUTF8_OFFSET;
    }
    const int32_t knownAnswer = answerAt_.At(start);
    if (knownAnswer >= 0) return Answer(knownAnswer, start);
    FollowedStarts followed;
    followed.answers = &answerAt_;
    followed.length = length_;
    const int rc = RunWith(compiled_->calloutCode, compiled_->calloutStudy, &followed, start, 0);
    int32_t answer = -1;
    if (rc == kStopAtKnownStart) {
        answer = followed.met;
    } else if (rc >= 0 || rc == PCRE_ERROR_NOMATCH) {
        answer = static_cast<int32_t>(answers_.size());
        answers_.push_back({rc, answerVectors_.size()});
        if (rc >= 0) {
            const int32_t count = 2 * GroupsHeld(rc, vectorSize_);
            answerVectors_.insert(answerVectors_.end(), vector_, vector_ + count);
        }
    } else {
        // Errors (a start inside a character among them) teach nothing.
        return rc;
    }
    // The starts before the first attempt were passed over by PCRE's start-up
    // checks, which look at each start alone: from each of them a search
    // goes on to that same first attempt.
    const int32_t first = !followed.tried.empty()   ? followed.tried.front()
                          : rc == kStopAtKnownStart ? followed.lastTried
                                                    : length_ + 1;
    answerAt_.SetRange(start, first, length_, answer);
    for (const int32_t at : followed.tried) answerAt_.Set(at, answer);
    return Answer(answer, start);
}

int RegExpSearch::Answer(int32_t answer, int32_t start) {
    const KeptAnswer& kept = answers_[static_cast<size_t>(answer)];
    if (kept.rc >= 0) {
        const int32_t count = 2 * GroupsHeld(kept.rc, vectorSize_);
        std::copy(answerVectors_.begin() + static_cast<std::ptrdiff_t>(kept.at),
                  answerVectors_.begin() + static_cast<std::ptrdiff_t>(kept.at) + count, vector_);
        // Found from an earlier start: the match begins no earlier than this one.
        JS_RegExp_NormalizeMatch(vector_, kept.rc, vectorSize_, start, length_);
    }
    return kept.rc;
}

bool RegExpSearch::NothingLater() const {
    return noneLater_ || (known_ && knownRc_ == PCRE_ERROR_NOMATCH && compiled_ != nullptr &&
                          compiled_->kind == RegExpKind::Plain);
}

// ---------------------------------------------------------------------------
// The matching loop

int32_t JS_RegExp_Match(RegExpSearch& search, int32_t start) {
    if (search.regexp() == nullptr || search.regexp()->regularExpression == nullptr) return -1;
    for (int32_t i = start; i >= 0 && i <= search.length(); ++i) {
        const int rc = search.Exec(i);
        // Mended: a result of 0 (more groups than the vector holds) is a
        // match whose first groups are in the vector; taking it as a count
        // of 0 dropped even the whole match.
        if (rc == 0) return search.vectorSize() / 3;
        if (rc > 0) return rc;
        // Mended: after a search that found nothing, one more ran from every
        // later start, each over the rest of the text again, so a text
        // without a match cost time growing with the square of its length.
        if (rc == PCRE_ERROR_NOMATCH) {
            if (search.NothingLater()) return -1;
            continue;
        }
        // Mended: a start inside a UTF-8 character ended the search as an
        // error; it is stepped over, as split does.
        if (rc == PCRE_ERROR_BADUTF8_OFFSET) continue;
        // A search too deep for the stack has thrown.
        if (JS_IsUnwinding()) return -1;
        ReportExecError(rc);
        // Mended: retrying at the same start repeated a lasting error (a
        // match limit, say) without end; the error ends the search.
        return -1;
    }
    return -1;
}

int32_t JS_RegExp_MatchFrom(RegExpSearch& search, int32_t* groupCount, int32_t start) {
    DVObjectBase* regexp = search.regexp();
    const int32_t rc = JS_RegExp_Match(search, start);
    if (rc < 0) {
        if (JS_IsUnwinding()) return -2;
        JS_RegExp_PutLastIndex(regexp, 0, false);
        return JS_IsUnwinding() ? -2 : -1;
    }
    if (JS_RegExp_PutLastIndex(regexp, search.vector()[1], true) == kJSThrowing) return -2;
    *groupCount = rc;
    return search.vector()[1];
}

int32_t JS_RegExp_PutLastIndex(DVObjectBase* regexp, double value, bool throwOnReject) {
    ScriptValue number;
    number.setReal(value);
    JS_PutPropertyValue(regexp, &number, "lastIndex", throwOnReject);
    return JS_IsUnwinding() ? kJSThrowing : kJSDone;
}

// A collected RegExp's compiled pattern, study data and what the searcher
// kept of it go with it.
void JS_RegExp_FreeCompiled(void* pattern, void* data) {
    delete static_cast<RegExpCompiled*>(data);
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
    auto* compiled = new RegExpCompiled;
    compiled->study = pcre_study(code, 0, &error);
    compiled->source = source;
    compiled->compileOptions = options;
    Analyse(compiled, code);
    regexp->regularExpression = code;
    regexp->regularExpressionData = compiled;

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
    int vector[kRegExpLongVector];
    RegExpSearch search(regexp, input, vector, kRegExpLongVector);
    const int32_t rc = ExecStep(search);
    if (rc >= 0) {
        MatchArray(&result, search, input, rc);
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
    int32_t start = 0;
    if (StartOffset(regexp, &start)) {
        int vector[kRegExpShortVector];
        RegExpSearch search(regexp, input, vector, kRegExpShortVector);
        const int32_t rc = JS_RegExp_Match(search, start);
        if (!JS_IsUnwinding()) result.setBool(rc >= 0);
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
    std::vector<ScriptValue> matches;
    bool failed = JS_RegExp_PutLastIndex(regexp, 0, true) == kJSThrowing;
    int vector[kRegExpLongVector];
    RegExpSearch search(regexp, subject, vector, kRegExpLongVector);
    const char* text = search.text();
    const int32_t length = search.length();
    while (!failed) {
        const int32_t rc = ExecStep(search);
        if (rc == -2) failed = true;
        if (rc < 0) break;
        // Mended: the search moved on by one only past an empty match where
        // it had begun, so an empty match further on ("ab" by /(?=b)/g) was
        // found, and listed, twice. Every empty match is stepped past.
        if (vector[0] == vector[1]) {
            ScriptValue lastIndex;
            if (!ReadProperty(regexp, "lastIndex", &lastIndex)) {
                failed = true;
                break;
            }
            const int32_t thisIndex = ScriptValue_ToInt32(&lastIndex);
            if (JS_RegExp_PutLastIndex(regexp, static_cast<double>(thisIndex) + 1, true) == kJSThrowing) {
                failed = true;
                break;
            }
        }
        ScriptValue match;
        match.setUndefined();
        GroupValue(&match, text, length, vector, rc, 0);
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
    int vector[kRegExpShortVector];
    RegExpSearch search(regexp, subject, vector, kRegExpShortVector);
    const int32_t rc = JS_RegExp_Match(search, 0);
    if (!JS_IsUnwinding()) result.setReal(rc >= 0 ? vector[0] : -1);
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
