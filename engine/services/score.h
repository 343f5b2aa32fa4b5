// The caption texts of score, lives and health in the run state. A caption
// is a shared string block (the caption_* variables hand it out by
// reference) or null for no text.
#pragma once

struct RefString;

// Score and lives start without text; health starts as "Health: ".
void Score_InitCaptions();
// Drops the run state's hold on the three captions and leaves them null.
void Score_ReleaseCaptions();
// Replaces a caption with a new block holding a copy of text (null: no text).
void Score_SetCaptionText(RefString** caption, const char* text);
// The caption's text, or null when it has none.
const char* Score_CaptionText(const RefString* caption);
