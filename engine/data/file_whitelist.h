// The allowed-path list: names the player picked in file dialogs (exact
// entries) and folders handed to asynchronous buffer saves (prefix entries).
// The save-area mapping uses a name on this list as it stands.
#pragma once

struct FileWhitelistEntry {
    FileWhitelistEntry* next;
    char* path;  // memory-manager copy
    bool prefix;  // true: every name that begins with path matches
};

// Head of the process-wide list (newest entry first; null when empty).
const FileWhitelistEntry* FileWhitelist_Head();

void FileWhitelist_Add(const char* path, bool prefix);
void FileWhitelist_Clear();
// True when name equals an entry, or begins with a prefix entry.
bool FileWhitelist_Match(const FileWhitelistEntry* head, const char* name);
// True when name begins with a prefix entry (exact entries are not looked at).
bool FileWhitelist_MatchPrefix(const FileWhitelistEntry* head, const char* name);
