/*
 * Keeps 3D models as lists of commands, each a kind and ten slots, mirroring the 3D primitive and
 * shape calls, and moves them to and from a line-based text form in files and buffers. Drawing
 * replays the commands through the 3D builder with a recorder installed. The geometry is captured
 * once per texture value, and later draws reuse that recording while its texture still matches,
 * recolouring it when the draw colour changes. Models live in a global table whose index is the
 * script handle, with freed slots nulled and reused; the builtins append commands, load, save and
 * draw by handle.
 */
#include "engine/draw/d3d_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/data/buffer.h"
#include "engine/data/file_parent_directory.h"
#include "engine/draw/d3d/primitive_3d.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_recorder.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/value_number.h"

namespace {

// The 3D builder hands each finished primitive of a recording draw here.
void RecordPrimitive(void* context, int32_t type, int32_t count, const NormalVertex* vertices) {
    // context is the GraphicsRecorder that Draw installed with D3DPrim_SetRecorder.
    static_cast<GraphicsRecorder*>(context)->AddPrimitive(type, count, vertices);
}

// Indexes are script handles; a null entry is a destroyed model whose slot Create reuses.
std::vector<D3DModel*> g_Models;

// Written as the first line of every saved model; LoadFromText accepts no other first line.
constexpr int32_t kModelVersion = 100;

// The page a texture value names and its GL texture (none for -1 or a value
// that names nothing).
int32_t PageOf(int64_t texture) {
    if (texture < 0) return -1;
    return Texture_ResolveArgument(texture);
}

// Cuts the next line: zero bytes, line feeds and carriage returns end lines;
// separators before a line are skipped.
bool ReadLine(const char*& p, const char* end, std::string& line) {
    while (p < end && (*p == '\0' || *p == '\n' || *p == '\r')) ++p;
    // Because runs of separators are skipped, blank lines never count toward the command count,
    // and the zero bytes SaveToBuffer writes between lines read as line ends.
    if (p >= end) return false;
    const char* start = p;
    while (p < end && *p != '\0' && *p != '\n' && *p != '\r') ++p;
    line.assign(start, p);
    return true;
}

// A recording is still good while the texture value names the texture it
// was recorded with: a page id or an entry whose page still holds that
// texture, or, recorded without one, still none. A page freed under an
// entry reference, or freed and made again, records afresh, so a replay
// never binds a texture that is gone.
bool StillGood(const GraphicsRecorder* r, int64_t texture) {
    const int32_t page = PageOf(texture);
    const GLTexture* now = page >= 0 ? TexturePage_GetTexture(page) : nullptr;
    if (now != r->texture) return false;
    // Comparing the serial as well as the pointer tells apart a new texture that sits at the old
    // one's address.
    return now == nullptr || now->serial == r->textureSerial;
}

// A command of kind from ten slot values; integer slots read as integers.
// Mended: an integer slot beyond the int range or not a number (model text is
// anyone's to edit, and the writer itself writes the largest int as
// 2147483648) was converted with undefined behaviour; one above the range now
// holds INT32_MAX, one below it or not a number INT32_MIN.
ModelCommand CommandOf(int32_t kind, const float values[10]) {
    ModelCommand c;
    c.kind = kind;
    for (int i = 0; i < 10; ++i) {
        if (ModelCommand_SlotIsInteger(kind, i))
            c.slots[i].i = Real_SaturateToInt32(values[i]);
        else
            c.slots[i].f = values[i];
    }
    return c;
}

}  // namespace

// The integer slots are the colour of the coloured vertex kinds, the closed flag and step count of
// cylinder and cone, and the step count of the ellipsoid; every other slot is a float. They are
// the slots Draw reads through .i.
bool ModelCommand_SlotIsInteger(int32_t kind, int32_t slot) {
    switch (kind) {
        case 3: return slot == 3;
        case 5: return slot == 5;
        case 7: return slot == 6;
        case 9: return slot == 8;
        case 11:
        case 12: return slot == 8 || slot == 9;
        case 13: return slot == 8;
        default: return false;
    }
}

// Clear also deletes the recordings the model owns.
D3DModel::~D3DModel() { Clear(); }

// New commands are appended at the end; integer slots go through CommandOf.
void D3DModel::AddCommand(int32_t kind, const float values[10]) { commands_.push_back(CommandOf(kind, values)); }

