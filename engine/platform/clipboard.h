// The desktop clipboard through the X "CLIPBOARD" selection. Text set here is
// kept by the runner and offered to other clients while the main window owns
// the selection; without a window the text stays private to the process.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Keeps the text and claims the selection for the main window.
void Clipboard_SetText(const char* utf8);
// The clipboard text: ours while we own the selection, else converted from
// the owner (waits at most a quarter of a second); "" when there is none.
std::string Clipboard_GetText();
bool Clipboard_HasText();
// Answers selection requests and notices a lost selection; true when the
// event (an XEvent*) was a selection event of the main window.
bool Clipboard_HandleEvent(void* xevent);
// Forgets the kept text (shut-down, tests).
void Clipboard_Clear();
// Tests: the clock (microseconds) the wait for another owner's answer
// reads; null restores the monotonic clock.
using ClipboardClock = int64_t (*)();
void Clipboard_SetClock(ClipboardClock now);
