/*
 * Maps running bytecode back to its source and prints bytecode listings. DebugInfo_FindEntry
 * binary-searches a code object's records for the one covering a code offset.
 * DebugInfo_GetSourceLine and DebugInfo_GetLineText then walk the source text code point by code
 * point up to that record's position, to find a line number (honouring #line directives) and the
 * line's text. VM_ListInstruction decodes one instruction word into a console line of address,
 * offset, raw bytes, mnemonic and operand. VM_ListCode steps it through a whole buffer. Operand
 * strings come from the lookups set through VM_SetListingNames.
 */
#include "engine/script/debug_info.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/utf8.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/variable_names.h"

namespace {

// Size of DebugInfo_GetLineText's per-thread buffer, so at most 255 bytes of a line plus the
// terminator.
constexpr int32_t kLineTextBuffer = 256;
ListingNames g_listingNames;

// "#line <name> <number>" at p: the name's extent and the number.
bool ParseLineDirective(const char* p, const char** nameStart, size_t* nameLength, int32_t* number) {
    // The directive must start exactly at p, which callers place just after a newline. It needs
    // "#line" followed by one space.
    if (std::strncmp(p, "#line ", 6) != 0) return false;
    const char* name = p + 6;
    const char* end = name;
    while (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) ++end;
    const char* n = end;
    while (*n == ' ' || *n == '\t') ++n;
    *nameStart = name;
    *nameLength = static_cast<size_t>(end - name);
    // The side file is outside input: a number past the int range clamps.
    const long long parsed = std::strtoll(n, nullptr, 10);
    *number = static_cast<int32_t>(std::clamp<long long>(parsed, INT32_MIN, INT32_MAX));
    return true;
}

// Indexed by the low 4 bits of a type. Types 10 to 14 add no suffix.
const char* TypeSuffix(uint32_t type) {
    static const char* const kSuffix[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                            ".~", ".u", "",   "",   "",   "",   "",   ".e"};
    return kSuffix[type & 0xF];
}

// Operand bytes that follow the instruction word, per type. Types 8 and above carry none, although
// type 15 still prints a value taken from the word itself.
int32_t OperandSize(uint32_t type) {
    static const int32_t kSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSize[type & 0xF];
}

// Opcodes not listed answer null, and the listing prints them as "unknown" with both type
// suffixes.
const char* Mnemonic(uint32_t opcode) {
    switch (opcode) {
        case 0xC0: return "push";
        case 0x80: return "pushv";
        case 0xC1: return "push.l";
        case 0xC2: return "push.g";
        case 0xC3: return "push.b";
        case 0x84: return "push.i";
        case 0x45: return "pop";
        case 0x05: return "popv";
        case 0x86: return "dup";
        case 0x07: return "conv";
        case 0x08: return "mul";
        case 0x09: return "div";
        case 0x0A: return "rem";
        case 0x0B: return "mod";
        case 0x0C: return "add";
        case 0x0D: return "sub";
        case 0x0E: return "and";
        case 0x0F: return "or";
        case 0x10: return "xor";
        case 0x11: return "neg";
        case 0x12: return "not";
        case 0x13: return "shl";
        case 0x14: return "shr";
        case 0x15: return "set";
        case 0xB6: return "b";
        case 0xB7: return "bt";
        case 0xB8: return "bf";
        case 0xD9:
        case 0x99: return "call";
        case 0xBA: return "pushenv";
        case 0xBB: return "popenv";
        case 0x9C: return "ret";
        case 0x9D: return "exit";
        case 0x9E: return "popz";
        case 0xFF: return "break";
        default: return nullptr;
    }
}

// Instructions that carry a second type: conversions, two-operand
// arithmetic and comparisons.
bool HasTwoTypes(uint32_t opcode) { return opcode >= 0x07 && opcode <= 0x15 && opcode != 0x11 && opcode != 0x12; }

// column is tracked separately from the string's length, and padding is measured against it.
void PadTo(std::string& line, int32_t& column, int32_t target) {
    while (column < target) {
        line += ' ';
        ++column;
    }
}

// Reads little-endian, whatever the host's byte order.
uint32_t DebugInfoReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---------------------------------------------------------------------------

const DebugRecord* DebugInfo_FindEntry(const DebugRecord* records, int32_t sizeInBytes, int32_t offset) {
    // Fewer bytes than one record answers null. A trailing partial record is ignored because count
    // truncates.
    if (records == nullptr || sizeInBytes < static_cast<int32_t>(sizeof(DebugRecord))) return nullptr;
    const int32_t count = sizeInBytes / static_cast<int32_t>(sizeof(DebugRecord));
    if (records[0].codeOffset > offset) return nullptr;
    // Binary search for the last record not above the offset.
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo < hi) {
        // mid rounds up, so lo = mid always moves forward and the loop ends. Example: offsets 0,
        // 8, 20 and a target of 10. mid 1 (8 <= 10) gives lo 1; mid 2 (20 > 10) gives hi 1; the
        // answer is record 1.
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (records[mid].codeOffset <= offset) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return &records[lo];
}

const DebugRecord* DebugInfo_FindEntry(const VMBuffer* records, int32_t offset) {
    if (records == nullptr) return nullptr;
    return DebugInfo_FindEntry(reinterpret_cast<const DebugRecord*>(records->bytes), records->size, offset);
}

int32_t DebugInfo_GetSourceLine(const DebugRecord* record, const char* text, char** directiveName) {
    if (record == nullptr || text == nullptr) return -1;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // A position past the text is clamped to its last byte index. An empty text gives a limit of
    // -1 and answers -1.
    const int32_t limit = record->textPosition > length ? length - 1 : record->textPosition;
    if (limit < 0) return -1;

    int32_t newlines = 0;          // since the start, or since the last directive
    bool directive = false;
    int32_t directiveLine = 0;
    const char* directiveStart = nullptr;
    size_t directiveLength = 0;
    const char* p = text;
    // i counts decoded code points, matching the record's position units. The walk also stops at
    // the end of the text.
    for (int32_t i = 0; i < limit && *p != '\0'; ++i) {
        const uint32_t c = UTF8_Decode(&p);
        if (c != '\n') continue;
        ++newlines;
        const char* name = nullptr;
        size_t nameLength = 0;
        int32_t number = 0;
        // Only a directive right after a newline is recognised, so one on the text's very first
        // line is not seen. Each directive restarts the count.
        if (ParseLineDirective(p, &name, &nameLength, &number)) {
            // The line after the directive is `number`.
            directive = true;
            directiveLine = number;
            directiveStart = name;
            directiveLength = nameLength;
            newlines = 0;
        }
    }
    // Without a directive, lines count from 1: a position on the third line has seen 2 newlines
    // and answers 3.
    if (!directive) return 1 + newlines;
    if (directiveName != nullptr) {
        // If the allocation fails, *directiveName receives null.
        char* copy = static_cast<char*>(MM_ALLOC(directiveLength + 1));
        if (copy != nullptr) {
            std::memcpy(copy, directiveStart, directiveLength);
            copy[directiveLength] = '\0';
        }
        *directiveName = copy;
    }
    // The newline ending the directive line brings newlines to 1. So after "#line a 10", a
    // position on the next line answers 10 + 1 - 1 = 10.
    const int64_t line = static_cast<int64_t>(directiveLine) + newlines - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(line, INT32_MIN, INT32_MAX));
}

