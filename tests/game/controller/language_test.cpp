// The language is chosen once from debug mode and the locale: a Dutch
// locale gives the Dutch texts, anything else (and debug mode) English; the
// process locale is only read, so numbers still read and print with a dot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/game/controller/controller_support.h"

namespace game_language_test {

using ctltest::Num;
using ctltest::Text;
using harness::GameHarness;
using libtest::Script;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const gs::GameVar kTexts[] = {
    v::l_languagename, v::l_warningheader, v::l_warning,      v::l_gameby,         v::l_madewith,
    v::l_illusionresearchers, v::l_fonts,  v::l_audio,        v::l_scripts,        v::l_translators,
    v::l_specialthanks, v::l_andyou,       v::l_thxforplaying, v::l_side_a,        v::l_side_b,
    v::l_keymap_default, v::l_hold_button,
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

// A Dutch locale the system can open, built into a private folder (the
// machine need not have one installed); empty when it cannot be built.
std::string BuildDutchLocale(const std::string& dir) {
    std::filesystem::create_directories(dir);
    const std::string cmd = "localedef -i nl_NL -f UTF-8 " + dir + "/nl_NL.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir + "/nl_NL.UTF-8")) return std::string();
    return dir;
}

TEST(ControllerLanguage, ADutchLocaleGivesTheDutchTextsAndNumbersStillParse) {
    const std::string dir =
        std::filesystem::temp_directory_path().string() + "/controller_locales." + std::to_string(getpid());
    const std::string locales = BuildDutchLocale(dir);
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    if (locales.empty()) GTEST_SKIP() << "no nl_NL locale can be built here (localedef)";
    ScopedEnv path("LOCPATH", locales.c_str());
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "nl_NL.UTF-8");
    GameHarness h;
    ASSERT_TRUE(h.Started());
    EXPECT_EQ(Text(h.Global(v::l_languagename)), "Nederlands");
    EXPECT_EQ(Text(h.Global(v::l_warningheader)), "EPILEPSIEWAARSCHUWING");
    EXPECT_EQ(Text(h.Global(v::l_hold_button)), "(ingedrukt houden)");
    EXPECT_EQ(Text(h.Call("os_get_language")), "nl");
    // The process locale is untouched: numbers read and print with a dot.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    EXPECT_EQ(Num(h.Call("real", {"2.5"})), 2.5);
    EXPECT_EQ(Text(h.Call("string", {1.5})), "1.50");
    ctltest::WriteSaveFile(ctltest::kSettings, "[Settings]\r\nMusic=\"0.25\"\r\n");
    libtest::ScriptOn(ctltest::Controller(h), krl_Script_load);
    EXPECT_EQ(Num(h.Global(v::set_musicvolume)), 0.25);
    libtest::ScriptOn(ctltest::Controller(h), krl_Script_save);
    EXPECT_THAT(h.SaveFile(ctltest::kSettings).text, HasSubstr("Music=\"0.250000\""));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ControllerLanguage, DebugModeAndOtherLocalesGiveEnglish) {
    ScopedEnv all("LC_ALL", nullptr);
    GameHarness h;
    ASSERT_TRUE(h.Started());
    struct Case {
        const char* lang;
        double debug;
        const char* language;
    };
    const Case cases[] = {
        {"C", 0, "English"},          {"", 0, "English"},         {"en_GB.UTF-8", 0, "English"},
        {"de_DE.UTF-8", 0, "English"}, {"nl_NL.UTF-8", 1, "English"},
    };
    for (const Case& c : cases) {
        ScopedEnv lang("LANG", c.lang);
        h.SetGlobal(v::debug, c.debug);
        Script(krl_Script_translation_dutch);
        Script(krl_Script_load_translation);
        EXPECT_EQ(Text(h.Global(v::l_languagename)), c.language) << c.lang << " debug " << c.debug;
    }
    EXPECT_THAT(h.Log(), HasSubstr("Switching to default language because of debug mode\n"));
    // Every text is a string in either language.
    for (const auto script : {krl_Script_translation_default, krl_Script_translation_dutch}) {
        Script(script);
        for (const gs::GameVar t : kTexts) EXPECT_FALSE(Text(h.Global(t)).empty()) << t.slot;
    }
}

}  // namespace

}  // namespace game_language_test
