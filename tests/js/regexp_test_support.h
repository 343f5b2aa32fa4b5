// Shared set-up of the regular-expression and split/replace tests: RegExp
// objects made through the constructor, String methods called on String
// objects, arrays read back as texts, and a count of PCRE's live blocks.
#pragma once

#include <pcre.h>

#include <set>
#include <string>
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
    static void SetLastIndex(DVObjectBase* regexp, double value) {
        ScriptValue v = ScriptValue::Real(value);
        v.flags = ValueFlag::Writable;
        JS_DefineProperty(regexp, "lastIndex", &v, true);
    }
};

}  // namespace jstest
