// The sound chunks of the audio engine: SOND fills the sound assets and
// their names, AUDO attaches the sample data, and the prepare step turns the
// data of group 0 into mixer buffers.
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"

namespace {

// Audio_Load reads each SOND entry as 36 bytes: the name offset at 0, the data flags at 4, the
// file name offset at 12, the volume's float bits at 20, the group id at 28 and the audio id at
// 32.
constexpr uint32_t kSoundChunksSondEntryBytes = 36;

// Copies a NUL-terminated string into MM_ALLOC memory, terminator included, so "ab" takes 3 bytes;
// null in gives null out, so a sound with no name or file name keeps a null pointer.
char* SoundChunksCopy(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(out, text, n);
    return out;
}

// The text at a file offset: null for 0; false when the offset is not 0
// but names no text of the file.
bool TextAt(uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    *out = GameFile_String(offset);
    return *out != nullptr;
}

// Maps the flag ranges: 1 to 100 sets streamed and compressed, 102 sets only compressed, and 103
// sets only decompressOnLoad. Any other value, such as 0, 101 or a negative one, leaves all three
// false, so Audio_LoadAssetData reads the data as a WAV.
void SetDataFlags(AudioAsset* a, int32_t flags) {
    a->streamed = flags >= 1 && flags <= 100;
    a->compressed = (flags >= 1 && flags <= 100) || flags == 102;
    a->decompressOnLoad = flags == 103;
}

}  // namespace

// The chunk is a u32 count followed by that many u32 file offsets, one per entry. Existing assets
// are freed before both tables are resized. An offset of 0 leaves a null slot at that index in
// both sounds and names, so indices keep matching the file's numbering.
bool Audio_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    MainConsole->Output("Audio_Load()\n");
    uint32_t count = 0;
    // Each offset takes 4 bytes after the 4-byte count, so a 20-byte chunk allows at most 4
    // entries.
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    AudioAssetTables& t = Audio_Assets();
    Audio_FreeAllAssets();
    t.sounds.assign(count, nullptr);
    t.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* e = GameFile_Range(offset, kSoundChunksSondEntryBytes);
        // An entry that runs off the file, or a text offset that names no text, fails the whole
        // load; the sounds built before it stay in the tables.
        if (e == nullptr) return false;
        const char* name = nullptr;
        const char* fileName = nullptr;
        if (!TextAt(GameFile_U32(e), &name) || !TextAt(GameFile_U32(e + 12), &fileName)) return false;
        AudioAsset* a = new AudioAsset();
        a->fileName = SoundChunksCopy(fileName);
        float volume;
        // The volume is stored as the raw bits of a 32-bit float, and memcpy reinterprets those
        // bits without breaking aliasing rules.
        const uint32_t volumeBits = GameFile_U32(e + 20);
        std::memcpy(&volume, &volumeBits, sizeof volume);
        a->gain = volume;
        a->groupId = GameFile_I32(e + 28);
        a->audioId = GameFile_I32(e + 32);
        SetDataFlags(a, GameFile_I32(e + 4));
        t.sounds[i] = a;
        t.names[i] = SoundChunksCopy(name);
    }
    return true;
}

// The chunk holds a u32 count and offsets into base; each offset points at a u32 size followed by
// that many sample bytes. Only assets in `group` are touched, and their old data is cleared first.
// rawData points into base rather than at a copy, so base must stay alive while the assets use it.
bool Audio_AttachWaves(const uint8_t* chunk, uint32_t chunkLength, const uint8_t* base, uint64_t baseSize,
                       int32_t group) {
    MainConsole->Output("Audio_WAVs()\n");
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, chunkLength, 0, &count) || count > (chunkLength - 4) / 4) return false;
    // With no audio groups, every sound is forced into group 0, so the group-0 call attaches data
    // to all of them.
    const bool noGroups = AudioGroup_Count() == 0;
    for (AudioAsset* a : Audio_Assets().sounds) {
        if (a == nullptr) continue;
        if (noGroups) a->groupId = 0;
        if (a->groupId != group) continue;
        a->rawData = nullptr;
        a->rawLength = 0;
        // An audio id outside the table, or an entry that runs off the file,
        // leaves the sound without data.
        if (a->audioId < 0 || static_cast<uint32_t>(a->audioId) >= count) continue;
        const uint64_t offset = GameFile_U32(chunk + 4 + 4 * static_cast<uint32_t>(a->audioId));
        // The offset is held in 64 bits, so offset + 4 + size cannot wrap. For example, offset 100
        // with size 50 needs baseSize of at least 154.
        if (offset == 0 || offset + 4 > baseSize) continue;
        const uint64_t size = GameFile_U32(base + offset);
        // The size cap keeps the length within the int32 compressedLength that Audio_LoadAssetData
        // assigns from it.
        if (offset + 4 + size > baseSize || size > 0x7fffffffu) continue;
        a->rawData = base + offset + 4;
        a->rawLength = static_cast<uint32_t>(size);
    }
    return true;
}

// Handler for the AUDO chunk: offsets are taken against the whole game file image, and only group
// 0 is attached.
bool Audio_WAVs(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    return Audio_AttachWaves(chunk, length, GameFile_Image(), GameFile_Size(), 0);
}

// The asset's flags are checked in this order: streamed, decompressOnLoad, compressed, and
// otherwise WAV. Nothing happens with audio off, a null asset, no attached data, or, when groups
// exist, an asset from another group.
void Audio_LoadAssetData(AudioAsset* a, int32_t group) {
    if (Audio_Off || a == nullptr || a->rawData == nullptr) return;
    if (AudioGroup_Count() > 0) {
        if (a->groupId != group) return;
    } else {
        a->groupId = 0;
    }
    // A streamed sound gets no data here; its filePath is freed and set to null.
    if (a->streamed) {
        MM_FREE(a->filePath);
        a->filePath = nullptr;
        return;
    }
    // The raw bytes become DecompressOgg's compressed input. A nonzero buffer is passed to
    // alBufferOwnData, while a result of 0 is still stored as mixerBufferId.
    if (a->decompressOnLoad) {
        a->compressedData = a->rawData;
        a->compressedLength = static_cast<int32_t>(a->rawLength);
        const uint32_t buffer = DecompressOgg(a);
        if (buffer != 0) alBufferOwnData(buffer);
        a->mixerBufferId = static_cast<int32_t>(buffer);
        return;
    }
    // A compressed sound keeps only a pointer to its bytes and their length; no mixer buffer is
    // made here.
    if (a->compressed) {
        a->compressedData = a->rawData;
        a->compressedLength = static_cast<int32_t>(a->rawLength);
        return;
    }
    // The buffer id is kept only if it is nonzero and OpenAL reports no error; otherwise
    // mixerBufferId keeps its previous value.
    const uint32_t buffer = Audio_ReadWav(a->rawData, a->rawLength);
    if (buffer != 0 && alGetError() == AL_NO_ERROR) a->mixerBufferId = static_cast<int32_t>(buffer);
}

// Runs only with audio on and the audio engine in use. Assets are assigned to groups before
// loading, so each groupId is settled before the group-0 filter in Audio_LoadAssetData.
void Audio_Prepare() {
    if (Audio_Off || !g_Audio.useNewAudio) return;
    AudioGroup_AssignAssets();
    for (AudioAsset* a : Audio_Assets().sounds) Audio_LoadAssetData(a, 0);
}