void D3DModel::Clear() {
    commands_.clear();
    // The model owns its recordings, so they are deleted here and not only dropped.
    for (GraphicsRecorder* r : recordings_) delete r;
    recordings_.clear();
}

bool D3DModel::LoadFromText(const char* text, int64_t length) {
    // Clear runs first, so any failure below leaves an empty model.
    Clear();
    if (text == nullptr || length <= 0) return false;
    const char* p = text;
    const char* end = text + length;
    std::string line;
    // The first line must be exactly the version text.
    if (!ReadLine(p, end, line) || line != "100") return false;
    long count = 0;
    // A missing count line leaves count 0, so a text holding only the version loads as an empty
    // model.
    if (ReadLine(p, end, line)) count = std::strtol(line.c_str(), nullptr, 10);
    if (count < 0) return false;
    // Every line holds at least 22 bytes, so a count the text cannot hold is
    // refused before anything is reserved.
    if (count > length / 2) return false;
    // Commands gather in a local vector and replace commands_ only at the end, so a text that
    // fails partway loads nothing.
    std::vector<ModelCommand> read;
    read.reserve(static_cast<size_t>(count));
    for (long n = 0; n < count; ++n) {
        if (!ReadLine(p, end, line)) return false;
        int kind = 0;
        float v[10];
        // A line needs the kind and all ten values, and any text after them is ignored; kinds
        // outside 0..15 are refused.
        if (std::sscanf(line.c_str(), "%d %f %f %f %f %f %f %f %f %f %f", &kind, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7], &v[8], &v[9]) != 11 ||
            kind < 0 || kind > 15)
            return false;
        read.push_back(CommandOf(kind, v));
    }
    // Lines beyond the count mean the count is wrong.
    if (ReadLine(p, end, line)) return false;
    commands_ = std::move(read);
    return true;
}

bool D3DModel::LoadFromFile(const char* path) {
    Clear();
    int32_t size = 0;
    char* bytes = LoadSave_ReadWholeFile(path, &size);
    if (bytes == nullptr) return false;
    const bool ok = LoadFromText(bytes, size);
    // The file bytes are freed whatever the parse result.
    MemoryManager::Free(bytes);
    return ok;
}

bool D3DModel::LoadFromBuffer(int32_t buffer) {
    Clear();
    Buffer_Standard* b = Buffer_Get(buffer);
    if (b == nullptr || b->data == nullptr) return false;
    // usedSize bytes are parsed, so text written by SaveToBuffer reads back with its zero bytes as
    // line breaks.
    return LoadFromText(reinterpret_cast<const char*>(b->data), b->usedSize);
}

// fileForm pads each value to width 10 for files; buffers get the unpadded form. Every line, the
// two header lines included, ends with a newline.
std::string D3DModel::SaveToText(bool fileForm) const {
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "%d\n%d\n", kModelVersion, static_cast<int>(commands_.size()));
    out += line;
    for (const ModelCommand& c : commands_) {
        int n = std::snprintf(line, sizeof line, "%d", c.kind);
        out.append(line, static_cast<size_t>(n));
        for (int i = 0; i < 10; ++i) {
            // Integer slots are printed through float, so they show four decimals like the rest,
            // and large values round to the nearest float; 16777217 prints as 16777216.0000.
            const double v = ModelCommand_SlotIsInteger(c.kind, i) ? static_cast<double>(static_cast<float>(c.slots[i].i))
                                                                   : static_cast<double>(c.slots[i].f);
            n = std::snprintf(line, sizeof line, fileForm ? " %10.4f" : " %.4f", v);
            out.append(line, static_cast<size_t>(n));
        }
        out += '\n';
    }
    return out;
}

bool D3DModel::SaveToFile(const char* path) const {
    FILE* f = std::fopen(path, "w");
    if (f == nullptr) return false;
    const std::string text = SaveToText(true);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // A failed close counts as a failure, so data lost while the stream is flushed on close is
    // reported.
    return std::fclose(f) == 0 && ok;
}

bool D3DModel::SaveToBuffer(int32_t buffer) const {
    Buffer_Standard* b = Buffer_Get(buffer);
    if (b == nullptr) return false;
    const std::string text = SaveToText(false);
    // Each line is written as a text of its own (a zero byte after it).
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        const std::string line = text.substr(start, nl - start + 1);
        b->WriteString(line.c_str());
        start = nl + 1;
    }
    b->Seek(0, 0);
    return true;
}

