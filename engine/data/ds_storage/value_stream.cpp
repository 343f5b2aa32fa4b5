/*
 * Converts script values to and from the ds string form. WriteValue walks a value, arrays
 * included, into a DsWriteStream of little-endian bytes, and ToHex turns those bytes into text.
 * ReadValue rebuilds values from a DsReadStream made from that text or from raw bytes, with
 * ReadMode choosing among three record layouts. Reading never stops on bad input: short reads give
 * zeros, and the stream's budget, set from the text length and charged as values and rows are
 * made, caps every count before memory is allocated. Array nesting is limited to kMaxArrayDepth
 * both ways.
 */
#include "engine/data/ds_storage/value_stream.h"

#include <atomic>
#include <cstring>

#include "engine/data/ds_value.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_array.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Arrays nested deeper than this are read and written as empty arrays.
constexpr int32_t kMaxArrayDepth = 256;

// Returns the value of one hex digit in either case, e.g. 'b' gives 11, or -1 for any other
// character, which makes the text constructor stop decoding.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// path holds the arrays currently being written, outermost first, so a reference back to any of
// them is caught as a cycle; the same array reached through two sibling slots is not on the path
// and is written out twice.
void WriteValueImpl(DsWriteStream& s, const ScriptValue* v, std::vector<const RefArray*>& path) {
    // Only the kind bits are written; mark bits in the kind word never reach the stream.
    uint32_t kind = v->kindWord & kKindMask;
    s.WriteInt32(static_cast<int32_t>(kind));
    switch (static_cast<ValueKind>(kind)) {
        case ValueKind::Real:
        case ValueKind::Bool:
            // Bool shares the real payload, so both kinds write the eight bytes of the double.
            s.WriteReal(v->real);
            break;
        case ValueKind::String:
            s.WriteString(v->str != nullptr ? v->str->text : nullptr);
            break;
        case ValueKind::Array: {
            const RefArray* a = v->arr;
            bool onPath = false;
            for (const RefArray* p : path)
                if (p == a) onPath = true;
            // An array that holds itself (or nests past the limit) is written
            // as an empty array instead of recursing forever.
            if (a == nullptr || onPath || static_cast<int32_t>(path.size()) >= kMaxArrayDepth || a->rows == nullptr) {
                s.WriteInt32(0);
                break;
            }
            // Array layout: row count, then for each row a value count followed by that many
            // nested records.
            s.WriteInt32(a->rowCount);
            path.push_back(a);
            for (int32_t r = 0; r < a->rowCount; ++r) {
                const RefArrayRow& row = a->rows[r];
                // A row without storage is written with length 0 whatever its recorded length.
                int32_t n = row.values != nullptr ? row.length : 0;
                s.WriteInt32(n);
                for (int32_t i = 0; i < n; ++i) WriteValueImpl(s, &row.values[i], path);
            }
            path.pop_back();
            break;
        }
        case ValueKind::Pointer:
        case ValueKind::Int64:
            s.WriteInt64(v->i64);
            break;
        case ValueKind::Undefined:
            break;
        case ValueKind::Int32:
            s.WriteInt32(v->i32);
            break;
        default:
            // The whole kind word, marks included, is printed, but only the kind code was written,
            // with no payload after it.
            MainConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int>(v->kindWord));
            break;
    }
}

}  // namespace

// Tracks array nesting while reading, so hostile text cannot recurse deeply.
struct DsReadNesting {
    DsReadStream& s;
    explicit DsReadNesting(DsReadStream& st) : s(st) { ++s.m_depth; }
    ~DsReadNesting() { --s.m_depth; }
    bool TooDeep() const { return s.m_depth > kMaxArrayDepth; }
};

// Little-endian: 0x01020304 appends the bytes 04 03 02 01.
void DsWriteStream::WriteInt32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void DsWriteStream::WriteInt64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void DsWriteStream::WriteReal(double v) {
    int64_t bits;
    // Copies the bit pattern of the double, so ReadReal gets back the exact value.
    std::memcpy(&bits, &v, sizeof bits);
    WriteInt64(bits);
}

