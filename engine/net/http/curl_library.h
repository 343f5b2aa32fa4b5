// libcurl, opened at the first HTTP request instead of with the process: it
// brings some thirty libraries of its own (TLS, Kerberos, LDAP, ...) whose
// loading and relocation would otherwise delay every start, and most runs
// never make a request.
#pragma once

#include <curl/curl.h>

struct CurlLibrary {
    CURLcode (*globalInit)(long flags);
    void (*globalCleanup)();
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiPerform)(CURLM* multi, int* running);
    CURLMcode (*multiCleanup)(CURLM* multi);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    void (*easyCleanup)(CURL* easy);
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
};

// The library's entry points, opened at the first call (any thread); null
// when no libcurl can be opened or it lacks one of them (said once on the
// debug console). The library stays open for the life of the process.
const CurlLibrary* Curl_Library();
