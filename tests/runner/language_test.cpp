/*
 * Tests the language tables loaded from a game image's LANG chunk: choosing the current language
 * by name and region, looking texts up by name, and rejecting chunks whose counts or offsets fall
 * outside the file. LangFile writes a chunk through the gamepack writer, or takes raw bytes. It
 * makes those bytes the current image and finds the chunk, and Load hands the chunk's data, length
 * and image base to LANG_Load. A LangFile must outlive every use of the table, because the texts
 * live in its bytes and its destructor clears the image.
 */
#include "engine/foundation/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/runner/game_file.h"
#include "tools/gamepack/chunk_writers.h"
#include "tools/gamepack/form_writer.h"
#include "tests/engine_fixture.h"

namespace runner_language_test {

namespace {

// A FORM file holding one "LANG" chunk, made the current game image.
class LangFile {
public:
    explicit LangFile(const gamepack::LanguagesDesc& desc) {
        gamepack::FormWriter w;
        gamepack::WriteLANG(w, desc);
        bytes_ = w.Finish();
        Use();
    }
    explicit LangFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { Use(); }
    ~LangFile() { GameFile_SetImage(nullptr, 0); }

    bool Load() { return LANG_Load(chunk_, length_, bytes_.data()); }
    uint8_t* chunk_ = nullptr;
    uint32_t length_ = 0;
    std::vector<uint8_t> bytes_;

private:
    void Use() {
        GameFile_SetImage(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        // Chunks begin after the 8-byte FORM header, and each has a 4-byte id and a 4-byte length
        // before its data; chunk_ points past that header. Without a LANG chunk, chunk_ stays null
        // and length_ stays 0.
        for (size_t at = 8; at + 8 <= bytes_.size();) {
            uint32_t len = GameFile_U32(&bytes_[at + 4]);
            if (std::memcmp(&bytes_[at], "LANG", 4) == 0) {
                chunk_ = &bytes_[at + 8];
                length_ = len;
                return;
            }
            // Skips the header and the data; a length reaching past the end fails the bound check
            // and ends the scan.
            at += 8 + len;
        }
    }
};

gamepack::LanguagesDesc Languages(const std::vector<std::pair<std::string, std::string>>& langs) {
    gamepack::LanguagesDesc d;
    d.textNames = {"title", "start"};
    // Each language gets two texts prefixed with its own name, so ("nl", "NL") has "nl-title" and
    // "nl-start".
    for (const auto& l : langs) d.languages.push_back({l.first, l.second, {l.first + "-title", l.first + "-start"}});
    return d;
}

class LanguageTables : public EngineTest {
protected:
};

TEST_F(LanguageTables, SelectPrefersNameAndRegionThenAnEmptyRegion) {
    // An exact name-and-region match wins (en/US gives 1). Next comes an entry with that name and
    // an empty region (en/GB gives 0, and en/AU over US, GB and empty gives 2). Last comes the
    // first entry with the name (en/AU over nl, en US and en GB gives 1). With no name match,
    // current stays 0. Of two equal empty-region nl entries, the later one, 2, is chosen.
    struct Case {
        std::vector<std::pair<std::string, std::string>> langs;
        const char* name;
        const char* region;
        int32_t expected;
    } cases[] = {
        {{{"en", ""}, {"en", "US"}, {"fr", ""}}, "en", "US", 1},
        {{{"en", ""}, {"en", "US"}, {"fr", ""}}, "en", "GB", 0},
        {{{"en", ""}, {"en", "US"}, {"fr", ""}}, "de", "DE", 0},
        {{{"en", ""}, {"en", "US"}, {"fr", ""}}, "fr", "", 2},
        {{{"en", "US"}, {"en", "GB"}, {"en", ""}}, "en", "AU", 2},
        {{{"en", "US"}, {"en", "GB"}}, "en", "AU", 0},
        {{{"nl", "NL"}, {"en", "US"}, {"en", "GB"}}, "en", "AU", 1},
        {{{"en", ""}, {"nl", ""}, {"nl", ""}}, "nl", "BE", 2},
    };
    for (const Case& c : cases) {
        LangFile file(Languages(c.langs));
        ASSERT_TRUE(file.Load());
        // Loading makes the first language current before any Select.
        EXPECT_EQ(Language_Table().current, 0);
        Language_Select(c.name, c.region);
        EXPECT_EQ(Language_Table().current, c.expected) << c.name << "/" << c.region;
    }
}

TEST_F(LanguageTables, TextsByName) {
    LangFile file(Languages({{"en", ""}, {"nl", "NL"}}));
    ASSERT_TRUE(file.Load());
    ASSERT_EQ(Language_Table().languageCount, 2);
    ASSERT_EQ(Language_Table().textCount, 2);
    EXPECT_STREQ(Language_GetText("start"), "en-start");
    Language_Select("nl", "NL");
    EXPECT_STREQ(Language_GetText("title"), "nl-title");
    EXPECT_EQ(Language_GetText("missing"), nullptr);
    EXPECT_EQ(Language_GetText(nullptr), nullptr);
    EXPECT_EQ(Language_Find("nl"), 1);
    // With no region, "nl" matches index 1, but an explicit empty region must match exactly, and
    // no nl entry has one.
    EXPECT_EQ(Language_Find("nl", ""), -1);
    EXPECT_EQ(Language_Find("en", ""), 0);
    EXPECT_EQ(Language_FindTextIndex("start"), 1);
    // Both counts are 2, so index 2 is out of range whichever count it is checked against, and the
    // result is null.
    EXPECT_EQ(Language_GetTextAt(2, 0), nullptr);
    // Texts live in the game image.
    EXPECT_TRUE(GameFile_Contains(Language_GetText("title")));

    char* name = nullptr;
    char* region = nullptr;
    // GetCurrent hands back allocated copies, which the caller frees through MemoryManager.
    Language_GetCurrent(&name, &region);
    EXPECT_STREQ(name, "nl");
    EXPECT_STREQ(region, "NL");
    EXPECT_NE(name, Language_Table().languages[1].name) << "copies, not the image's texts";
    MemoryManager::Free(name);
    MemoryManager::Free(region);

    // Null texts and an empty table change nothing.
    Language_Select(nullptr, "NL");
    Language_Select("en", nullptr);
    EXPECT_EQ(Language_Table().current, 1);
}

TEST_F(LanguageTables, MissingTextsAreNull) {
    gamepack::LanguagesDesc d;
    d.textNames = {"a", "b"};
    d.languages.push_back({"en", "", {"only a"}});  // the writer stores 0 for "b"
    LangFile file(d);
    ASSERT_TRUE(file.Load());
    EXPECT_STREQ(Language_GetText("a"), "only a");
    EXPECT_EQ(Language_GetText("b"), nullptr);
}

TEST_F(LanguageTables, NoLanguagesOrNoTextsLeaveAnEmptyTable) {
    gamepack::LanguagesDesc noTexts;
    noTexts.languages.push_back({"en", "", {}});
    gamepack::LanguagesDesc noLanguages;
    noLanguages.textNames = {"a"};
    // A language with no text names, or text names with no languages, loads as success but leaves
    // zero counts and no current language.
    for (const auto& d : {noTexts, noLanguages}) {
        LangFile file(d);
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(Language_Table().languageCount, 0);
        EXPECT_EQ(Language_Table().textCount, 0);
        EXPECT_EQ(Language_Table().current, -1);
        // The outputs start non-null, so the checks see GetCurrent overwrite them with null when
        // no language is current.
        char* name = reinterpret_cast<char*>(1);
        char* region = reinterpret_cast<char*>(1);
        Language_GetCurrent(&name, &region);
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(region, nullptr);
        Language_Select("en", "");
        EXPECT_EQ(Language_Table().current, -1);
        EXPECT_EQ(Language_GetText("a"), nullptr);
    }
}

TEST_F(LanguageTables, CountsAndOffsetsAreCheckedAgainstTheFile) {
    LangFile good(Languages({{"en", ""}}));
    ASSERT_TRUE(good.Load());
    std::vector<uint8_t> base = good.bytes_;
    // Offset of the chunk data within the image; each patch is placed relative to it.
    const size_t chunkAt = static_cast<size_t>(good.chunk_ - good.bytes_.data());

    // Each case copies the good image and overwrites one little-endian 32-bit field at chunkAt +
    // offset.
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> b = base;
        for (int i = 0; i < 4; ++i) b[chunkAt + offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"language count beyond the chunk", 4, 1000},
        {"text count beyond the chunk", 8, 0x40000000},
        {"huge counts", 4, 0x7FFFFFFF},
        {"text name outside the image", 12, 0x7FFFFF00},
        {"negative text offset", 20, 0xFFFFFFF0},
        {"language text outside the image", 28, static_cast<uint32_t>(base.size())},
    };
    // Load must reject each patched image and leave the table empty, with no current language.
    for (const auto& c : cases) {
        LangFile file(patched(c.offset, c.value));
        EXPECT_FALSE(file.Load()) << c.what;
        EXPECT_EQ(Language_Table().languageCount, 0) << c.what;
        EXPECT_EQ(Language_Table().current, -1) << c.what;
    }
}

}  // namespace

}  // namespace runner_language_test
