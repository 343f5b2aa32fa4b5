// The package list: the EXTN chunk reader, preparation (binding every
// function), the initialisation and finalisation runs and calls by id.
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/foundation/random.h"
#include "engine/instance/instance.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"
#include "engine/services/extension.h"
#include "engine/services/external_call.h"

namespace {

std::vector<std::unique_ptr<CExtensionPackage>> g_Packages;

// What preparation bound to each id.
struct Binding {
    int32_t native;  // External_Define's number, -1 when binding failed
};
// Mended: the id tables were arrays as long as the largest id in the file,
// so one huge id made a huge allocation; ids now key a map of the functions
// that exist.
std::unordered_map<int32_t, Binding> g_Bindings;

// ---- The chunk ------------------------------------------------------------

// Reads records that must lie whole inside the chunk; texts anywhere in the
// image. Every failure leaves `ok` false.
class ChunkRecords {
public:
    ChunkRecords(const uint8_t* chunk, uint32_t length)
        : start_(static_cast<uint64_t>(chunk - GameFile_Image())), end_(start_ + length) {}

    // The record of `size` bytes at an image offset, or null (and not ok).
    const uint8_t* Record(uint32_t offset, uint64_t size) {
        if (offset < start_ || offset > end_ || size > end_ - offset) {
            ok = false;
            return nullptr;
        }
        return GameFile_Image() + offset;
    }
    // The text at a string offset; false for 0 (no text) and for a text that
    // does not end inside the image (then not ok).
    bool Text(uint32_t offset, std::string* out) {
        if (offset == 0) return false;
        const char* text = GameFile_String(offset);
        if (text == nullptr) {
            ok = false;
            return false;
        }
        *out = text;
        return true;
    }
    // A list of `count` u32 offsets after `fixed` bytes of a record; the
    // count is only trusted when the whole list fits.
    const uint8_t* RecordWithList(uint32_t offset, uint64_t fixed, uint32_t countAt, uint32_t* count) {
        const uint8_t* head = Record(offset, fixed);
        if (head == nullptr) return nullptr;
        *count = GameFile_U32(head + countAt);
        return Record(offset, fixed + 4ull * *count);
    }

    bool ok = true;

private:
    uint64_t start_, end_;
};

void ReadFunction(ChunkRecords& in, uint32_t offset, CExtensionFunction* f) {
    const uint8_t* r = in.Record(offset, 24);
    if (r == nullptr) return;
    in.Text(GameFile_U32(r), &f->name);
    f->id = GameFile_I32(r + 4);
    f->kind = GameFile_I32(r + 8);
    f->returnType = GameFile_I32(r + 12);
    f->hasExternalName = in.Text(GameFile_U32(r + 16), &f->externalName);
    f->argumentCount = GameFile_I32(r + 20);
    // Only the first 16 types are kept; the count stays as the file gives it.
    const int32_t stored = f->argumentCount < 0 ? 0
                           : f->argumentCount > kExtensionMaxArgumentTypes ? kExtensionMaxArgumentTypes
                                                                           : f->argumentCount;
    const uint8_t* types = in.Record(offset, 24 + 4ull * static_cast<uint64_t>(stored));
    if (types == nullptr) return;
    for (int32_t i = 0; i < stored; ++i) f->argumentTypes[i] = GameFile_I32(types + 24 + 4 * i);
}

void ReadFile(ChunkRecords& in, uint32_t offset, CExtensionFile* file) {
    uint32_t count = 0;
    const uint8_t* r = in.RecordWithList(offset, 20, 16, &count);
    if (r == nullptr) return;
    file->hasFileName = in.Text(GameFile_U32(r), &file->fileName);
    in.Text(GameFile_U32(r + 4), &file->finalFunction);
    in.Text(GameFile_U32(r + 8), &file->initFunction);
    file->kind = GameFile_I32(r + 12);
    file->functions.reserve(count);
    for (uint32_t k = 0; k < count && in.ok; ++k) {
        const uint32_t at = GameFile_U32(r + 20 + 4ull * k);
        // A function slot of offset 0 has no record: nothing of it is kept.
        if (at == 0) continue;
        file->functions.emplace_back();
        ReadFunction(in, at, &file->functions.back());
    }
}

std::unique_ptr<CExtensionPackage> ReadPackage(ChunkRecords& in, uint32_t offset) {
    auto package = std::make_unique<CExtensionPackage>();
    // A package starts with a made-up name, which draws from the shared
    // random generator, until its record names it.
    package->name = "temp" + std::to_string(Random_Int(999));
    uint32_t count = 0;
    const uint8_t* r = in.RecordWithList(offset, 16, 12, &count);
    if (r == nullptr) return package;
    package->name.clear();
    package->hasName = in.Text(GameFile_U32(r), &package->name);
    in.Text(GameFile_U32(r + 4), &package->secondText);
    in.Text(GameFile_U32(r + 8), &package->thirdText);
    package->files.resize(count);
    for (uint32_t j = 0; j < count && in.ok; ++j) {
        const uint32_t at = GameFile_U32(r + 16 + 4ull * j);
        if (at != 0) ReadFile(in, at, &package->files[j]);
    }
    return package;
}

// ---- Runs -----------------------------------------------------------------

const Binding* BindingOf(int32_t id) {
    const auto it = g_Bindings.find(id);
    return it != g_Bindings.end() ? &it->second : nullptr;
}

// Runs a script as a file's function, on a temporary instance that is no
// part of any room; false after reporting the script's error.
bool RunScript(int32_t script) {
    CInstance* temporary = new CInstance(0, 0, false, 0, 0);
    ScriptValue result = ScriptValue::Undefined();
    const bool happenedBefore = Error_State().happened;
    Error_SetHappened(false);
    Script_Execute(script, temporary, temporary, 0, &result, nullptr);
    const bool failed = Error_State().happened;
    Error_SetHappened(failed || happenedBefore);
    ScriptValue_Free(&result);
    delete temporary;
    if (!failed) return true;
    const RefString* text = Error_State().lastText;
    Error_Show(text != nullptr && text->text != nullptr ? text->text : "", true);
    return false;
}

bool RunFileFunctions(bool init) {
    for (const std::unique_ptr<CExtensionPackage>& package : g_Packages) {
        if (!package) continue;
        for (const CExtensionFile& file : package->files) {
            const std::string& name = init ? file.initFunction : file.finalFunction;
            if (name.empty()) continue;
            const int32_t script = Script_Find(name.c_str());
            if (script >= 0) {
                if (!RunScript(script)) return false;
                continue;
            }
            const CExtensionFunction* function = package->FindFunction(name.c_str());
            if (function == nullptr) {
                // Mended: the message was formatted into a fixed buffer; a long
                // name from the game data is now reported whole.
                const std::string message =
                    std::string(init ? "Could not locate initialization function " : "Could not locate finalization function ") +
                    name;
                Error_Show(message.c_str(), true);
                return false;
            }
            if (const Binding* b = BindingOf(function->id)) {
                ScriptValue result = ScriptValue::Undefined();
                External_Call(b->native, 0, nullptr, &result);
                ScriptValue_Free(&result);
            }
        }
    }
    return true;
}

}  // namespace