void DsWriteStream::WriteString(const char* text) {
    size_t n = text != nullptr ? std::strlen(text) : 0;
    WriteInt32(static_cast<int32_t>(n));
    m_bytes.insert(m_bytes.end(), text, text + n);
}

// Each byte becomes two characters, high nibble first: byte 0x3C gives "3C".
std::string DsWriteStream::ToHex() const {
    std::string out;
    out.resize(m_bytes.size() * 2);
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        out[2 * i] = kHexDigits[m_bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[m_bytes[i] & 15];
    }
    return out;
}

namespace {
std::atomic<uint64_t> g_ReadsPastTheEnd{0};
}  // namespace

uint64_t DsReadStream_ReadsPastTheEnd() { return g_ReadsPastTheEnd.load(std::memory_order_relaxed); }

// The budget is the text length in characters, not the decoded byte count: "0A0" decodes one byte,
// because the odd last character is ignored, yet gives budget 3; "0AZZ11" also decodes only one
// byte.
DsReadStream::DsReadStream(const char* text) {
    size_t len = text != nullptr ? std::strlen(text) : 0;
    m_budget = static_cast<int64_t>(len);
    m_bytes.reserve(len / 2);
    for (size_t i = 0; i + 1 < len; i += 2) {
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        m_bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
}

DsReadStream::DsReadStream(const uint8_t* bytes, size_t length) : m_bytes(bytes, bytes + length) {
    // Twice the byte count is the length the same bytes would have as hex text, so both
    // constructors bound counts alike.
    m_budget = static_cast<int64_t>(length) * 2;
}

int32_t DsReadStream::ReadInt32() {
    // A partial read uses up the leftover bytes: with 2 bytes left it returns 0 and moves to the
    // end without counting; only a read that finds nothing left is counted.
    if (Remaining() < 4) {
        if (Remaining() == 0) g_ReadsPastTheEnd.fetch_add(1, std::memory_order_relaxed);
        m_pos = m_bytes.size();
        return 0;
    }
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
    m_pos += 4;
    return static_cast<int32_t>(u);
}

int64_t DsReadStream::ReadInt64() {
    if (Remaining() < 8) {
        if (Remaining() == 0) g_ReadsPastTheEnd.fetch_add(1, std::memory_order_relaxed);
        m_pos = m_bytes.size();
        return 0;
    }
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(m_bytes[m_pos + i]) << (8 * i);
    m_pos += 8;
    return static_cast<int64_t>(u);
}

double DsReadStream::ReadReal() {
    int64_t bits = ReadInt64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool DsReadStream::ReadString(std::string& out) {
    out.clear();
    int32_t n = ReadInt32();
    if (n <= 0) return false;
    size_t take = static_cast<size_t>(n) < Remaining() ? static_cast<size_t>(n) : Remaining();
    out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), take);
    m_pos += take;
    return true;
}

// Overspending empties the budget instead of going negative: with budget 5, Spend(7) leaves 0 and
// returns false, so every later count clamps to 0.
bool DsReadStream::Spend(int64_t n) {
    if (n > m_budget) {
        m_budget = 0;
        return false;
    }
    m_budget -= n;
    return true;
}

void WriteValue(DsWriteStream& s, const ScriptValue* v) {
    std::vector<const RefArray*> path;
    WriteValueImpl(s, v, path);
}

