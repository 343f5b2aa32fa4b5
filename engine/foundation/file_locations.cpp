/*
 * Maps short game file names to paths in the read-only bundle folder or the per-project save area,
 * then reads, writes, tests and deletes files at those paths. Each name passes through
 * LoadSave_SaveAreaPath or LoadSave_BundlePath, which build the path with Rebase (lower-casing,
 * backslash turning and Confine) and copy it into a caller buffer through Emit; the file helpers
 * act on that buffer. The save prefix is built on first use from HOME and the project name under
 * s_SaveLock and kept, so LoadSave_SetProjectName has to run before the first save-area mapping
 * that needs it, and a later change takes effect only after LoadSave_ResetSaveDirectory.
 */
#include "engine/foundation/file_locations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/utf8.h"

namespace {

constexpr const char kBundlePrefix[] = "assets/";
// sizeof counts the terminator, so the length is 7.
constexpr size_t kBundlePrefixLength = sizeof kBundlePrefix - 1;

std::mutex s_SaveLock;
char* s_SavePrefix = nullptr;
std::string s_ProjectName;
bool s_Unrestricted = false;
FileWhitelistMatcher s_WhitelistMatcher = nullptr;

// Copies exactly length bytes and terminates the copy, so text need not be terminated at length.
char* NewText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MM_ALLOC(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Appends text with every code point below 256 lower-cased.
void AppendLowerCase(std::string& out, const char* text) {
    const char* p = text;
    while (*p != '\0') {
        uint32_t c = UTF8_Decode(&p);
        // Only code points below 256 pass through tolower; others are re-encoded as they were, so
        // 'A' (65) becomes 'a'.
        if (c < 256) c = static_cast<uint32_t>(std::tolower(static_cast<int>(c)));
        char bytes[4];
        char* end = bytes;
        UTF8_Encode(&end, c);
        out.append(bytes, static_cast<size_t>(end - bytes));
    }
}

// Resolves "." and ".." components of a relative name so that it stays
// below the folder it is appended to. A name without ".." is left as it is.
void Confine(std::string& rest) {
    // The first pass only looks for a ".." component, so names without one keep "." parts and
    // doubled slashes.
    bool hasParent = false;
    size_t start = 0;
    // The <= test also examines the empty component after a trailing slash, and finds ".." at the
    // very end of "a/..".
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (rest.compare(start, end - start, "..") == 0) {
            hasParent = true;
            break;
        }
        start = end + 1;
    }
    if (!hasParent) return;
    std::vector<std::string> parts;
    start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing left to remove is dropped rather than climbing out: "a/../../b"
            // becomes "b".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += '/';
        joined += parts[i];
    }
    // Keep a trailing separator: the name named a folder.
    if (!rest.empty() && rest.back() == '/' && !joined.empty()) joined += '/';
    rest.swap(joined);
}

void Backslashes(std::string& s) {
    for (char& c : s)
        if (c == '\\') c = '/';
}

int Emit(char* out, int outSize, const std::string& path) {
    if (out == nullptr || outSize <= 0) return -1;
    // A path plus terminator that does not fit answers -1 with an empty text; outSize 5 holds at
    // most 4 characters.
    if (path.size() + 1 > static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return -1;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

// Prefix plus the confined, lower-cased rest of the name.
std::string Rebase(const char* prefix, const char* rest) {
    std::string tail;
    // Only the tail is lower-cased and confined, not the prefix: "Data/../X.TXT" under "assets/"
    // becomes "assets/x.txt".
    AppendLowerCase(tail, rest);
    Backslashes(tail);
    Confine(tail);
    std::string path(prefix);
    Backslashes(path);
    return path + tail;
}

const char* LastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') last = p;
    return last;
}

bool StatPath(const char* path, struct stat* st) { return path != nullptr && stat(path, st) == 0; }

// Creates the folders on the way to a file: the part before its last '\'
// or, when it has none, its last '/'.
void EnsureParentDirectory(const char* path) {
    std::string folder(path);
    size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) cut = folder.rfind('/');
    if (cut == std::string::npos) return;
    folder.resize(cut);
    Directory_CreatePath(folder.c_str());
}

}  // namespace

int LoadSave_SaveAreaPath(char* out, int outSize, const char* name) {
    if (name == nullptr) {
        if (out != nullptr && outSize > 0) out[0] = '\0';
        return -1;
    }
    const char* prefix = Platform_GetSaveDirectory();
    size_t prefixLength = std::strlen(prefix);
    // A name under "assets/" is moved into the save area without that prefix: "assets/Save1.dat"
    // becomes the prefix plus "save1.dat".
    if (std::strncmp(name, kBundlePrefix, kBundlePrefixLength) == 0)
        return Emit(out, outSize, Rebase(prefix, name + kBundlePrefixLength));
    // A name already beginning with the save prefix is mapped from its rest, so the prefix is not
    // added twice.
    if (prefixLength > 0 && std::strncmp(name, prefix, prefixLength) == 0)
        return Emit(out, outSize, Rebase(prefix, name + prefixLength));
    // Only names accepted here skip lower-casing and confining; every other name ends inside the
    // save area.
    if (s_Unrestricted || (s_WhitelistMatcher != nullptr && s_WhitelistMatcher(name))) {
        std::string path(name);
        Backslashes(path);
        return Emit(out, outSize, path);
    }
    // With an empty prefix (HOME or the project name unknown) the result is the confined relative
    // name alone.
    return Emit(out, outSize, Rebase(prefix, name));
}

