/*
 * Maps fixed-width save-game values onto an IBuffer. Each number is wrapped in a real script value
 * for the buffer's Write, and whatever Read returns is turned back into a double. SaveCheck
 * performs the same sequence of reads as a loader but keeps none of the values. It checks each
 * read against BytesLeft first, and its ok_ flag stays false after the first shortfall or Refuse.
 */
#include "engine/instance/save_stream.h"

#include <cmath>

#include "engine/foundation/memory_manager.h"
#include "engine/script/ibuffer.h"

namespace {

constexpr int32_t kTypeU32 = 5;
constexpr int32_t kTypeF32 = 8;

void WriteNumber(IBuffer* buffer, int32_t type, double value) {
    ScriptValue v = ScriptValue::Real(value);
    buffer->Write(type, &v);
}

// Bool values, Int64 and Int32 are converted by kind; any other kind, such as the Undefined start
// value, gives 0.
double ReadNumber(IBuffer* buffer, int32_t type) {
    ScriptValue v = ScriptValue::Undefined();
    buffer->Read(type, &v);
    if (v.is(ValueKind::Real) || v.is(ValueKind::Bool)) return v.real;
    if (v.is(ValueKind::Int64)) return static_cast<double>(v.i64);
    if (v.is(ValueKind::Int32)) return static_cast<double>(v.i32);
    return 0.0;
}

// Out-of-range and NaN values read as 0 instead of an undefined conversion.
template <typename T>
T Convert(double d) {
    if (std::isnan(d)) return 0;
    if (d < static_cast<double>(INT64_MIN) || d > static_cast<double>(INT64_MAX)) return 0;
    // Truncates through int64_t, then wraps to T: -1.0 read as uint32_t gives 4294967295.
    return static_cast<T>(static_cast<int64_t>(d));
}

}  // namespace

void Save_WriteS32(IBuffer* buffer, int32_t value) { WriteNumber(buffer, kBufferS32, value); }
void Save_WriteU32(IBuffer* buffer, uint32_t value) { WriteNumber(buffer, kTypeU32, value); }
void Save_WriteF32(IBuffer* buffer, float value) { WriteNumber(buffer, kTypeF32, value); }
void Save_WriteF64(IBuffer* buffer, double value) { WriteNumber(buffer, kBufferF64, value); }
void Save_WriteBool(IBuffer* buffer, bool value) { WriteNumber(buffer, kBufferS32, value ? 1 : 0); }
void Save_WriteString(IBuffer* buffer, const char* text) { buffer->WriteString(text ? text : ""); }

int32_t Save_ReadS32(IBuffer* buffer) { return Convert<int32_t>(ReadNumber(buffer, kBufferS32)); }
uint32_t Save_ReadU32(IBuffer* buffer) { return Convert<uint32_t>(ReadNumber(buffer, kTypeU32)); }
float Save_ReadF32(IBuffer* buffer) { return static_cast<float>(ReadNumber(buffer, kTypeF32)); }
double Save_ReadF64(IBuffer* buffer) { return ReadNumber(buffer, kBufferF64); }
// Bools are written as s32 0 or 1; anything above 0.5 reads as true.
bool Save_ReadBool(IBuffer* buffer) { return ReadNumber(buffer, kBufferS32) > 0.5; }
char* Save_ReadString(IBuffer* buffer) { return buffer->ReadString(); }

int32_t Save_BoundCount(IBuffer* buffer, int32_t count, int32_t recordBytes) {
    if (count <= 0) return 0;
    if (recordBytes < 1) recordBytes = 1;
    // For example, count 10 with recordBytes 8 and 20 bytes left gives fit 2, so 2 is returned;
    // recordBytes is raised to 1 so the division never divides by zero.
    const int64_t fit = buffer->BytesLeft() / recordBytes;
    return count > fit ? static_cast<int32_t>(fit) : count;
}

bool SaveCheck::Need(int64_t bytes) {
    // Sticky: once ok_ is false nothing more is read, even when enough bytes remain.
    if (ok_ && buffer_->BytesLeft() >= bytes) return true;
    ok_ = false;
    return false;
}

double SaveCheck::Number(int32_t type, int32_t bytes) { return Need(bytes) ? ReadNumber(buffer_, type) : 0.0; }

int32_t SaveCheck::S32() { return Need(4) ? Save_ReadS32(buffer_) : 0; }
uint32_t SaveCheck::U32() { return Need(4) ? Save_ReadU32(buffer_) : 0; }
float SaveCheck::F32() { return Need(4) ? Save_ReadF32(buffer_) : 0.0f; }
double SaveCheck::F64() { return Need(8) ? Save_ReadF64(buffer_) : 0.0; }
// Four bytes, because bools are stored as s32.
bool SaveCheck::Bool() { return Need(4) ? Save_ReadBool(buffer_) : false; }

void SaveCheck::Text() {
    // At least the terminator.
    if (!Need(1)) return;
    MM_FREE(buffer_->ReadString());
}

void SaveCheck::Skip32(int32_t n) {
    // Stops at the first value that does not fit, leaving ok_ false.
    for (int32_t i = 0; i < n && Need(4); ++i) ReadNumber(buffer_, kBufferS32);
}

bool SaveCheck::Count(int32_t n, int32_t recordBytes) {
    if (!ok_) return false;
    // n of 3 with 12-byte records and 30 bytes left is refused, since 30 / 12 is 2; n of 0 always
    // passes while ok_ holds.
    if (n < 0 || (n > 0 && n > buffer_->BytesLeft() / (recordBytes < 1 ? 1 : recordBytes))) return Refuse();
    return true;
}