namespace {

void ReadArray(ScriptValue* dst, DsReadStream& s, ReadMode mode) {
    // Depth stays raised for this whole call, nested ReadValue calls included, and drops when nest
    // leaves scope.
    DsReadNesting nest(s);
    int32_t rows = s.ReadInt32();
    if (rows < 0 || nest.TooDeep()) rows = 0;
    // Rows are clamped to the budget, then charged to it: 1000 rows with budget 40 gives 40 rows
    // and budget 0, after which each row's value count clamps to 0.
    if (rows > s.Budget()) rows = static_cast<int32_t>(s.Budget());
    s.Spend(rows);
    dst->i64 = 0;
    dst->flags = 0;
    dst->kindWord = static_cast<uint32_t>(ValueKind::Array);
    RefArray* a = RefArray_Create(dst);
    dst->arr = a;
    if (rows == 0) return;
    a->rows = static_cast<RefArrayRow*>(MM_ALLOC_CLEAR(sizeof(RefArrayRow) * static_cast<uint64_t>(rows)));
    a->rowCount = rows;
    for (int32_t r = 0; r < rows; ++r) {
        int32_t n = s.ReadInt32();
        if (n < 0) n = 0;
        // Values per row are clamped but not charged here; each nested ReadValue spends its own
        // unit.
        if (n > s.Budget()) n = static_cast<int32_t>(s.Budget());
        RefArrayRow& row = a->rows[r];
        row.length = n;
        row.values = n > 0 ? static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * static_cast<uint64_t>(n)))
                           : nullptr;
        for (int32_t i = 0; i < n; ++i) ReadValue(&row.values[i], s, mode);
    }
}

void ReadStringValue(ScriptValue* dst, DsReadStream& s) {
    std::string text;
    s.ReadString(text);
    ScriptValue_MakeString(dst, text.c_str());
}

}  // namespace

void ReadValue(ScriptValue* dst, DsReadStream& s, ReadMode mode) {
    DsValue_Release(dst);
    // Every value costs one unit; the result is ignored, since an overspend already leaves the
    // budget at 0 for the counts that follow.
    s.Spend(1);
    int32_t code = s.ReadInt32();

    if (mode == ReadMode::Legacy) {
        // Legacy record: kind, real and text are always all present.
        double r = s.ReadReal();
        std::string text;
        s.ReadString(text);
        // Only a string code uses the text; every other code, arrays included, becomes the real.
        if (code == static_cast<int32_t>(ValueKind::String))
            ScriptValue_MakeString(dst, text.c_str());
        else
            dst->setReal(r);
        return;
    }

    // In this layout only codes 0, 1 and 2 carry a payload; codes 3, 7, 10 and 13, which read one
    // in the current layout, read nothing here.
    if (mode == ReadMode::FirstVersion) {
        switch (code) {
            case 0: dst->setReal(s.ReadReal()); return;
            case 1: ReadStringValue(dst, s); return;
            case 2: ReadArray(dst, s, mode); return;
            // Kinds that own nothing keep their kind with a zero payload.
            case 3: case 5: case 7: case 10: case 12: case 13:
                dst->i64 = 0;
                dst->flags = 0;
                dst->kindWord = static_cast<uint32_t>(code);
                return;
            default:
                // Anything else (object and vector kinds, unknown codes,
                // codes with mark bits) would be a value without its
                // referent: read it as undefined.
                dst->setUndefined();
                return;
        }
    }

    switch (code) {
        case 0: dst->setReal(s.ReadReal()); break;
        // Reads the double payload that WriteValueImpl writes for Bool and stores it under the
        // Bool kind.
        case 13: {
            double r = s.ReadReal();
            dst->real = r;
            dst->flags = 0;
            dst->kindWord = static_cast<uint32_t>(ValueKind::Bool);
            break;
        }
        case 1: ReadStringValue(dst, s); break;
        case 2: ReadArray(dst, s, mode); break;
        case 3: dst->setPointer(reinterpret_cast<void*>(s.ReadInt64())); break;
        case 10: dst->setInt64(s.ReadInt64()); break;
        case 7: dst->setInt32(s.ReadInt32()); break;
        case 5: dst->setUndefined(); break;
        default:
            // An unknown code reads no payload, so whatever follows it is taken as the next
            // record.
            MainConsole->Output("Attempting to ReadValue for unsupported type %d\n", code);
            dst->setUndefined();
            break;
    }
}

bool DsText_HasHex(const char* text) {
    // Each character is tested only after the one before it is known not to be the terminator: "A"
    // gives false without reading past its end.
    return text != nullptr && text[0] != '\0' && text[1] != '\0' && HexValue(text[0]) >= 0 && HexValue(text[1]) >= 0;
}
