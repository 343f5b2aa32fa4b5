/*
 * Queues buffer saves and loads and runs them as asynchronous requests on the HTTP request
 * machinery. A save copies its buffer range into a file record at once, while a load raises the
 * target buffer's reference count and records where the bytes go. Outside a group each call starts
 * its own request on the "default" group; between BufferAsync_GroupBegin and BufferAsync_GroupEnd
 * the records pile up in one pending list and start together under the group's name. The request's
 * step callback does all the file work in one pass, and its completion callback releases the load
 * references and reports id, status and error in a ds_map.
 */
#include "engine/builtins/buffer_async.h"

#include <cstring>

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/file_whitelist.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"

namespace {

// One file of a pending or running request; records form a singly linked list, newest first.
struct AsyncFile {
    AsyncFile* next;
    // A load's target buffer; NewFile sets -1, which save records keep.
    int32_t buffer;  // loads
    char* name;
    uint8_t* data;  // saves: the bytes taken when the save was asked for
    // For saves the length of the copied range; for loads the size handed to the buffer copy,
    // unclamped.
    int32_t size;
    int32_t offset;
};

// Frees each record of the list with its name and copied bytes.
void FreeFiles(AsyncFile* f) {
    while (f != nullptr) {
        AsyncFile* next = f->next;
        MM_FREE(f->name);
        MM_FREE(f->data);
        MM_FREE(f);
        f = next;
    }
}

// Pending records not yet handed to a request; at most one list is non-empty, because
// BufferAsync_Save and BufferAsync_Load refuse to add to one while the other holds records.
AsyncFile* g_SaveList = nullptr;
AsyncFile* g_LoadList = nullptr;
// Set between BufferAsync_GroupBegin and BufferAsync_GroupEnd; while set, saves and loads only
// queue.
char* g_GroupName = nullptr;

// Values set by BufferAsync_GroupOption; only accountIndex is reset by BufferAsync_GroupEnd, the
// others persist until BufferAsync_Reset.
struct GroupOptions {
    char* subtitle = nullptr;
    char* slotTitle = nullptr;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
    int32_t outOfSpaceMessage = 0;
    int32_t accountIndex = -1;
};
GroupOptions g_Options;

// A null text is stored as an empty owned copy, replacing the previous one.
void SetOptionText(char** slot, const char* text) {
    MM_FREE(*slot);
    *slot = String_Duplicate(text != nullptr ? text : "");
}

// The path of a file of a group: "<group>/<name>".
bool GroupPath(char* out, size_t outSize, const char* group, const char* name) {
    // Needs g + 1 + n + 1 bytes: group "default" (7) and name "a.sav" (5) need 14, giving
    // "default/a.sav".
    const size_t g = std::strlen(group);
    const size_t n = std::strlen(name);
    if (g + 1 + n + 1 > outSize) return false;
    std::memcpy(out, group, g);
    out[g] = '/';
    std::memcpy(out + g + 1, name, n + 1);
    return true;
}

// Takes ownership of the file list and keeps its own copy of the group name; both are freed by the
// destructor.
class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncFile* files_, const char* group_, bool save_, bool inGroup_)
        : HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, true),
          files(files_),
          group(String_Duplicate(group_)),
          save(save_),
          inGroup(inGroup_) {
        // Work runs as the step callback, Complete once the state is Finished.
        stepCallback = Work;
    }
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override {
        FreeFiles(files);
        MM_FREE(group);
    }

    AsyncFile* files;
    char* group;
    bool save;
    // Starts at 1 and drops to 0 on any file that fails; the other files are still processed.
    int32_t saveStatus = 1;
    int32_t error = 0;
    bool inGroup;
    bool worked = false;

