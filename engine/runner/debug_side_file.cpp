/*
 * Reads the optional debug side file into one process-wide record and exposes that record
 * read-only. Load derives the side file's name, reads the file from the bundle and hands the block
 * to Read. Read owns the block from then on and points the record's fields into it. Those pointers
 * stay valid until the next Read or Release, which frees the block and resets every field.
 */
#include "engine/runner/debug_side_file.h"

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/game_image.h"

namespace {
DebugSideFile s_DebugSideFile;
}  // namespace

const DebugSideFile& DebugSideFile_Get() { return s_DebugSideFile; }

bool DebugSideFile_Name(const char* gameFile, char* out, int outSize) {
    if (!gameFile || outSize <= 0) return false;
    const char* dot = std::strrchr(gameFile, '.');
    if (!dot) return false;
    size_t stem = static_cast<size_t>(dot - gameFile);
    static const char kExtension[] = ".dvdebug";
    // Example: "game.win" has a 4-byte stem, and ".dvdebug" with its terminator takes 9 bytes, so
    // outSize must be at least 13.
    if (stem + sizeof kExtension > static_cast<size_t>(outSize)) return false;
    std::memcpy(out, gameFile, stem);
    std::memcpy(out + stem, kExtension, sizeof kExtension);
    return true;
}

void DebugSideFile_Read(uint8_t* image, uint32_t size) {
    DebugSideFile_Release();
    DebugSideFile& f = s_DebugSideFile;
    // The block is kept even when the checks below fail, so Release still frees it.
    f.image = image;
    f.size = size;
    // The tag is not checked; the length must match.
    if (!image || size < 8 || GameFile_U32(image + 4) != size - 8) return;
    for (uint64_t pos = 8; pos + 8 <= size;) {
        char id[5] = {};
        std::memcpy(id, image + pos, 4);
        uint32_t length = GameFile_U32(image + pos + 4);
        // A chunk whose length runs past the image ends the walk; the chunks before it keep their
        // pointers.
        if (length > size - (pos + 8)) break;
        const uint8_t* data = image + pos + 8;
        DebugConsole->Output("Process Chunk: %s   %d\n", id, static_cast<int>(length));
        // Shorter chunks are only logged. A later chunk with the same id replaces the earlier
        // pointers.
        if (length >= 4) {
            if (std::memcmp(id, "DBGI", 4) == 0) {
                f.debugInfo = data + 4;
                f.debugInfoLength = length - 4;
            } else if (std::memcmp(id, "INST", 4) == 0) {
                f.instances = data + 4;
                f.instanceCount = GameFile_U32(data);
                f.instancesLength = length - 4;
            } else if (std::memcmp(id, "SCPT", 4) == 0) {
                f.scriptInfo = data + 4;
                f.scriptInfoLength = length - 4;
            }
        }
        pos += 8ull + length;
    }
}

void DebugSideFile_Load(const char* gameFile) {
    char name[4096];
    if (!DebugSideFile_Name(gameFile, name, sizeof name) || !LoadSave_BundleFileExists(name)) return;
    int32_t size = 0;
    uint8_t* image = reinterpret_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &size));
    if (image) DebugSideFile_Read(image, static_cast<uint32_t>(size));
}

void DebugSideFile_Release() {
    if (s_DebugSideFile.image) MM_FREE(s_DebugSideFile.image);
    s_DebugSideFile = DebugSideFile{};
}
