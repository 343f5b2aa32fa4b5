// The two passes over the game file's chunks: the first (Code_Load) reads
// the header and the code-related chunks during start-up; the chunk walk
// (LoadGameData) hands every chunk, in file order, to its reader.
#include <cstring>
#include <vector>

#include "engine/foundation/language.h"
#include "engine/foundation/console.h"
#include "engine/js/js_runtime.h"
#include "engine/room/room_setup.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/services/extension.h"
#include "engine/runner/code_load.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/game_file.h"
#include "engine/runner/gen8.h"
#include "engine/runner/options.h"
#include "engine/script/code.h"
#include "engine/sim/simulation.h"
#include "engine/instance/timeline.h"

namespace {

// Chunk ids are compared as written: the four bytes in file order.
constexpr uint32_t Id(const char (&s)[5]) {
    // The first character goes into the lowest byte, so "GEN8" packs as 'G' | 'E' << 8 | 'N' << 16
    // | '8' << 24.
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}

// These point into the game file image and are valid only while it lives; Code_Load fills them and
// UpdateCodeSource passes the CODE pair on.
const uint8_t* g_CodeChunk = nullptr;
uint32_t g_CodeLength = 0;
const uint8_t* g_VariChunk = nullptr;
uint32_t g_VariWords = 0;

struct ChunkView {
    uint32_t id;
    // A NUL-terminated copy of the id, used only in messages.
    char name[5];
    const uint8_t* data;
    uint32_t length;
};

// Walks the chunks of a valid container; false (after reporting) when a chunk
// runs past the end of the file.
template <typename Visit>
bool WalkChunks(const uint8_t* image, uint32_t size, Visit visit) {
    // The walk starts past the container's 8-byte header. pos is 64-bit so that pos + 8 and pos +
    // length cannot wrap around.
    uint64_t pos = 8;
    while (pos < size) {
        if (pos + 8 > size) {
            GameFile_ReportCorrupt("a chunk header is cut off at byte %llu", static_cast<unsigned long long>(pos));
            return false;
        }
        ChunkView c;
        c.id = GameFile_U32(image + pos);
        std::memcpy(c.name, image + pos, 4);
        c.name[4] = '\0';
        c.length = GameFile_U32(image + pos + 4);
        c.data = image + pos + 8;
        // The remaining bytes are found by subtraction, which cannot underflow since pos + 8 <=
        // size has been checked. For example, a chunk of 20 bytes at pos 80 in a 100-byte file has
        // only 12 bytes left and is reported.
        if (c.length > size - (pos + 8)) {
            GameFile_ReportCorrupt("chunk %s (%u bytes) runs past the end of the file", c.name, c.length);
            return false;
        }
        pos += 8ull + c.length;
        // An empty chunk is stepped over without being visited.
        if (c.length == 0) continue;
        // A visitor's false stops the walk at once.
        if (!visit(c)) return false;
    }
    return true;
}

// A snapshot of where code comes from; it is rebuilt at the end of Code_Load and before and after
// LoadGameData's walk, so code sees the current chunk pointers and header.
void UpdateCodeSource() {
    CodeSource s;
    const CompiledCodeDescriptor* d = GameFile_Descriptor();
    s.useCompiled = GameFile_UsesCompiledCode();
    s.functions = d->functions;
    s.functionCount = d->functionCount;
    s.image = GameFile_Image();
    s.imageSize = GameFile_Size();
    s.codeChunk = g_CodeChunk;
    s.codeLength = g_CodeLength;
    s.newLayout = Header_State().newCodeLayout;
    s.hasCode = GameFile_HasCode();
    s.debugImage = DebugSideFile_Get().image;
    s.debugImageSize = DebugSideFile_Get().size;
    s.debugInfo = DebugSideFile_Get().debugInfo;
    s.debugInfoLength = DebugSideFile_Get().debugInfoLength;
    Code_SetSource(s);
}

// The embedded images, then the particle shapes the game draws itself.
bool EMBI_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image) {
    // The particle shapes are bound even when the images fail; the result is the image load's.
    const bool ok = EmbeddedImage_Load(chunk, length, image);
    ParticleShapes_BindEmbedded();
    return ok;
}

}  // namespace

