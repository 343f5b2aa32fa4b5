/*
 * Builds code objects from one of two sources given to Code_SetSource: a compiled function table
 * indexed by code index, or bytecode read from the CODE chunk of the loaded data image, with
 * source text and debug records taken from an optional side file. Each read of the image or side
 * file is bounds-checked, and a missing or out-of-range piece leaves the field empty instead of
 * failing. Each CCode with a non-negative index links itself into a global newest-first list and
 * unlinks itself when destroyed; the growable code table owns the objects it creates. Code_Execute
 * hands a code object to its compiled function, to the installed interpreter, or copies out its
 * stored constant.
 */
#include "engine/script/code.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

namespace {
// Both callbacks stay null until Code_SetInterpreter installs them.
CodeInterpreter g_Interpreter;
}  // namespace

void Code_SetInterpreter(const CodeInterpreter& interpreter) { g_Interpreter = interpreter; }

namespace {

CodeSource g_Source;
CCode* g_ListHead = nullptr;
int32_t g_ListCount = 0;

CCode** g_CodeTable = nullptr;
int32_t g_TableCount = 0;
int32_t g_TableCapacity = 0;

// Reads a little-endian word one byte at a time, so it works at any address alignment.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// True when [p, p + size) lies inside the image.
bool InImage(const uint8_t* p, uint64_t size) {
    const CodeSource& s = g_Source;
    if (!s.image || !p || p < s.image) return false;
    uint64_t at = static_cast<uint64_t>(p - s.image);
    // The check is written as a subtraction so that at + size cannot overflow. For example, with
    // imageSize 100, at 96 and size 8, 8 > 4 fails.
    return at <= s.imageSize && size <= s.imageSize - at;
}

const char* ImageString(uint32_t offset) {
    const CodeSource& s = g_Source;
    // Offset 0 means no string. The memchr makes sure the terminator lies inside the image;
    // without it the answer is null.
    if (offset == 0 || offset >= s.imageSize) return nullptr;
    const void* end = std::memchr(s.image + offset, 0, s.imageSize - offset);
    return end ? reinterpret_cast<const char*>(s.image + offset) : nullptr;
}

// The CODE entry of a code index, or null when the chunk has none there or
// the entry does not lie inside the image.
const uint8_t* CodeEntry(int32_t index, uint32_t entrySize) {
    const CodeSource& s = g_Source;
    // Chunk layout: a u32 entry count, then one u32 image offset per code index.
    if (!s.codeChunk || s.codeLength < 4 || index < 0) return nullptr;
    uint32_t count = ReadU32(s.codeChunk);
    // Checks both the count and that the offset slot itself lies inside the chunk: index 2 needs 4
    // + 4 * 3 = 16 bytes.
    if (static_cast<uint32_t>(index) >= count || 4 + 4ull * (static_cast<uint32_t>(index) + 1) > s.codeLength)
        return nullptr;
    uint32_t offset = ReadU32(s.codeChunk + 4 + 4 * index);
    if (offset == 0) return nullptr;
    const uint8_t* entry = s.image + offset;
    if (offset >= s.imageSize || !InImage(entry, entrySize)) return nullptr;
    return entry;
}

// True when [p, p + size) lies inside the debug side file.
bool InDebugImage(const uint8_t* p, uint64_t size) {
    const CodeSource& s = g_Source;
    if (!s.debugImage || !p || p < s.debugImage) return false;
    uint64_t at = static_cast<uint64_t>(p - s.debugImage);
    return at <= s.debugImageSize && size <= s.debugImageSize - at;
}

// Word `word` of a code index's entry in the debug information table, or 0.
uint32_t DebugEntryWord(int32_t index, uint32_t word) {
    const CodeSource& s = g_Source;
    if (!s.debugInfo || s.debugInfoLength < 4 || index < 0) return 0;
    if (!InDebugImage(s.debugInfo, s.debugInfoLength)) return 0;
    const uint32_t count = ReadU32(s.debugInfo);
    if (static_cast<uint32_t>(index) >= count) return 0;
    // Each table entry is two words (8 bytes), and `word` picks 0 for the text or 1 for the
    // records: index 3, word 1 is read at 4 + 24 + 4 = 32.
    const uint64_t at = 4 + 8ull * static_cast<uint32_t>(index) + 4ull * word;
    if (at + 4 > s.debugInfoLength) return 0;
    return ReadU32(s.debugInfo + at);
}

// The source text of a code index from the side file, or null.
const char* DebugText(int32_t index) {
    const CodeSource& s = g_Source;
    const uint32_t offset = DebugEntryWord(index, 0);
    if (offset == 0 || offset >= s.debugImageSize) return nullptr;
    const void* end = std::memchr(s.debugImage + offset, 0, s.debugImageSize - offset);
    return end ? reinterpret_cast<const char*>(s.debugImage + offset) : nullptr;
}

// The debug records of a code index as a buffer over the side file, or null
// when it has none or they do not lie inside the file.
VMBuffer* DebugRecords(int32_t index) {
    const CodeSource& s = g_Source;
    const uint32_t offset = DebugEntryWord(index, 1);
    if (offset == 0 || !InDebugImage(s.debugImage + offset, 4)) return nullptr;
    const uint32_t words = ReadU32(s.debugImage + offset);
    const uint8_t* records = s.debugImage + offset + 4;
    // The limit keeps words * 4 at or below 0x7FFFFFFC, so it fits the int32 size.
    if (words > 0x1FFFFFFFu || !InDebugImage(records, 4ull * words)) return nullptr;
    auto* buffer = new VMBuffer();
    buffer->size = static_cast<int32_t>(words * 4);
    if (reinterpret_cast<uintptr_t>(records) % alignof(uint32_t) == 0) {
        // An aligned block is used where it lies in the side file; the destructor leaves it alone
        // because the memory manager did not allocate it.
        buffer->bytes = const_cast<uint8_t*>(records);
    } else if (words > 0) {
        // Records are read as 32-bit words: a block the file placed off a
        // word boundary gets an aligned copy of its own (freed with it).
        buffer->bytes = static_cast<uint8_t*>(MM_ALLOC(4ull * words));
        std::memcpy(buffer->bytes, records, 4ull * words);
    }
    return buffer;
}

bool g_CodeExecutionEnabled = true;

}  // namespace

