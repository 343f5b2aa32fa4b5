/*
 * Keeps a process-wide, singly linked list of allowed names, newest first. FileWhitelist_Add
 * prepends a memory-manager copy of the path and FileWhitelist_Clear frees every node. The match
 * functions walk a list from whatever head they are given, normally FileWhitelist_Head.
 */
#include "engine/data/file_whitelist.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/script_value.h"

namespace {

FileWhitelistEntry* g_FileWhitelist = nullptr;

}  // namespace

const FileWhitelistEntry* FileWhitelist_Head() { return g_FileWhitelist; }

void FileWhitelist_Add(const char* path, bool prefix) {
    if (path == nullptr) return;
    // Zero-cleared memory, with every field set below. Adding a path that is already listed adds a
    // second node.
    auto* entry = static_cast<FileWhitelistEntry*>(MM_ALLOC_CLEAR(sizeof(FileWhitelistEntry)));
    entry->path = String_Duplicate(path);
    entry->prefix = prefix;
    entry->next = g_FileWhitelist;
    // Prepending makes each addition constant-time and puts the newest entry at the head.
    g_FileWhitelist = entry;
}

void FileWhitelist_Clear() {
    while (g_FileWhitelist != nullptr) {
        FileWhitelistEntry* next = g_FileWhitelist->next;
        MM_FREE(g_FileWhitelist->path);
        MM_FREE(g_FileWhitelist);
        g_FileWhitelist = next;
    }
}

bool FileWhitelist_Match(const FileWhitelistEntry* head, const char* name) {
    if (name == nullptr) return false;
    for (const FileWhitelistEntry* e = head; e != nullptr; e = e->next) {
        // A prefix entry "saves/" matches "saves/a.txt". An empty prefix path compares zero
        // characters and so matches every name.
        if (e->prefix ? std::strncmp(name, e->path, std::strlen(e->path)) == 0 : std::strcmp(name, e->path) == 0)
            return true;
    }
    return false;
}

bool FileWhitelist_MatchPrefix(const FileWhitelistEntry* head, const char* name) {
    if (name == nullptr) return false;
    for (const FileWhitelistEntry* e = head; e != nullptr; e = e->next) {
        // An exact entry equal to the name is ignored here, unlike in FileWhitelist_Match.
        if (e->prefix && std::strncmp(name, e->path, std::strlen(e->path)) == 0) return true;
    }
    return false;
}
