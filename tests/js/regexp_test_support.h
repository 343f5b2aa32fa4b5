// Shared set-up of the regular-expression and split/replace tests: RegExp
// objects made through the constructor, String methods called on String
// objects, arrays read back as texts, and a count of PCRE's live blocks.
#pragma once

#include <pcre.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/js/builtin_objects/js_wrappers.h"
#include "tests/js/js_test_support.h"

namespace jstest {

// Every block PCRE allocates and frees while the count is installed.
class PcreBlockCount {
public:
    PcreBlockCount() {
        Live().clear();
        savedMalloc_ = pcre_malloc;
        savedFree_ = pcre_free;
        pcre_malloc = [](size_t size) -> void* {
            void* block = ::operator new(size == 0 ? 1 : size);
            Live().insert(block);
            return block;
        };
        pcre_free = [](void* block) {
            if (block == nullptr) return;
            EXPECT_EQ(Live().erase(block), 1u) << "PCRE freed a block it did not allocate";
            ::operator delete(block);
        };
    }
    ~PcreBlockCount() {
        pcre_malloc = savedMalloc_;
        pcre_free = savedFree_;
    }
    PcreBlockCount(const PcreBlockCount&) = delete;
    PcreBlockCount& operator=(const PcreBlockCount&) = delete;
    size_t live() const { return Live().size(); }

private:
    static std::set<void*>& Live() {
        static std::set<void*> blocks;
        return blocks;
    }
    void* (*savedMalloc_)(size_t) = nullptr;
    void (*savedFree_)(void*) = nullptr;
};

// Split, search and a global match by a pattern as plain loops over PCRE
// that search afresh from every start (a lasting error ends them; a start
// inside a UTF-8 character is stepped over; every empty match of a global
// match is stepped past): the answers the runtime's routines must give,
// whatever searches they save. A match is taken in sound form: the whole
// match begins no earlier than its search and no later than its end. The
// pattern is compiled as the RegExp constructor compiles one without flags.
// PCRE recurses here no deeper than a few megabytes of stack hold; a search
// that needs more marks the answers inconclusive.
class NaiveSearch {
public:
    explicit NaiveSearch(const std::string& pattern) {
        const char* error = nullptr;
        int offset = 0;
        code_ = pcre_compile(pattern.c_str(), PCRE_JAVASCRIPT_COMPAT, &error, &offset, nullptr);
        if (code_ != nullptr) study_ = pcre_study(code_, 0, &error);
        if (code_ != nullptr) pcre_fullinfo(code_, study_, PCRE_INFO_CAPTURECOUNT, &captures_);
        if (study_ != nullptr) extra_ = *study_;
        extra_.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
        extra_.match_limit_recursion = 4000;
    }
    ~NaiveSearch() {
        if (study_ != nullptr) pcre_free_study(study_);
        if (code_ != nullptr) pcre_free(code_);
    }
    NaiveSearch(const NaiveSearch&) = delete;
    NaiveSearch& operator=(const NaiveSearch&) = delete;
    bool compiled() const { return code_ != nullptr; }
    // True once a search needed more stack than allowed here.
    bool inconclusive() const { return inconclusive_; }

    std::vector<std::string> Split(const std::string& s) const {
        const int n = static_cast<int>(s.size());
        int v[100];
        if (n == 0) return Exec(s, 0, v) < 0 ? std::vector<std::string>{""} : std::vector<std::string>{};
        std::vector<std::string> out;
        int p = 0;
        int q = 0;
        for (;;) {
            const int rc = Exec(s, q, v);
            if (rc < PCRE_ERROR_NOMATCH && rc != PCRE_ERROR_BADUTF8_OFFSET) break;
            if (rc <= 0 || v[1] == p) {
                if (++q >= n) break;
                continue;
            }
            out.push_back(s.substr(static_cast<size_t>(p), static_cast<size_t>(v[0] - p)));
            // Every group of the pattern, empty where it took no part.
            for (int g = 1; g <= captures_; ++g) {
                const bool took = g < rc && v[2 * g] >= 0 && v[2 * g + 1] >= v[2 * g];
                out.push_back(
                    took ? s.substr(static_cast<size_t>(v[2 * g]), static_cast<size_t>(v[2 * g + 1] - v[2 * g]))
                         : std::string());
            }
            if (v[1] == n) {
                out.emplace_back();
                return out;
            }
            p = q = v[1];
        }
        out.push_back(s.substr(static_cast<size_t>(p)));
        return out;
    }
    // The byte offset of the first match from `from`, -1 for none; the
    // vector of the match in `v` (100 ints).
    int SearchFrom(const std::string& s, int from, int* v) const {
        for (int i = from; i <= static_cast<int>(s.size()); ++i) {
            const int rc = Exec(s, i, v);
            if (rc >= 0) return v[0];
            if (rc != PCRE_ERROR_NOMATCH && rc != PCRE_ERROR_BADUTF8_OFFSET) return -1;
        }
        return -1;
    }
    int Search(const std::string& s) const {
        int v[100];
        return SearchFrom(s, 0, v);
    }
    // The texts a global match lists.
    std::vector<std::string> MatchAll(const std::string& s) const {
        std::vector<std::string> out;
        int v[100];
        for (int from = 0; from <= static_cast<int>(s.size());) {
            if (SearchFrom(s, from, v) < 0) break;
            out.push_back(s.substr(static_cast<size_t>(v[0]), static_cast<size_t>(v[1] - v[0])));
            from = v[0] == v[1] ? v[1] + 1 : v[1];
        }
        return out;
    }

private:
    int Exec(const std::string& s, int start, int* v) const {
        const int n = static_cast<int>(s.size());
        const int rc = pcre_exec(code_, &extra_, s.data(), n, start, 0, v, 100);
        if (rc == PCRE_ERROR_RECURSIONLIMIT) inconclusive_ = true;
        if (rc >= 0) {
            v[1] = std::min(std::max(v[1], 0), n);
            v[0] = std::min(std::max(v[0], start), v[1]);
        }
        return rc;
    }
    pcre* code_ = nullptr;
    pcre_extra* study_ = nullptr;
    pcre_extra extra_{};
    int captures_ = 0;
    mutable bool inconclusive_ = false;
};

class RegExpTest : public RuntimeTest {
protected:
    void TearDown() override {
        for (ScriptValue& v : Kept()) ScriptValue_Clear(&v);
        Kept().clear();
        RuntimeTest::TearDown();
    }
    // Results of the calls below, released when the test ends.
    static std::vector<ScriptValue>& Kept() {
        static std::vector<ScriptValue> values;
        return values;
    }
    static ScriptValue Keep(ScriptValue v) {
        Kept().push_back(v);
        return v;
    }