bool Code_ExecutionEnabled() { return g_CodeExecutionEnabled; }
void Code_SetExecutionEnabled(bool enabled) { g_CodeExecutionEnabled = enabled; }

void Code_SetSource(const CodeSource& source) { g_Source = source; }
const CodeSource& Code_GetSource() { return g_Source; }

VMBuffer::~VMBuffer() {
    if (handlers) MM_FREE(handlers);
    if (instructionIndex) MM_FREE(instructionIndex);
    // Only bytes the memory manager allocated are freed, so bytecode pointing into an image is
    // never released here.
    if (bytes && MemoryManager::IsAllocated(bytes)) MM_FREE(bytes);
}

CCode::CCode(int32_t index_, int32_t kindArgument) {
    value.setUndefined();
    index = index_;
    const CodeSource& s = g_Source;
    // Compiled path: no bytecode buffer is made. Name and function are set only for an index
    // inside the function table.
    if (s.useCompiled) {
        // A code index beyond the function table names no function.
        if (s.functions && index >= 0 && index < s.functionCount) {
            name = s.functions[index].name;
            compiled = &s.functions[index];
        }
        text = "";
    } else if (index < 0 || index >= s.functionCount) {
        text = "";
    } else {
        text = DebugText(index);
        if (s.debugImage) debugRecords = DebugRecords(index);
        // The new layout entry is {name offset, length, packed word, relative bytecode offset,
        // parent offset}. The old one is {name offset, length}, with the bytecode right after it.
        const uint32_t entrySize = s.newLayout ? 20 : 8;
        const uint8_t* entry = CodeEntry(index, entrySize);
        // The buffer exists even when the entry is missing or its bytecode is rejected, with size
        // 0, so Code_Execute runs nothing for it.
        bytecode = new VMBuffer();
        if (entry) {
            name = ImageString(ReadU32(entry));
            uint32_t length = ReadU32(entry + 4);
            const uint8_t* bytes;
            if (s.newLayout) {
                uint32_t word = ReadU32(entry + 8);
                int32_t relative = static_cast<int32_t>(ReadU32(entry + 12));
                // The signed offset counts from the field's own position at entry + 12.
                bytes = entry + 12 + relative;
                // Packed word: bits 0-15 locals, 16-28 arguments, 29-31 flags. For example,
                // 0x20030005 gives locals 5, arguments 3, flags 1.
                locals = static_cast<int32_t>(word & 0xFFFF);
                arguments = static_cast<int32_t>((word >> 16) & 0x1FFF);
                codeFlags = static_cast<int32_t>(word >> 29);
                parentOffset = static_cast<int32_t>(ReadU32(entry + 16));
                bytecode->locals = static_cast<int32_t>(word & 0xFFFF);
                bytecode->arguments = static_cast<int32_t>(word >> 16);
            } else {
                bytes = entry + 8;
            }
            // Bytecode that does not lie inside the image is not used.
            if (length <= 0x7FFFFFFFu && InImage(bytes, length)) {
                bytecode->bytes = const_cast<uint8_t*>(bytes);
                bytecode->size = static_cast<int32_t>(length);
            }
        }
    }
    debugText = text;
    ready = 1;
    // Stored as the argument plus one: arguments 0, 1 and 2 give kinds 1, 2 and 3 as the header
    // lists them.
    kind = kindArgument + 1;
    // Objects with a negative index are never linked, so the destructor skips the unlink.
    if (index >= 0) {
        next = g_ListHead;
        g_ListHead = this;
        linked_ = true;
        ++g_ListCount;
    }
}

