// A small assembler for interpreter tests: instruction words with their
// operands, forward and backward labels for branches, and the older opcode
// numbering for files of format 14 and below.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vmasm {

enum Type : uint32_t { D = 0, F = 1, I = 2, L = 3, B = 4, V = 5, S = 6, DS = 7, NONE = 8, U = 9, E = 15 };

// Variable targets.
constexpr int16_t kSelf = -1, kOther = -2, kAll = -3, kNoone = -4, kGlobal = -5, kLookup = -6, kLocal = -7,
                  kArgument = -13;

// Comparison kinds of "set".
enum Cmp : uint32_t { LT = 1, LE = 2, EQ = 3, NE = 4, GE = 5, GT = 6 };

// Handler indexes (the low five bits of the opcode byte).
enum Op : uint32_t {
    kPush = 0, kPushLocal = 1, kPushGlobal = 2, kPushBuiltin = 3, kPushI = 4, kPop = 5, kDup = 6, kConv = 7,
    kMul = 8, kDiv = 9, kRem = 10, kMod = 11, kAdd = 12, kSub = 13, kAnd = 14, kOr = 15, kXor = 16, kNeg = 17,
    kNot = 18, kShl = 19, kShr = 20, kSet = 21, kB = 22, kBt = 23, kBf = 24, kCall = 25, kPushEnv = 26,
    kPopEnv = 27, kRet = 28, kExit = 29, kPopz = 30, kBreak = 31,
};

struct Label {
    int id = -1;
};

class Assembler {
public:
    // legacy: words are written in the older numbering (the loader rewrites
    // them); push.l/.g/.b/.i and popz have no older form.
    explicit Assembler(bool legacy = false) : legacy_(legacy) {}

    Label NewLabel() {
        labels_.push_back(-1);
        return Label{static_cast<int>(labels_.size() - 1)};
    }
    void Bind(Label l) { labels_.at(static_cast<size_t>(l.id)) = static_cast<int64_t>(words_.size()); }

    // Raw instruction word: opcode byte, types and immediate.
    void Raw(uint32_t word) { words_.push_back(word); }
    void Instr(uint32_t opcodeByte, uint32_t first, uint32_t second, uint32_t imm) {
        words_.push_back(Encode(opcodeByte, first, second, imm));
    }

