// Extension packages: the EXTN chunk as the writer lays it out (and as a
// hand-written image has it), malformed chunks, preparation (the reserved
// package, shared ids, unbindable functions, ids of any size) and the
// initialisation and finalisation runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/script/code.h"
#include "engine/script/script.h"
#include "tests/compiled_code_source.h"
#include "tests/services/services_fixture.h"
#include "tools/gamepack/extension_writer.h"
#include "tools/gamepack/form_writer.h"

namespace services_extension_packages_test {

using namespace services_test;
using gamepack::ExtensionFileDesc;
using gamepack::ExtensionFunctionDesc;
using gamepack::ExtensionPackageDesc;

namespace {

// Reads 4 bytes at offset at in host byte order, with no alignment requirement; there is no bounds
// check, so at + 4 must lie within f.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}
// Writes v over the 4 bytes at offset at in host byte order; at + 4 must lie within f.
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

// The default return type 2 goes with the "_r" symbols, which answer a real; the text-result
// functions here pass 1 explicitly.
ExtensionFunctionDesc Function(const char* name, int32_t id, const char* symbol, std::vector<int32_t> types = {},
                               int32_t returnType = 2) {
    ExtensionFunctionDesc f;
    f.name = name;
    f.id = id;
    f.externalName = symbol;
    f.argumentTypes = std::move(types);
    f.returnType = returnType;
    return f;
}

// A null init or final name leaves that optional field unset, which differs from passing "": the
// init-run test below relies on a file with an empty init name.
ExtensionFileDesc LibraryFile(std::vector<ExtensionFunctionDesc> functions, const char* init = nullptr,
                              const char* final = nullptr, const char* library = kLibrary) {
    ExtensionFileDesc file;
    file.fileName = library;
    if (init) file.initFunction = init;
    if (final) file.finalFunction = final;
    file.functions = std::move(functions);
    return file;
}

ExtensionPackageDesc Package(const char* name, std::vector<ExtensionFileDesc> files) {
    ExtensionPackageDesc p;
    p.name = name;
    p.files = std::move(files);
    return p;
}

// TearDown frees the loaded packages, clears the game image and frees the scripts before the base
// teardown, so no test sees packages, an image or a script table left by another.
class ExtensionPackagesTest : public ServicesTest {
protected:
    void TearDown() override {
        Extension_FreeAll();
        GameFile_SetImage(nullptr, 0);
        Script_FreeAll();
        ServicesTest::TearDown();
    }

    // Writes the chunk into an image of its own; the body starts at byte 16.
    static std::vector<uint8_t> Image(const std::vector<ExtensionPackageDesc>& packages) {
        // The EXTN chunk is written first, so it starts at byte 8 with its length at byte 12; Load
        // depends on that layout.
        gamepack::FormWriter w;
        gamepack::WriteEXTN(w, packages);
        w.StringChunk();
        return w.Finish();
    }

    // Makes the image the game image and reads its first chunk as EXTN.
    bool Load(std::vector<uint8_t>& image) {
        // The image is copied into the fixture so the game image stays valid after the caller's
        // vector changes. Extension_Load gets the body, the chunk length from byte 12 and the
        // image base, because the record offsets in the chunk count from the start of the image.
        image_ = image;
        GameFile_SetImage(image_.data(), static_cast<uint32_t>(image_.size()));
        return Extension_Load(image_.data() + 16, U32(image_, 12), image_.data());
    }