CCode::~CCode() {
    if (linked_) {
        // Walks pointers to the next links so an object at any position, head included, can be
        // unlinked.
        for (CCode** p = &g_ListHead; *p; p = &(*p)->next) {
            if (*p == this) {
                *p = next;
                break;
            }
        }
        --g_ListCount;
    }
    ScriptValue_Free(&value);
    delete bytecode;
    delete debugRecords;
}

CCode* Code_ListHead() { return g_ListHead; }
int32_t Code_ListCount() { return g_ListCount; }

int32_t Code_Create(int32_t index, int32_t kindArgument) {
    if (g_TableCount >= g_TableCapacity) {
        // The first growth sizes the table to functionCount, and later ones grow it by half again,
        // rounded up: 10 becomes 15.
        int32_t capacity = g_TableCapacity == 0 ? g_Source.functionCount : (3 * g_TableCapacity + 1) / 2;
        // Makes sure there is at least one new slot when functionCount is 0, giving capacities 1,
        // 2, 3, 5 and so on.
        if (capacity <= g_TableCount) capacity = g_TableCount + 1;
        g_CodeTable = static_cast<CCode**>(MM_REALLOC(g_CodeTable, sizeof(CCode*) * static_cast<uint64_t>(capacity)));
        g_TableCapacity = capacity;
    }
    CCode* code = nullptr;
    // Index -1, or a source with neither compiled code nor a CODE chunk, stores a null slot; the
    // position is still used up and Code_Get returns null for it.
    if (index != -1 && (g_Source.useCompiled || g_Source.hasCode)) code = new CCode(index, kindArgument);
    g_CodeTable[g_TableCount] = code;
    return g_TableCount++;
}

CCode* Code_Get(int32_t position) {
    if (position < 0 || position >= g_TableCount) return nullptr;
    return g_CodeTable[position];
}

