/*
 * Keeps the process-wide table of scripts as two parallel arrays, one of CScript pointers and one
 * of copied names. Script_InitTable sizes the table, Script_SetSlot fills it slot by slot, and
 * Script_FreeAll empties it. Script_Prepare binds each script to a compiled function or to a
 * bytecode code object, then runs the global initialisation list on the global object.
 * Script_Execute runs one script, installing its arguments as the current arguments for the call
 * and releasing them afterwards. Lookups go by index, by name (the highest index wins), by code
 * index, or by shared bytecode.
 */
#include "engine/script/script.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/runtime_error.h"



namespace {

// The arguments of the script that runs now.
CurrentScriptArguments g_CurrentScriptArguments = {nullptr, 0};
// The global initialisation code.
CodeIndexList g_GlobalInitCode{0, nullptr};

}  // namespace

// Script_Execute saves this and restores it around each call, so a nested script call sees only
// its own arguments and the caller gets its own back.
CurrentScriptArguments Script_CurrentArguments() { return g_CurrentScriptArguments; }
void Script_SetCurrentArguments(CurrentScriptArguments arguments) { g_CurrentScriptArguments = arguments; }

const CodeIndexList& Script_GlobalInitCode() { return g_GlobalInitCode; }
void Script_SetGlobalInitCode(CodeIndexList list) { g_GlobalInitCode = list; }
void Script_FreeGlobalInitCode() {
    // The list owns its indices; Script_SetGlobalInitCode overwrites them without freeing, so this
    // is the only place they are released.
    if (g_GlobalInitCode.indices) MM_FREE(g_GlobalInitCode.indices);
    // An empty list makes Script_Prepare skip the global run, and it makes a second free do
    // nothing.
    g_GlobalInitCode = CodeIndexList{0, nullptr};
}

namespace {

int32_t g_ScriptCount = 0;
// Both arrays have g_ScriptCount entries. A slot stays null until Script_SetSlot fills it, and
// every lookup treats null as an empty slot.
CScript** g_Scripts = nullptr;
char** g_ScriptNames = nullptr;
int32_t g_LoadedCount = 0;

}  // namespace

// ---------------------------------------------------------------------------
// CScript

CScript::CScript(const char* name)
    : m_packedSource(nullptr),
      m_code(nullptr),
      m_compiled(nullptr),
      m_codeIndex(-1),
      m_sourceText(nullptr),
      m_name(name) {}

// Only the code object is deleted here. m_compiled points into the code source's function table
// and m_name lives in the game image, so neither is freed.
CScript::~CScript() {
    delete m_code;
    MM_FREE(m_sourceText);
}

void CScript::SetSourceText(const char* text) {
    // Any earlier copy is released before the new one replaces it.
    MM_FREE(m_sourceText);
    m_sourceText = String_Duplicate(text);
}

// With compiled code the script points at its entry in the function table. Otherwise it gets a
// fresh CCode for m_codeIndex, so each run of Compile deletes the object the last run made.
bool CScript::Compile() {
    const CodeSource& source = Code_GetSource();
    if (source.useCompiled) {
        // A code index outside the function table names no function.
        if (!source.functions || m_codeIndex < 0 || m_codeIndex >= source.functionCount) return false;
        m_compiled = &source.functions[m_codeIndex];
        return true;
    }
    // No function table in use and no bytecode either, so there is nothing to bind and
    // Script_Prepare reports the script.
    if (!source.hasCode) return false;
    delete m_code;
    m_code = new CCode(m_codeIndex, 0);
    return true;
}

char* CScript::GetText() const {
    // A new block is returned in every case, so callers can always free the result.
    if (m_sourceText) return String_Duplicate(m_sourceText);
    // Scripts that name their code by index, and older packed sources (which
    // this runner does not read), have no text.
    return String_Duplicate("");
}

// ---------------------------------------------------------------------------
// The table

void Script_FreeAll() {
    // Each slot's script and name copy are released before the arrays themselves.
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        delete g_Scripts[i];
        MM_FREE(g_ScriptNames[i]);
    }
    MM_FREE(g_Scripts);
    MM_FREE(g_ScriptNames);
    // Pointers and counts go back to empty, so Script_Get returns null and a later
    // Script_InitTable starts afresh.
    g_Scripts = nullptr;
    g_ScriptNames = nullptr;
    g_ScriptCount = 0;
    g_LoadedCount = 0;
}

void Script_InitTable(int32_t count) {
    // Loading a new table first destroys the old one. A count of zero or less leaves the table
    // empty.
    Script_FreeAll();
    if (count <= 0) return;
    // The cleared blocks make every slot start null. The size is computed in 64 bits so a large
    // count cannot overflow the multiplication.
    g_Scripts = static_cast<CScript**>(MM_ALLOC_CLEAR(sizeof(CScript*) * static_cast<uint64_t>(count)));
    g_ScriptNames = static_cast<char**>(MM_ALLOC_CLEAR(sizeof(char*) * static_cast<uint64_t>(count)));
    g_ScriptCount = count;
    g_LoadedCount = count;
}

CScript* Script_SetSlot(int32_t index, const char* name) {
    if (index < 0 || index >= g_ScriptCount) return nullptr;
    // Refilling a slot destroys its previous script and name copy.
    delete g_Scripts[index];
    MM_FREE(g_ScriptNames[index]);
    // The script keeps the caller's name pointer, while the name table holds its own copy, which
    // Script_Find compares.
    g_Scripts[index] = new CScript(name);
    g_ScriptNames[index] = String_Duplicate(name);
    return g_Scripts[index];
}