    std::vector<uint8_t> image_;
};

// at() throws on a missing file instead of reading out of range; the package at that index must
// exist, since its pointer is used without a check.
const CExtensionFile& FileOf(int32_t package, size_t file) { return Extension_Package(package)->files.at(file); }

TEST_F(ExtensionPackagesTest, TheChunkReadsBackAsWritten) {
    // 17 real arguments, one more than the 16 the call layer accepts; type 3 is then changed to 1
    // so a single entry can be seen to survive the round trip.
    ExtensionFunctionDesc many = Function("many", 9, "tr16_r", std::vector<int32_t>(17, 2));
    many.argumentTypes[3] = 1;
    ExtensionFunctionDesc texts = Function("texts", 4, "tx_sr_s", {1, 2}, 1);
    texts.kind = 11;
    ExtensionFileDesc first = LibraryFile({texts, many}, "on_start", "on_end");
    first.kind = 3;
    // A file with present false takes up a slot but has no record, and reads back as an empty,
    // unnamed file.
    ExtensionFileDesc gap;
    gap.present = false;
    ExtensionPackageDesc p = Package("pkg", {first, gap});
    p.secondText = "second";
    // An absent package leaves a null slot at index 1 while still counting toward the three
    // packages.
    ExtensionPackageDesc none;
    none.present = false;
    // A package with no name: the reader must report hasName as false, not just an empty name.
    ExtensionPackageDesc unnamed;
    unnamed.files = {LibraryFile({})};
    std::vector<uint8_t> image = Image({p, none, unnamed});
    ASSERT_TRUE(Load(image));

    ASSERT_EQ(Extension_PackageCount(), 3);
    EXPECT_EQ(Extension_Package(1), nullptr) << "an offset of 0 leaves the slot empty";
    const CExtensionPackage* pkg = Extension_Package(0);
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(pkg->name, "pkg");
    EXPECT_EQ(pkg->secondText, "second");
    EXPECT_EQ(pkg->thirdText, "");
    ASSERT_EQ(pkg->files.size(), 2u);
    const CExtensionFile& f = FileOf(0, 0);
    EXPECT_EQ(f.fileName, kLibrary);
    EXPECT_EQ(f.initFunction, "on_start");
    EXPECT_EQ(f.finalFunction, "on_end");
    EXPECT_EQ(f.kind, 3);
    ASSERT_EQ(f.functions.size(), 2u);
    const CExtensionFunction& t = f.functions[0];
    EXPECT_EQ(t.name, "texts");
    EXPECT_EQ(t.externalName, "tx_sr_s");
    EXPECT_EQ(t.id, 4);
    EXPECT_EQ(t.kind, 11);
    EXPECT_EQ(t.returnType, 1);
    EXPECT_EQ(t.argumentCount, 2);
    EXPECT_EQ(t.argumentTypes[0], 1);
    EXPECT_EQ(t.argumentTypes[1], 2);
    EXPECT_EQ(t.argumentTypes[2], 2) << "types past the count keep their new value";
    const CExtensionFunction& m = f.functions[1];
    EXPECT_EQ(m.argumentCount, 17) << "the count is kept as the file gives it";
    EXPECT_EQ(m.argumentTypes[3], 1);
    EXPECT_EQ(FileOf(0, 1).fileName, "") << "an offset of 0 leaves the file new";
    EXPECT_FALSE(FileOf(0, 1).hasFileName);
    EXPECT_FALSE(Extension_Package(2)->hasName);

    // Extension_FindFunction maps a function's script name to its id and answers -1 for unknown
    // names.
    EXPECT_EQ(Extension_FindFunction("texts"), 4);
    EXPECT_EQ(Extension_FindFunction("many"), 9);
    EXPECT_EQ(Extension_FindFunction("nothing"), -1);
    // Id 5 belongs to no function, and the argument count query answers -100 for it.
    EXPECT_EQ(Extension_GetArgCount(4), 2);
    EXPECT_EQ(Extension_GetArgCount(5), -100);
}

// A chunk laid out by hand: one package "p" with one file "lib.so" (init
// "i", no final function, kind 7) and one function "f", id 3, kind 12,
// result real, symbol "sym", two arguments (string, real). Its texts lie
// inside the chunk.
TEST_F(ExtensionPackagesTest, AHandWrittenChunkReads) {
    // An 8-byte FORM header, an 8-byte EXTN header and a 200-byte body. Records are placed one
    // after another: the body holds a package count and one offset (8 bytes), the package record
    // 20 bytes, the file record 24 and the function record 32, so pkg = 24, file = 44, fn = 68 and
    // the texts start at 100.
    std::vector<uint8_t> image(8 + 8 + 200, 0);
    std::memcpy(image.data(), "FORM", 4);
    // The FORM size excludes its own 8-byte header.
    PutU32(image, 4, static_cast<uint32_t>(image.size() - 8));
    std::memcpy(image.data() + 8, "EXTN", 4);
    PutU32(image, 12, 200);
    // Every offset written below counts from the start of the image, not from the body.
    const uint32_t body = 16, pkg = body + 8, file = pkg + 20, fn = file + 24, text = fn + 32;
    const uint32_t words[][2] = {
        {body, 1}, {body + 4, pkg},                                        // one package
        {pkg, text}, {pkg + 4, 0}, {pkg + 8, 0}, {pkg + 12, 1}, {pkg + 16, file},  // "p", one file
        {file, text + 2}, {file + 4, 0}, {file + 8, text + 9}, {file + 12, 7}, {file + 16, 1}, {file + 20, fn},
        {fn, text + 11}, {fn + 4, 3}, {fn + 8, 12}, {fn + 12, 2}, {fn + 16, text + 13}, {fn + 20, 2},
        {fn + 24, 1}, {fn + 28, 2},
    };
    // Each pair is an (image offset, 32-bit value); zero offsets stay zero, because the vector
    // starts zeroed.
    for (const auto& w : words) PutU32(image, w[0], w[1]);
    // Seventeen bytes take in the literal's closing NUL, so "sym" is terminated. The names sit at
    // text + 0, 2, 9, 11 and 13.
    std::memcpy(image.data() + text, "p\0lib.so\0i\0f\0sym", 17);
    ASSERT_TRUE(Load(image));
    ASSERT_EQ(Extension_PackageCount(), 1);
    EXPECT_EQ(Extension_Package(0)->name, "p");
    const CExtensionFile& f = FileOf(0, 0);
    EXPECT_EQ(f.fileName, "lib.so");
    EXPECT_EQ(f.initFunction, "i");
    EXPECT_EQ(f.finalFunction, "");
    EXPECT_EQ(f.kind, 7);
    ASSERT_EQ(f.functions.size(), 1u);
    EXPECT_EQ(f.functions[0].name, "f");
    EXPECT_EQ(f.functions[0].externalName, "sym");
    EXPECT_EQ(f.functions[0].id, 3);
    EXPECT_EQ(f.functions[0].kind, 12);
    EXPECT_EQ(f.functions[0].argumentTypes[0], 1);
    EXPECT_EQ(f.functions[0].argumentTypes[1], 2);
}

// Each case corrupts one word of a good image. Loading must then fail and leave no packages at
// all, never a part-read set.
TEST_F(ExtensionPackagesTest, AMalformedChunkLeavesNothing) {
    const std::vector<uint8_t> good =
        Image({Package("pkg", {LibraryFile({Function("f", 1, "tx_r_r", {2}), Function("g", 2, "tx__r")})})});
    // Where the records are in the good image.
    const size_t body = 16, length = U32(good, 12);
    // The record positions are found by following the offsets in the good image: the package
    // offset at body + 4, the file offset at pkg + 16 and the function offset at file + 20.
    const size_t pkg = U32(good, body + 4);
    const size_t file = U32(good, pkg + 16);
    const size_t fn = U32(good, file + 20);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"more packages than the chunk lists", body, 1000},
        {"a package record past the chunk", body + 4, static_cast<uint32_t>(body + length)},
        {"a package record before the chunk", body + 4, 4},
        {"more files than the record holds", pkg + 12, 0x40000000u},
        {"a file record past the chunk", pkg + 16, static_cast<uint32_t>(body + length - 8)},
        {"more functions than the record holds", file + 16, 0xFFFFFFFFu},
        {"a function record past the chunk", file + 20, static_cast<uint32_t>(body + length - 4)},
        {"a function name outside the image", fn, static_cast<uint32_t>(good.size() + 100)},
        {"a library name without its end", file, static_cast<uint32_t>(good.size() - 1)},
        {"argument types past the chunk", fn + 20, 16000},
    };
    // 0x40000000 four-byte file offsets come to 2^32 bytes, which is 0 in 32-bit arithmetic;
    // 0xFFFFFFFF functions is the same kind of count. The load must still refuse both.
    for (const Case& k : cases) {
        std::vector<uint8_t> image = good;
        PutU32(image, k.at, k.value);
        // For the unterminated-name case, the name offset points at the last byte of the image.
        // That byte is made non-NUL, so the text would run off the end.
        if (std::strcmp(k.what, "a library name without its end") == 0) image.back() = 'x';
        EXPECT_FALSE(Load(image)) << k.what;
        EXPECT_EQ(Extension_PackageCount(), 0) << k.what;
    }
    // After all the failed loads, the untouched image still loads, so no failure leaves state
    // behind.
    std::vector<uint8_t> image = good;
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(Extension_PackageCount(), 1);
}