int LoadSave_BundlePath(char* out, int outSize, const char* name) {
    if (name == nullptr) {
        if (out != nullptr && outSize > 0) out[0] = '\0';
        return -1;
    }
    // A leading "assets/" is removed and added back, so "assets/x" and "x" map to the same path.
    if (std::strncmp(name, kBundlePrefix, kBundlePrefixLength) == 0) name += kBundlePrefixLength;
    return Emit(out, outSize, Rebase(kBundlePrefix, name));
}

char* LoadSave_ReadWholeFile(const char* path, int32_t* size) {
    if (path == nullptr) return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return nullptr;
    struct stat st;
    // Folders and other non-regular files are refused, as are sizes that would not fit the int32_t
    // length.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        std::fclose(f);
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IOFBF, 32768);
    int32_t length = static_cast<int32_t>(st.st_size);
    if (size != nullptr) *size = length;
    // One extra byte for the terminator; the 64-bit sum cannot overflow even at INT32_MAX.
    char* buffer = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(length) + 1));
    if (buffer == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    size_t remaining = static_cast<size_t>(length);
    char* at = buffer;
    while (remaining > 0) {
        size_t n = std::fread(at, 1, remaining, f);
        // fread answers 0 at end of file or on error; the loop stops with the rest still counted
        // in remaining.
        if (n == 0) break;
        if (n < remaining) std::printf("read underflow detected");
        at += n;
        remaining -= n;
    }
    // What was not read (a file that shrank while being read) and the byte
    // after the end are zeros, not stale memory. Only that tail is cleared:
    // clearing the whole block first cost as much as reading a large file.
    std::memset(at, 0, remaining + 1);
    std::fclose(f);
    return buffer;
}

char* LoadSave_ReadSaveFile(const char* name, int32_t* size) {
    // Mappings of 4096 bytes or more fail in Emit and answer null.
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name) != 0) return nullptr;
    return LoadSave_ReadWholeFile(path, size);
}

char* LoadSave_ReadBundleFile(const char* name, int32_t* size) {
    char path[4096];
    if (LoadSave_BundlePath(path, sizeof path, name) != 0) return nullptr;
    return LoadSave_ReadWholeFile(path, size);
}

char* LoadSave_ReadAnyFile(const char* name, int32_t* size) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
    return LoadSave_ReadBundleFile(name, size);
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t length) {
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name) != 0) return false;
    return LoadSave_WriteWholeFileAt(path, data, length);
}

bool LoadSave_WriteWholeFileAt(const char* path, const void* data, int32_t length) {
    if (path == nullptr || path[0] == '\0') return false;
    EnsureParentDirectory(path);
    // The bytes go to a temporary file beside the target, which then replaces
    // the target in one step: a failed or interrupted write never leaves a
    // cut-short file where the old one was.
    static std::atomic<uint32_t> s_counter{0};
    char temp[4096 + 48];
    // The process id and a process-wide atomic counter give concurrent writers, in this process or
    // another, different temporary names.
    std::snprintf(temp, sizeof temp, "%s.%ld.%u.tmp", path, static_cast<long>(getpid()), s_counter.fetch_add(1));
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const char* at = static_cast<const char*>(data);
    // Null data or a length of zero or less writes an empty file, which still replaces the target.
    size_t remaining = (data != nullptr && length > 0) ? static_cast<size_t>(length) : 0;
    while (remaining > 0) {
        ssize_t n = write(fd, at, remaining);
        // An interrupted write is retried; a short write continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        remaining -= static_cast<size_t>(n);
    }
    // fsync runs before the rename, so the bytes are on disk before the name switches to the new
    // file.
    bool ok = remaining == 0 && fsync(fd) == 0;
    // close is evaluated first, so the descriptor is released even when ok is already false.
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp, path) == 0;
    // On any failure the temporary file is removed and the target keeps its old contents.
    if (!ok) unlink(temp);
    return ok;
}

bool LoadSave_SaveFileExists(const char* name) {
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name) != 0) return false;
    return Path_Exists(path);
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[4096];
    if (LoadSave_BundlePath(path, sizeof path, name) != 0) return false;
    return Path_Exists(path);
}

bool File_Exists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }

bool LoadSave_DeleteSaveFile(const char* name) {
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name) != 0) return false;
    // unlink does not remove folders, so a folder of that name answers false.
    return unlink(path) == 0;
}