private:
    // All of the file work, once, in the sweep that first sees the request.
    static void Work(HTTP_REQ_CONTEXT* record) {
        auto* r = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
        // The flag keeps a later sweep from writing or reading the files a second time.
        if (r->worked) return;
        r->worked = true;
        char path[2048];
        for (AsyncFile* f = r->files; f != nullptr; f = f->next) {
            if (!GroupPath(path, sizeof path, r->group, f->name)) {
                r->saveStatus = 0;
                continue;
            }
            if (r->save) {
                if (!LoadSave_WriteSaveFile(path, f->data, f->size)) r->saveStatus = 0;
                continue;
            }
            int32_t length = 0;
            char* bytes = LoadSave_ReadSaveFile(path, &length);
            // A load tries the group path in the save area, then in the bundle, then the bare name
            // in the save area and then in the bundle.
            if (bytes == nullptr) bytes = LoadSave_ReadBundleFile(path, &length);
            if (bytes == nullptr) bytes = LoadSave_ReadSaveFile(f->name, &length);
            if (bytes == nullptr) bytes = LoadSave_ReadBundleFile(f->name, &length);
            if (bytes == nullptr) {
                r->saveStatus = 0;
                continue;
            }
            // A buffer deleted meanwhile is skipped silently; a Grow buffer may be enlarged to fit
            // the bytes.
            if (Buffer_Standard* b = Buffer_Get(f->buffer)) {
                b->CopyFromMemory(reinterpret_cast<const uint8_t*>(bytes), length, 0, f->size, f->offset,
                                  b->kind == BufferKind::Grow, false, false);
            }
            MM_FREE(bytes);
        }
        r->state = AsyncState::Finished;
    }

    static int32_t Complete(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
        auto* r = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
        // Each load raised its buffer's reference count in BufferAsync_Load; this lowers it again,
        // skipping indices out of range or buffers already gone and clamping the count at zero.
        if (!r->save) {
            for (AsyncFile* f = r->files; f != nullptr; f = f->next) {
                if (f->buffer < 0 || f->buffer >= Buffer_TableSize()) {
                    MainConsole->Output("Attempting to dec buffer ref count on buffer with invalid index %d\n",
                                        f->buffer);
                    continue;
                }
                Buffer_Standard* b = Buffer_Get(f->buffer);
                if (b == nullptr) {
                    MainConsole->Output(
                        "Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", f->buffer);
                    continue;
                }
                if (--b->referenceCount < 0) {
                    MainConsole->Output("Decrementing buffer ref count to less than zero\n");
                    b->referenceCount = 0;
                }
            }
        }
        // The map's handle goes to the caller, which posts it with the save/load event type
        // returned here.
        CDS_Map* map = new CDS_Map();
        map->AddByName("id", nullptr, r->id);
        map->AddByName("status", nullptr, r->saveStatus);
        map->AddByName("error", nullptr, r->error);
        *mapHandle = DsMap_AllocIndex(map);
        return kAsyncSaveLoadEvent;
    }
};

int32_t Start(bool save, AsyncFile* files, const char* group, bool inGroup) {
    // The request takes over the list, so the pending lists are cleared before anything else; an
    // outside-group call thus always starts with one record.
    g_SaveList = nullptr;
    g_LoadList = nullptr;
    // Only loads of more than one file are checked: all must come from the bundle or none may.
    if (!save && files != nullptr && files->next != nullptr) {
        int32_t count = 0, inBundle = 0;
        for (AsyncFile* f = files; f != nullptr; f = f->next) {
            MainConsole->Output("LOAD: checking file %s\n", f->name);
            ++count;
            if (LoadSave_BundleFileExists(f->name)) ++inBundle;
        }
        MainConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, inBundle);
        if (inBundle != 0 && inBundle != count) {
            Error_Runtime("Do not mix buffer loads from bundle and savedata in one group.");
            // The loads will never run: their buffers may be deleted again.
            for (AsyncFile* f = files; f != nullptr; f = f->next) {
                if (Buffer_Standard* b = Buffer_Get(f->buffer); b != nullptr && b->referenceCount > 0)
                    --b->referenceCount;
            }
            FreeFiles(files);
            return -1;
        }
    }
    // The request is created while the HTTP mutex is held; its id is what the script receives.
    MutexGuard lock(HttpMutex());
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(files, group, save, inGroup);
    return request->id;
}

// Reports an illegal index as a runtime error and answers false.
bool ValidHandle(int32_t handle) {
    if (Buffer_Get(handle) != nullptr) return true;
    Error_Runtime("Illegal Buffer Index %d", handle);
    return false;
}

AsyncFile* NewFile(const char* name) {
    // Clear allocation leaves next and data null and size and offset 0.
    auto* f = static_cast<AsyncFile*>(MM_ALLOC_CLEAR(sizeof(AsyncFile)));
    f->name = String_Duplicate(name != nullptr ? name : "");
    f->buffer = -1;
    return f;
}

}  // namespace