const CExtensionFunction* CExtensionPackage::FindFunction(const char* functionName) const {
    if (functionName == nullptr) return nullptr;
    for (const CExtensionFile& file : files)
        for (const CExtensionFunction& f : file.functions)
            if (f.name == functionName) return &f;
    return nullptr;
}

bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    Extension_FreeAll();
    uint32_t count = 0;
    if (!GameFile_ChunkListCount(chunk, length, &count)) return false;
    ChunkRecords in(chunk, length);
    g_Packages.resize(count);
    for (uint32_t i = 0; i < count && in.ok; ++i) {
        const uint32_t offset = GameFile_U32(chunk + 4 + 4ull * i);
        if (offset != 0) g_Packages[i] = ReadPackage(in, offset);
    }
    if (!in.ok) {
        // Nothing of a malformed chunk stays.
        Extension_FreeAll();
        return false;
    }
    return true;
}

bool Extension_Prepare() {
    for (std::unique_ptr<CExtensionPackage>& package : g_Packages)
        if (package && package->hasName && package->name == kReservedExtensionPackage) package.reset();
    // Packages of the chunk carry no constants, so there are none to register.
    g_Bindings.clear();
    for (const std::unique_ptr<CExtensionPackage>& package : g_Packages) {
        if (!package) continue;
        for (const CExtensionFile& file : package->files) {
            for (const CExtensionFunction& f : file.functions) {
                if (f.id < 0) continue;
                int32_t kinds[kExtensionMaxArgumentTypes];
                for (int32_t i = 0; i < kExtensionMaxArgumentTypes; ++i) kinds[i] = f.argumentTypes[i] == 1 ? 1 : 0;
                const int32_t resultKind = f.returnType == 1 ? 1 : 0;
                const int32_t callType = f.kind == 12 ? 0 : 1;
                int32_t native = -1;
                if (file.hasFileName && f.hasExternalName)
                    native = External_Define(file.fileName.c_str(), f.externalName.c_str(), callType, f.argumentCount,
                                             kinds, resultKind);
                g_Bindings[f.id] = Binding{native};
            }
        }
    }
    return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(true); }

bool Extension_RunFinalFunctions() { return RunFileFunctions(false); }

bool Extension_CallById(int32_t id, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result) {
    const Binding* b = BindingOf(id);
    if (b == nullptr) return false;
    External_Call(b->native, argumentCount, arguments, result);
    return true;
}

int32_t Extension_FindFunction(const char* name) {
    if (name == nullptr) return -1;
    int32_t found = -1;
    for (const std::unique_ptr<CExtensionPackage>& package : g_Packages) {
        if (!package) continue;
        const CExtensionFunction* f = package->FindFunction(name);
        if (f == nullptr) continue;
        if (f->id >= 0) return f->id;
        found = f->id;
    }
    return found;
}

int32_t Extension_GetArgCount(int32_t id) {
    int32_t count = -100;
    // The last function of the id in list order is the one calls reach.
    for (const std::unique_ptr<CExtensionPackage>& package : g_Packages) {
        if (!package) continue;
        for (const CExtensionFile& file : package->files)
            for (const CExtensionFunction& f : file.functions)
                if (f.id == id) count = f.argumentCount;
    }
    return id < 0 ? -100 : count;
}

int32_t Extension_PackageCount() { return static_cast<int32_t>(g_Packages.size()); }

const CExtensionPackage* Extension_Package(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Packages.size())) return nullptr;
    return g_Packages[static_cast<size_t>(index)].get();
}

void Extension_FreeAll() {
    g_Packages.clear();
    g_Packages.shrink_to_fit();
    g_Bindings.clear();
}