const char* DebugInfo_GetLineText(const DebugRecord* record, const char* text) {
    // thread_local, so threads do not share the buffer. Within one thread, each call overwrites
    // the previous answer.
    thread_local char buffer[kLineTextBuffer];
    if (record == nullptr || text == nullptr) return "<unknown source line>";
    int32_t limit = record->textPosition;
    const int32_t codePoints = UTF8_Length(text);
    // Clamps the walk to the text's last code point.
    if (codePoints - 1 < limit) limit = codePoints - 1;
    const char* p = text;
    const char* lineStart = text;
    for (int32_t i = 0; i < limit && *p != '\0'; ++i) {
        // lineStart moves just past each newline met before the position, ending at the start of
        // the position's line.
        if (UTF8_Decode(&p) == '\n') lineStart = p;
    }
    int32_t n = 0;
    // Copies raw bytes up to the newline or the end of the text, stopping at 255 bytes.
    for (const char* q = lineStart; *q != '\0' && *q != '\n' && n < kLineTextBuffer - 1; ++q) buffer[n++] = *q;
    // Never end inside a multi-byte sequence.
    // When the next source byte continues a sequence, the cut fell inside
    // it: drop the sequence's leading bytes.
    if (n == kLineTextBuffer - 1) {
        while (n > 0 && (static_cast<unsigned char>(lineStart[n]) & 0xC0) == 0x80) --n;
    }
    buffer[n] = '\0';
    return buffer;
}

// Listing ---------------------------------------------------------------------

void VM_SetListingNames(const ListingNames& names) { g_listingNames = names; }

