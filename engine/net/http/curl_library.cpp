#include "engine/net/http/curl_library.h"

#include <dlfcn.h>

#include "engine/foundation/console.h"

namespace {

CurlLibrary s_Curl;

// Each entry of s_Curl from the library; false when one is missing.
bool ResolveCurlEntries(void* handle) {
    struct Entry {
        const char* name;
        void** slot;
    };
    const Entry entries[] = {
        {"curl_global_init", reinterpret_cast<void**>(&s_Curl.globalInit)},
        {"curl_global_cleanup", reinterpret_cast<void**>(&s_Curl.globalCleanup)},
        {"curl_multi_init", reinterpret_cast<void**>(&s_Curl.multiInit)},
        {"curl_multi_add_handle", reinterpret_cast<void**>(&s_Curl.multiAddHandle)},
        {"curl_multi_remove_handle", reinterpret_cast<void**>(&s_Curl.multiRemoveHandle)},
        {"curl_multi_perform", reinterpret_cast<void**>(&s_Curl.multiPerform)},
        {"curl_multi_cleanup", reinterpret_cast<void**>(&s_Curl.multiCleanup)},
        {"curl_easy_init", reinterpret_cast<void**>(&s_Curl.easyInit)},
        {"curl_easy_setopt", reinterpret_cast<void**>(&s_Curl.easySetopt)},
        {"curl_easy_getinfo", reinterpret_cast<void**>(&s_Curl.easyGetinfo)},
        {"curl_easy_cleanup", reinterpret_cast<void**>(&s_Curl.easyCleanup)},
        {"curl_slist_append", reinterpret_cast<void**>(&s_Curl.slistAppend)},
        {"curl_slist_free_all", reinterpret_cast<void**>(&s_Curl.slistFreeAll)},
    };
    for (const Entry& e : entries) {
        *e.slot = dlsym(handle, e.name);
        if (*e.slot == nullptr) {
            DebugConsole->Output("libcurl lacks %s\n", e.name);
            return false;
        }
    }
    return true;
}

// Opens the library and resolves its entries; null when it cannot.
const CurlLibrary* OpenCurl() {
    // The OpenSSL build first, then the GnuTLS one: both keep the same calls.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) handle = dlopen("libcurl-gnutls.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        DebugConsole->Output("Could not open libcurl\n");
        return nullptr;
    }
    if (!ResolveCurlEntries(handle)) {
        dlclose(handle);
        return nullptr;
    }
    return &s_Curl;
}

}  // namespace

const CurlLibrary* Curl_Library() {
    // Opened once, whichever thread asks first.
    static const CurlLibrary* const library = OpenCurl();
    return library;
}