TEST_F(ExtensionPackagesTest, AnEmptyChunkPreparesAndRunsNothing) {
    std::vector<uint8_t> image = Image({});
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(Extension_PackageCount(), 0);
    EXPECT_TRUE(Extension_Prepare());
    EXPECT_TRUE(Extension_RunInitFunctions());
    EXPECT_TRUE(Extension_RunFinalFunctions());
    ScriptValue result = Real(5);
    // With no packages, id 0 is unknown: the call answers false and the result keeps its earlier
    // real 5.
    EXPECT_FALSE(Extension_CallById(0, 0, nullptr, &result));
    EXPECT_EQ(result.real, 5) << "a call of no function leaves the result";
}

// The reserved package is dropped at preparation, so its init function "not_there" is never
// sought. Id 2 is used twice and its later owner answers. Ids -4 and 2000000000 test id ranges.
TEST_F(ExtensionPackagesTest, PreparationBindsEveryFunctionOfThePackagesItKeeps) {
    ExtensionFunctionDesc unbindable = Function("unbindable", 5, "tr16_r", std::vector<int32_t>(17, 2));
    ExtensionFunctionDesc noSymbol = Function("no_symbol", 6, "tx__r");
    noSymbol.externalName.reset();
    ExtensionFunctionDesc negative = Function("twice", -4, "tx__r");
    std::vector<uint8_t> image = Image({
        Package(kReservedExtensionPackage, {LibraryFile({Function("reserved", 7, "tx__r")}, "not_there")}),
        Package("first", {LibraryFile({Function("add", 1, "tx_rr_r", {2, 2}), Function("shared", 2, "tx_r_r", {2}),
                                       unbindable, noSymbol, negative})}),
        Package("second", {LibraryFile({Function("shared_later", 2, "tx_r_s", {2}, 1), Function("twice", 8, "tx__s", {}, 1),
                                        Function("huge", 2000000000, "tx_s_r", {1})})}),
    });
    ASSERT_TRUE(Load(image));
    EXPECT_EQ(Extension_FindFunction("reserved"), 7) << "still listed before preparation";
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_Package(0), nullptr) << "the reserved package is dropped";
    EXPECT_EQ(Extension_FindFunction("reserved"), -1);
    EXPECT_TRUE(Extension_RunInitFunctions()) << "its missing init function is never looked for";

    // The arguments own their values and are freed after each call, whether or not the id was
    // known.
    auto call = [](int32_t id, std::vector<ScriptValue> args, Called* out) {
        const bool known = Extension_CallById(id, static_cast<int32_t>(args.size()), args.data(), &out->value);
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return known;
    };
    {
        Called c;
        ASSERT_TRUE(call(1, {Real(2), Real(3)}, &c));
        // The library weights argument i by 8^i: 2 + 3 * 8 = 26.
        EXPECT_EQ(c.AsReal(), 2 + 3 * 8);
    }
    {
        // Two functions with id 2: the later one owns it, the earlier name
        // still finds it.
        Called c;
        ASSERT_TRUE(call(2, {Real(6)}, &c));
        // "shared_later" (tx_r_s) echoes its real argument as text, which shows the later
        // definition of id 2 took the call.
        EXPECT_EQ(c.AsText(), "6");
        EXPECT_EQ(Extension_FindFunction("shared"), 2);
    }
    for (int32_t id : {5, 6}) {
        // Not bound (17 arguments; no symbol name), still callable: real 0.
        Called c;
        c.value = Text("old");
        EXPECT_TRUE(call(id, {}, &c)) << id;
        // The result is overwritten with a real, replacing the "old" text.
        EXPECT_TRUE(c.IsReal()) << id;
        EXPECT_EQ(c.AsReal(), 0) << id;
    }
    // A negative id does not end the search by name.
    EXPECT_EQ(Extension_FindFunction("twice"), 8);
    {
        // Mended: a huge id no longer sizes a table.
        Called c;
        ASSERT_TRUE(call(2000000000, {Text("four")}, &c));
        // A text argument counts as its length in the library's sum: "four" has 4 letters, times
        // weight 1, which gives 4.
        EXPECT_EQ(c.AsReal(), 4);
        // An id next to a huge one is not callable, and neither is a negative id, although "twice"
        // was listed under -4.
        EXPECT_FALSE(call(1999999999, {}, &c));
        EXPECT_FALSE(call(-4, {}, &c));
    }
}

