/*
 * Script builtins over a single current INI document held in a process-wide pointer. Ini_Open and
 * Ini_OpenFromString replace it, closing the previous document first and dropping its serialised
 * text. Ini_Close answers the serialised text and leaves no document, while Ini_Discard frees it
 * without serialising. Every read, write and delete reports a non-fatal error and does nothing
 * when no document is open. Ini_ReadReal and Ini_WriteReal are shared by the real-valued builtins
 * and direct callers.
 */
#include "engine/data/ini_builtins.h"

#include <cstdio>
#include <cstdlib>

#include "engine/data/ini_file.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Owned here through new and delete; null whenever no document is open.
IniFile* g_IniCurrent = nullptr;

constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

void IniBuiltinsSetText(ScriptValue& result, const char* text) { ScriptValue_SetString(&result, text ? text : ""); }

void IniBuiltinsSetReal(ScriptValue& result, double d) {
    ScriptValue_Free(&result);
    result.setReal(d);
}

// The current document, or null after reporting the message (not fatal).
IniFile* CurrentOrReport(const char* message) {
    // false marks the report as non-fatal. Callers then return and leave their result as it was.
    if (g_IniCurrent == nullptr) Error_Report(message, false);
    return g_IniCurrent;
}

// Text that is not a number gives 0, and "12abc" gives 12.
double ParseReal(const char* text) { return std::strtod(text, nullptr); }

void WriteReal(IniFile* ini, const char* section, const char* key, double value) {
    char text[256];
    // "%f" always writes six decimals, so 0.5 is stored as "0.500000".
    std::snprintf(text, sizeof text, "%f", value);
    ini->WriteString(section, key, text);
}

BUILTIN_FUNCTION(ini_open) { Ini_Open(DVGS(args, 0)); }

BUILTIN_FUNCTION(ini_open_from_string) { Ini_OpenFromString(DVGS(args, 0)); }

BUILTIN_FUNCTION(ini_close) {
    // With no open document, Ini_Close gives null, which the script sees as "".
    char* text = Ini_Close();
    IniBuiltinsSetText(result, text);
    MM_FREE(text);
}

BUILTIN_FUNCTION(ini_read_string) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    const char* fallback = DVGS(args, 2);
    IniFile* ini = CurrentOrReport(kReadError);
    if (ini == nullptr) return;
    IniBuiltinsSetText(result, ini->ReadString(section, key, fallback));
}

BUILTIN_FUNCTION(ini_read_real) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    // On a report, the default argument becomes the result.
    IniBuiltinsSetReal(result, Ini_ReadReal(section, key, DVGR(args, 2)));
}

BUILTIN_FUNCTION(ini_write_string) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    const char* value = DVGS(args, 2);
    if (IniFile* ini = CurrentOrReport(kWriteError)) ini->WriteString(section, key, value);
}

BUILTIN_FUNCTION(ini_write_real) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    Ini_WriteReal(section, key, DVGR(args, 2));
}

BUILTIN_FUNCTION(ini_key_exists) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    IniFile* ini = CurrentOrReport(kReadError);
    if (ini == nullptr) return;
    IniBuiltinsSetReal(result, ini->FindKey(section, key) != nullptr ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ini_section_exists) {
    const char* section = DVGS(args, 0);
    IniFile* ini = CurrentOrReport(kReadError);
    if (ini == nullptr) return;
    IniBuiltinsSetReal(result, ini->FindSection(section) != nullptr ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(ini_key_delete) {
    const char* section = DVGS(args, 0);
    const char* key = DVGS(args, 1);
    if (IniFile* ini = CurrentOrReport(kChangeError)) ini->DeleteKey(section, key);
}

BUILTIN_FUNCTION(ini_section_delete) {
    const char* section = DVGS(args, 0);
    if (IniFile* ini = CurrentOrReport(kChangeError)) ini->DeleteSection(section);
}

}  // namespace

IniFile* Ini_Current() { return g_IniCurrent; }

void Ini_Open(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') return;
    // The previous document's serialised text is freed unused. An empty or null name returns
    // earlier and keeps the current document.
    MM_FREE(Ini_Close());
    IniFile* ini = new IniFile();
    ini->Open(fileName, true);
    g_IniCurrent = ini;
}

void Ini_OpenFromString(const char* text) {
    MM_FREE(Ini_Close());
    IniFile* ini = new IniFile();
    // A null text opens an empty document.
    ini->OpenFromString(text ? text : "");
    g_IniCurrent = ini;
}

char* Ini_Close() {
    IniFile* ini = g_IniCurrent;
    if (ini == nullptr) return nullptr;
    // The pointer is cleared first, so no document counts as open from here on.
    g_IniCurrent = nullptr;
    char* text = ini->Serialise();
    ini->Clear();
    delete ini;
    return text;
}

void Ini_Discard() {
    // Deleting a null pointer is harmless, so this is a no-op when nothing is open.
    delete g_IniCurrent;
    g_IniCurrent = nullptr;
}

double Ini_ReadReal(const char* section, const char* key, double defaultValue) {
    IniFile* ini = CurrentOrReport(kReadError);
    if (ini == nullptr) return defaultValue;
    const IniKey* k = ini->FindKey(section, key);
    // A missing key or section answers the default; a present but non-numeric value answers 0.
    return k ? ParseReal(k->value) : defaultValue;
}

void Ini_WriteReal(const char* section, const char* key, double value) {
    if (IniFile* ini = CurrentOrReport(kWriteError)) WriteReal(ini, section, key, value);
}

// Registers each builtin under its script name with its argument count.
void IniBuiltins_Register() {
    Function_Register("ini_open_from_string", ini_open_from_string, 1);
    Function_Register("ini_open", ini_open, 1);
    Function_Register("ini_close", ini_close, 0);
    Function_Register("ini_read_string", ini_read_string, 3);
    Function_Register("ini_read_real", ini_read_real, 3);
    Function_Register("ini_write_string", ini_write_string, 3);
    Function_Register("ini_write_real", ini_write_real, 3);
    Function_Register("ini_key_exists", ini_key_exists, 2);
    Function_Register("ini_section_exists", ini_section_exists, 1);
    Function_Register("ini_key_delete", ini_key_delete, 2);
    Function_Register("ini_section_delete", ini_section_delete, 1);
}
