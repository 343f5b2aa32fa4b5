/*
 * Checks the score, lives and health captions and display flags as the engine fixture leaves them.
 * It also checks that Run_InitState drops only the run state's reference to a caption string,
 * while a script value sharing that string keeps it alive.
 */
#include <gtest/gtest.h>

#include "engine/services/run_state.h"
#include "engine/services/score.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"

namespace services_score_test {

namespace {

class RunStateCaptions : public EngineTest {};

TEST_F(RunStateCaptions, StartTextsAndSharedCaptionsOutliveAReset) {
    EXPECT_EQ(g_RunState.scoreCaption, nullptr);
    EXPECT_EQ(g_RunState.livesCaption, nullptr);
    ASSERT_NE(g_RunState.healthCaption, nullptr);
    EXPECT_STREQ(Score_CaptionText(g_RunState.healthCaption), "Health: ");
    EXPECT_TRUE(g_RunState.showScore);
    EXPECT_FALSE(g_RunState.showLives);
    EXPECT_FALSE(g_RunState.showHealth);
    EXPECT_FALSE(g_RunState.scoreDisplayed);

    // A script holds the caption by reference; resetting the run state drops
    // only the run state's reference.
    Score_SetCaptionText(&g_RunState.scoreCaption, "Points: ");
    ScriptValue held = ScriptValue::Undefined();
    ScriptValue_SetRefString(&held, g_RunState.scoreCaption);
    Run_InitState();
    EXPECT_EQ(g_RunState.scoreCaption, nullptr);
    EXPECT_STREQ(ScriptValue_Text(&held), "Points: ");
    // A count of 1 shows the reset released the run state's reference and left only held's.
    EXPECT_EQ(held.str->refCount, 1);
    ScriptValue_Clear(&held);
}

}  // namespace

}  // namespace services_score_test