bool Code_Load(uint8_t* image, uint32_t size) {
    // Nothing decoded ahead from an earlier file outlives it.
    TextureDecoder_Reset();
    // The image is stored only when it differs from the one already held.
    if (image != GameFile_Image()) GameFile_SetImage(image, size);
    GameFile_ClearCorrupt();
    g_CodeChunk = nullptr;
    g_CodeLength = 0;
    if (!GameFile_IsValidContainer(image, size)) {
        // No chunk is read. A "FORM" file whose length disagrees with its
        // size was cut short or damaged: the load fails instead of running
        // a game without resources.
        if (image && size >= 8 && (std::memcmp(image, "FORM", 4) == 0 || std::memcmp(image, "MROF", 4) == 0) &&
            GameFile_U32(image + 4) != size - 8) {
            // For example, a 1000-byte file whose header says 990 bytes follow, instead of 992,
            // fails here.
            GameFile_ReportCorrupt("the container says %u bytes follow its header, the file has %u",
                                   GameFile_U32(image + 4), size - 8);
            return false;
        }
        return true;
    }
    // The first pass acts only on the header, CODE, STRG, VARI and TXTR chunks; every other id is
    // passed over.
    bool ok = WalkChunks(image, size, [&](const ChunkView& c) {
        switch (c.id) {
            case Id("GEN8"):
            case Id("GEN7"):
            case Id("GENL"):
                if (!Header_CodeLoad(c.data, c.length, image, size)) {
                    GameFile_ReportCorrupt("header chunk %s is too short or names no text", c.name);
                    return false;
                }
                return true;
            case Id("CODE"):
                DebugConsole->Output("Code_Load()\n");
                GameFile_MarkHasCode();
                g_CodeChunk = c.data;
                g_CodeLength = c.length;
                return true;
            case Id("STRG"): {
                DebugConsole->Output("ID_STRG\n");
                uint32_t count;
                // Each string takes a 4-byte offset after the count, so a 404-byte chunk can list
                // at most 100 strings.
                if (!GameFile_ChunkU32(c.data, c.length, 0, &count) || count > (c.length - 4) / 4) {
                    GameFile_ReportCorrupt("STRG chunk lists more strings than it holds");
                    return false;
                }
                GameFile_SetStringCount(count);
                GameFile_SetStringOffsets(c.data + 4);
                return true;
            }
            case Id("VARI"):
                DebugConsole->Output("VARI_Load()\n");
                VARI_Load(c.data, c.length, image);
                // VARI_Load reports damage through the corrupt flag; the chunk is kept only when
                // none was reported.
                if (GameFile_IsCorrupt()) return false;
                g_VariChunk = c.data;
                g_VariWords = c.length / 4;
                return true;
            case Id("TXTR"):
                // The pages decode on worker threads while the window opens
                // and the device starts; the chunk itself is read later.
                TXTR_DecodeAhead(c.data, c.length);
                return true;
            default: return true;
        }
    });
    // This runs even after a failed walk, so the code source holds whatever chunks were found.
    UpdateCodeSource();
    return ok;
}

bool LoadGameData() {
    DebugConsole->Output("LoadGameData()\n");
    DebugConsole->Output("initialise everything!\n");
    TimeLine_Init();
    Option_SetDefaults();
    Room_Init();
    Descriptor_BindNames();
    UpdateCodeSource();

    // If Code_Load marked the file corrupt, the walk is skipped and the result is false.
    bool result = !GameFile_IsCorrupt();
    uint8_t* image = GameFile_Image();
    const uint32_t size = GameFile_Size();
    if (result && GameFile_IsValidContainer(image, size)) {
        const bool walked = WalkChunks(image, size, [&](const ChunkView& c) {
            DebugConsole->Output("Process Chunk: %s   %d\n", c.name, static_cast<int>(c.length));
            ChunkReader reader = nullptr;
            bool checked = true;  // a reader's false fails the load
            switch (c.id) {
                case Id("GEN7"):
                case Id("GENL"):
                    // formValue is set before Header_Load reads the chunk.
                    Header_StateForLoad().formValue = 700;
                    reader = Header_Load;
                    break;
                case Id("GEN8"):
                    Header_StateForLoad().formValue = 800;
                    reader = Header_Load;
                    break;
                case Id("GLOB"): reader = GLOB_Load; break;
                case Id("FUNC"): reader = FUNC_Load; break;
                case Id("BGND"): reader = Background_Load; break;
                case Id("SOND"): reader = g_Options.newAudio ? Audio_Load : Sound_Init; break;
                case Id("CODE"): reader = CODE_PrepareBytecode; break;
                case Id("TPAG"): reader = TPAG_Load; break;
                case Id("LANG"): reader = LANG_Load; break;
                case Id("STRG"):
                case Id("VARI"):
                case Id("DAFL"):
                case Id("HELP"):
                case Id("RASP"):
                case Id("PSPS"):
                // These chunks are handled by Code_Load or not read at all, so they return with no
                // reader.
                case Id("STAT"): return true;
                case Id("PATH"): reader = PathResource_Load; break;
                case Id("EMBI"): reader = EMBI_Load; break;
                case Id("ROOM"): reader = Room_Load; break;
                case Id("KREN"): reader = KREN_Load; break;
                case Id("TGIN"): reader = TextureGroup_Load; break;
                case Id("TMLN"): reader = TMLN_Load; break;
                case Id("OPTN"):
                    // A flag layout of another version is skipped; the walk goes on.
                    reader = OPTN_Load;
                    checked = false;
                    break;
                case Id("EXTN"): reader = Extension_Load; break;
                case Id("AUDO"): reader = g_Options.newAudio ? Audio_WAVs : Wave_Init; break;
                case Id("AGRP"):
                    // Audio groups are ignored under the old audio system.
                    if (!g_Options.newAudio) return true;
                    reader = AudioGroup_Load;
                    break;
                case Id("SHDR"): reader = Shader_LoadChunk; break;
                case Id("TXTR"): reader = TXTR_Load; break;
                case Id("OBJT"): reader = Object_Load; break;
                case Id("FONT"): reader = Font_Load; break;
                case Id("SCPT"): reader = SCPT_Load; break;
                case Id("SPRT"): reader = Sprite_Load; break;
                default:
                    MainConsole->Output("unknown Chunk %s:%d\n", c.name, static_cast<int>(c.id));
                    // An unknown chunk fails the load, but the walk goes on so later chunks are
                    // still read.
                    result = false;
                    return true;
            }
            // A checked reader's false is reported and fails the load; either way the walk
            // continues.
            if (!reader(c.data, c.length, image) && checked) {
                GameFile_ReportCorrupt("chunk %s could not be read", c.name);
                result = false;
            }
            return true;
        });
        // The walk stopped on a cut-off or overlong chunk.
        if (!walked) result = false;
    }
    // The post-load step, the code source and the references are all bound even when the load has
    // failed.
    if (Header_State().objectModel) JS_Runtime_PostLoad();
    UpdateCodeSource();
    Descriptor_BindReferences();
    return result;
}
