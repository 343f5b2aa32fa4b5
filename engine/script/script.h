// Scripts: named, callable pieces of game code with arguments and a result.
// The "SCPT" chunk lists them; each names its code by index, and compiled
// runs call the compiled function of that index directly.
#pragma once

#include <cstdint>

#include "engine/script/compiled_code.h"
#include "engine/script/script_value.h"

class CCode;
class CInstance;
class CStream;

// A caller's argument list (the row layout of arrays); only values is used.
struct ScriptArguments {
    int32_t count;
    ScriptValue* values;
};

// The arguments of the script that is running now (argument0.., argument[]).
struct CurrentScriptArguments {
    ScriptValue* values;
    int32_t count;
};
CurrentScriptArguments Script_CurrentArguments();
void Script_SetCurrentArguments(CurrentScriptArguments arguments);

class CScript {
public:
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    CCode* GetCode() const { return m_code; }
    const CompiledFunction* GetCompiled() const { return m_compiled; }
    int32_t GetCodeIndex() const { return m_codeIndex; }
    const char* GetName() const { return m_name; }

    // Binds the script to its compiled function, or to a code object over
    // the CODE chunk's bytecode. False when neither exists.
    bool Compile();
    // The script's source text as a new block (memory manager) the caller
    // frees; compiled scripts have none and give "".
    char* GetText() const;

    void SetCodeIndex(int32_t index) { m_codeIndex = index; }
    void SetSourceText(const char* text);

private:
    CStream* m_packedSource;  // older data files only; null otherwise
    CCode* m_code;            // bytecode runs only
    const CompiledFunction* m_compiled;
    int32_t m_codeIndex;
    char* m_sourceText;  // a copy of the source text when the record names one
    const char* m_name;  // in the game image
};

// The "SCPT" chunk reader (in the runner, beside the other chunk readers).
bool SCPT_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Empties the table and makes `count` empty slots (the chunk reader).
void Script_InitTable(int32_t count);
// Puts a new script named `name` (a text that outlives the table, not
// copied; the slot's name entry is a copy) into slot index and returns it;
// null outside the table.
CScript* Script_SetSlot(int32_t index, const char* name);

// A list of code indices read from the game file ("GLOB", "KREN").
struct CodeIndexList {
    int32_t count;
    int32_t* indices;
};
// The global initialisation code ("GLOB"): the loader fills it, and
// Script_Prepare runs it once on the global object. The list owns its
// indices (the loader's memory-manager block); a new list replaces the old
// without freeing it, Script_FreeGlobalInitCode frees it.
const CodeIndexList& Script_GlobalInitCode();
void Script_SetGlobalInitCode(CodeIndexList list);
void Script_FreeGlobalInitCode();

// Compiles every script, then runs the global initialisation code. False
// (after a fatal "COMPILATION ERROR in Script: ..." report) when a script
// cannot be compiled.
bool Script_Prepare();

// Runs each code index of the list once with the global object as self and
// other.
void Script_RunGlobalInit(const int32_t* indices, int32_t count, DVObjectBase* global);

// Runs script `index` with the given arguments; the argument values belong
// to the call and are released (set to undefined) afterwards. False for a
// missing or empty slot.
bool Script_Execute(int32_t index, DVObjectBase* self, DVObjectBase* other, int32_t argumentCount, ScriptValue* result,
                    ScriptArguments* arguments);

int32_t Script_Count();
CScript* Script_Get(int32_t index);
bool Script_Exists(int32_t index);
// "<undefined>" for a missing script.
const char* Script_GetName(int32_t index);
// The highest index of a non-empty slot with that name, -1 when none.
int32_t Script_Find(const char* name);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
CScript* Script_FindCodeOwner(const char* name);

// Destroys every script and empties the table.
void Script_FreeAll();
