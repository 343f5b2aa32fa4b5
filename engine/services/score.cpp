/*
 * Keeps the run state's score, lives and health captions as shared string blocks.
 * Score_SetCaptionText builds a new block through a script value and drops the old one, and the
 * init and release functions apply it to all three captions.
 */
#include "engine/services/score.h"

#include "engine/services/run_state.h"
#include "engine/script/script_value.h"

void Score_SetCaptionText(RefString** caption, const char* text) {
    RefString* made = nullptr;
    if (text != nullptr) {
        ScriptValue holder;
        ScriptValue_MakeString(&holder, text);
        made = holder.str;  // the holder's reference passes to the caption
    }
    // The new block is made before the old one is released, so text may point into the caption
    // being replaced.
    RefString_Release(*caption);
    *caption = made;
}

const char* Score_CaptionText(const RefString* caption) { return caption != nullptr ? caption->text : nullptr; }

void Score_InitCaptions() {
    Score_SetCaptionText(&g_RunState.scoreCaption, nullptr);
    Score_SetCaptionText(&g_RunState.livesCaption, nullptr);
    Score_SetCaptionText(&g_RunState.healthCaption, "Health: ");
}

void Score_ReleaseCaptions() {
    Score_SetCaptionText(&g_RunState.scoreCaption, nullptr);
    Score_SetCaptionText(&g_RunState.livesCaption, nullptr);
    Score_SetCaptionText(&g_RunState.healthCaption, nullptr);
}
