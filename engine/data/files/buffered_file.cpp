/*
 * Loads a whole file into a growable byte buffer on open and serves reads, writes, seeks and
 * number parsing from memory. BufferedFile_Close writes the used bytes back only when the mode
 * writes. File_WriteWhole writes a file straight to disk through stdio.
 */
#include "engine/data/files/buffered_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/script_value.h"

namespace {

// A null mode contains no letters, so opening with it neither reads nor writes and answers null.
bool Has(const char* mode, char letter) { return mode != nullptr && std::strchr(mode, letter) != nullptr; }

// The same six characters isspace accepts in the "C" locale, without depending on the current
// locale.
bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

BufferedFile* NewRecord(Buffer_Standard* buffer) {
    // Zero-cleared, so path is null and writeBack and text are false until BufferedFile_Open sets
    // them.
    auto* file = static_cast<BufferedFile*>(MM_ALLOC_CLEAR(sizeof(BufferedFile)));
    file->buffer = buffer;
    return file;
}

}  // namespace

BufferedFile* BufferedFile_Open(const char* path, const char* mode) {
    if (path == nullptr) return nullptr;
    BufferedFile* file = nullptr;
    const bool text = Has(mode, 't');
    bool found = false;
    if (Has(mode, 'r') || Has(mode, 'a')) {
        int32_t length = 0;
        // The bundle is read first, so a bundle file hides a save-area file of the same name.
        char* bytes = LoadSave_ReadBundleFile(path, &length);
        if (bytes == nullptr) bytes = LoadSave_ReadSaveFile(path, &length);
        if (bytes != nullptr) {
            // The block keeps the zero byte the whole-file read puts after the data.
            auto* buffer = new Buffer_Standard(reinterpret_cast<uint8_t*>(bytes), length, BufferKind::Grow, 1, true);
            if (buffer->size == 0) {
                // An empty file: no wrapped memory, an empty grow buffer.
                delete buffer;
                buffer = new Buffer_Standard();
            }
            // The whole loaded file counts as used, so closing a writable file without changes
            // saves it back unchanged.
            buffer->usedSize = buffer->size;
            file = NewRecord(buffer);
            found = true;
            // The mark is skipped only in text mode and only when the file is longer than three
            // bytes. A file holding exactly EF BB BF keeps its position at 0.
            if (text && length > 2 && static_cast<uint8_t>(bytes[0]) == 0xEF &&
                static_cast<uint8_t>(bytes[1]) == 0xBB && static_cast<uint8_t>(bytes[2]) == 0xBF) {
                buffer->position = 3;
            }
        }
    }
    // 'w' alone never reads, so it starts from an empty buffer. "r+" reads the file and also
    // writes it back.
    if (Has(mode, 'a') || Has(mode, '+') || Has(mode, 'w')) {
        if (file == nullptr) file = NewRecord(new Buffer_Standard());
        // Append starts at the loaded end; when nothing was found, the new buffer already sits at
        // 0.
        if (found && Has(mode, 'a')) file->buffer->position = file->buffer->size;
        file->path = String_Duplicate(path);
        file->writeBack = true;
    }
    if (file != nullptr) file->text = text;
    return file;
}

bool BufferedFile_Close(BufferedFile* file) {
    if (file == nullptr) return false;
    bool ok = true;
    // Saves from offset 0 through the used size, so bytes past the last write are never saved.
    if (file->writeBack && file->path != nullptr) ok = file->buffer->Save(file->path, 0, file->buffer->usedSize);
    BufferedFile_Discard(file);
    return ok;
}

void BufferedFile_Discard(BufferedFile* file) {
    if (file == nullptr) return;
    MM_FREE(file->path);
    delete file->buffer;
    MM_FREE(file);
}

int32_t BufferedFile_Tell(const BufferedFile* file) { return file->buffer->position; }

int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t origin) {
    // An origin outside 0..2 leaves the position unchanged.
    if (origin < 0 || origin > 2) return file->buffer->position;
    return file->buffer->Seek(origin, offset);
}