// Compiled scripts for the runs: one that works, one that fails.
int g_ScriptRuns = 0;
ScriptValue* GoodScript(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t, ScriptValue**) {
    ++g_ScriptRuns;
    // The run passes one instance as both self and other.
    EXPECT_NE(self, nullptr) << "runs on a temporary instance";
    EXPECT_EQ(self, other);
    return result;
}
ScriptValue* FailingScript(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t, ScriptValue**) {
    // FailingScript reports an error and marks it as happened; the final run treats that as a
    // reason to stop.
    Error_Show("the script went wrong", false);
    Error_SetHappened(true);
    return result;
}
// The empty entry ends the table; SetCodeIndex below uses indexes 0 and 1.
const CompiledFunction kScripts[] = {
    CompiledFunction_Script("testext_init", GoodScript),
    CompiledFunction_Script("bad_final", FailingScript),
    CompiledFunction{},
};

TEST_F(ExtensionPackagesTest, InitAndFinalFunctionsRunInPackageAndFileOrder) {
    // Zeroes the library's counters first, so the counts below come only from these runs.
    Counter("testext_reset");
    const std::string longName(3000, 'n');
    // Package "a": file 1 has init "" (skipped) and final "fin"; file 2 has init testext_init and
    // final "fin". The name "fin" is bound to the symbol testext_final. Package "b": the first
    // file's 3000-letter init name is missing, so the second file is never reached.
    std::vector<uint8_t> image = Image({
        Package("a", {LibraryFile({Function("testext_init", 1, "testext_init"), Function("fin", 2, "testext_final")},
                                  "", "fin"),
                      LibraryFile({Function("testext_init", 3, "testext_init")}, "testext_init", "fin")}),
        Package("b", {LibraryFile({}, longName.c_str(), "bad_final"), LibraryFile({}, "not_reached", "not_reached")}),
    });
    ASSERT_TRUE(Load(image));
    ASSERT_TRUE(Extension_Prepare());

    // Without a script of the name, the package's function runs; an empty
    // name is skipped; a missing one stops the run with its message.
    Error_SetAborting(false);
    log_.text.clear();
    // The run fails at package "b" after one init call from the second file of "a".
    EXPECT_FALSE(Extension_RunInitFunctions());
    EXPECT_EQ(Counter("testext_init_count"), 1);
    // Mended: the whole name is reported, not a cut one.
    EXPECT_TRUE(log_.Has("ERROR!!! :: Could not locate initialization function " + longName + "\n"));
    EXPECT_FALSE(log_.Has("not_reached"));

    // A script of the name runs instead of the extension function.
    Error_ResetState();
    UseCompiledFunctions(kScripts);
    // Two script slots whose names match an init name and a final name in the chunk;
    // Script_Prepare must succeed before a run can find them by name.
    Script_InitTable(2);
    Script_SetSlot(0, "testext_init")->SetCodeIndex(0);
    Script_SetSlot(1, "bad_final")->SetCodeIndex(1);
    ASSERT_TRUE(Script_Prepare());
    g_ScriptRuns = 0;
    EXPECT_FALSE(Extension_RunInitFunctions());
    EXPECT_EQ(g_ScriptRuns, 1);
    // The script ran and the library's count stayed at 1, so the extension function was not called
    // as well.
    EXPECT_EQ(Counter("testext_init_count"), 1);

    // The final run: the function of each file of "a", then the failing
    // script's own error stops it.
    Error_ResetState();
    log_.text.clear();
    EXPECT_FALSE(Extension_RunFinalFunctions());
    // Two counts, one for each file of "a", each calling "fin". Then "bad_final" of "b" runs as a
    // script and its error stops the run.
    EXPECT_EQ(Counter("testext_final_count"), 2);
    EXPECT_TRUE(log_.Has("ERROR!!! :: the script went wrong\n"));
    EXPECT_TRUE(Error_State().aborting) << "the report ends the game";
}

}  // namespace

}  // namespace services_extension_packages_test