void D3DModel::Draw(int64_t texture, float x, float y, float z) {
    const uint32_t drawColour = Draw_GetColour();
    // Recordings are matched on the exact texture value given, not on the page it resolves to.
    for (size_t i = 0; i < recordings_.size(); ++i) {
        GraphicsRecorder* r = recordings_[i];
        if (r->textureKey != texture) continue;
        const bool good = StillGood(r, texture);
        if (good) {
            // Recordings keep the draw colour with bit 0 cleared, as the builder does, so only a
            // real change of colour calls Recolour.
            if (r->colour != (drawColour & ~1u)) r->Recolour(drawColour);
            r->Draw(x, y, z);
            return;
        }
        // A stale recording is deleted and removed, and the loop stops so that a fresh recording
        // replaces it below.
        delete r;
        recordings_.erase(recordings_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // The new recording keeps the texture value, the GL texture and its serial for StillGood, and
    // the colour it was made with.
    auto* r = new GraphicsRecorder();
    const int32_t page = PageOf(texture);
    r->textureKey = texture;
    r->texture = page >= 0 ? TexturePage_GetTexture(page) : nullptr;
    r->textureSerial = r->texture != nullptr ? r->texture->serial : 0;
    r->colour = drawColour & ~1u;
    recordings_.push_back(r);
    // A texture value that names nothing draws untextured.
    const int64_t t = page >= 0 ? texture : -1;
    // While the recorder is installed every submitted piece goes into r instead of the batch. It
    // is removed after the replay so later drawing reaches the batch again.
    D3DPrim_SetRecorder(RecordPrimitive, r);
    for (const ModelCommand& c : commands_) {
        const auto* s = c.slots;
        switch (c.kind) {
            // The type slot is a float rounded to the nearest integer; 3.6 becomes 4.
            case 0: D3DPrim_Begin(static_cast<int32_t>(std::lround(s[0].f)), t); break;
            case 1: D3DPrim_End(); break;
            case 2: D3DPrim_Vertex(s[0].f, s[1].f, s[2].f); break;
            case 3: D3DPrim_VertexColour(static_cast<uint32_t>(s[3].i), s[0].f, s[1].f, s[2].f, s[4].f); break;
            case 4: D3DPrim_VertexTexture(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f); break;
            case 5:
                D3DPrim_VertexTextureColour(static_cast<uint32_t>(s[5].i), s[0].f, s[1].f, s[2].f, s[3].f, s[4].f,
                                            s[6].f);
                break;
            case 6: D3DPrim_VertexNormal(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f); break;
            case 7:
                D3DPrim_VertexNormalColour(static_cast<uint32_t>(s[6].i), s[0].f, s[1].f, s[2].f, s[3].f, s[4].f,
                                           s[5].f, s[7].f);
                break;
            case 8: D3DPrim_VertexNormalTexture(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, s[6].f, s[7].f); break;
            case 9:
                D3DPrim_VertexNormalTextureColour(static_cast<uint32_t>(s[8].i), s[0].f, s[1].f, s[2].f, s[3].f,
                                                  s[4].f, s[5].f, s[6].f, s[7].f, s[9].f);
                break;
            case 10: D3D_DrawBlock(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f); break;
            case 11:
                D3D_DrawCylinder(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f, s[8].i != 0,
                                 s[9].i);
                break;
            case 12:
                D3D_DrawCone(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f, s[8].i != 0, s[9].i);
                break;
            case 13: D3D_DrawEllipsoid(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f, s[8].i); break;
            case 14: D3D_DrawWall(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f); break;
            case 15: D3D_DrawFloor(s[0].f, s[1].f, s[2].f, s[3].f, s[4].f, s[5].f, t, s[6].f, s[7].f); break;
            default: break;
        }
    }
    D3DPrim_SetRecorder(nullptr, nullptr);
    // The first draw of a new recording happens here, once it has been filled.
    r->Draw(x, y, z);
}

// Reuses the lowest null slot before growing the table; with models 0, 1 and 2 and model 1
// destroyed, the next create returns 1.
int32_t D3DModel_Create() {
    for (size_t i = 0; i < g_Models.size(); ++i) {
        if (g_Models[i] == nullptr) {
            g_Models[i] = new D3DModel();
            return static_cast<int32_t>(i);
        }
    }
    g_Models.push_back(new D3DModel());
    return static_cast<int32_t>(g_Models.size() - 1);
}

D3DModel* D3DModel_Get(int32_t index) {
    // Out-of-range indexes give null, as destroyed slots do.
    if (index < 0 || static_cast<size_t>(index) >= g_Models.size()) return nullptr;
    return g_Models[static_cast<size_t>(index)];
}

void D3DModel_Destroy(int32_t index) {
    D3DModel* m = D3DModel_Get(index);
    if (m == nullptr) return;
    delete m;
    // The slot is nulled, not erased, so other handles keep their indexes.
    g_Models[static_cast<size_t>(index)] = nullptr;
}

void D3DModel_FreeAll() {
    for (D3DModel* m : g_Models) delete m;
    g_Models.clear();
    // shrink_to_fit also releases the table's storage.
    g_Models.shrink_to_fit();
}

namespace {

// Adds a command of kind from the arguments after the index; integer slots
// read as integers.
void AddFromArgs(ScriptValue* args, int32_t kind, int32_t count) {
    // Argument 0 is the model index; an unknown index adds nothing.
    D3DModel* m = D3DModel_Get(DVGI32(args, 0));
    if (m == nullptr) return;
    // Slots beyond count stay 0.
    float v[10] = {};
    for (int32_t i = 0; i < count; ++i)
        v[i] = ModelCommand_SlotIsInteger(kind, i) ? static_cast<float>(DVGI32(args, i + 1)) : DVGF(args, i + 1);
    m->AddCommand(kind, v);
}

// The handle is returned as a real.
BUILTIN_FUNCTION(F_ModelCreate) { result.setReal(D3DModel_Create()); }
BUILTIN_FUNCTION(F_ModelDestroy) { D3DModel_Destroy(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_ModelClear) {
    if (D3DModel* m = D3DModel_Get(DVGI32(args, 0))) m->Clear();
}
BUILTIN_FUNCTION(F_ModelLoad) {
    D3DModel* m = D3DModel_Get(DVGI32(args, 0));
    const char* name = DVGS(args, 1);
    char path[1024];
    path[0] = '\0';
    // The save area is searched first, then the bundle. When neither holds the file, the console
    // is told and 0 is returned.
    if (name != nullptr && LoadSave_SaveFileExists(name))
        LoadSave_SaveAreaPath(path, sizeof path, name);
    else if (name != nullptr && LoadSave_BundleFileExists(name))
        LoadSave_BundlePath(path, sizeof path, name);
    if (path[0] == '\0') {
        MainConsole->Output("d3d_model_load - unable to find file %s\n", name ? name : "");
        result.setReal(0.0);
        return;
    }
    // 1 is returned once a file is found, whether or not the model index exists or the load
    // succeeds.
    result.setReal(1.0);
    if (m != nullptr) m->LoadFromFile(path);
}
BUILTIN_FUNCTION(F_ModelSave) {
    D3DModel* m = D3DModel_Get(DVGI32(args, 0));
    if (m == nullptr) return;
    char path[1024];
    // A nonzero return from LoadSave_SaveAreaPath stops the save; otherwise the parent directory
    // is made before the file is written.
    if (LoadSave_SaveAreaPath(path, sizeof path, DVGS(args, 1)) != 0) return;
    File_EnsureParentDirectory(path);
    m->SaveToFile(path);
}
BUILTIN_FUNCTION(F_ModelLoadBuffer) {
    // A console line is written on every call.
    MainConsole->Output("Calling d3d_model_load_buffer");
    if (D3DModel* m = D3DModel_Get(DVGI32(args, 0))) m->LoadFromBuffer(DVGI32(args, 1));
}
BUILTIN_FUNCTION(F_ModelSaveBuffer) {
    if (D3DModel* m = D3DModel_Get(DVGI32(args, 0))) m->SaveToBuffer(DVGI32(args, 1));
}
BUILTIN_FUNCTION(F_ModelDraw) {
    // The texture is the last argument, after x, y and z.
    if (D3DModel* m = D3DModel_Get(DVGI32(args, 0)))
        m->Draw(DVGPtrOrInt(args, 4), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
// Each builtin passes its command kind and how many values follow the model index; the registered
// counts are one higher because of that index.
BUILTIN_FUNCTION(F_ModelPrimitiveBegin) { AddFromArgs(args, 0, 1); }
BUILTIN_FUNCTION(F_ModelPrimitiveEnd) { AddFromArgs(args, 1, 0); }
BUILTIN_FUNCTION(F_ModelVertex) { AddFromArgs(args, 2, 3); }
BUILTIN_FUNCTION(F_ModelVertexColour) { AddFromArgs(args, 3, 5); }
BUILTIN_FUNCTION(F_ModelVertexTexture) { AddFromArgs(args, 4, 5); }
BUILTIN_FUNCTION(F_ModelVertexTextureColour) { AddFromArgs(args, 5, 7); }
BUILTIN_FUNCTION(F_ModelVertexNormal) { AddFromArgs(args, 6, 6); }
BUILTIN_FUNCTION(F_ModelVertexNormalColour) { AddFromArgs(args, 7, 8); }
BUILTIN_FUNCTION(F_ModelVertexNormalTexture) { AddFromArgs(args, 8, 8); }
BUILTIN_FUNCTION(F_ModelVertexNormalTextureColour) { AddFromArgs(args, 9, 10); }
BUILTIN_FUNCTION(F_ModelBlock) { AddFromArgs(args, 10, 8); }
BUILTIN_FUNCTION(F_ModelCylinder) { AddFromArgs(args, 11, 10); }
BUILTIN_FUNCTION(F_ModelCone) { AddFromArgs(args, 12, 10); }
BUILTIN_FUNCTION(F_ModelEllipsoid) { AddFromArgs(args, 13, 9); }
BUILTIN_FUNCTION(F_ModelWall) { AddFromArgs(args, 14, 8); }
BUILTIN_FUNCTION(F_ModelFloor) { AddFromArgs(args, 15, 8); }

}  // namespace

// Both spellings of colour map to the same function.
void ModelBuiltins_Register() {
    Function_Register("d3d_model_create", F_ModelCreate, 0);
    Function_Register("d3d_model_destroy", F_ModelDestroy, 1);
    Function_Register("d3d_model_clear", F_ModelClear, 1);
    Function_Register("d3d_model_load", F_ModelLoad, 2);
    Function_Register("d3d_model_save", F_ModelSave, 2);
    Function_Register("d3d_model_load_buffer", F_ModelLoadBuffer, 2);
    Function_Register("d3d_model_save_buffer", F_ModelSaveBuffer, 2);
    Function_Register("d3d_model_draw", F_ModelDraw, 5);
    Function_Register("d3d_model_primitive_begin", F_ModelPrimitiveBegin, 2);
    Function_Register("d3d_model_primitive_end", F_ModelPrimitiveEnd, 1);
    Function_Register("d3d_model_vertex", F_ModelVertex, 4);
    Function_Register("d3d_model_vertex_color", F_ModelVertexColour, 6);
    Function_Register("d3d_model_vertex_colour", F_ModelVertexColour, 6);
    Function_Register("d3d_model_vertex_texture", F_ModelVertexTexture, 6);
    Function_Register("d3d_model_vertex_texture_color", F_ModelVertexTextureColour, 8);
    Function_Register("d3d_model_vertex_texture_colour", F_ModelVertexTextureColour, 8);
    Function_Register("d3d_model_vertex_normal", F_ModelVertexNormal, 7);
    Function_Register("d3d_model_vertex_normal_color", F_ModelVertexNormalColour, 9);
    Function_Register("d3d_model_vertex_normal_colour", F_ModelVertexNormalColour, 9);
    Function_Register("d3d_model_vertex_normal_texture", F_ModelVertexNormalTexture, 9);
    Function_Register("d3d_model_vertex_normal_texture_color", F_ModelVertexNormalTextureColour, 11);
    Function_Register("d3d_model_vertex_normal_texture_colour", F_ModelVertexNormalTextureColour, 11);
    Function_Register("d3d_model_block", F_ModelBlock, 9);
    Function_Register("d3d_model_cylinder", F_ModelCylinder, 11);
    Function_Register("d3d_model_cone", F_ModelCone, 11);
    Function_Register("d3d_model_ellipsoid", F_ModelEllipsoid, 10);
    Function_Register("d3d_model_wall", F_ModelWall, 9);
    Function_Register("d3d_model_floor", F_ModelFloor, 9);
}