void Script_RunGlobalInit(const int32_t* indices, int32_t count, DVObjectBase* global) {
    // One result value serves every code in the list and is freed once after the loop. Each CCode
    // exists only for its own run.
    ScriptValue result;
    result.setUndefined();
    for (int32_t i = 0; i < count; ++i) {
        CCode* code = new CCode(indices[i], 0);
        Code_Execute(global, global, code, &result, 0);
        delete code;
    }
    ScriptValue_Free(&result);
}

bool Script_Prepare() {
    // Empty slots are skipped. The first script that fails to compile ends the whole preparation
    // with a fatal report.
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        CScript* script = g_Scripts[i];
        if (!script || script->Compile()) continue;
        char message[1024];
        std::snprintf(message, sizeof message, "COMPILATION ERROR in Script: %s\n%s", script->GetName(), "");
        Error_Show(message, true);
        return false;
    }
    // The global code runs only after every script has compiled, and only when the loader supplied
    // a list.
    if (g_GlobalInitCode.indices) Script_RunGlobalInit(g_GlobalInitCode.indices, g_GlobalInitCode.count, GC_GetGlobalObject());
    return true;
}

bool Script_Execute(int32_t index, DVObjectBase* self, DVObjectBase* other, int32_t argumentCount, ScriptValue* result,
                    ScriptArguments* arguments) {
    CScript* script = Script_Get(index);
    if (!script) return false;

    CCode* code = script->GetCode();
    // A code object that is marked compiled, or that has no bytecode or empty bytecode, counts as
    // a successful call that runs nothing; its arguments are left as they are.
    if (code && (code->compiled || !code->bytecode || code->bytecode->size == 0)) return true;

    ScriptValue* values = arguments ? arguments->values : nullptr;
    // Without a list there are no argument values to pass or release.
    if (!values || argumentCount < 0) argumentCount = 0;

    // The outer call's arguments are saved so that they are back in place when this call returns.
    CurrentScriptArguments saved = g_CurrentScriptArguments;
    g_CurrentScriptArguments = {values, argumentCount};

    if (code) {
        // The last argument tells Code_Execute whether a self instance was given.
        Code_Execute(self, other, code, result, self != nullptr);
    } else if (script->GetCompiled() && script->GetCompiled()->script) {
        // Up to 16 arguments use the array on the stack. More use a memory-manager block, which is
        // freed straight after the call.
        ScriptValue* small[16];
        ScriptValue** pointers = argumentCount <= 16
                                     ? small
                                     : static_cast<ScriptValue**>(MM_ALLOC(sizeof(ScriptValue*) *
                                                                           static_cast<uint64_t>(argumentCount)));
        // The compiled function takes pointers into the caller's values, so it reads and writes
        // them in place.
        for (int32_t i = 0; i < argumentCount; ++i) pointers[i] = &values[i];
        script->GetCompiled()->script(self, other, result, argumentCount, pointers);
        if (pointers != small) MM_FREE(pointers);
    }

    // Whichever path ran, each argument is released and left undefined, so the caller's list keeps
    // no references.
    for (int32_t i = 0; i < argumentCount; ++i) {
        ScriptValue_Free(&values[i]);
        values[i].setUndefined();
    }
    g_CurrentScriptArguments = saved;
    return true;
}

int32_t Script_Count() { return g_ScriptCount; }

CScript* Script_Get(int32_t index) { return index >= 0 && index < g_ScriptCount ? g_Scripts[index] : nullptr; }

bool Script_Exists(int32_t index) { return Script_Get(index) != nullptr; }

const char* Script_GetName(int32_t index) {
    CScript* script = Script_Get(index);
    // A missing slot and a script without a name both give "<undefined>".
    return script && script->GetName() ? script->GetName() : "<undefined>";
}

int32_t Script_Find(const char* name) {
    if (!name) return -1;
    // The search runs from the top, so when two slots share a name, the higher index wins.
    for (int32_t i = g_ScriptCount - 1; i >= 0; --i) {
        if (g_Scripts[i] && g_ScriptNames[i] && std::strcmp(g_ScriptNames[i], name) == 0) return i;
    }
    return -1;
}

// Only scripts bound to a code object can match. A script bound to a compiled function has no
// CCode and is never found; among matches, the lowest index wins.
CScript* Script_FindByCodeIndex(int32_t codeIndex) {
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        CScript* script = g_Scripts[i];
        if (script && script->GetCode() && script->GetCode()->index == codeIndex) return script;
    }
    return nullptr;
}

// The named script is found first. The search then looks, from the top, for a script whose code
// has parentOffset 0 and uses the very same bytecode bytes; this may be the named script itself.
// The result is null when the named script has no code or no bytes.
CScript* Script_FindCodeOwner(const char* name) {
    int32_t index = Script_Find(name);
    if (index < 0) return nullptr;
    CCode* named = g_Scripts[index]->GetCode();
    if (!named || !named->bytecode || !named->bytecode->bytes) return nullptr;
    for (int32_t i = g_ScriptCount - 1; i >= 0; --i) {
        CScript* script = g_Scripts[i];
        CCode* code = script ? script->GetCode() : nullptr;
        if (code && code->parentOffset == 0 && code->bytecode && code->bytecode->bytes == named->bytecode->bytes)
            return script;
    }
    return nullptr;
}