// Compares against size rather than the used size.
bool BufferedFile_Eof(const BufferedFile* file) { return file->buffer->position >= file->buffer->size; }

bool BufferedFile_Eoln(const BufferedFile* file) {
    const Buffer_Standard* b = file->buffer;
    if (b->position < 0 || b->position >= b->size) return true;
    const uint8_t c = b->data[b->position];
    return c == '\r' || c == '\n';
}

int32_t BufferedFile_GetChar(BufferedFile* file) {
    Buffer_Standard* b = file->buffer;
    if (b->position < 0 || b->position >= b->size) {
        // The guard keeps the position from overflowing when reads keep going at the end.
        if (b->position < INT32_MAX) ++b->position;
        return -1;
    }
    // Bytes at or above 0x80 come out negative; 0xFF gives -1, the same value as the end marker.
    return static_cast<int8_t>(b->data[b->position++]);
}

int32_t BufferedFile_ReadReal(BufferedFile* file, double* out) {
    *out = 0.0;
    Buffer_Standard* b = file->buffer;
    // A negative position is read from 0.
    int64_t at = b->position < 0 ? 0 : b->position;
    while (at < b->size && IsSpace(b->data[at])) ++at;
    if (at >= b->size) return 0;
    // The conversion sees a terminated copy of what is left (at most a
    // number's worth), so it can never run past the file's bytes.
    char window[512];
    int64_t n = b->size - at;
    // At most 511 bytes are copied, enough for any number strtod would take.
    if (n > static_cast<int64_t>(sizeof window) - 1) n = sizeof window - 1;
    std::memcpy(window, b->data + at, static_cast<size_t>(n));
    window[n] = 0;
    char* end = nullptr;
    const double value = std::strtod(window, &end);
    const int64_t used = end - window;
    if (used <= 0) return 0;
    *out = value;
    // When no number is found, the position is left where it was, even past any white space.
    b->position = static_cast<int32_t>(at + used);
    return static_cast<int32_t>(used);
}

int32_t BufferedFile_Read(void* destination, int32_t elementSize, int32_t count, BufferedFile* file) {
    return file->buffer->ReadRaw(destination, elementSize, count);
}

int32_t BufferedFile_Write(const void* source, int32_t elementSize, int32_t count, BufferedFile* file) {
    return file->buffer->WriteRaw(source, elementSize, count);
}

int32_t BufferedFile_WriteText(BufferedFile* file, const char* text) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    size_t bare = 0;
    for (size_t i = 0; i < length; ++i) {
        // Counts bare LFs so the copy can be sized exactly. "a\nb\r\n" has one, and becomes
        // "a\r\nb\r\n"; an LF at index 0 also counts.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bare;
    }
    // With no bare LF, the text is written as it stands, without a copy.
    if (bare == 0) return file->buffer->WriteRaw(text, 1, static_cast<int32_t>(length));
    char* copy = static_cast<char*>(MM_ALLOC(length + bare + 1));
    size_t o = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) copy[o++] = '\r';
        copy[o++] = text[i];
    }
    const int32_t written = file->buffer->WriteRaw(copy, 1, static_cast<int32_t>(o));
    MM_FREE(copy);
    return written;
}

bool File_WriteWhole(const char* path, const void* bytes, int32_t length) {
    FILE* f = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (f == nullptr) {
        std::perror("_WriteFile");
        return false;
    }
    const auto* at = static_cast<const uint8_t*>(bytes);
    size_t remaining = bytes != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    bool ok = true;
    while (remaining > 0) {
        const size_t n = std::fwrite(at, 1, remaining, f);
        // fwrite returning 0 means an error, which stops the loop; a short but nonzero write just
        // continues with the remainder.
        if (n == 0) {
            ok = false;
            break;
        }
        at += n;
        remaining -= n;
    }
    // fclose always runs, and its failure also fails the write.
    return std::fclose(f) == 0 && ok;
}