int32_t VM_ListInstruction(const char* /*data*/, const uint8_t* bytes, int32_t size, int32_t offset,
                           tagIConsole* console) {
    // A bad offset answers size, which ends VM_ListCode's loop.
    if (bytes == nullptr || offset < 0 || offset + 4 > size) return size;
    const uint32_t word = DebugInfoReadU32(bytes + offset);
    const uint32_t opcode = word >> 24;
    // The top byte is the opcode, bits 16 to 19 the first type and bits 20 to 23 the second. Bit
    // 30 flags an operand.
    const uint32_t firstType = (word >> 16) & 0xF;
    const uint32_t secondType = (word >> 20) & 0xF;
    const bool hasOperand = (word & 0x40000000u) != 0;
    int32_t operandSize = hasOperand ? OperandSize(firstType) : 0;
    if (offset + 4 + operandSize > size) operandSize = size - offset - 4;  // cut short: read nothing past the end
    const int32_t next = offset + 4 + operandSize;

    char text[128];
    std::string line;
    std::snprintf(text, sizeof text, "[%08x] %08x : ",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes + offset)), static_cast<uint32_t>(offset));
    line += text;
    // The column count starts at 11, not at the prefix's printed width. A 4-byte instruction
    // leaves it at 19, so 17 spaces come before the mnemonic, which starts at 36; the operand
    // starts at 46.
    int32_t column = 11;
    for (int32_t i = 0; i < 4 + operandSize; ++i) {
        std::snprintf(text, sizeof text, "%02x", bytes[offset + i]);
        line += text;
        column += 2;
    }
    PadTo(line, column, 36);

    const char* mnemonic = Mnemonic(opcode);
    std::string name = mnemonic != nullptr ? mnemonic : "unknown";
    name += TypeSuffix(firstType);
    // Unknown opcodes and two-type instructions get both suffixes, for example "add" with types 2
    // and 5 becomes "add.i.v". Every other known opcode gets one.
    if (mnemonic == nullptr || HasTwoTypes(opcode)) name += TypeSuffix(secondType);
    line += name;
    column += static_cast<int32_t>(name.size());
    PadTo(line, column, 46);

    const uint8_t* operand = bytes + offset + 4;
    // A cut-short operand is printed only for type 15, whose value comes from the instruction word
    // rather than from the operand bytes.
    const bool complete = hasOperand && operandSize == OperandSize(firstType);
    if (hasOperand && (complete || firstType == 15)) {
        switch (firstType) {
            case 0: {
                double d;
                std::memcpy(&d, operand, 8);
                std::snprintf(text, sizeof text, "%f", d);
                line += text;
                break;
            }
            case 1: {
                float f;
                std::memcpy(&f, operand, 4);
                std::snprintf(text, sizeof text, "%f", static_cast<double>(f));
                line += text;
                break;
            }
            case 2: {
                const int32_t v = static_cast<int32_t>(DebugInfoReadU32(operand));
                BuiltinEntry* entry = nullptr;
                // Only opcode 0xD9 with an id below kFunctionIdScriptBase prints the built-in's
                // name. Opcode 0x99, and ids at or above the base, print the number.
                if (opcode == 0xD9 && v < kFunctionIdScriptBase) Function_GetEntry(v, &entry, nullptr, nullptr);
                if (opcode == 0xD9 && v < kFunctionIdScriptBase) {
                    line += entry != nullptr ? entry->name : "";
                } else {
                    std::snprintf(text, sizeof text, "%d", v);
                    line += text;
                }
                break;
            }
            case 3: {
                long long v;
                std::memcpy(&v, operand, 8);
                std::snprintf(text, sizeof text, "%lld", v);
                line += text;
                break;
            }
            case 4:
                line += DebugInfoReadU32(operand) != 0 ? "true" : "false";
                break;
            case 5: {
                const uint32_t ref = DebugInfoReadU32(operand);
                if ((ref & 0x20000000u) != 0) {
                    // The scope comes from the word's low 16 bits, read as signed; bit 30 of ref
                    // adds 100000 to it. The variable's index is ref's low 28 bits. Without bit 29
                    // the listing prints "$unknown$".
                    int32_t scope = static_cast<int16_t>(word & 0xFFFF);
                    if ((ref & 0x40000000u) != 0) scope += 100000;
                    const char* var = Code_Variable_GetName("", scope, static_cast<int32_t>(ref & 0x0FFFFFFFu));
                    line += "$";
                    line += var != nullptr ? var : "";
                    line += "$";
                } else {
                    line += "$unknown$";
                }
                break;
            }
            case 6:
            case 7: {
                const int32_t index = static_cast<int32_t>(DebugInfoReadU32(operand));
                // Type 6 operands index the game file's string table, type 7 operands the
                // debugger's. An unset lookup prints "".
                const auto lookup = firstType == 6 ? g_listingNames.gameString : g_listingNames.debuggerString;
                const char* s = lookup != nullptr ? lookup(index) : nullptr;
                line += "\"";
                line += s != nullptr ? s : "";
                line += "\"";
                break;
            }
            case 15:
                std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(word & 0xFFFF));
                line += text;
                break;
            default:
                break;
        }
    } else if (!hasOperand && (word & 0x20000000u) != 0) {
        // Shifting left by 9 and then right by 7 sign-extends the low 23 bits and multiplies them
        // by 4. Low bits 3 give a delta of 12, and 0x7FFFFF (-1) gives -4. This applies only to
        // instructions without an operand that have bit 29 set.
        const int32_t delta = static_cast<int32_t>(word << 9) >> 7;  // 23-bit signed words, in bytes
        std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(offset + delta));
        line += text;
    }
    line += "\n";
    if (console != nullptr) console->Output("%s", line.c_str());
    return next;
}

void VM_ListCode(const char* data, const VMBuffer* code, tagIConsole* console) {
    if (code == nullptr || code->bytes == nullptr) return;
    int32_t offset = 0;
    while (offset < code->size) {
        const int32_t next = VM_ListInstruction(data, code->bytes, code->size, offset, console);
        // Stops when an instruction makes no progress, so the loop cannot spin in place.
        if (next <= offset) break;
        offset = next;
    }
}