    DVObjectBase* RegExpConstructor() const { return Global("RegExp"); }

    // new RegExp(pattern, flags); a null text passes undefined, and flags
    // are left out when null.
    ScriptValue NewRegExp(const char* pattern, const char* flags = nullptr) const {
        std::vector<ScriptValue> args;
        args.push_back(pattern ? valuetest::Str(pattern) : valuetest::Undef());
        if (flags) args.push_back(valuetest::Str(flags));
        ScriptValue made = Construct(RegExpConstructor(), args);
        for (ScriptValue& a : args) ScriptValue_Clear(&a);
        return made;
    }
    DVObjectBase* RegExp(const char* pattern, const char* flags = nullptr) const {
        ScriptValue made = NewRegExp(pattern, flags);
        EXPECT_TRUE(made.is(ValueKind::Object)) << pattern;
        return made.is(ValueKind::Object) ? made.obj : nullptr;
    }
    // A String object of the text.
    static DVObjectBase* StringObject(const char* text) {
        valuetest::Held value(valuetest::Str(text));
        ScriptValue made = ScriptValue::Undefined();
        JS_MakeStringObject(made, nullptr, nullptr, 1, value.get());
        return made.obj;
    }
    // text.method(args...) on a String object; the arguments are released.
    static ScriptValue CallString(const char* text, const char* method, std::vector<ScriptValue> args) {
        ScriptValue result = CallMethod(StringObject(text), method, args);
        for (ScriptValue& a : args) ScriptValue_Clear(&a);
        return Keep(result);
    }
    // self.method(args...); the arguments are released.
    static ScriptValue Call(DVObjectBase* self, const char* method, std::vector<ScriptValue> args) {
        ScriptValue result = CallMethod(self, method, args);
        for (ScriptValue& a : args) ScriptValue_Clear(&a);
        return Keep(result);
    }
    // The elements of an array read through [[Get]]; "<undefined>" for an
    // undefined element and "<kind>" for any other value that is no string.
    static std::vector<std::string> Elements(const ScriptValue& array) {
        std::vector<std::string> out;
        if (!array.is(ValueKind::Object) || array.obj == nullptr) return {"<not an array>"};
        const ScriptValue length = Get(array.obj, "length");
        const int32_t n = length.is(ValueKind::Real) ? static_cast<int32_t>(length.real) : -1;
        for (int32_t i = 0; i < n; ++i) {
            const ScriptValue v = Get(array.obj, std::to_string(i).c_str());
            if (v.is(ValueKind::String)) out.push_back(Text(v));
            else if (v.is(ValueKind::Undefined)) out.push_back("<undefined>");
            else out.push_back("<" + std::string(ScriptValue_KindName(&v)) + ">");
        }
        return out;
    }
    static double Number(DVObjectBase* object, const char* name) {
        const ScriptValue v = Get(object, name);
        return v.is(ValueKind::Real) ? v.real : -12345;
    }
    static bool Flag(DVObjectBase* object, const char* name) {
        const ScriptValue v = Get(object, name);
        return v.is(ValueKind::Bool) && v.real != 0;
    }
    // The matches of `while (rx.exec(text))` over one string value (each
    // call gets a copy of it, as a script's loop passes the same value):
    // each match's index and elements. An empty match moves lastIndex on by
    // one, as such a loop must; a throw ends the loop.
    static std::vector<std::pair<double, std::vector<std::string>>> ExecLoop(DVObjectBase* rx,
                                                                            const ScriptValue& text) {
        std::vector<std::pair<double, std::vector<std::string>>> found;
        for (;;) {
            ScriptValue argument = ScriptValue::Undefined();
            ScriptValue_Copy(&argument, &text);
            const ScriptValue r = Call(rx, "exec", {argument});
            if (Threw() || !r.is(ValueKind::Object)) break;
            const ScriptValue index = Get(r.obj, "index");
            found.emplace_back(index.is(ValueKind::Real) ? index.real : -1, Elements(r));
            if (found.back().second.front().empty()) SetLastIndex(rx, Number(rx, "lastIndex") + 1);
        }
        return found;
    }
    static void SetLastIndex(DVObjectBase* regexp, double value) {
        ScriptValue v = ScriptValue::Real(value);
        v.flags = ValueFlag::Writable;
        JS_DefineProperty(regexp, "lastIndex", &v, true);
    }
};

}  // namespace jstest
