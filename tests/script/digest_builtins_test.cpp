/*
 * Checks the digest builtins: base64 coding, lower-case hex MD5 and SHA-1 of text, and digests of
 * files. Each fixture wipes the builtin registry, registers only this family and installs an error
 * capture hook, so script errors land in g_errors instead of producing a report. Calls go by name
 * through the registry with one argument, the same path a script would take. File digests look
 * first in the save area under prefix_ and then in the bundled assets, and give the empty string
 * when neither copy can be read.
 */
#include "engine/builtins/digest_builtins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"
#include "tests/foundation/temp_home_fixture.h"

namespace script_digest_builtins_test {

namespace {

// Messages collected by Capture since the last DigestBuiltins construction; each test ends by
// expecting it empty, or by checking the exact messages.
std::vector<std::string> g_errors;
// Installed as the error capture hook, so a runtime error becomes one stored string instead of a
// printed report and exit.
void Capture(const char* message) { g_errors.emplace_back(message); }

// Registers the family alone and calls its builtins by name through the registry.
class DigestBuiltins {
public:
    // Freeing every function first means this family takes ids from 0 upward, which
    // RegisteredInOrderWithOneArgument depends on. The errors are cleared before the hook goes in,
    // so nothing from an earlier fixture is counted.
    DigestBuiltins() {
        Function_FreeAll();
        Digest_RegisterBuiltins();
        g_errors.clear();
        Error_SetCaptureHook(Capture);
    }
    // Removes the hook before the functions are freed so later tests get normal error reporting
    // again.
    ~DigestBuiltins() {
        Error_SetCaptureHook(nullptr);
        Function_FreeAll();
    }

    // Takes arg by value and clears it after the call, so callers may pass a freshly made value
    // without releasing it themselves. The result must be a string; its text is copied before the
    // result is cleared, and a null text comes back as "".
    static std::string Call(const char* name, ScriptValue arg) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        ScriptValue result = ScriptValue::Undefined();
        ScriptValue* args[] = {&arg};
        Function_CallByIndex(nullptr, nullptr, &result, 1, id, args);
        ScriptValue_Clear(&arg);
        EXPECT_TRUE(result.is(ValueKind::String)) << name;
        const char* t = ScriptValue_Text(&result);
        std::string text = t ? t : "";
        ScriptValue_Clear(&result);
        return text;
    }
    // Wraps the text in a script string value and forwards it to the value overload, which
    // releases it.
    static std::string Call(const char* name, const std::string& text) {
        ScriptValue v;
        ScriptValue_MakeString(&v, text.c_str());
        return Call(name, v);
    }
};

// The family registers after the reset of each test.
class DigestBuiltinsTest : public EngineTest {
protected:
    // The optional delays registration until the engine reset in EngineTest::SetUp has run.
    void SetUp() override {
        EngineTest::SetUp();
        builtins_.emplace();
    }
    // Resetting first unhooks the capture and frees the functions while the engine is still up.
    void TearDown() override {
        builtins_.reset();
        EngineTest::TearDown();
    }
    std::optional<DigestBuiltins> builtins_;
};

// Ids must equal the positions in this list, so the registration order is part of what is checked.
TEST_F(DigestBuiltinsTest, RegisteredInOrderWithOneArgument) {
    const char* names[] = {"base64_encode",      "base64_decode",    "md5_string_unicode", "md5_string_utf8",
                           "md5_file",           "sha1_string_unicode", "sha1_string_utf8", "sha1_file"};
    for (int32_t i = 0; i < 8; ++i) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(names[i], &id)) << names[i];
        EXPECT_EQ(id, i) << names[i];
        EXPECT_EQ(Function_GetArgCount(id), 1) << names[i];
    }
}

// Both directions work on the bytes of the UTF-8 text. Decoding accepts input without padding
// ("YQ"), gives "a" for "YW=J", and stops at the first zero byte, so "YWJjAGRlZg==" yields only
// "abc".
TEST_F(DigestBuiltinsTest, Base64OfTheTextsBytes) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"base64_encode", "abc", "YWJj"},
        {"base64_encode", "a", "YQ=="},
        {"base64_encode", "ab", "YWI="},
        {"base64_encode", "", ""},
        {"base64_encode", "\xc3\xa9", "w6k="},  // UTF-8 bytes of U+00E9
        {"base64_decode", "YWJj", "abc"},
        {"base64_decode", "YQ", "a"},
        {"base64_decode", "YW=J", "a"},
        {"base64_decode", "AGE=", ""},  // ends at the first zero byte
        {"base64_decode", "YWJjAGRlZg==", "abc"},
        {"base64_decode", "", ""},
        {"base64_decode", "w6k=", "\xc3\xa9"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigestBuiltins::Call(c.name, c.in), c.out) << c.name << "(" << c.in << ")";
    // Long texts round-trip.
    std::string big;
    // Builds 5000 printable characters, cycling through the 90 codes that start at '!', so the
    // decoded text has no zero byte to stop at.
    for (int i = 0; i < 5000; ++i) big.push_back(static_cast<char>('!' + i % 90));
    EXPECT_EQ(DigestBuiltins::Call("base64_decode", DigestBuiltins::Call("base64_encode", big)), big);
    EXPECT_TRUE(g_errors.empty());
}

