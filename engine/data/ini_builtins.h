// The INI builtins: one current document at a time (ini_open ... ini_close),
// and the direct entries compiled scripts call with native arguments.
#pragma once

class IniFile;

void IniBuiltins_Register();

// The open document, or null.
IniFile* Ini_Current();

// As ini_open: an empty or null name does nothing; otherwise the current
// document is flushed and freed, and the named file becomes the current one.
void Ini_Open(const char* fileName);
// As ini_open_from_string; a null text counts as the empty text.
void Ini_OpenFromString(const char* text);
// Flushes (writing the file when changed) and frees the current document and
// returns its text (a memory-manager block the caller frees), or null when
// none is open.
char* Ini_Close();
// Frees the current document without writing it.
void Ini_Discard();
double Ini_ReadReal(const char* section, const char* key, double defaultValue);
void Ini_WriteReal(const char* section, const char* key, double value);
