// Whole-file handles: opening reads the whole file into a grow buffer of
// alignment 1; every read and write works on that buffer; closing writes the
// used bytes back as the whole save-area file when the mode writes. Nothing
// reaches the disk in between.
//
// Mode letters: 'r' and 'a' read the file (bundle first, then save area);
// 'w', 'a' and '+' write back on close ('w' starts empty, 'a' at the end);
// 't' marks a text file, whose UTF-8 byte-order mark is skipped.
#pragma once

#include <cstdint>

class Buffer_Standard;

struct BufferedFile {
    Buffer_Standard* buffer;  // owned; its used size is the file's length
    bool text;
    char* path;      // memory-manager copy, or null for read-only files
    bool writeBack;
};

// A new record, or null when the mode only reads and the file does not exist.
BufferedFile* BufferedFile_Open(const char* path, const char* mode);
// Writes back when the mode writes (a failed write is silent), then frees
// the record. Answers whether the write-back (when there was one) succeeded.
bool BufferedFile_Close(BufferedFile* file);
// Frees the record without writing anything.
void BufferedFile_Discard(BufferedFile* file);
int32_t BufferedFile_Tell(const BufferedFile* file);
// Origin 0 start, 1 relative, 2 end; any other origin only answers the position.
int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t origin);
bool BufferedFile_Eof(const BufferedFile* file);
// At the end, or at a CR or LF (looked at without moving).
bool BufferedFile_Eoln(const BufferedFile* file);
// The byte as a signed 8-bit value, advancing; -1 at the end (the position
// still moves one further).
int32_t BufferedFile_GetChar(BufferedFile* file);
// Skips white space and converts a number at the position ("C" locale),
// never reading past the file's bytes; answers the characters used (0 and
// *out 0 when there is no number).
int32_t BufferedFile_ReadReal(BufferedFile* file, double* out);
int32_t BufferedFile_Read(void* destination, int32_t elementSize, int32_t count, BufferedFile* file);
int32_t BufferedFile_Write(const void* source, int32_t elementSize, int32_t count, BufferedFile* file);
// Writes text with every LF that does not follow a CR turned into CR LF;
// answers the bytes written.
int32_t BufferedFile_WriteText(BufferedFile* file, const char* text);
// Writes a whole file directly ("wb"), retrying short writes; a failed open
// prints the system error prefixed "_WriteFile" and answers false.
bool File_WriteWhole(const char* path, const void* bytes, int32_t length);
