// The legacy sound resources and the plays, stops and fades of this layer.
#include "engine/audio/legacy_sound.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/room/room.h"
#include "engine/script/value_number.h"

namespace {

// Bytes of one SOND entry: offsets of the name, extension and file texts at 0, 8 and 12, kind at
// 4, effects at 16, volume and pan as float bits at 20 and 24, the preload flag at 28 and the AUDO
// id at 32.
constexpr uint32_t kSondEntryBytes = 36;

// Indexed by sound number, with g_Names kept in step; a deleted sound leaves a null in both, so
// later sound numbers keep their index.
std::vector<CSoundResource*> g_Resources;
std::vector<char*> g_Names;
// A copy, so that deleting the resource leaves nothing dangling.
std::string g_MusicResourceName;

// Copies into MM_ALLOC memory, which Reset and FreeResource release with MM_FREE; a null text
// gives null.
char* LegacySoundCopy(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(out, text, n);
    return out;
}

// Only the name's side is lowered, so ending must be written in lower case: "SONG.MP3" matches
// ".mp3", but nothing matches ".MP3".
bool EndsWith(const char* name, const char* ending) {
    const size_t n = std::strlen(name), m = std::strlen(ending);
    if (n < m) return false;
    for (size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(name[n - m + i])) != ending[i]) return false;
    return true;
}

// A new sample slot of the kind: the first unused, else one more.
int32_t NewSlot(int32_t kind) {
    std::vector<SoundSampleSlot>& slots = SoundHardware_Slots();
    size_t i = 0;
    while (i < slots.size() && slots[i].used) ++i;
    if (i == slots.size()) slots.emplace_back();
    SoundSampleSlot& s = slots[i];
    s.used = true;
    s.paused = false;
    // Kind 3 sounds go through the music player, so their slot is marked as a music slot (kind 1),
    // which Sound_SetVolume turns into a music fade.
    s.kind = kind == 3 ? 1 : kind;
    s.sample = nullptr;
    return static_cast<int32_t>(i);
}

SoundSampleSlot* SlotAt(int32_t slot) {
    std::vector<SoundSampleSlot>& slots = SoundHardware_Slots();
    // A negative number or one past the end gives null.
    if (slot < 0 || slot >= static_cast<int32_t>(slots.size())) return nullptr;
    return &slots[static_cast<size_t>(slot)];
}

void FreeResource(size_t index) {
    if (g_Resources[index] != nullptr) {
        // Reset frees the texts and the stream before the object itself goes.
        g_Resources[index]->Reset();
        delete g_Resources[index];
    }
    // The entry stays in both vectors, so later sound numbers keep their index.
    g_Resources[index] = nullptr;
    MM_FREE(g_Names[index]);
    g_Names[index] = nullptr;
}

// Reads the file into a new resource (reset first); false when the file
// does not exist.
bool LoadFromFile(CSoundResource* r, const char* file, int32_t kind, bool preload) {
    // Resetting first means a failed load leaves a cleared resource of kind -1 with no data.
    r->Reset();
    if (file == nullptr || !File_Exists(file)) return false;
    int32_t size = 0;
    char* bytes = LoadSave_ReadAnyFile(file, &size);
    if (bytes == nullptr) return false;
    r->extension = Path_GetExtension(file);
    r->fileName = Path_GetFileName(file);
    r->sampleData = new CStream();
    r->sampleData->SetData(bytes, size);
    r->kind = kind;
    r->preload = preload;
    // Without preload the hardware slot waits for GetSampleId or Restore.
    if (preload) r->LoadSample();
    return true;
}

}  // namespace

void CSoundResource::Reset() {
    // Reset leaves rawData, rawLength and audioId as they are; Wave_Init sets those.
    kind = -1;
    MM_FREE(extension);
    MM_FREE(fileName);
    extension = nullptr;
    fileName = nullptr;
    effects = 0;
    volume = 1.0;
    pan = 0.0;
    preload = true;
    if (sampleData != nullptr) CStream::Free(sampleData);
    sampleData = nullptr;
    sampleId = -1;
}

