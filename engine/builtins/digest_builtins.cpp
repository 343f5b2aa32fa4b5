/*
 * Gives scripts base64 encoding and decoding, and MD5 or SHA-1 hex digests of a string's UTF-8
 * bytes, of its 16-bit units, or of a file's bytes. Each digest builtin picks a digester type and
 * hands it to one of three templates. The template reads the first argument, builds a fresh
 * digester, feeds it bytes through Feed and calls Finish once to write the hex text into the
 * result. File digests look in the save area first, then in the bundle, and give an empty string
 * when neither yields the file. The base64 results are allocated buffers that the script value
 * adopts.
 */
#include "engine/builtins/digest_builtins.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/base64.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/md5.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/sha1.h"
#include "engine/foundation/utf8.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace {

// Bytes per read of a save-area file; the same size also fixes the array that first holds the
// file's path.
constexpr int kFileChunk = 2048;

struct Md5Digester {
    CMD5 md5;
    void Feed(const void* bytes, uint32_t count) { md5.Update(bytes, count); }
    void Finish(ScriptValue& result) {
        md5.Final();
        // An MD5 digest is 16 bytes, so 32 hex digits; the 33rd char holds the terminator.
        char hex[33];
        md5.HexDigest(hex);
        ScriptValue_SetString(&result, hex);
    }
};

struct Sha1Digester {
    CSHA1 sha1;
    void Feed(const void* bytes, uint32_t count) { sha1.Input(bytes, count); }
    void Finish(ScriptValue& result) {
        // A corrupted state still gives the text of its words.
        sha1.Result();
        // A SHA-1 digest is 20 bytes, so 40 hex digits plus the terminator.
        char hex[41];
        sha1.HexDigest(hex);
        ScriptValue_SetString(&result, hex);
    }
};

// The text as 16-bit units, each little-endian: a code point below 0x10000
// is one unit; a larger one is its low 16 bits, then the bits above.
std::vector<uint8_t> UnicodeUnits(const char* text) {
    std::vector<uint8_t> bytes;
    const char* p = text;
    // The loop stops at the first code point that decodes as 0, which is the terminator. Example:
    // U+1F600 gives units 0xF600 then 0x0001, so the bytes are 00 F6 01 00, and 'A' gives 41 00.
    for (;;) {
        uint32_t c = UTF8_Decode(&p);
        if (c == 0) break;
        auto unit = [&](uint32_t u) {
            bytes.push_back(static_cast<uint8_t>(u & 0xff));
            bytes.push_back(static_cast<uint8_t>((u >> 8) & 0xff));
        };
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(c & 0xffff);
            unit(c >> 16);
        }
    }
    return bytes;
}

template <typename Digester>
void DigestUtf8(ScriptValue& result, ScriptValue* args) {
    const char* text = DVGS(args, 0);
    Digester d;
    // The string's own bytes are fed without the terminator, so an empty string digests zero
    // bytes.
    d.Feed(text, static_cast<uint32_t>(std::strlen(text)));
    d.Finish(result);
}

template <typename Digester>
void DigestUnicode(ScriptValue& result, ScriptValue* args) {
    std::vector<uint8_t> units = UnicodeUnits(DVGS(args, 0));
    Digester d;
    d.Feed(units.data(), static_cast<uint32_t>(units.size()));
    d.Finish(result);
}

// Feeds the save-area copy of name, else the bundle's. False when neither
// place holds it or the file found cannot be read as a file.
template <typename Digester>
bool FeedFile(Digester& d, const char* name) {
    // A save-area copy wins over a bundle file of the same name.
    if (LoadSave_SaveFileExists(name)) {
        char area[kFileChunk];
        if (LoadSave_SaveAreaPath(area, sizeof area, name) != 0) return false;
        FILE* f = std::fopen(area, "rb");
        if (f == nullptr) return false;
        struct stat st;
        // Checking the opened handle with fstat rejects a directory or device that fopen accepted.
        if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
            std::fclose(f);
            return false;
        }
        // The size is taken once up front, so the loop reads at most that many bytes.
        std::fseek(f, 0, SEEK_END);
        long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        if (size < 0) {
            std::fclose(f);
            return false;
        }
        // The path area serves as the read buffer.
        while (size > 0) {
            size_t want = size < kFileChunk ? static_cast<size_t>(size) : static_cast<size_t>(kFileChunk);
            size_t got = std::fread(area, 1, want, f);
            // A read that yields nothing ends the loop early. True is still returned, and the
            // digest covers only the bytes read so far.
            if (got == 0) break;
            d.Feed(area, static_cast<uint32_t>(got));
            size -= static_cast<long>(got);
        }
        std::fclose(f);
        return true;
    }
    if (LoadSave_BundleFileExists(name)) {
        int32_t size = 0;
        char* bytes = LoadSave_ReadBundleFile(name, &size);
        if (bytes == nullptr) return false;
        // The bundle read hands back one buffer holding the whole file, which is released with
        // MM_FREE after feeding.
        d.Feed(bytes, static_cast<uint32_t>(size));
        MM_FREE(bytes);
        return true;
    }
    return false;
}

template <typename Digester>
void DigestFile(ScriptValue& result, ScriptValue* args) {
    const char* name = DVGS(args, 0);
    Digester d;
    // Finish runs only on a fed digester, so a file that is missing or unreadable gives an empty
    // string.
    if (FeedFile(d, name))
        d.Finish(result);
    else
        ScriptValue_SetString(&result, "");
}

}  // namespace

void F_Base64Encode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = DVGS(args, 0);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // The encoded buffer is allocated here and adopted by the result, which then owns it.
    char* out = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(Base64_EncodedSize(length))));
    Base64_Encode(text, length, out);
    ScriptValue_AdoptString(&result, out);
}

void F_Base64Decode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* text = DVGS(args, 0);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    // Room for every byte and the terminator; the text ends at the first
    // zero byte decoded.
    const int32_t capacity = static_cast<int32_t>((3 * length) / 4 + 4);
    // Example: for "TWFu" (4 chars) the capacity is 3*4/4+4 = 7 bytes.
    uint8_t* out = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
    Base64_Decode(text, capacity, out, true);
    ScriptValue_AdoptString(&result, reinterpret_cast<char*>(out));
}

void F_Md5StringUnicode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestUnicode<Md5Digester>(result, args);
}

void F_Md5StringUtf8(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestUtf8<Md5Digester>(result, args);
}

void F_Md5File(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestFile<Md5Digester>(result, args);
}

void F_Sha1StringUnicode(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestUnicode<Sha1Digester>(result, args);
}

void F_Sha1StringUtf8(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestUtf8<Sha1Digester>(result, args);
}

void F_Sha1File(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    DigestFile<Sha1Digester>(result, args);
}

void Digest_RegisterBuiltins() {
    Function_Register("base64_encode", F_Base64Encode, 1);
    Function_Register("base64_decode", F_Base64Decode, 1);
    Function_Register("md5_string_unicode", F_Md5StringUnicode, 1);
    Function_Register("md5_string_utf8", F_Md5StringUtf8, 1);
    Function_Register("md5_file", F_Md5File, 1);
    Function_Register("sha1_string_unicode", F_Sha1StringUnicode, 1);
    Function_Register("sha1_string_utf8", F_Sha1StringUtf8, 1);
    Function_Register("sha1_file", F_Sha1File, 1);
}
