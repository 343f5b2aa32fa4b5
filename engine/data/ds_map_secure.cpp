/*
 * Saves and loads a map as one text made of three parts: a header, the base64 of the map's JSON
 * text including its terminating zero, and a seal. Header derives an 80-character hexadecimal
 * string from the machine id. Seal hashes the header, the body and the header again with SHA-1.
 * Encode joins the three parts and Decode splits and checks them. The four builtins only move that
 * text between a save file or buffer and these two functions; on load they answer the new map's
 * handle or -1.
 */
#include "engine/data/ds_map_secure.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/json_conversion.h"
#include "engine/foundation/base64.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/sha1.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ibuffer.h"
#include "engine/script/runtime_error.h"

namespace {

constexpr int kHeaderLength = 80;
constexpr int kSealLength = 41;  // '.' and 40 hexadecimal digits
constexpr const char* kUnknownMachine = "NOT YET SUPPORTED";
// The two one-byte constants mixed into the header's code.
constexpr unsigned kEvenKey = 0x5A;
constexpr unsigned kOddKey = 0xC3;
constexpr int32_t kBufferU8 = 1;
constexpr int32_t kBufferText = 13;

// Set through DsMapSecure_SetMachineIdSource; while it is null, every header is built from
// kUnknownMachine.
MachineIdSource g_MachineId = nullptr;

std::string MachineId() {
    std::string id;
    if (g_MachineId != nullptr) {
        char* text = nullptr;
        g_MachineId(&text);
        if (text != nullptr) id = text;
        // The source's text is freed once it has been copied into id.
        MM_FREE(text);
    }
    // Without an id every such machine shares one header.
    if (id.empty()) id = kUnknownMachine;
    return id;
}

void Digest(const std::string& bytes, uint32_t out[5]) {
    CSHA1 sha;
    // The text and its terminating zero byte.
    sha.Input(bytes.c_str(), static_cast<uint32_t>(bytes.size() + 1));
    sha.Result();
    std::memcpy(out, sha.digest, sizeof sha.digest);
}

std::string Header() {
    std::string id = MachineId();
    const size_t length = id.size();
    // Every index is taken modulo the id's length, so an id shorter than
    // three characters is never read past its end.
    auto at = [&](size_t i) { return static_cast<unsigned char>(id[i % length]); };
    // For the id "abcd": at(2) is 'c' (99) and 99 % 4 = 3, so p = 3. Since p is odd, code = 'd'
    // (100) ^ 0xC3 = 167, codeText is "167" and mixed is "abc167d".
    size_t p = (at(2) % length) % length;
    unsigned code = at(p) ^ (p % 2 == 0 ? kEvenKey : kOddKey);
    char codeText[16];
    // at() answers 0..255 and both keys fit in one byte, so code is at most 255 and codeText
    // always has three digits.
    std::snprintf(codeText, sizeof codeText, "%03u", code);
    std::string mixed = id.substr(0, p) + codeText + id.substr(p);
    uint32_t a[5], b[5];
    Digest(mixed, a);
    Digest(codeText, b);
    char header[kHeaderLength + 1];
    // Each pass writes 16 digits and a zero byte, and the next pass overwrites that zero. Five
    // passes therefore fill exactly 80 characters, with the final zero at header[80]. Piece i
    // pairs word i of the mixed-id digest with word i of the code digest.
    for (int i = 0; i < 5; ++i) std::snprintf(header + i * 16, 17, "%08x%08x", a[i], b[i]);
    return std::string(header, kHeaderLength);
}

std::string Seal(const std::string& header, const char* body, size_t bodyLength) {
    CSHA1 sha;
    // The header is hashed both before and after the body, so the seal depends on both the header
    // and the body.
    sha.Input(header.data(), static_cast<uint32_t>(header.size()));
    sha.Input(body, static_cast<uint32_t>(bodyLength));
    sha.Input(header.data(), static_cast<uint32_t>(header.size()));
    sha.Result();
    char hex[41];
    // HexDigest gives 40 digits; with the leading dot the seal has kSealLength characters.
    sha.HexDigest(hex);
    return std::string(".") + hex;
}

void SetReal(ScriptValue& result, double d) {
    // result's old contents are freed before it becomes a real.
    ScriptValue_Free(&result);
    result.setReal(d);
}

void SecureSave(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The answer is 0. Encode turns a handle that names no live map into an empty object.
    SetReal(result, 0.0);
    int32_t map = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    std::string text = DsMapSecure_Encode(map);
    LoadSave_WriteSaveFile(name, text.data(), static_cast<int32_t>(text.size()));
}

void SecureSaveBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetReal(result, 0.0);
    int32_t map = DVGI32(args, 0);
    int32_t handle = DVGI32(args, 1);
    // A bad buffer is reported and answers -1 before anything is encoded.
    if (Buffer_Get(handle) == nullptr) {
        Error_Runtime("Illegal Buffer Index %d", handle);
        SetReal(result, -1.0);
        return;
    }
    std::string text = DsMapSecure_Encode(map);
    ScriptValue value = ScriptValue::Undefined();
    ScriptValue_MakeString(&value, text.c_str());
    // The write's own answer: -2 when a fixed buffer has no room for it.
    SetReal(result, Buffer_WriteAt(handle, BufferType::Text, &value));
    ScriptValue_Free(&value);
}

