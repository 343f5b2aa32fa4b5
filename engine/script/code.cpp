#include "engine/script/code.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/runtime_error.h"

namespace {

CodeSource g_Source;
CCode* g_ListHead = nullptr;
int32_t g_ListCount = 0;

CCode** g_Table = nullptr;
int32_t g_TableCount = 0;
int32_t g_TableCapacity = 0;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// True when [p, p + size) lies inside the image.
bool InImage(const uint8_t* p, uint64_t size) {
    const CodeSource& s = g_Source;
    if (!s.image || !p || p < s.image) return false;
    uint64_t at = static_cast<uint64_t>(p - s.image);
    return at <= s.imageSize && size <= s.imageSize - at;
}

const char* ImageString(uint32_t offset) {
    const CodeSource& s = g_Source;
    if (offset == 0 || offset >= s.imageSize) return nullptr;
    const void* end = std::memchr(s.image + offset, 0, s.imageSize - offset);
    return end ? reinterpret_cast<const char*>(s.image + offset) : nullptr;
}

// The CODE entry of a code index, or null when the chunk has none there or
// the entry does not lie inside the image.
const uint8_t* CodeEntry(int32_t index, uint32_t entrySize) {
    const CodeSource& s = g_Source;
    if (!s.codeChunk || s.codeLength < 4 || index < 0) return nullptr;
    uint32_t count = ReadU32(s.codeChunk);
    if (static_cast<uint32_t>(index) >= count || 4 + 4ull * (static_cast<uint32_t>(index) + 1) > s.codeLength)
        return nullptr;
    uint32_t offset = ReadU32(s.codeChunk + 4 + 4 * index);
    if (offset == 0) return nullptr;
    const uint8_t* entry = s.image + offset;
    if (offset >= s.imageSize || !InImage(entry, entrySize)) return nullptr;
    return entry;
}

}  // namespace

bool g_CodeExecutionEnabled = true;

void Code_SetSource(const CodeSource& source) { g_Source = source; }
const CodeSource& Code_GetSource() { return g_Source; }

VMBuffer::~VMBuffer() {
    if (handlers) MM_FREE(handlers);
    if (instructionIndex) MM_FREE(instructionIndex);
    if (bytes && MemoryManager::IsAllocated(bytes)) MM_FREE(bytes);
}

CCode::CCode(int32_t index_, int32_t kindArgument) {
    value.setUndefined();
    index = index_;
    const CodeSource& s = g_Source;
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
        text = nullptr;
        const uint32_t entrySize = s.newLayout ? 20 : 8;
        const uint8_t* entry = CodeEntry(index, entrySize);
        bytecode = new VMBuffer();
        if (entry) {
            name = ImageString(ReadU32(entry));
            uint32_t length = ReadU32(entry + 4);
            const uint8_t* bytes;
            if (s.newLayout) {
                uint32_t word = ReadU32(entry + 8);
                int32_t relative = static_cast<int32_t>(ReadU32(entry + 12));
                bytes = entry + 12 + relative;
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
    kind = kindArgument + 1;
    if (index >= 0) {
        next = g_ListHead;
        g_ListHead = this;
        linked_ = true;
        ++g_ListCount;
    }
}

CCode::~CCode() {
    if (linked_) {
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
        int32_t capacity = g_TableCapacity == 0 ? g_Source.functionCount : (3 * g_TableCapacity + 1) / 2;
        if (capacity <= g_TableCount) capacity = g_TableCount + 1;
        g_Table = static_cast<CCode**>(MM_REALLOC(g_Table, sizeof(CCode*) * static_cast<uint64_t>(capacity)));
        g_TableCapacity = capacity;
    }
    CCode* code = nullptr;
    if (index != -1 && (g_Source.useCompiled || g_Source.hasCode)) code = new CCode(index, kindArgument);
    g_Table[g_TableCount] = code;
    return g_TableCount++;
}

CCode* Code_Get(int32_t position) {
    if (position < 0 || position >= g_TableCount) return nullptr;
    return g_Table[position];
}

int32_t Code_TableCount() { return g_TableCount; }
int32_t Code_TableCapacity() { return g_TableCapacity; }

void Code_TableFree() {
    for (int32_t i = 0; i < g_TableCount; ++i) delete g_Table[i];
    if (g_Table) MM_FREE(g_Table);
    g_Table = nullptr;
    g_TableCount = 0;
    g_TableCapacity = 0;
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument) {
    if (!g_CodeExecutionEnabled || !code) return true;
    g_ErrorState.happened = false;
    if (code->kind == 1 || code->kind == 2) {
        if (code->compiled && code->compiled->code) {
            code->compiled->code(self, other);
        } else if (code->bytecode && code->bytecode->size > 0) {
            VM_Execute(code->bytecode, self, other, code, result, argument);
        }
    } else if (code->kind == 3 && result) {
        ScriptValue_Free(result);
        ScriptValue_Copy(result, &code->value);
    }
    return true;
}

// Until the interpreter is linked in, bytecode runs nothing.
__attribute__((weak)) bool VM_Execute(VMBuffer*, CInstance*, CInstance*, CCode*, ScriptValue*, int32_t) {
    return false;
}
