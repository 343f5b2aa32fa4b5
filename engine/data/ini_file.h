// One INI document held in memory: sections of key/value pairs, parsed from
// a file (save area first, then the bundle) or from a string, queried,
// changed and written back whole.
//
// Sections and keys are kept newest first, and duplicates may stand side by
// side: every lookup takes the first match in list order (for a parsed text,
// the last one in the file) and looks only in the first section of a name.
// Names are compared exactly.
#pragma once

#include <cstdint>

struct IniKey {
    IniKey* next;
    char* name;
    char* value;
};

struct IniSection {
    IniSection* next;
    IniKey* keys;
    char* name;
};

class IniFile {
public:
    IniFile() { Init(); }
    ~IniFile() { Clear(); }
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Empties every field without freeing anything.
    void Init();
    // Takes a copy of the name and parses that file; a missing or unreadable
    // file gives an empty document that keeps the name (a later flush creates
    // the file). The read flag changes nothing.
    void Open(const char* fileName, bool read = true);
    // Copies the text and parses it; the document has no file name.
    void OpenFromString(const char* text);
    // Parses the text (reading the file first when there is no text yet).
    // False only when no text could be read.
    bool Parse();

    IniSection* FindSection(const char* section) const;
    IniKey* FindKey(const char* section, const char* key) const;
    // The value text (owned by the document) or the default.
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;
    // strtol base 10 of the value, or the default when the key is missing.
    int32_t ReadInt(const char* section, const char* key, int32_t defaultValue) const;
    // strtod of the value narrowed to float, or the default.
    float ReadFloat(const char* section, const char* key, float defaultValue) const;

    // Sets or adds a value (null is stored as ""). Section "SYSTEM_COMMAND"
    // with key "INI_FILE_FLUSH" and value "NOW" flushes the document now.
    // False only for a null section or key.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // Builds the document's text (a new block the caller frees with
    // MemoryManager::Free) and, when the document changed and has a file
    // name, writes it as the whole file in the save area.
    char* Serialise(int32_t* length = nullptr);
    int32_t SerialisedLength() const;

    // Frees every section with its keys, the file name and the text.
    void Clear();

    const char* FileName() const { return m_fileName; }
    bool IsDirty() const { return m_dirty; }
    IniSection* Sections() const { return m_sections; }

private:
    enum class KeyResult { Stored, Dropped, SectionFollows, End };

    bool ReadFileText();
    void Skip();
    IniSection* ReadSection();
    KeyResult ReadKey(IniSection* section);
    char* ReadEscapedValue();
    bool AtEnd() const { return m_position >= m_textLength; }

    char* m_fileName;
    int32_t m_textLength;
    IniSection* m_sections;
    int32_t m_position;
    char* m_text;
    int32_t m_lineCount;
    bool m_dirty;
};

// Frees *target and stores a copy of text without leading and trailing
// characters of code 32 or less; a null text leaves the target null.
void String_AssignTrimmed(char** target, const char* text);