int32_t BufferAsync_Save(int32_t handle, const char* name, int32_t offset, int32_t size) {
    if (g_LoadList != nullptr) {
        Error_Runtime("mixing async save and loads in the same group");
        return -1;
    }
    if (!ValidHandle(handle)) return -1;
    Buffer_Standard* b = Buffer_Get(handle);
    // The range is kept inside the buffer.
    int64_t o = offset < 0 ? 0 : offset;
    if (o > b->size) o = b->size;
    int64_t n = size < 0 ? b->size - o : size;
    if (n > b->size - o) n = b->size - o;
    AsyncFile* f = NewFile(name);
    f->size = static_cast<int32_t>(n);
    f->offset = static_cast<int32_t>(o);
    // One extra byte is allocated so an empty range still gets an allocation.
    f->data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(n) + 1));
    if (n > 0) std::memcpy(f->data, b->data + o, static_cast<size_t>(n));
    f->next = g_SaveList;
    g_SaveList = f;
    // Inside a group there is no request yet, so -1 is answered and the id comes from
    // BufferAsync_GroupEnd.
    if (g_GroupName != nullptr) return -1;
    return Start(true, g_SaveList, "default", false);
}

int32_t BufferAsync_Load(int32_t handle, const char* name, int32_t offset, int32_t size) {
    if (g_SaveList != nullptr) {
        Error_Runtime("mixing async save and loads in the same group");
        return -1;
    }
    if (!ValidHandle(handle)) return -1;
    // The reference is held until Complete, or until Start rejects a mixed group.
    ++Buffer_Get(handle)->referenceCount;
    AsyncFile* f = NewFile(name);
    f->buffer = handle;
    f->size = size;
    f->offset = offset;
    f->next = g_LoadList;
    g_LoadList = f;
    if (g_GroupName != nullptr) return -1;
    return Start(false, g_LoadList, "default", false);
}

void BufferAsync_GroupBegin(const char* name) {
    if (g_GroupName != nullptr) {
        Error_Runtime("only one buffer group at a time");
        return;
    }
    // The name becomes a directory in each file's path, so whitespace and slashes are refused.
    if (name == nullptr || std::strpbrk(name, " \t\r\n\\/") != nullptr) {
        Error_Runtime("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_GroupName = String_Duplicate(name);
}

double BufferAsync_GroupOption(const char* option, ScriptValue* value) {
    if (option == nullptr) option = "";
    // The text options and showdialog answer 1, every other option 0.
    if (std::strcmp(option, "subtitle") == 0) {
        SetOptionText(&g_Options.subtitle, DVGS(value, 0));
        return 1;
    }
    if (std::strcmp(option, "slottitle") == 0) {
        SetOptionText(&g_Options.slotTitle, DVGS(value, 0));
        return 1;
    }
    if (std::strcmp(option, "showdialog") == 0) {
        g_Options.showDialog = DVGB(value, 0);
        return 1;
    }
    if (std::strcmp(option, "temprloc") == 0) {
        // Adds the given location to the file whitelist; nothing is stored in the options.
        FileWhitelist_Add(DVGS(value, 0), true);
        return 0;
    }
    if (std::strcmp(option, "savepadindex") == 0) {
        g_Options.savePadIndex = DVGI32(value, 0);
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        g_Options.saveSlotSize = DVGI32(value, 0);
    } else if (std::strcmp(option, "vita_outofspace_msg") == 0) {
        g_Options.outOfSpaceMessage = DVGI32(value, 0);
    } else if (std::strcmp(option, "accountindex") == 0) {
        g_Options.accountIndex = DVGI32(value, 0);
    } else {
        MainConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
    return 0;
}

int32_t BufferAsync_GroupEnd() {
    if (g_GroupName == nullptr) {
        Error_Runtime("no matching buffer_group_begin");
        return -1;
    }
    int32_t id = -1;
    // Loads are checked first; with neither list filled the group is reported empty and -1 is
    // answered, but the group is still closed.
    if (g_LoadList != nullptr) {
        id = Start(false, g_LoadList, g_GroupName, true);
    } else if (g_SaveList != nullptr) {
        id = Start(true, g_SaveList, g_GroupName, true);
    } else {
        Error_Runtime("no content in group to save");
    }
    g_Options.accountIndex = -1;
    MM_FREE(g_GroupName);
    g_GroupName = nullptr;
    return id;
}

// Drops every pending record without starting it, the open group and the option texts, and
// restores the option defaults.
void BufferAsync_Reset() {
    FreeFiles(g_SaveList);
    FreeFiles(g_LoadList);
    g_SaveList = nullptr;
    g_LoadList = nullptr;
    MM_FREE(g_GroupName);
    g_GroupName = nullptr;
    MM_FREE(g_Options.subtitle);
    MM_FREE(g_Options.slotTitle);
    g_Options = GroupOptions{};
}
