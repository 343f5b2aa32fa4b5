// Extraction of a ZIP archive into a folder of the save area.
#pragma once

#include <cstdint>

// Extracts every entry of the archive at archivePath (a full path) under
// folder (a save-area path): each entry with data becomes the file
// folder + "/" + its name, its folders made first; entries of size 0
// (folders, empty files) are skipped. When names is given, slot i of it
// (slotSize bytes each, at most slotSize - 1 characters) receives
// "folder/name" for each entry i below slots. Entry names that would leave
// the folder (absolute names, ".." parts) and entries whose data is damaged
// are not written ("UNZIP: Failed to write compressed file entry :o").
// Answers the number of entries in the archive, whatever happened to each;
// 0 when the archive cannot be opened ("Unable to open %s for
// decompression").
int32_t Run_Unzip(const char* archivePath, const char* folder, int32_t slots, int32_t slotSize, char* names);

void ZipBuiltins_Register();
