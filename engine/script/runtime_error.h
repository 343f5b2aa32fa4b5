// The one runtime-error reporter: formats the message with its event or
// script context and the script call stack, shows it and ends the game.
#pragma once

void Error_Runtime(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_Report(const char* message, bool fatal);
void Error_Show(const char* text, bool fatal);
