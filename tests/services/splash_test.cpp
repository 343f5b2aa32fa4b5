/*
 * Drives the splash builtins directly as BuiltinFunction pointers and reads back what they store
 * through Splash_Settings. The settings are shared and persist from call to call within a test, so
 * later checks can see earlier values. The tests cover setters given too few arguments, a caption
 * that outlives the script's string, and the show builtins clearing held keys.
 */
#include "engine/services/splash_builtins.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/platform/io_input.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"

namespace services_splash_test {

namespace {

class SplashBuiltinsTest : public EngineTest {
protected:
    // Up to four arguments are copied into a local array and passed as n values. Self and other
    // are nullptr, and the result is dropped, so callers check only the settings.
    static void Call(BuiltinFunction fn, std::initializer_list<ScriptValue> args) {
        ScriptValue values[4];
        int n = 0;
        for (const ScriptValue& a : args) values[n++] = a;
        ScriptValue result = ScriptValue::Real(0);
        fn(result, nullptr, nullptr, n, values);
    }
};

TEST_F(SplashBuiltinsTest, SettersKeepTheirValues) {
    Call(F_SplashSetFullscreen, {ScriptValue::Real(1)});
    Call(F_SplashSetSize, {ScriptValue::Real(320), ScriptValue::Real(200)});
    Call(F_SplashSetColor, {ScriptValue::Real(0x123456)});
    Call(F_SplashSetStopKey, {ScriptValue::Real(1)});
    const SplashSettings& s = Splash_Settings();
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 200);
    EXPECT_EQ(s.colour, 0x123456);
    EXPECT_TRUE(s.stopKey);
    EXPECT_FALSE(s.stopMouse);

    // Too few arguments change nothing.
    Call(F_SplashSetSize, {ScriptValue::Real(1)});
    Call(F_SplashSetFullscreen, {});
    EXPECT_EQ(Splash_Settings().width, 320);
    EXPECT_TRUE(Splash_Settings().fullscreen);
}

// Each string is cleared right after the call, so reading "first" and then "second" proves the
// stored caption is the builtin's own copy.
TEST_F(SplashBuiltinsTest, CaptionIsACopyReplacedByEachSet) {
    ScriptValue first{};
    ScriptValue_SetString(&first, "first");
    Call(F_SplashSetCaption, {first});
    ScriptValue_Clear(&first);
    ASSERT_NE(Splash_Settings().caption, nullptr);
    EXPECT_STREQ(Splash_Settings().caption, "first");

    ScriptValue second{};
    ScriptValue_SetString(&second, "second");
    Call(F_SplashSetCaption, {second});
    ScriptValue_Clear(&second);
    EXPECT_STREQ(Splash_Settings().caption, "second");
}

// For each show builtin, fullscreen must equal "second argument != 0" and main its negation. Key
// 65 is pressed before each call and must not be held afterwards.
TEST_F(SplashBuiltinsTest, ShowBuiltinsKeepFullscreenAndItsNegationThenClearInput) {
    struct Case {
        BuiltinFunction fn;
        double full;
    };
    const Case cases[] = {{F_ShowImage, 1}, {F_ShowImage, 0}, {F_ShowVideo, 1}, {F_ShowText, 0}};
    for (const Case& c : cases) {
        IO_KeyPress(65);
        ScriptValue file{};
        ScriptValue_SetString(&file, "intro.png");
        Call(c.fn, {file, ScriptValue::Real(c.full), ScriptValue::Real(0xff), ScriptValue::Real(10)});
        ScriptValue_Clear(&file);
        EXPECT_EQ(Splash_Settings().fullscreen, c.full != 0);
        EXPECT_EQ(Splash_Settings().main, c.full == 0);
        // The shown file leaves no key behind.
        EXPECT_EQ(IO_LiveState().keyHeld[65], 0);
    }
    // show_text also keeps its background colour.
    EXPECT_EQ(Splash_Settings().colour, 0xff);
}

}  // namespace

}  // namespace services_splash_test