void CSoundResource::LoadSample() {
    SoundHardware::SetSampleName(fileName);
    // An ".mp3" extension on any kind but 0 gets a slot and no sample, since Sound_Play sends MP3
    // names to the music player.
    if (kind != 0 && extension != nullptr && std::strncmp(extension, ".mp3", 4) == 0) {
        sampleId = NewSlot(kind);
    } else if ((kind >= 0 && kind <= 2) || kind > 3) {
        if (rawData != nullptr) {
            sampleId = NewSlot(kind);
            SoundSampleSlot* s = SlotAt(sampleId);
            if (s->kind != 1) s->sample = SoundHardware::Load(rawData, rawLength, sampleId);
        } else if (sampleData != nullptr) {
            sampleId = NewSlot(kind);
            SlotAt(sampleId)->sample = SoundHardware::Load(
                sampleData->GetData(), static_cast<uint32_t>(sampleData->GetLength()), sampleId);
        }
    } else if (kind == 3) {
        // Kind 3 needs only the slot, as its sound is played through the music player.
        sampleId = NewSlot(kind);
    }
    // With timeMs 0 the fade still lasts one frame, so the resource's volume takes effect on the
    // next frame step.
    if (sampleId >= 0) Sound_SetVolume(sampleId, 0, volume);
}

int32_t CSoundResource::GetSampleId() {
    // The first call on a resource without a slot loads it.
    if (sampleId < 0) LoadSample();
    return sampleId;
}

void CSoundResource::Discard() {
    if (sampleId < 0) return;
    // The resource keeps sampleData and rawData, so Restore can make the sample again.
    SoundHardware_FreeSlot(sampleId);
    sampleId = -1;
}

void CSoundResource::Restore() {
    if (sampleId < 0) LoadSample();
}

bool Sound_Init(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    MainConsole->Output("Sound_Init()\n");
    uint32_t count = 0;
    // The chunk holds the count and then one 4-byte entry offset per sound; a count that cannot
    // fit in the chunk fails the whole load.
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    // An earlier table is freed first, so a second call replaces it rather than adding to it.
    Sound_FreeAll();
    g_Resources.assign(count, nullptr);
    g_Names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        // An offset of 0 is an empty sound number, whose entries stay null.
        if (offset == 0) continue;
        const uint8_t* e = GameFile_Range(offset, kSondEntryBytes);
        // An entry or text outside the game file fails the load, keeping the resources read so far
        // in the table.
        if (e == nullptr) return false;
        const char* texts[3] = {nullptr, nullptr, nullptr};
        const uint32_t textOffsets[3] = {GameFile_U32(e), GameFile_U32(e + 8), GameFile_U32(e + 12)};
        for (int t = 0; t < 3; ++t) {
            if (textOffsets[t] == 0) continue;
            texts[t] = GameFile_String(textOffsets[t]);
            if (texts[t] == nullptr) return false;
        }
        CSoundResource* r = new CSoundResource();
        r->kind = GameFile_I32(e + 4);
        r->extension = LegacySoundCopy(texts[1]);
        r->fileName = LegacySoundCopy(texts[2]);
        r->effects = GameFile_I32(e + 16);
        float volume, pan;
        const uint32_t volumeBits = GameFile_U32(e + 20), panBits = GameFile_U32(e + 24);
        // Volume and pan are stored as float bit patterns, so they are copied bit for bit rather
        // than converted from integers.
        std::memcpy(&volume, &volumeBits, 4);
        std::memcpy(&pan, &panBits, 4);
        r->volume = volume;
        r->pan = pan;
        r->preload = GameFile_U32(e + 28) != 0;
        r->audioId = GameFile_I32(e + 32);
        g_Resources[i] = r;
        g_Names[i] = LegacySoundCopy(texts[0]);
    }
    return true;
}

