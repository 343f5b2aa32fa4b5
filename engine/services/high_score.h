// The table of the ten best scores with player names, kept between runs in
// the save-area file "hiscore.dat", and its display settings (stored by the
// builtins; this platform shows no high-score dialog).
//
// "hiscore.dat", numbers little-endian 32-bit: "HISC", the length of the
// whole file, then the ten entries best first. An entry is the name length
// L, then (when L > 0) the L name bytes padded with 0xF0 to a multiple of 4,
// then the score. An entry without a name is written as L = 0 and score 0.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

constexpr int32_t kHighScorePlaces = 10;
// Longest name a load accepts; reading stops at a longer one.
constexpr int32_t kHighScoreMaxNameLength = 256;

// Every entry gets a copy of the empty-place name (the empty text when there
// is none) and score 0. Start-up.
void HighScore_Init();
// Replaces the table from "hiscore.dat" when a valid file exists; clears the
// changed flag when it does.
void HighScore_Load();
// Writes "hiscore.dat" when the table changed; clears the changed flag.
void HighScore_Save();
// As HighScore_Init; the changed flag is left as it is.
void HighScore_Clear();
// Files the score below every equal or higher one (nothing when all ten are
// at least as high); the name is copied (null: no name). Marks the table changed.
void HighScore_Add(const char* name, int32_t score);
// Places 1 to 10; any other place gives 0 and no name.
int32_t HighScore_Value(int32_t place);
const char* HighScore_Name(int32_t place);
// The high-score dialog: nothing on this platform.
void HighScore_Show(int32_t place);
bool HighScore_Changed();

// Display settings (kept, shown by nothing on this platform). Texts are
// owned copies or null.
struct HighScoreDisplay {
    char* caption;    // "Top Ten Players"
    char* emptyName;  // "<nobody>"
    char* closeHint;  // "press <Escape> to close"
    char* fontName;   // "Times New Roman"
    int32_t fontSize;
    bool border;
    int32_t background;
    int32_t colours[3];
};
// The settings, made with their start values on first use.
HighScoreDisplay& HighScore_Display();
// Replaces one of the display texts with a copy of text (null: no text).
void HighScore_SetDisplayText(char** slot, const char* text);

// The rows of draw_highscore: for places 1 to 10, the name at (x1, y) and the
// score ("%d") right-aligned at x2; y starts at y1 and grows by
// (y2 - y1) / 10 in integer arithmetic. The two text calls are parameters.
using HighScoreTextDraw = void (*)(const char* text, float x, float y);
using HighScoreTextWidth = float (*)(const char* text);
void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HighScoreTextDraw draw, HighScoreTextWidth width);
// HighScore_Draw with the current font and alignment (draw_highscore).
void HighScore_DrawText(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The highscore builtins, registered in the order of the interaction family.
void HighScore_RegisterBuiltins();
void F_HighscoreShow(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreSetBackground(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreSetBorder(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreSetFont(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreSetStrings(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreSetColors(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreShowExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreAdd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreAddCurrent(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreValue(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_HighscoreName(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DrawHighscore(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
