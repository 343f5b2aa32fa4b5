// The highscore builtins: fill, query and draw the high-score table and keep
// its display settings.
#include <cstdio>

#include "engine/assets/text.h"
#include "engine/platform/io_input.h"
#include "engine/services/high_score.h"
#include "engine/services/run_state.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// The text of a string argument, or null for any other value.
const char* StringOrNull(const ScriptValue* v) { return v->is(ValueKind::String) ? ScriptValue_Text(v) : nullptr; }

// Adapters giving Text_Draw and Text_Width the shapes HighScore_Draw takes. Both pass the same two
// -1 values.
void DrawText(const char* text, float x, float y) { Text_Draw(text, -1.0f, -1.0f, x, y); }
float TextWidth(const char* text) { return Text_Width(text, -1.0f, -1.0f); }

}  // namespace

// HighScore_Show does nothing here, so the effect is IO_Clear; a missing place reads as 0.
void F_HighscoreShow(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    HighScore_Show(argc > 0 ? DVGI32(args, 0) : 0);
    IO_Clear();
}

void F_HighscoreSetBackground(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    HighScore_Display().background = DVGI32(args, 0);
}

void F_HighscoreSetBorder(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    HighScore_Display().border = DVGB(args, 0);
}

void F_HighscoreSetFont(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The font name must be a string; otherwise neither the name nor the size changes.
    if (argc < 2 || !args[0].is(ValueKind::String)) return;
    HighScoreDisplay& d = HighScore_Display();
    HighScore_SetDisplayText(&d.fontName, ScriptValue_Text(&args[0]));
    d.fontSize = DVGI32(args, 1);
}

void F_HighscoreSetStrings(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    HighScoreDisplay& d = HighScore_Display();
    // Slots follow the argument order: caption, empty-place name, close hint. A non-string
    // argument sets its slot to null, and fewer than three arguments leave the remaining slots
    // unchanged. A new empty-place name is what later HighScore_Init or HighScore_Clear fills in.
    char** slots[3] = {&d.caption, &d.emptyName, &d.closeHint};
    for (int i = 0; i < 3 && i < argc; ++i) HighScore_SetDisplayText(slots[i], StringOrNull(&args[i]));
}

void F_HighscoreSetColors(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    HighScoreDisplay& d = HighScore_Display();
    // colours[0] to colours[2] come from the first three arguments; missing ones stay as they
    // were.
    for (int i = 0; i < 3 && i < argc; ++i) d.colours[i] = DVGI32(args, i);
}

// All seven arguments are needed. This form sets colours[1] and colours[2] only; colours[0] keeps
// its value.
void F_HighscoreShowExt(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 7) return;
    const int32_t place = DVGI32(args, 0);
    HighScoreDisplay& d = HighScore_Display();
    d.background = DVGI32(args, 1);
    d.border = DVGB(args, 2);
    d.colours[1] = DVGI32(args, 3);
    d.colours[2] = DVGI32(args, 4);
    HighScore_SetDisplayText(&d.fontName, DVGS(args, 5));
    d.fontSize = DVGI32(args, 6);
    HighScore_Show(place);
    IO_Clear();
}

void F_HighscoreClear(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { HighScore_Clear(); }

void F_HighscoreAdd(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    const char* name = DVGS(args, 0);
    // HighScore_Add copies the name, so the script value may change afterwards.
    HighScore_Add(name, DVGI32(args, 1));
}

void F_HighscoreAddCurrent(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    // Files the run's current score under the fixed name "DEFAULT".
    HighScore_Add("DEFAULT", g_RunState.score);
    IO_Clear();
}

void F_HighscoreValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Places outside 1..10 answer 0.
    result.setReal(HighScore_Value(argc > 0 ? DVGI32(args, 0) : 0));
}

void F_HighscoreName(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* name = HighScore_Name(argc > 0 ? DVGI32(args, 0) : 0);
    // A place without a name, or outside 1..10, answers the empty string.
    ScriptValue_SetString(&result, name != nullptr ? name : "");
}

void F_DrawHighscore(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    // Nothing is drawn with fewer than four coordinates.
    HighScore_DrawText(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3));
}

void HighScore_DrawText(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    HighScore_Draw(x1, y1, x2, y2, DrawText, TextWidth);
}

void HighScore_RegisterBuiltins() {
    Function_Register("highscore_show", F_HighscoreShow, 1);
    Function_Register("highscore_set_background", F_HighscoreSetBackground, 1);
    Function_Register("highscore_set_border", F_HighscoreSetBorder, 1);
    Function_Register("highscore_set_font", F_HighscoreSetFont, 3);
    Function_Register("highscore_set_strings", F_HighscoreSetStrings, 3);
    Function_Register("highscore_set_colors", F_HighscoreSetColors, 3);
    Function_Register("highscore_show_ext", F_HighscoreShowExt, 7);
    Function_Register("highscore_clear", F_HighscoreClear, 0);
    Function_Register("highscore_add", F_HighscoreAdd, 2);
    Function_Register("highscore_add_current", F_HighscoreAddCurrent, 0);
    Function_Register("highscore_value", F_HighscoreValue, 1);
    Function_Register("highscore_name", F_HighscoreName, 1);
    Function_Register("draw_highscore", F_DrawHighscore, 4);
}
