#include "engine/services/platform_services/service_paths.h"

#include <cstring>
#include <vector>

namespace {

// The mapping refuses (answers -1) rather than cutting a path that does not
// fit; the buffer grows until the path fits.
std::string Mapped(int (*map)(char*, int, const char*), const char* prefix, const char* name) {
    if (name == nullptr) return {};
    constexpr size_t kLargest = size_t{1} << 24;
    for (size_t size = std::strlen(prefix) + std::strlen(name) + 16; size <= kLargest; size *= 2) {
        std::vector<char> out(size);
        if (map(out.data(), static_cast<int>(size), name) == 0) return out.data();
    }
    return {};
}

}  // namespace

std::string Services_SaveAreaPath(const char* name) {
    return Mapped(LoadSave_SaveAreaPath, Platform_GetSaveDirectory(), name);
}

std::string Services_BundlePath(const char* name) {
    return Mapped(LoadSave_BundlePath, Platform_GetBundleDirectory(), name);
}