bool Wave_Init(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    MainConsole->Output("Wave_Init()\n");
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    const uint8_t* base = GameFile_Image();
    const uint64_t size = GameFile_Size();
    // Only resources already made by Sound_Init are filled, so this must run after it.
    for (CSoundResource* r : g_Resources) {
        if (r == nullptr) continue;
        r->rawData = nullptr;
        r->rawLength = 0;
        // An audio id outside the table, or an entry that runs off the file,
        // leaves the sound without data.
        if (r->audioId < 0 || static_cast<uint32_t>(r->audioId) >= count) continue;
        const uint64_t offset = GameFile_U32(chunk + 4 + 4 * static_cast<uint32_t>(r->audioId));
        if (offset == 0 || offset + 4 > size) continue;
        const uint64_t bytes = GameFile_U32(base + offset);
        if (offset + 4 + bytes > size) continue;
        // rawData points into the game image, past the entry's 4-byte length word. Example: offset
        // 1000 with a length of 500 needs a file of at least 1504 bytes and gives bytes 1004 to
        // 1503.
        r->rawData = base + offset + 4;
        r->rawLength = static_cast<uint32_t>(bytes);
    }
    return true;
}

void Sound_FreeAll() {
    for (size_t i = 0; i < g_Resources.size(); ++i) FreeResource(i);
    g_Resources.clear();
    g_Resources.shrink_to_fit();
    g_Names.clear();
    g_Names.shrink_to_fit();
    // With the name cleared, a later Sound_Stop by that name reaches only the slot.
    g_MusicResourceName.clear();
}

void Sound_ReleaseAll() { Sound_FreeAll(); }

void Sound_PreloadAll() {
    // Only resources flagged preload; the others load on GetSampleId.
    for (CSoundResource* r : g_Resources)
        if (r != nullptr && r->preload) r->LoadSample();
}

int32_t Sound_Count() { return static_cast<int32_t>(g_Resources.size()); }

CSoundResource* Sound_Get(int32_t index) {
    if (index < 0 || index >= Sound_Count()) return nullptr;
    return g_Resources[static_cast<size_t>(index)];
}

bool Sound_Exists(int32_t index) { return Sound_Get(index) != nullptr; }

const char* Sound_GetName(int32_t index) {
    // Both a deleted sound and one whose SOND entry had no name text give "<undefined>".
    if (Sound_Get(index) == nullptr || g_Names[static_cast<size_t>(index)] == nullptr) return "<undefined>";
    return g_Names[static_cast<size_t>(index)];
}