// The utf8 variants hash the text's bytes. The unicode variants hash two bytes per code point, as
// the comments below trace.
TEST_F(DigestBuiltinsTest, StringDigestsGiveLowerCaseHex) {
    const struct {
        const char* name;
        std::string in;
        const char* out;
    } cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"md5_string_utf8", "Aé€\xf0\x9f\x98\x80", "7b9527d45ec30d082637842ec0140554"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // Unicode digests run over 16-bit units, low byte first: 'A' is 41 00.
        {"md5_string_unicode", "A", "8214d1003f68a7d9b0356c0cbd7eee1a"},
        {"sha1_string_unicode", "A", "ef420abfddbda7b9ee665d85ef62e4a437554003"},
        {"md5_string_unicode", "", "d41d8cd98f00b204e9800998ecf8427e"},
        // U+1F600 gives its low 16 bits, then the bits above (F600, 0001),
        // not a surrogate pair: 41 00 E9 00 AC 20 00 F6 01 00.
        {"md5_string_unicode", "Aé€\xf0\x9f\x98\x80", "b4bf365f51529d986944e897794f0e2d"},
        {"sha1_string_unicode", "Aé€\xf0\x9f\x98\x80", "545badf03aaac72970cd146be861ad49f0394c95"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigestBuiltins::Call(c.name, c.in), c.out) << c.name << "(" << c.in << ")";
}

// Real(12) is coded as its text "12", giving "MTI=" with no error. Undefined is refused with one
// captured message, and the call still returns the digest of empty text, the same value as the
// empty-string case above.
TEST_F(DigestBuiltinsTest, NumbersAreDigestedAsTheirTextAndOtherKindsAreRefused) {
    EXPECT_EQ(DigestBuiltins::Call("base64_encode", ScriptValue::Real(12)), "MTI=");
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(DigestBuiltins::Call("md5_string_utf8", ScriptValue::Undefined()), "d41d8cd98f00b204e9800998ecf8427e");
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "md5_string_utf8 argument 1 incorrect type (undefined) expecting a String (DVGS)");
}

// The fixture sets up a temporary home and save area; builtins_ is built in the constructor, so
// registration happens before each test body.
class DigestFileTest : public TempHomeFixture {
protected:
    DigestFileTest() : TempHomeFixture("digest_file", "digestgame") {}
    DigestBuiltins builtins_;
};

// The bundle is searched without regard to case, since "DATA.TXT" finds data.txt. Once a save-area
// copy exists, its content ("message digest") is the one hashed.
TEST_F(DigestFileTest, SaveAreaCopyFirstThenBundleElseEmpty) {
    // Only in the bundle.
    WriteFile("assets/data.txt", "abc");
    EXPECT_EQ(DigestBuiltins::Call("md5_file", "data.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DigestBuiltins::Call("sha1_file", "DATA.TXT"), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // In both places: the save-area copy wins.
    WriteFile(prefix_ + "data.txt", "message digest");
    EXPECT_EQ(DigestBuiltins::Call("md5_file", "data.txt"), "f96b697d7cb7938d525a2f31aaf161d0");

    // In neither.
    EXPECT_EQ(DigestBuiltins::Call("md5_file", "missing.txt"), "");
    EXPECT_EQ(DigestBuiltins::Call("sha1_file", "missing.txt"), "");
    EXPECT_TRUE(g_errors.empty());
}

// A 1,000,000-byte file must be hashed in full; an empty file gives the digest of no bytes.
TEST_F(DigestFileTest, SaveAreaFilesAreReadInPiecesToTheEnd) {
    // Longer than several read chunks, and not a multiple of them.
    std::string big(1000000, 'a');
    WriteFile(prefix_ + "big.bin", big);
    EXPECT_EQ(DigestBuiltins::Call("sha1_file", "big.bin"), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    WriteFile(prefix_ + "empty.bin", "");
    EXPECT_EQ(DigestBuiltins::Call("md5_file", "empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
}

// A folder in either place gives "" rather than an error, and so does a file with no permissions.
TEST_F(DigestFileTest, AFolderOrUnreadableFileGivesTheEmptyResult) {
    ASSERT_EQ(mkdir((prefix_ + "folder").c_str(), 0775), 0);
    EXPECT_EQ(DigestBuiltins::Call("md5_file", "folder"), "");
    ASSERT_EQ(mkdir("assets/bundled", 0775), 0);
    EXPECT_EQ(DigestBuiltins::Call("sha1_file", "bundled"), "");
    // Skipped for root, which can still open the locked file, so the empty result would not
    // follow.
    if (geteuid() != 0) {  // root reads files regardless of their mode
        WriteFile(prefix_ + "locked.bin", "abc");
        ASSERT_EQ(chmod((prefix_ + "locked.bin").c_str(), 0), 0);
        EXPECT_EQ(DigestBuiltins::Call("md5_file", "locked.bin"), "");
    }
}

}  // namespace

}  // namespace script_digest_builtins_test