    void PushD(double d) { Operand8(0xC0, D, &d); }
    void PushL(int64_t l) { Operand8(0xC0, L, &l); }
    void PushI(int32_t i) { Operand4(0xC0, I, static_cast<uint32_t>(i)); }
    void PushB(bool b) { Operand4(0xC0, B, b ? 1u : 0u); }
    void PushF(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Operand4(0xC0, F, bits);
    }
    void PushS(uint32_t stringIndex) { Operand4(0xC0, S, stringIndex); }
    void PushE(int16_t v) { Instr(0x80, E, 0, static_cast<uint16_t>(v)); }
    void PushImm(int16_t v) { Instr(0x84, I, 0, static_cast<uint16_t>(v)); }
    // push.v of variable `id` on a target held in the instruction (scalar).
    void PushVar(int16_t target, int32_t id) {
        Operand4(0xC0, V, 0xA0000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu), static_cast<uint16_t>(target));
    }
    // push.v with the array index (and the target, unless given) on the stack.
    void PushElement(int16_t target, int32_t id) {
        Operand4(0xC0, V, 0x20000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu), static_cast<uint16_t>(target));
    }
    void PushVarTargetOnStack(int32_t id) { Operand4(0xC0, V, 0x80000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu)); }
    void PushLocal(int32_t id) { Operand4(0xC1, V, static_cast<uint32_t>(id)); }
    void PushGlobal(int32_t id) { Operand4(0xC2, V, static_cast<uint32_t>(id)); }
    void PushBuiltin(int32_t index) { Operand4(0xC3, V, static_cast<uint32_t>(index)); }
    // pop of the reference-first form: the value of type `value` lies below.
    void PopVar(int16_t target, int32_t id, Type value = V) {
        Operand4(0x45, V, 0xA0000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu), static_cast<uint16_t>(target),
                 value);
    }
    void PopElement(int16_t target, int32_t id, Type value = V) {
        Operand4(0x45, V, 0x20000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu), static_cast<uint16_t>(target),
                 value);
    }
    // pop with the target on the stack (above the value).
    void PopVarTargetOnStack(int32_t id, Type value = V) {
        Operand4(0x45, V, 0x80000000u | (static_cast<uint32_t>(id) & 0x0FFFFFFFu), 0, value);
    }
    void Dup(Type type, uint32_t imm = 0) { Instr(0x86, type, 0, imm); }
    void Conv(Type from, Type to) { Instr(0x07, from, to, 0); }
    // Two-operand instruction: right is the top entry's type, left the one below.
    void Binary(Op op, Type right, Type left, uint32_t mode = 0) { Instr(op, right, left, mode << 8); }
    void Neg(Type t) { Instr(0x11, t, 0, 0); }
    void Not(Type t) { Instr(0x12, t, 0, 0); }
    void Set(Cmp kind, Type right, Type left) { Instr(0x15, right, left, static_cast<uint32_t>(kind) << 8); }
    void SetKind(uint32_t kind, Type right, Type left) { Instr(0x15, right, left, kind << 8); }
    void Branch(Label to) { BranchInstr(0xB6, to); }
    void BranchTrue(Label to) { BranchInstr(0xB7, to); }
    void BranchFalse(Label to) { BranchInstr(0xB8, to); }
    // Branch by a raw word offset (for out-of-range tests).
    void BranchBy(int32_t wordOffset) { words_.push_back(0xB6000000u | (static_cast<uint32_t>(wordOffset) & 0x7FFFFFu)); }
    void Call(int32_t functionId, uint16_t argc) { Operand4(0xD9, I, static_cast<uint32_t>(functionId), argc); }
    // callv: the function value on top, the this value below, then the arguments.
    void CallValue(uint16_t argc) { Instr(0x99, V, 0, argc); }
    // push.i of the byte offset of a label (try handlers name their code so).
    void PushLabelOffset(Label l) {
        offsetFixes_.push_back({words_.size() + 1, l.id});
        Operand4(0xC0, I, 0);
    }
    // Byte offset of a bound label.
    int32_t OffsetOf(Label l) const { return static_cast<int32_t>(labels_.at(static_cast<size_t>(l.id)) * 4); }
    // Byte offset of the next instruction.
    int32_t Here() const { return static_cast<int32_t>(words_.size() * 4); }
    // A call of a builtin by name: the loader binds the id through the
    // function chunk's reference chain.
    void CallBuiltin(const std::string& name, uint16_t argc) {
        builtinCalls_.push_back({words_.size(), name});
        Operand4(0xD9, I, 0, argc);
    }
    // push.s of a text of the string table; the fixture puts in its index.
    void PushText(const std::string& text) {
        texts_.push_back({words_.size() + 1, text});
        Operand4(0xC0, S, 0);
    }
    const std::vector<std::pair<size_t, std::string>>& BuiltinCalls() const { return builtinCalls_; }
    const std::vector<std::pair<size_t, std::string>>& Texts() const { return texts_; }
    void PushEnv(Label popenv) { BranchInstr(0xBA, popenv); }
    void PopEnv(Label blockStart) { BranchInstr(0xBB, blockStart); }
    void PopEnvBreak() { words_.push_back(0xBBF00000u); }
    void Ret(Type t = V) { Instr(0x9C, t, 0, 0); }
    void Exit() { Instr(0x9D, 0, 0, 0); }
    void Popz(Type t = V) { Instr(0x9E, t, 0, 0); }
    void Break(uint16_t imm) { Instr(0xFF, E, E, imm); }

    // The words, with branches resolved.
    std::vector<uint32_t> Finish() const {
        std::vector<uint32_t> out = words_;
        for (const Fix& f : fixes_) {
            const int64_t at = labels_.at(static_cast<size_t>(f.label));
            if (at < 0) throw std::logic_error("unbound label");
            const int64_t delta = at - static_cast<int64_t>(f.word);
            out[f.word] = (out[f.word] & 0xFF800000u) | (static_cast<uint32_t>(delta) & 0x7FFFFFu);
        }
        for (const Fix& f : offsetFixes_) {
            const int64_t at = labels_.at(static_cast<size_t>(f.label));
            if (at < 0) throw std::logic_error("unbound label");
            out[f.word] = static_cast<uint32_t>(at * 4);
        }
        return out;
    }

private:
    struct Fix {
        size_t word;
        int label;
    };

    uint32_t Encode(uint32_t opcodeByte, uint32_t first, uint32_t second, uint32_t imm) const {
        uint32_t word = (opcodeByte << 24) | ((second & 0xF) << 20) | ((first & 0xF) << 16) | (imm & 0xFFFF);
        if (!legacy_) return word;
        const uint32_t index = opcodeByte & 0x1F;
        uint32_t old;
        if (index == 0 || index == 31) old = index;
        else if (index >= 5 && index <= 20) old = index - 4;
        else if (index == kSet) {
            old = 16 + ((imm >> 8) & 0xFF);  // the comparison kind picks the old opcode
            word &= ~0x0000FF00u;
        } else if (index >= 22 && index <= 29) old = index + 1;
        else throw std::logic_error("instruction has no older form");
        return (word & ~0x1F000000u) | (old << 24);
    }
    void Operand4(uint32_t opcodeByte, uint32_t type, uint32_t operand, uint32_t imm = 0, uint32_t second = 0) {
        words_.push_back(Encode(opcodeByte, type, second, imm));
        words_.push_back(operand);
    }
    void Operand8(uint32_t opcodeByte, uint32_t type, const void* operand) {
        uint32_t w[2];
        std::memcpy(w, operand, 8);
        words_.push_back(Encode(opcodeByte, type, 0, 0));
        words_.push_back(w[0]);
        words_.push_back(w[1]);
    }
    void BranchInstr(uint32_t opcodeByte, Label to) {
        fixes_.push_back({words_.size(), to.id});
        words_.push_back(Encode(opcodeByte, 0, 0, 0) & 0xFF800000u);
    }

    bool legacy_;
    std::vector<uint32_t> words_;
    std::vector<int64_t> labels_;
    std::vector<Fix> fixes_;
    std::vector<Fix> offsetFixes_;
    std::vector<std::pair<size_t, std::string>> builtinCalls_;
    std::vector<std::pair<size_t, std::string>> texts_;
};

// A real pushed as a variable entry.
inline void PushReal(Assembler& a, double d) {
    a.PushD(d);
    a.Conv(D, V);
}

}  // namespace vmasm