int32_t Code_TableCount() { return g_TableCount; }
int32_t Code_TableCapacity() { return g_TableCapacity; }

void Code_TableFree() {
    // The table owns its objects; each delete also unlinks that object from the global list.
    for (int32_t i = 0; i < g_TableCount; ++i) delete g_CodeTable[i];
    if (g_CodeTable) MM_FREE(g_CodeTable);
    g_CodeTable = nullptr;
    g_TableCount = 0;
    g_TableCapacity = 0;
}

bool Code_Execute(DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result, int32_t argument) {
    // With execution switched off or no code object, nothing runs and the answer is still true.
    if (!g_CodeExecutionEnabled || !code) return true;
    Error_SetHappened(false);
    // Kinds 1 and 2 prefer the compiled function over bytecode. The compiled call takes only self
    // and other, so result and argument are not used on that path.
    if (code->kind == 1 || code->kind == 2) {
        if (code->compiled && code->compiled->code) {
            code->compiled->code(self, other);
        } else if (code->bytecode && code->bytecode->size > 0) {
            if (g_Interpreter.execute) g_Interpreter.execute(code->bytecode, self, other, code, result, argument);
        }
    } else if (code->kind == 3 && result) {
        // A constant frees whatever result held, then copies the stored value into it.
        ScriptValue_Free(result);
        ScriptValue_Copy(result, &code->value);
    }
    return true;
}

int32_t VM_OperandSize(uint32_t type) {
    static const int32_t kSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSize[type & 0xF];
}

namespace {

// Byte length of the instruction at `pc`: its word plus its operand.
uint32_t InstructionLength(const uint8_t* bytes, uint32_t pc) {
    const uint32_t word = ReadU32(bytes + pc);
    uint32_t length = 4;
    // Bit 30 marks a trailing operand whose size comes from the type in bits 16-19: word
    // 0x40000000 has type 0 and is 4 + 8 = 12 bytes long.
    if (word & 0x40000000u) length += static_cast<uint32_t>(VM_OperandSize((word >> 16) & 0xF));
    return length;
}

}  // namespace

int32_t VMBuffer::CountInstructions() const {
    if (!bytes || size < 4) return 0;
    const uint32_t end = static_cast<uint32_t>(size);
    int32_t count = 0;
    for (uint32_t pc = 0; pc + 4 <= end;) {
        const uint32_t length = InstructionLength(bytes, pc);
        // An instruction whose operand would run past the end is not counted, and counting stops
        // there.
        if (length > end - pc) break;
        ++count;
        pc += length;
    }
    return count;
}

void VMBuffer::PreDecode() {
    if (handlers) return;
    const int32_t count = CountInstructions();
    // One entry per 4-byte word plus one: size 12 gives 4 entries. Only words where an instruction
    // starts are written; the rest stay 0 from the clear.
    const uint32_t words = size > 0 ? static_cast<uint32_t>(size) / 4 + 1 : 1;
    // count + 1 entries; the last one always stays null.
    handlers = static_cast<void**>(MM_ALLOC_CLEAR(sizeof(void*) * (static_cast<uint64_t>(count) + 1)));
    instructionIndex = static_cast<int32_t*>(MM_ALLOC_CLEAR(sizeof(int32_t) * static_cast<uint64_t>(words)));
    uint32_t pc = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The opcode is the top byte of the instruction word.
        handlers[i] = g_Interpreter.handlerForOpcode ? g_Interpreter.handlerForOpcode(ReadU32(bytes + pc) >> 24) : nullptr;
        instructionIndex[pc / 4] = i;
        pc += InstructionLength(bytes, pc);
    }
}

DVObjectBase* Locals_Create(int32_t slots) {
    // A negative slot count becomes 0.
    DVObjectBase* locals = DVObjectBase_Alloc(slots > 0 ? static_cast<uint32_t>(slots) : 0, ValueKind::Unset, true);
    locals->className = "Locals";
    locals->prototype = nullptr;
    return locals;
}