void SecureLoad(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // -1 stays the answer when the save file cannot be read.
    SetReal(result, -1.0);
    int32_t size = 0;
    char* text = LoadSave_ReadSaveFile(DVGS(args, 0), &size);
    if (text == nullptr) return;
    // Decode answers the new map's handle or -1; the file text is freed afterwards.
    SetReal(result, DsMapSecure_Decode(text, size));
    MM_FREE(text);
}

void SecureLoadBuffer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetReal(result, -1.0);
    IBuffer* buffer = Buffer_Get(DVGI32(args, 0));
    if (buffer == nullptr) return;
    std::vector<char> bytes;
    // Only the bytes left in the buffer are taken, one unsigned byte per Read.
    int64_t left = buffer->BytesLeft();
    if (left > 0) bytes.reserve(static_cast<size_t>(left));
    ScriptValue v = ScriptValue::Undefined();
    for (; left > 0; --left) {
        buffer->Read(kBufferU8, &v);
        bytes.push_back(static_cast<char>(static_cast<uint8_t>(ScriptValue_ToInt32(&v))));
    }
    SetReal(result, DsMapSecure_Decode(bytes.data(), static_cast<int64_t>(bytes.size())));
}

}  // namespace

void DsMapSecure_SetMachineIdSource(MachineIdSource source) { g_MachineId = source; }

char* DsMapSecure_MakeHeader() { return String_Duplicate(Header().c_str()); }

bool DsMapSecure_CheckHeader(const char* text) {
    // strnlen stops at 80, so a text shorter than the header is refused without reading past its
    // zero byte, and a longer text is compared on its first 80 characters only.
    if (text == nullptr || strnlen(text, kHeaderLength) < static_cast<size_t>(kHeaderLength)) return false;
    return std::memcmp(text, Header().data(), kHeaderLength) == 0;
}

std::string DsMapSecure_Encode(int32_t mapHandle) {
    char* json = nullptr;
    DsMap_ToJsonText(mapHandle, &json);
    // A handle that yields no JSON text is saved as an empty object.
    std::string plain = json ? json : "{ }";
    MM_FREE(json);
    // The text and its terminating zero byte.
    int32_t count = static_cast<int32_t>(plain.size() + 1);
    std::string body(static_cast<size_t>(Base64_EncodedSize(count)), '\0');
    Base64_Encode(plain.c_str(), count, body.data());
    // Trims the buffer to the encoded characters, dropping zero bytes left over from the size
    // estimate.
    body.resize(std::strlen(body.c_str()));
    std::string header = Header();
    // The total length is 80 + body + 41, so a body of 8 characters gives 129.
    return header + body + Seal(header, body.data(), body.size());
}

int32_t DsMapSecure_Decode(const char* text, int64_t length) {
    // Anything under 121 characters cannot hold both a header and a seal.
    if (text == nullptr || length < kHeaderLength + kSealLength) return -1;
    std::string header = Header();
    if (std::memcmp(text, header.data(), kHeaderLength) != 0) return -1;
    const char* body = text + kHeaderLength;
    // The body is everything between the header and the last 41 characters; 129 characters leave a
    // body of 8.
    size_t bodyLength = static_cast<size_t>(length - kHeaderLength - kSealLength);
    std::string seal(body + bodyLength, kSealLength);
    if (seal != Seal(header, body, bodyLength)) return -1;
    std::string base64(body, bodyLength);
    // Decoded base64 is shorter than its text, so bodyLength + 1 bytes leave room for the result.
    std::vector<uint8_t> json(bodyLength + 1);
    Base64_Decode(base64.c_str(), static_cast<int32_t>(json.size()), json.data(), true);
    return DsMap_FromJsonText(reinterpret_cast<const char*>(json.data()), -1);
}

void DsMapSecure_RegisterBuiltins() {
    Function_Register("ds_map_secure_save", SecureSave, 2);
    Function_Register("ds_map_secure_load", SecureLoad, 1);
    Function_Register("ds_map_secure_save_buffer", SecureSaveBuffer, 2);
    Function_Register("ds_map_secure_load_buffer", SecureLoadBuffer, 1);
}
