// Code objects: one piece of game code (an event, a script body, creation
// code, global initialisation code) that either points at its compiled
// function or holds bytecode from the data file's CODE chunk, and the code
// table used for creation code.
#pragma once

#include <cstdint>

#include "engine/script/compiled_code.h"
#include "engine/script/script_value.h"

class CInstance;

// Bytecode of one code object. Bytes that point into the game data image
// are never freed.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size = 0;  // bytes of bytecode
    int32_t locals = 0;
    int32_t arguments = 0;
    uint8_t* bytes = nullptr;
    void** handlers = nullptr;           // pre-decoded handler table, null until pre-decoded
    int32_t* instructionIndex = nullptr;  // per 4-byte word: number of the instruction starting there

    // Builds the handler table (one entry per instruction, plus one) and the
    // instruction-index table (size / 4 + 1 entries) before a bytecode run;
    // nothing when the handler table exists already.
    void PreDecode();
    // Number of instructions in the bytecode (an operand that would run past
    // the end ends the count).
    int32_t CountInstructions() const;
};

class CCode {
public:
    CCode(int32_t index, int32_t kindArgument);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;  // global list of code objects, newest first
    int32_t kind = 0;       // 1 code, 2 expression, 3 constant value
    int32_t ready = 0;
    const char* text = "";
    ScriptValue value{};
    VMBuffer* bytecode = nullptr;
    VMBuffer* debugRecords = nullptr;
    const char* debugText = "";
    const char* name = nullptr;
    int32_t index = -1;
    const CompiledFunction* compiled = nullptr;
    int32_t parentOffset = 0;
    int32_t locals = 0;
    int32_t arguments = 0;
    int32_t codeFlags = 0;

private:
    bool linked_ = false;
};

// Where code objects find their compiled functions and their bytecode. The
// loader sets both; the compiled-code flag makes every code object use its
// compiled function.
struct CodeSource {
    bool useCompiled = false;
    const CompiledFunction* functions = nullptr;
    int32_t functionCount = 0;
    // Bytecode path: the image and the CODE chunk inside it.
    const uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    const uint8_t* codeChunk = nullptr;
    uint32_t codeLength = 0;
    bool newLayout = false;
    bool hasCode = false;  // the file had a CODE chunk
    // The debug side file's image and its debug information table (the
    // "DBGI" data after its first 4 bytes): u32 entry count, then per code
    // index {u32 source text offset, u32 debug record block offset}, offsets
    // from the start of the side file, 0 for none. A text is zero-terminated;
    // a record block is a u32 word count followed by that many words
    // ({code offset, text position} pairs).
    const uint8_t* debugImage = nullptr;
    uint32_t debugImageSize = 0;
    const uint8_t* debugInfo = nullptr;
    uint32_t debugInfoLength = 0;
};
void Code_SetSource(const CodeSource& source);
const CodeSource& Code_GetSource();

// The code-execution switch ("-oldexec" turns it off; on at start).
bool Code_ExecutionEnabled();
void Code_SetExecutionEnabled(bool enabled);

// Global list of code objects.
CCode* Code_ListHead();
int32_t Code_ListCount();

// Code table (room and instance creation code).
int32_t Code_Create(int32_t index, int32_t kindArgument);
CCode* Code_Get(int32_t position);
int32_t Code_TableCount();
int32_t Code_TableCapacity();
void Code_TableFree();

// Runs a code object on self and other (instances, or the global object for
// global code); always answers true.
bool Code_Execute(DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result, int32_t argument);

// The interpreter, as code objects reach it: `execute` runs bytecode,
// `handlerForOpcode` names the handler of an opcode (bits 24-31 of an
// instruction word) for the pre-decoded tables. The interpreter installs it;
// until then bytecode runs nothing and pre-decoded tables hold null entries.
struct CodeInterpreter {
    bool (*execute)(VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result,
                    int32_t argument) = nullptr;
    void* (*handlerForOpcode)(uint32_t opcode) = nullptr;
};
void Code_SetInterpreter(const CodeInterpreter& interpreter);
// Operand bytes after an instruction word whose bit 30 is set, by the type in
// bits 16-19: 8 for double and long, 4 for the others, 0 for the unused types.
int32_t VM_OperandSize(uint32_t type);

// The Locals object of a bytecode frame: `slots` slots of kind Unset, class
// name "Locals", no prototype.
struct DVObjectBase;
DVObjectBase* Locals_Create(int32_t slots);