int32_t Sound_FindByName(const char* name) {
    if (name == nullptr) return -1;
    // The first exact, case-sensitive match wins; deleted sounds are skipped.
    for (size_t i = 0; i < g_Resources.size(); ++i)
        if (g_Resources[i] != nullptr && g_Names[i] != nullptr && std::strcmp(g_Names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Sound_Add(const char* file, int32_t kind, bool preload) {
    // The entry is pushed before the load, so a missing file still leaves a new sound number
    // holding a cleared resource named after the file, while -1 is returned.
    g_Resources.push_back(nullptr);
    g_Names.push_back(LegacySoundCopy(file != nullptr ? file : ""));
    CSoundResource* r = new CSoundResource();
    g_Resources.back() = r;
    return LoadFromFile(r, file, kind, preload) ? Sound_Count() - 1 : -1;
}

bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Count()) return false;
    // Only an existing number can be replaced; a deleted one gets a fresh resource, and its name
    // is left as it was.
    CSoundResource*& slot = g_Resources[static_cast<size_t>(index)];
    if (slot != nullptr) {
        slot->Reset();
        delete slot;
    }
    slot = new CSoundResource();
    return LoadFromFile(slot, file, kind, preload);
}

bool Sound_Delete(int32_t index) {
    if (Sound_Get(index) == nullptr) return false;
    FreeResource(static_cast<size_t>(index));
    return true;
}

void Sound_Play(const char* fileName, int32_t slot, bool loop) {
    if (fileName == nullptr) fileName = "";
    // A music name is played by the music player and kept so Sound_Stop and Sound_IsPlaying can
    // match it; the slot is not used.
    if (EndsWith(fileName, ".mp3")) {
        g_MusicResourceName = fileName;
        SoundHardware::PlayMP3(fileName, loop);
        return;
    }
    if (EndsWith(fileName, ".mid") || EndsWith(fileName, ".midi")) {
        g_MusicResourceName = fileName;
        SoundHardware::PlayMIDI(fileName, loop);
        return;
    }
    // Any other name plays the slot's sample; an unknown slot does nothing.
    if (SoundSampleSlot* s = SlotAt(slot)) SoundHardware::Play(s->sample, loop);
}

void Sound_Stop(const char* fileName, int32_t slot) {
    // Only an exact match with the kept music name stops the music; any other name stops the
    // slot's sample.
    if (fileName != nullptr && !g_MusicResourceName.empty() && g_MusicResourceName == fileName) {
        SoundHardware::StopMusic();
        g_MusicResourceName.clear();
        return;
    }
    if (SoundSampleSlot* s = SlotAt(slot)) SoundHardware::Stop(s->sample);
}

bool Sound_IsPlaying(const char* fileName, int32_t slot) {
    // A match with the music name is answered by SoundHardware::PlayingMP3, not by the slot.
    if (fileName != nullptr && !g_MusicResourceName.empty() && g_MusicResourceName == fileName)
        return SoundHardware::PlayingMP3();
    const SoundSampleSlot* s = SlotAt(slot);
    return s != nullptr && SoundHardware::Playing(s->sample);
}

void Sound_StopAll() {
    // Every slot's sample, used or not, and then the music.
    for (SoundSampleSlot& s : SoundHardware_Slots()) SoundHardware::Stop(s.sample);
    SoundHardware::StopMusic();
}

const char* Sound_MusicResourceName() { return g_MusicResourceName.c_str(); }

void Sound_SetVolume(int32_t slot, int32_t timeMs, double volume) {
    SoundSampleSlot* s = SlotAt(slot);
    if (s == nullptr) return;
    // 30 frames per second when neither the header nor the room gives a speed.
    int32_t fps = 30;
    if (Header_State().header.hasGameSpeed) {
        // Mended: the header's game speed (a float of the file, any bits) was
        // converted with undefined behaviour beyond the int range or not a
        // number; it reads as INT32_MIN there, one millisecond per frame.
        fps = Real_TruncToInt32(Header_State().header.gameSpeed);
    } else {
        int32_t speed = 0;
        if (Room_GetCurrentSpeed(&speed)) fps = speed;
    }
    // Example: at 30 fps a frame is 1000 / 30 = 33 ms; a speed of 0 or below, or above 1000, gives
    // 1 ms per frame.
    const int32_t msPerFrame = fps > 0 ? std::max(1000 / fps, 1) : 1;
    // At least one frame: 1000 ms at 33 ms per frame gives 30 frames, and 0 ms gives 1.
    const int32_t frames = std::max(timeMs / msPerFrame, 1);
    if (s->kind == 1) {
        // A music slot steps the music volume toward the target; the slot's sample is not touched.
        SoundHardware::FadeMusic(static_cast<float>((volume - SoundHardware::MusicVolume()) / frames), frames);
        return;
    }
    SoundHardwareSample* sample = s->sample;
    if (sample == nullptr) return;
    // Example: from 1.0 to 0.4 over 30 frames steps by -0.02 per frame.
    sample->fadeStep = static_cast<float>((volume - sample->volume) / frames);
    sample->fadeFrames = frames;
}