int32_t LoadSave_FileSize(const char* path) {
    if (path == nullptr) return -1;
    int fd = open(path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    int32_t result = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        result = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
    close(fd);
    return result;
}

bool Path_Exists(const char* path) {
    struct stat st;
    return StatPath(path, &st);
}

bool Directory_Exists(const char* path) {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
}

bool Directory_CreatePath(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    std::string folder(path);
    // At most one trailing separator is removed, and a lone "/" is kept.
    if (folder.size() >= 2 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // Short texts such as "/" or "ab" are not created and count as present.
    if (folder.size() < 3 || Directory_Exists(folder.c_str())) return true;
    // Walk up to the nearest folder that exists, then create downwards.
    std::vector<std::string> missing;
    std::string current = folder;
    for (;;) {
        // For "/h/u/.config/p" when only "/h/u" exists, missing collects "/h/u/.config/p" then
        // "/h/u/.config", and the loop stops at "/h/u".
        missing.push_back(current);
        const char* last = LastSeparator(current.c_str());
        if (last == nullptr) return false;
        std::string parent = current.substr(0, static_cast<size_t>(last - current.c_str()));
        // A path whose only separator is the first character has no parent to walk to, so nothing
        // is created.
        if (parent.empty()) return false;
        if (parent.size() < 3 || Directory_Exists(parent.c_str())) break;
        current = parent;
    }
    // Folders are created outermost first, the reverse of the order they were collected.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A failed mkdir still counts as success when the folder exists afterwards, for example
        // when another process created it meanwhile.
        if (mkdir(it->c_str(), 0775) != 0 && !Directory_Exists(it->c_str())) return false;
    }
    return true;
}

char* Path_GetDirectory(const char* path) {
    if (path == nullptr) return String_NewEmpty();
    const char* last = LastSeparator(path);
    // A separator at position 0, as in "/file", gives the empty text rather than "/".
    if (last == nullptr || last == path) return String_NewEmpty();
    return NewText(path, static_cast<size_t>(last - path));
}

char* Path_GetFileName(const char* path) {
    if (path == nullptr) return String_NewEmpty();
    const char* last = LastSeparator(path);
    const char* start = last ? last + 1 : path;
    return NewText(start, std::strlen(start));
}

char* Path_GetExtension(const char* path) {
    if (path == nullptr) return String_NewEmpty();
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return String_NewEmpty();
    return NewText(dot, std::strlen(dot));
}

char* Path_GetDrive(const char* path) {
    if (path == nullptr) return String_NewEmpty();
    return NewText(path, std::strlen(path));
}

bool Path_IsSeparatorAt(const char* path, int position) {
    // Position 0 never counts, so a leading root separator is not reported.
    if (path == nullptr || position <= 0) return false;
    size_t length = std::strlen(path);
    if (static_cast<size_t>(position) >= length) return false;
    return path[position] == '/' || path[position] == '\\';
}

void Path_StripTrailingSeparator(char* path) {
    if (path == nullptr) return;
    size_t length = std::strlen(path);
    if (length >= 2 && (path[length - 1] == '/' || path[length - 1] == '\\')) path[length - 1] = '\0';
}

const char* Platform_GetBundleDirectory() { return kBundlePrefix; }

const char* Platform_GetSaveDirectory() {
    std::lock_guard<std::mutex> lock(s_SaveLock);
    // Once built, the prefix is answered as it stands, whatever project name is set later.
    if (s_SavePrefix != nullptr) return s_SavePrefix;
    const char* home = std::getenv("HOME");
    if (home == nullptr || s_ProjectName.empty()) return "";
    // The 35 extra bytes cover "/.config/", the two trailing slashes and the terminator, with room
    // to spare.
    size_t size = s_ProjectName.size() + std::strlen(home) + 35;
    char* prefix = static_cast<char*>(MM_ALLOC(size));
    // Rebase appends the tail directly after the doubled slash, giving paths such as
    // ".../p//save.dat".
    std::snprintf(prefix, size, "%s/.config/%s//", home, s_ProjectName.c_str());
    Directory_CreatePath(prefix);
    // Logged only when the prefix is built, not on each later call.
    MainConsole->Output("SavePrePend %s \n", prefix);
    s_SavePrefix = prefix;
    return s_SavePrefix;
}

char* String_NewEmpty() {
    char* text = static_cast<char*>(MM_ALLOC(1));
    text[0] = '\0';
    return text;
}

void LoadSave_SetProjectName(const char* name) {
    std::lock_guard<std::mutex> lock(s_SaveLock);
    s_ProjectName = name ? name : "";
}

void LoadSave_SetUnrestrictedFiles(bool unrestricted) { s_Unrestricted = unrestricted; }

void LoadSave_SetWhitelistMatcher(FileWhitelistMatcher matcher) { s_WhitelistMatcher = matcher; }

void LoadSave_ResetSaveDirectory() {
    std::lock_guard<std::mutex> lock(s_SaveLock);
    // Done under the same lock as the build, so a reset and a build never interleave.
    MM_FREE(s_SavePrefix);
    s_SavePrefix = nullptr;
}
