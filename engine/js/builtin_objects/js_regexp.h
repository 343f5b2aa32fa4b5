// Regular expressions over PCRE: RegExp objects, the RegExp prototype's
// exec, test and toString, String.prototype.match, search, split and replace,
// and the matching loop they share. Patterns run over the UTF-8 bytes of the
// text (PCRE's UTF-8 mode is off), so every position these routines read or
// give (lastIndex, a match's index, search's answer, the offset a replacement
// function receives) is a byte offset, not a UTF-16 position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/script/script_value.h"

struct DVObjectBase;
struct RefString;
class CInstance;

// Match vectors handed to pcre_exec: exec, split and replace use the long
// one, test and search the short one.
constexpr int32_t kRegExpLongVector = 100;
constexpr int32_t kRegExpShortVector = 30;

// The RegExp constructor's call and construct routines; both make a new
// RegExp object (pattern, flags). A bad flags text leaves a SyntaxError in
// flight but the object is still made and compiled.
void JS_RegExp_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExp_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// RegExp.prototype.exec (string), test (string) and toString ().
void JS_RegExpProto_Exec(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpProto_Test(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegExpProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// String.prototype.match (regexp), search (regexp), split (separator, limit)
// and replace (searchValue, replaceValue).
void JS_StringProto_Match(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Search(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Split(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_StringProto_Replace(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// True for an Object value whose class name is "RegExp" (the RegExp
// prototype included, which has no compiled pattern).
bool JS_IsRegExpValue(const ScriptValue* value);

// Puts a match that pcre_exec reported from `start` (rc as it answered, 0
// meaning the vector is full) in sound form: \K inside a lookaround can
// report a match that begins after its end, or before the search began.
// The whole match begins no earlier than `start` and no later than its end
// (a start past the end makes it the empty match at its end); a group's end
// lies within the text and its start no later than its end; a group with
// one offset missing took no part.
void JS_RegExp_NormalizeMatch(int* vector, int rc, int32_t vectorSize, int32_t start, int32_t length);

// The text of group `group` of a match with `rc` groups reported (vector in
// sound form): false for a group beyond rc or one that took no part.
bool JS_RegExp_GroupText(const char* text, int32_t length, const int* vector, int32_t rc, int32_t group,
                         const char** at, int32_t* size);

// Test hook: what the searcher did since start-up: the pcre_exec runs made
// on the calling thread, those that searched on from their start (not
// anchored), those run again on the large-stack thread (not counted as
// runs), those in UTF-8 mode that had PCRE check the whole text as UTF-8,
// the searches answered without a run because the rest of the text lacks a
// character every match needs, the copies of patterns compiled with
// callouts, and the starts whose answers a search that follows its starts
// made room for.
struct RegExpExecCounts {
    uint64_t runs = 0;
    uint64_t searches = 0;
    uint64_t deepRuns = 0;
    uint64_t utf8Checks = 0;
    uint64_t requiredCharSkips = 0;
    uint64_t calloutCopies = 0;
    uint64_t startSlots = 0;
};
RegExpExecCounts JS_RegExp_ExecCounts();

// Test hook: the most of the calling thread's stack a search takes before
// it runs again on the large-stack thread (0: the default, 8 MB).
void JS_RegExp_SetCallerStack(uintptr_t bytes);

// The groups of a RegExp's pattern, the whole match included (its capturing
// groups plus one); 1 for an object without a compiled pattern.
int32_t JS_RegExp_GroupCount(const DVObjectBase* regexp);

// What a RegExp keeps beside its compiled pattern (the object's study-data
// field holds it): PCRE's study data, what the searcher reads of the
// pattern once, and the pattern's copy with callouts once a search needed it.
struct RegExpCompiled;

// What every start of a text answers, as far as the searches of one call
// learned, for a search that follows its starts: an index into the answers
// kept, -1 while unknown. Room is made only for the starts from the first
// one set up to the furthest one the searches reached; every start from
// `tailFrom` on answers `tailAnswer`.
class RegExpStartAnswers {
public:
    int32_t At(int32_t at) const;
    void Set(int32_t at, int32_t answer);
    // Starts [from, to) answer `answer`; `to` past `length`: every start
    // from `from` on.
    void SetRange(int32_t from, int32_t to, int32_t length, int32_t answer);

private:
    int32_t base_ = -1;
    std::vector<int32_t> known_;
    int32_t tailFrom_ = INT32_MAX;
    int32_t tailAnswer_ = -1;
};

// Searches one text for one call of a method (exec, test, match, search,
// replace, split) and answers searches from rising starts. A search already
// tries every start from its own to the end, so the searcher runs pcre_exec
// only where the searches before leave the answer open: after one found
// nothing no later start can match, and one that found a match at m finds
// it again from every start up to m. Where the pattern needs a character in
// every match and the rest of the text lacks it, nothing is run at all.
// Patterns whose outcome depends on where a search begins are the
// exceptions: after \G or (*COMMIT) the later starts are tried one by one,
// anchored; with (*SKIP), which jumps over starts, the searcher follows the
// starts each search tried (through the pattern's copy with callouts) and
// keeps what every tried start answers, so a search from a start some
// search tried already is answered at once and one from a start jumped over
// runs only until it meets a start tried before. What it keeps takes room
// only for the starts the searches reached.
//
// In UTF-8 mode ((*UTF8) and its kind) a text is checked once: the first
// search of a text checks it and the string remembers the outcome; the later
// ones skip PCRE's check, and a start inside a character is answered
// PCRE_ERROR_BADUTF8_OFFSET without a search. A text that is no valid UTF-8
// answers PCRE_ERROR_BADUTF8 to every search.
//
// A search too deep for the calling thread's stack (or more than 8 MB of it)
// runs again on a thread with a large stack; each search of a call starts on
// the caller's stack again. Work is limited as PCRE limits it, for every
// start a search tries; a search that needs more stack than even the large
// one holds throws RangeError (the answer is then PCRE_ERROR_RECURSIONLIMIT).
class RegExpSearch {
public:
    // `text` is a String value; the searcher reads it and never holds it.
    RegExpSearch(DVObjectBase* regexp, const ScriptValue& text, int* vector, int32_t vectorSize);
    RegExpSearch(const RegExpSearch&) = delete;
    RegExpSearch& operator=(const RegExpSearch&) = delete;

    // pcre_exec's answer for a search from `start` (the vector filled, in
    // sound form, on a match). Starts must rise; for a loop that moves on by
    // one start after every answer it does not take, the first match it
    // takes and the errors it meets are those of searching afresh from
    // every start.
    int Exec(int32_t start);
    // True when the last answer shows that no later start can match.
    bool NothingLater() const;
    bool Utf8() const;
    int* vector() const { return vector_; }
    int32_t vectorSize() const { return vectorSize_; }
    const char* text() const { return text_; }
    int32_t length() const { return length_; }
    DVObjectBase* regexp() const { return regexp_; }

private:
    enum class Subject { Unchecked, Valid, Invalid };
    int Run(int32_t start, int options);
    // A run of `code` (the pattern or its copy with callouts, which a search
    // that follows its starts passes with `followed`); a run too deep for
    // this thread's stack runs again on the large-stack thread.
    int RunWith(const void* code, const void* study, void* followed, int32_t start, int options);
    // True when no match can begin at `start` or later: the text from there
    // lacks the character every match needs.
    bool RequiredCharMissing(int32_t start);
    void LearnSubject(Subject subject);
    int Follow(int32_t start);
    int Answer(int32_t answer, int32_t start);

    DVObjectBase* regexp_;
    RegExpCompiled* compiled_;
    const char* text_;
    int32_t length_;
    RefString* block_;
    int* vector_;
    int32_t vectorSize_;
    Subject subject_ = Subject::Unchecked;
    // Where the searches so far found the needed character first (at or
    // after their starts); length_ when the rest lacks it, -1 before a look.
    int32_t requiredAt_ = -1;
    bool noneLater_ = false;
    // What the last full search showed: its start, its answer (a match or
    // no match) and the vector of a match.
    bool known_ = false;
    int32_t knownFrom_ = 0;
    int knownRc_ = 0;
    int knownVector_[kRegExpLongVector] = {};

    RegExpStartAnswers answerAt_;
    struct KeptAnswer {
        int rc;
        size_t at;
    };
    std::vector<KeptAnswer> answers_;
    std::vector<int> answerVectors_;
};

// The matching loop: runs the searcher's pattern over its text from `start`,
// trying each later start after a failure (or a start inside a UTF-8
// character), until a match or the start `length` has failed. Answers the
// group count pcre_exec reported (the searcher's vector filled) or -1 for
// no match. An error of pcre_exec other than no match writes one console
// line and counts as no match, except a search too deep for the stack,
// which throws RangeError.
int32_t JS_RegExp_Match(RegExpSearch& search, int32_t start);

// The matching loop with the searcher (of the long vector) from `start`,
// keeping lastIndex: a match sets lastIndex to the offset after it (a put
// that may throw), stores the group count and answers that offset; no match
// sets lastIndex to 0 and answers -1; -2 when a script exception is in
// flight.
int32_t JS_RegExp_MatchFrom(RegExpSearch& search, int32_t* groupCount, int32_t start);

// Writes lastIndex as [[Put]] does (a setter runs, a read-only property is
// kept); with `throwOnReject` a refused write throws TypeError "NoMessage".
// Status 2 when an exception is in flight afterwards, else 0.
int32_t JS_RegExp_PutLastIndex(DVObjectBase* regexp, double value, bool throwOnReject);

// The collector's release of a RegExp's compiled pattern and study data (the
// object services' freeRegularExpression).
void JS_RegExp_FreeCompiled(void* pattern, void* data);

// Installs JS_RegExp_FreeCompiled in the object services and the routines of
// match, replace, search and split on the String prototype (the runtime's
// set-up, once the String prototype exists).
void JS_RegExp_InstallServices();
