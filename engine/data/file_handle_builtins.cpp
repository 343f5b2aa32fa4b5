/*
 * Script builtins for three kinds of file: numbered binary files and numbered text files, each
 * kept in a fixed table of BufferedFile slots indexed by handle 1..kFileHandleCount, and a single
 * stdio stream for the legacy calls. Names resolve through the save area and the bundle: reads
 * prefer the save area's copy, and writes go to the save area with its folders made. Most builtins
 * set a default result, check the handle through OpenBinary or TextArg, which report a non-fatal
 * error and return null, and only then act. Closing with write-back stores buffered contents;
 * FileHandles_Reset discards them instead, and File_CloseAll writes them.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/byte_buffer.h"
#include "engine/data/file_builtins.h"
#include "engine/data/file_handles.h"
#include "engine/data/file_parent_directory.h"
#include "engine/data/files/buffered_file.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Size of every path buffer; the path builders return nonzero when a path does not fit, and the
// resolvers turn that into false.
constexpr int kPathArea = 1024;

// A binary slot; path is an owned copy, freed by CloseBinary, that F_FileBinRewrite reopens.
struct BinaryFile {
    bool used;
    char* path;
    int32_t mode;  // 0 read, 1 write, 2 read and write (other values: neither)
    BufferedFile* file;
};

namespace TextState {
constexpr int32_t Closed = 0;
constexpr int32_t Reading = 1;
constexpr int32_t Writing = 2;
}  // namespace TextState

// A text slot counts as free only when state is Closed and file is null.
struct TextFile {
    int32_t state;
    char* path;
    BufferedFile* file;
};

// Index 0 is never handed out.
BinaryFile g_Binary[kFileHandleCount + 1];
TextFile g_Text[kFileHandleCount + 1];

// The one legacy stream with its owned name and its state; CloseLegacy resets all three together.
FILE* g_Legacy = nullptr;
char* g_LegacyName = nullptr;
int32_t g_LegacyState = 0;  // 0 closed, 1 reading, 2 writing

void FileHandleBuiltinsSetReal(ScriptValue& result, double d) {
    ScriptValue_Clear(&result);
    result.setReal(d);
}

// A null text becomes an empty string result.
void SetText(ScriptValue& result, const char* text) {
    ScriptValue_Clear(&result);
    ScriptValue_MakeString(&result, text != nullptr ? text : "");
}

void Report(const char* message) { Error_Report(message, false); }

// The path a name reads from: the save area's copy, else the bundle's;
// false when neither has it (or the path does not fit).
bool ResolveForReading(const char* name, char* out) {
    // The save area's copy wins: a name present in both places reads the save area file.
    if (LoadSave_SaveFileExists(name)) return LoadSave_SaveAreaPath(out, kPathArea, name) == 0;
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(out, kPathArea, name) == 0;
    return false;
}

// The save-area path of a name with the folders on it made.
bool ResolveForWriting(const char* name, char* out) {
    // Folders are made only once the path is known to fit.
    if (LoadSave_SaveAreaPath(out, kPathArea, name) != 0) return false;
    File_EnsureParentDirectory(out);
    return true;
}

// Works with nothing open: it just leaves the state at 0 and the name null.
void CloseLegacy() {
    if (g_Legacy != nullptr) std::fclose(g_Legacy);
    g_Legacy = nullptr;
    MM_FREE(g_LegacyName);
    g_LegacyName = nullptr;
    g_LegacyState = 0;
}

// ---------------------------------------------------------------------------
// Binary files

BinaryFile* OpenBinary(ScriptValue* args, int i, const char* notOpened) {
    // Handle 0, handles past the table, unused slots and slots without a file all report the given
    // message and give null.
    const int32_t handle = DVGI32(args, i);
    if (handle < 1 || handle > kFileHandleCount || !g_Binary[handle].used || g_Binary[handle].file == nullptr) {
        Report(notOpened);
        return nullptr;
    }
    return &g_Binary[handle];
}

// writeBack chooses between BufferedFile_Close, which stores what was written, and
// BufferedFile_Discard; either way the path is freed and the slot marked unused.
void CloseBinary(BinaryFile& slot, bool writeBack) {
    if (slot.file != nullptr) {
        if (writeBack) {
            BufferedFile_Close(slot.file);
        } else {
            BufferedFile_Discard(slot.file);
        }
    }
    slot.file = nullptr;
    MM_FREE(slot.path);
    slot.path = nullptr;
    slot.used = false;
}

BUILTIN_FUNCTION(F_FileBinOpen) {
    // The result stays -1 unless a file is opened and stored.
    FileHandleBuiltinsSetReal(result, -1);
    const char* name = DVGS(args, 0);
    const int32_t mode = DVGI32(args, 1);
    int32_t handle = -1;
    for (int32_t h = 1; h <= kFileHandleCount; ++h) {
        if (!g_Binary[h].used) {
            handle = h;
            break;
        }
    }
    if (handle < 0) {
        Report("Cannot open another file (maximum exceeded).");
        return;
    }
    BinaryFile& slot = g_Binary[handle];
    // Clears anything the free slot still holds, so its fields start empty.
    CloseBinary(slot, true);
    char path[kPathArea];
    // Fails only when the name exists in neither place and no save-area path fits.
    if (!ResolveForReading(name, path) && LoadSave_SaveAreaPath(path, kPathArea, name) != 0) {
        MainConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    // Mode 0 gives "rb", mode 1 "wb", and any other mode "rw".
    const char* letters = mode == 0 ? "rb" : mode == 1 ? "wb" : "rw";
    if (mode != 0) {
        // Closing writes to the save area (a bundle path maps there too).
        char savePath[kPathArea];
        // ResolveForWriting runs for every write mode, so the save-area folders get made; only for
        // a name found in neither place does its path replace the one chosen above.
        if (ResolveForWriting(name, savePath) && !LoadSave_SaveFileExists(name) && !LoadSave_BundleFileExists(name))
            std::memcpy(path, savePath, sizeof path);
    }
    if (slot.file == nullptr) slot.file = BufferedFile_Open(path, letters);
    if (slot.file == nullptr) {
        MainConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    slot.used = true;
    // The path is kept so F_FileBinRewrite can reopen the same file.
    slot.path = String_Duplicate(path);
    slot.mode = mode;
    FileHandleBuiltinsSetReal(result, handle);
}

BUILTIN_FUNCTION(F_FileBinRewrite) {
    BinaryFile* slot = OpenBinary(args, 0, "Trying to rewrite unopened file.");
    if (slot == nullptr) return;
    // Closing writes back what was written before the file is reopened empty with "wb+"; the
    // handle becomes write-only, and if the reopen fails the slot is freed.
    BufferedFile_Close(slot->file);
    slot->file = BufferedFile_Open(slot->path, "wb+");
    slot->mode = 1;
    if (slot->file == nullptr) CloseBinary(*slot, false);
}

BUILTIN_FUNCTION(F_FileBinClose) {
    if (BinaryFile* slot = OpenBinary(args, 0, "Trying to close unopened file.")) CloseBinary(*slot, true);
}

BUILTIN_FUNCTION(F_FileBinSeek) {
    if (BinaryFile* slot = OpenBinary(args, 0, "File is not opened."))
        BufferedFile_Seek(slot->file, DVGI32(args, 1), 0);
}

BUILTIN_FUNCTION(F_FileBinSize) {
    FileHandleBuiltinsSetReal(result, 0);
    // The size of the buffered contents, writes not yet on disk included.
    if (BinaryFile* slot = OpenBinary(args, 0, "File is not opened.")) FileHandleBuiltinsSetReal(result, slot->file->buffer->size);
}

BUILTIN_FUNCTION(F_FileBinPosition) {
    FileHandleBuiltinsSetReal(result, 0);
    if (BinaryFile* slot = OpenBinary(args, 0, "File is not opened.")) FileHandleBuiltinsSetReal(result, BufferedFile_Tell(slot->file));
}

BUILTIN_FUNCTION(F_FileBinReadByte) {
    FileHandleBuiltinsSetReal(result, 0);
    BinaryFile* slot = OpenBinary(args, 0, "File is not opened.");
    if (slot == nullptr) return;
    uint8_t byte = 0;
    // Only modes 0 and 2 may read; a wrong mode or a failed read reports and leaves the result at
    // 0.
    if ((slot->mode != 0 && slot->mode != 2) || BufferedFile_Read(&byte, 1, 1, slot->file) != 1) {
        Report("Error reading byte.");
        return;
    }
    FileHandleBuiltinsSetReal(result, byte);
}

BUILTIN_FUNCTION(F_FileBinWriteByte) {
    BinaryFile* slot = OpenBinary(args, 0, "File is not opened.");
    // A write on a read-only handle, or one with any other mode, is ignored without a report.
    if (slot == nullptr || (slot->mode != 1 && slot->mode != 2)) return;
    // Only the low 8 bits are kept: 300 writes 44.
    const uint8_t byte = static_cast<uint8_t>(DVGI32(args, 1));
    BufferedFile_Write(&byte, 1, 1, slot->file);
}

// ---------------------------------------------------------------------------
// Text files

int32_t FreeTextHandle() {
    for (int32_t h = 1; h <= kFileHandleCount; ++h) {
        if (g_Text[h].state == TextState::Closed && g_Text[h].file == nullptr) return h;
    }
    Report("Cannot open another file (maximum exceeded).");
    return -1;
}

void CloseText(TextFile& slot, bool writeBack) {
    if (slot.file != nullptr) {
        if (writeBack) {
            BufferedFile_Close(slot.file);
        } else {
            BufferedFile_Discard(slot.file);
        }
    }
    slot.file = nullptr;
    MM_FREE(slot.path);
    slot.path = nullptr;
    slot.state = TextState::Closed;
}

// Takes ownership of file: when no handle is free the file is discarded and -1 returned.
int32_t StoreText(BufferedFile* file, const char* path, int32_t state) {
    const int32_t handle = FreeTextHandle();
    if (handle < 0) {
        BufferedFile_Discard(file);
        return -1;
    }
    g_Text[handle] = TextFile{state, String_Duplicate(path), file};
    return handle;
}

TextFile* TextArg(ScriptValue* args, int32_t state) {
    const int32_t handle = DVGI32(args, 0);
    // The state must match exactly, so a handle opened for writing fails every read builtin, and
    // the message follows the state asked for.
    if (handle < 1 || handle > kFileHandleCount || g_Text[handle].state != state || g_Text[handle].file == nullptr) {
        Report(state == TextState::Reading ? "File is not opened for reading." : "File not opened for writing.");
        return nullptr;
    }
    return &g_Text[handle];
}

BUILTIN_FUNCTION(F_FileTextOpenFromString) {
    FileHandleBuiltinsSetReal(result, -1);
    if (!args[0].is(ValueKind::String)) {
        MainConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = ScriptValue_Text(&args[0]);
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Copies the string into a growable buffer marked fully used, so the whole text can be read;
    // "FileFromString" is only a label for the path.
    auto* buffer = new Buffer_Standard(static_cast<int32_t>(length), BufferKind::Grow, 1);
    if (length > 0) std::memcpy(buffer->data, text, length);
    buffer->usedSize = buffer->size;
    auto* file = static_cast<BufferedFile*>(MM_ALLOC_CLEAR(sizeof(BufferedFile)));
    file->buffer = buffer;
    file->text = true;
    FileHandleBuiltinsSetReal(result, StoreText(file, "FileFromString", TextState::Reading));
}

BUILTIN_FUNCTION(F_FileTextOpenRead) {
    FileHandleBuiltinsSetReal(result, -1);
    const char* name = DVGS(args, 0);
    char path[kPathArea];
    // The stored path is the resolved one, save area or bundle.
    BufferedFile* file = ResolveForReading(name, path) ? BufferedFile_Open(path, "rt") : nullptr;
    if (file == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    FileHandleBuiltinsSetReal(result, StoreText(file, path, TextState::Reading));
}

BUILTIN_FUNCTION(F_FileTextOpenWrite) {
    FileHandleBuiltinsSetReal(result, -1);
    char path[kPathArea];
    if (!ResolveForWriting(DVGS(args, 0), path)) return;
    // "w" starts the file empty; the result stays -1 when the path does not fit.
    FileHandleBuiltinsSetReal(result, StoreText(BufferedFile_Open(path, "w"), path, TextState::Writing));
}

BUILTIN_FUNCTION(F_FileTextOpenAppend) {
    FileHandleBuiltinsSetReal(result, -1);
    const char* name = DVGS(args, 0);
    char path[kPathArea];
    if (LoadSave_SaveAreaPath(path, kPathArea, name) != 0) return;
    File_EnsureParentDirectory(path);
    // A bundle-only file is copied into the save area, then read back from there below.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
        // The bundle's copy moves to the save area first.
        int32_t length = 0;
        if (char* bytes = LoadSave_ReadBundleFile(name, &length)) {
            LoadSave_WriteSaveFile(path, bytes, length);
            MM_FREE(bytes);
        }
    }
    // The save area's file only: a bundle file of the same name is not the one appended to.
    int32_t length = 0;
    char* bytes = LoadSave_ReadSaveFile(path, &length);
    // A fresh write buffer gets the old bytes first, so later writes land after them; nothing
    // reaches disk until the handle is closed.
    BufferedFile* file = BufferedFile_Open(path, "w");
    if (bytes != nullptr) {
        file->buffer->WriteRaw(bytes, 1, length);
        MM_FREE(bytes);
    }
    FileHandleBuiltinsSetReal(result, StoreText(file, path, TextState::Writing));
}

BUILTIN_FUNCTION(F_FileTextClose) {
    const int32_t handle = DVGI32(args, 0);
    // Any handle in range goes to CloseText, even one already closed, which then just resets an
    // empty slot without a report.
    if (handle < 1 || handle > kFileHandleCount) {
        Report("Trying to close text file that has not been opened.");
        return;
    }
    CloseText(g_Text[handle], true);
}

BUILTIN_FUNCTION(F_FileTextEof) {
    // Defaults to 1, so a bad handle looks like end of file and a read loop ends.
    FileHandleBuiltinsSetReal(result, 1);
    if (TextFile* t = TextArg(args, TextState::Reading)) FileHandleBuiltinsSetReal(result, BufferedFile_Eof(t->file) ? 1 : 0);
}

BUILTIN_FUNCTION(F_FileTextEoln) {
    FileHandleBuiltinsSetReal(result, 1);
    if (TextFile* t = TextArg(args, TextState::Reading)) FileHandleBuiltinsSetReal(result, BufferedFile_Eoln(t->file) ? 1 : 0);
}

// Reads up to but not including CR or LF, then steps back one byte so the line end stays for
// readln: "ab\r\n" gives "ab" with the position left on the CR.
BUILTIN_FUNCTION(F_FileTextReadString) {
    SetText(result, "");
    TextFile* t = TextArg(args, TextState::Reading);
    if (t == nullptr) return;
    std::string line;
    line.reserve(1024);
    for (;;) {
        const int32_t c = BufferedFile_GetChar(t->file);
        if (c == -1) {
            // GetChar gives -1 both at the end and for a 0xFF byte, so only a position past the
            // buffer size counts as the real end.
            if (BufferedFile_Tell(t->file) > t->file->buffer->size) break;
            continue;  // a 0xFF byte reads like the end marker: dropped
        }
        if (c == '\r' || c == '\n') {
            BufferedFile_Seek(t->file, -1, 1);
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    SetText(result, line.c_str());
}

BUILTIN_FUNCTION(F_FileTextReadReal) {
    FileHandleBuiltinsSetReal(result, 0);
    TextFile* t = TextArg(args, TextState::Reading);
    if (t == nullptr) return;
    double value = 0;
    BufferedFile_ReadReal(t->file, &value);
    FileHandleBuiltinsSetReal(result, value);
}

// Keeps the line end: "ab\r\ncd" gives "ab\r\n", stopping after the LF.
BUILTIN_FUNCTION(F_FileTextReadln) {
    SetText(result, "");
    TextFile* t = TextArg(args, TextState::Reading);
    if (t == nullptr) return;
    std::string line;
    while (!BufferedFile_Eof(t->file)) {
        const char c = static_cast<char>(BufferedFile_GetChar(t->file));
        line.push_back(c);
        if (c == '\n') break;
    }
    SetText(result, line.c_str());
}

BUILTIN_FUNCTION(F_FileTextWriteString) {
    if (TextFile* t = TextArg(args, TextState::Writing)) BufferedFile_WriteText(t->file, DVGS(args, 1));
}

BUILTIN_FUNCTION(F_FileTextWriteReal) {
    TextFile* t = TextArg(args, TextState::Writing);
    if (t == nullptr) return;
    char text[64];
    // %g with a trailing space keeps numbers apart: 3.14159265 writes "3.14159 ".
    std::snprintf(text, sizeof text, "%g ", DVGR(args, 1));
    BufferedFile_WriteText(t->file, text);
}

BUILTIN_FUNCTION(F_FileTextWriteln) {
    // Text files end lines with CR LF, unlike the legacy stream's lone LF.
    if (TextFile* t = TextArg(args, TextState::Writing)) BufferedFile_WriteText(t->file, "\r\n");
}

// ---------------------------------------------------------------------------
// The legacy file

bool LegacyReading() {
    if (g_LegacyState == 1 && g_Legacy != nullptr) return true;
    Report("File not opened for reading.");
    return false;
}

bool LegacyWriting() {
    if (g_LegacyState == 2 && g_Legacy != nullptr) return true;
    Report("File not opened for writing.");
    return false;
}

// Any earlier stream is closed first; when fopen fails the state stays 0 and the name stays null.
void OpenLegacy(const char* name, const char* mode, int32_t state) {
    CloseLegacy();
    g_Legacy = std::fopen(name, mode);
    if (g_Legacy == nullptr) return;
    g_LegacyName = String_Duplicate(name);
    g_LegacyState = state;
}

BUILTIN_FUNCTION(F_FileOpenRead) {
    const char* name = DVGS(args, 0);
    // The name goes straight to File_Exists and fopen, with no save-area or bundle lookup; a
    // missing file leaves the stream closed.
    CloseLegacy();
    if (File_Exists(name)) OpenLegacy(name, "rt", 1);
}

BUILTIN_FUNCTION(F_FileOpenWrite) {
    const char* name = DVGS(args, 0);
    if (name == nullptr || name[0] == 0) {
        Report("Error opening file for writing.");
        return;
    }
    // "w+" creates the file or empties an existing one.
    OpenLegacy(name, "w+", 2);
}

BUILTIN_FUNCTION(F_FileOpenAppend) {
    const char* name = DVGS(args, 0);
    if (name == nullptr || name[0] == 0) {
        Report("Error opening file for appending.");
        return;
    }
    OpenLegacy(name, "a+", 2);
}

BUILTIN_FUNCTION(F_FileClose) { CloseLegacy(); }

BUILTIN_FUNCTION(F_FileEof) {
    FileHandleBuiltinsSetReal(result, 1);
    if (g_LegacyState != 1 || g_Legacy == nullptr) {
        Report("File is not opened for reading.");
        return;
    }
    // Peeks one character and pushes it back, so the test consumes nothing.
    const int c = std::fgetc(g_Legacy);
    if (c != EOF) std::ungetc(c, g_Legacy);
    FileHandleBuiltinsSetReal(result, c == EOF ? 1 : 0);
}

BUILTIN_FUNCTION(F_FileReadString) {
    SetText(result, "");
    if (!LegacyReading()) return;
    char line[1024];
    int n = 0;
    // Stops at 1023 characters; the rest of a longer line stays for the next read.
    for (int c; n < 1023 && (c = std::fgetc(g_Legacy)) != EOF;) {
        if (c == '\r' || c == '\n') {
            // The line end is consumed, not returned (CR LF counts as one).
            if (c == '\r') {
                const int next = std::fgetc(g_Legacy);
                if (next != '\n' && next != EOF) std::ungetc(next, g_Legacy);
            }
            break;
        }
        line[n++] = static_cast<char>(c);
    }
    line[n] = 0;
    SetText(result, line);
}

BUILTIN_FUNCTION(F_FileReadReal) {
    FileHandleBuiltinsSetReal(result, 0);
    if (!LegacyReading()) return;
    double value = 0;
    // fscanf skips leading whitespace; when no number parses the result stays 0.
    if (std::fscanf(g_Legacy, "%lf", &value) == 1) FileHandleBuiltinsSetReal(result, value);
}

BUILTIN_FUNCTION(F_FileReadln) {
    SetText(result, "");
    if (!LegacyReading()) return;
    char line[1024];
    int n = 0;
    // The LF is kept in the result, and the same 1023-character limit applies.
    for (int c; n < 1023 && (c = std::fgetc(g_Legacy)) != EOF;) {
        line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[n] = 0;
    SetText(result, line);
}

BUILTIN_FUNCTION(F_FileWriteString) {
    if (LegacyWriting()) std::fputs(DVGS(args, 0), g_Legacy);
}

BUILTIN_FUNCTION(F_FileWriteReal) {
    // Width 10 with 4 decimals, no separator: 3.5 writes "    3.5000".
    if (LegacyWriting()) std::fprintf(g_Legacy, "%10.4f", DVGR(args, 0));
}

BUILTIN_FUNCTION(F_FileWriteln) {
    if (LegacyWriting()) std::fputc('\n', g_Legacy);
}

// ---------------------------------------------------------------------------
// Existence and deletion

BUILTIN_FUNCTION(F_FileExists) {
    const char* name = DVGS(args, 0);
    // True when the name is in either the bundle or the save area.
    FileHandleBuiltinsSetReal(result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

BUILTIN_FUNCTION(F_FileDelete) {
    const char* name = DVGS(args, 0);
    // Only save-area files are deleted; a bundle-only name gives 0.
    FileHandleBuiltinsSetReal(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

}  // namespace

void FileHandles_RegisterBuiltins() {
    Function_Register("file_bin_open", F_FileBinOpen, 2);
    Function_Register("file_bin_rewrite", F_FileBinRewrite, 1);
    Function_Register("file_bin_close", F_FileBinClose, 1);
    Function_Register("file_bin_seek", F_FileBinSeek, 2);
    Function_Register("file_bin_size", F_FileBinSize, 1);
    Function_Register("file_bin_position", F_FileBinPosition, 1);
    Function_Register("file_bin_read_byte", F_FileBinReadByte, 1);
    Function_Register("file_bin_write_byte", F_FileBinWriteByte, 2);
    Function_Register("file_text_open_from_string", F_FileTextOpenFromString, 1);
    Function_Register("file_text_open_read", F_FileTextOpenRead, 1);
    Function_Register("file_text_open_write", F_FileTextOpenWrite, 1);
    Function_Register("file_text_open_append", F_FileTextOpenAppend, 1);
    Function_Register("file_text_close", F_FileTextClose, 1);
    Function_Register("file_text_eof", F_FileTextEof, 1);
    Function_Register("file_text_eoln", F_FileTextEoln, 1);
    Function_Register("file_text_read_string", F_FileTextReadString, 1);
    Function_Register("file_text_read_real", F_FileTextReadReal, 1);
    Function_Register("file_text_readln", F_FileTextReadln, 1);
    Function_Register("file_text_write_string", F_FileTextWriteString, 2);
    Function_Register("file_text_write_real", F_FileTextWriteReal, 2);
    Function_Register("file_text_writeln", F_FileTextWriteln, 1);
    Function_Register("file_open_read", F_FileOpenRead, 1);
    Function_Register("file_open_write", F_FileOpenWrite, 1);
    Function_Register("file_open_append", F_FileOpenAppend, 1);
    Function_Register("file_close", F_FileClose, 0);
    Function_Register("file_eof", F_FileEof, 0);
    Function_Register("file_read_string", F_FileReadString, 0);
    Function_Register("file_read_real", F_FileReadReal, 0);
    Function_Register("file_readln", F_FileReadln, 0);
    Function_Register("file_write_string", F_FileWriteString, 1);
    Function_Register("file_write_real", F_FileWriteReal, 1);
    Function_Register("file_writeln", F_FileWriteln, 0);
    Function_Register("file_exists", F_FileExists, 1);
    Function_Register("file_delete", F_FileDelete, 1);
}

// Discards every open file without writing it back, then closes the legacy stream.
void FileHandles_Reset() {
    for (int32_t h = 1; h <= kFileHandleCount; ++h) {
        CloseBinary(g_Binary[h], false);
        CloseText(g_Text[h], false);
    }
    CloseLegacy();
}

void File_CloseAll() {
    // Files still open at shut-down reach the disk: binary and text files
    // write back what was written, and the legacy stream is flushed and closed.
    for (int32_t h = 1; h <= kFileHandleCount; ++h) {
        if (g_Binary[h].used) CloseBinary(g_Binary[h], true);
        // Text files open for reading are discarded; only those open for writing are written back.
        if (g_Text[h].file != nullptr) CloseText(g_Text[h], g_Text[h].state == TextState::Writing);
    }
    CloseLegacy();
}
