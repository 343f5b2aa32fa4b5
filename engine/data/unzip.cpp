/*
 * Extracts ZIP archives with libzip into the save area, and registers the script builtin
 * zip_unzip. Run_Unzip walks every entry in order. For each one it records the target name when
 * asked, checks that the name stays inside the folder and maps the target into the save area.
 * ExtractEntry then streams the entry's data into a temporary file and renames it into place.
 * zip_unzip resolves the archive (save area first, bundle as fallback) and the folder before
 * calling Run_Unzip.
 */
#include "engine/data/unzip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// Capacity of every path buffer here; a target of this length or longer is not extracted.
constexpr int kUnzipPathSize = 1024;

// An entry name that stays inside the folder: not absolute, no ".." part.
bool IsContainedName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
            if (*p == '\0') break;
            part = p + 1;
        }
    }
    return true;
}

// Loops until every byte is written, retrying a write interrupted by a signal and moving past
// partial writes; false on any other error or a write of zero bytes.
bool WriteAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Streams one entry into a temporary file beside path and renames it into
// place once every declared byte arrived.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t size, const char* path) {
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (entry == nullptr) return false;
    static std::atomic<uint32_t> s_counter{0};
    char temp[kUnzipPathSize + 48];
    // The process id and a process-wide counter keep two extractions of the same path from sharing
    // a temporary name.
    std::snprintf(temp, sizeof temp, "%s.%ld.%u.tmp", path, static_cast<long>(getpid()), s_counter.fetch_add(1));
    File_EnsureParentDirectory(path);
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    zip_uint64_t remaining = size;
    char block[65536];
    // Reads at most 64 KiB at a time until the declared size is used up; a read that gives nothing
    // before then fails the entry.
    while (ok && remaining > 0) {
        zip_uint64_t want = remaining < sizeof block ? remaining : sizeof block;
        zip_int64_t n = zip_fread(entry, block, want);
        if (n <= 0) {
            std::printf("read underflow detected");
            ok = false;
            break;
        }
        ok = WriteAll(fd, block, static_cast<size_t>(n));
        remaining -= static_cast<zip_uint64_t>(n);
    }
    // An entry whose data fails its checksum is damaged: not written.
    if (zip_fclose(entry) != 0) ok = false;
    // A failed close also fails the entry. The rename happens only when every step succeeded, and
    // a failed entry's temporary file is removed.
    if (fd >= 0) ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp, path) == 0;
    if (!ok && fd >= 0) unlink(temp);
    return ok;
}

void ZipUnzipBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_Free(&result);
    result.setReal(0.0);
    const char* archive = DVGS(args, 0);
    const char* folder = DVGS(args, 1);
    char archivePath[kUnzipPathSize], folderPath[kUnzipPathSize];
    // The archive comes from the bundle only when it is absent from the save area but present in
    // the bundle. If the folder cannot be mapped into the save area, the answer stays 0.
    if (!LoadSave_SaveFileExists(archive) && LoadSave_BundleFileExists(archive))
        LoadSave_BundlePath(archivePath, sizeof archivePath, archive);
    else
        LoadSave_SaveAreaPath(archivePath, sizeof archivePath, archive);
    if (LoadSave_SaveAreaPath(folderPath, sizeof folderPath, folder) != 0) return;
    result.setReal(Run_Unzip(archivePath, folderPath, 0, 0, nullptr));
}

}  // namespace

int32_t Run_Unzip(const char* archivePath, const char* folder, int32_t slots, int32_t slotSize, char* names) {
    int error = 0;
    zip_t* archive = archivePath && archivePath[0] ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        MainConsole->Output("Unable to open %s for decompression\n", archivePath ? archivePath : "");
        return 0;
    }
    // A negative entry count is treated as no entries.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) count = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        std::string target = std::string(folder ? folder : "") + "/" + (name ? name : "");
        // Slot i starts at i * slotSize and holds at most slotSize - 1 characters of the target.
        if (names != nullptr && slotSize > 0 && i < slots)
            std::snprintf(names + static_cast<int64_t>(i) * slotSize, static_cast<size_t>(slotSize), "%s",
                          target.c_str());
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose size cannot be read is reported and skipped; its name slot is already
        // filled.
        if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            MainConsole->Output("UNZIP: Failed to write compressed file entry :o");
            continue;
        }
        if (st.size == 0) continue;
        char path[kUnzipPathSize];
        bool ok = IsContainedName(name) && target.size() < kUnzipPathSize &&
                  LoadSave_SaveAreaPath(path, sizeof path, target.c_str()) == 0 &&
                  ExtractEntry(archive, index, st.size, path);
        if (!ok) MainConsole->Output("UNZIP: Failed to write compressed file entry :o");
    }
    zip_discard(archive);
    // The count ignores per-entry failures; zip_discard closes the read-only archive.
    return static_cast<int32_t>(count);
}

void ZipBuiltins_Register() { Function_Register("zip_unzip", ZipUnzipBuiltin, 2); }
