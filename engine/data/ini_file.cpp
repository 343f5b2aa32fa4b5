/*
 * Holds one INI document as linked lists of sections and keys, built by parsing text and written
 * back as a whole. Open and OpenFromString set the file name or the text and call Parse. Parse
 * reads the file when no text is held, then alternates ReadSection and ReadKey over a cursor, with
 * Skip passing blanks and comments and counting lines. The text is freed once it is parsed, so the
 * lists are the only state; lookups, WriteString and the deletes work on them and set the dirty
 * flag. Serialise sizes its output with SerialisedLength, emits it in WritingOrder and writes the
 * file when the document is dirty and named.
 */
#include "engine/data/ini_file.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

// Always allocates length + 1 bytes and terminates the copy, so a zero length gives an empty,
// terminated string.
char* CopyRange(const char* begin, size_t length) {
    char* s = static_cast<char*>(MM_ALLOC(length + 1));
    if (length) std::memcpy(s, begin, length);
    s[length] = '\0';
    return s;
}

// Unlike String_Duplicate, a null text becomes an empty copy: entries are never null.
char* CopyText(const char* text) { return CopyRange(text ? text : "", text ? std::strlen(text) : 0); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

void FreeKeys(IniKey* key) {
    while (key) {
        IniKey* next = key->next;
        MM_FREE(key->name);
        MM_FREE(key->value);
        MM_FREE(key);
        key = next;
    }
}

// How a value is written. Plain values go in double quotes as they are; a
// value holding a double quote goes in single quotes; one that holds a line
// break, or both kinds of quote, is written as \"...\" with the escapes
// \\, \" \r and \n, which only the reader's escaped form decodes.
enum class ValueForm { Double, Single, Escaped };

// Examples: it's gives Double, say "hi" gives Single, a"b'c gives Escaped, and any CR or LF gives
// Escaped at once without looking further.
ValueForm FormOf(const char* value) {
    bool dq = false, sq = false;
    for (const char* p = value; *p; ++p) {
        if (*p == '\r' || *p == '\n') return ValueForm::Escaped;
        if (*p == '"') dq = true;
        if (*p == '\'') sq = true;
    }
    if (dq && sq) return ValueForm::Escaped;
    return dq ? ValueForm::Single : ValueForm::Double;
}

// Bytes the written form of a value takes, quotes included.
int64_t EncodedLength(const char* value) {
    // This must match the bytes PutEncoded emits, because SerialisedLength sizes the output buffer
    // from it. In the escaped form each backslash, double quote, CR or LF takes one extra byte,
    // and the opening \" plus the closing " add 3: a"'b gives 4 + 1 + 3 = 8 bytes, written as
    // \"a\"'b".
    int64_t n = static_cast<int64_t>(std::strlen(value));
    if (FormOf(value) != ValueForm::Escaped) return n + 2;
    for (const char* p = value; *p; ++p)
        if (*p == '\\' || *p == '"' || *p == '\r' || *p == '\n') ++n;
    return n + 3;
}

// Writes the encoded value at out with no terminator and returns the position just past it, where
// Serialise continues.
char* PutEncoded(char* out, const char* value) {
    ValueForm form = FormOf(value);
    if (form != ValueForm::Escaped) {
        char quote = form == ValueForm::Single ? '\'' : '"';
        size_t n = std::strlen(value);
        *out++ = quote;
        std::memcpy(out, value, n);
        out += n;
        *out++ = quote;
        return out;
    }
    *out++ = '\\';
    *out++ = '"';
    for (const char* p = value; *p; ++p) {
        switch (*p) {
            case '\\': *out++ = '\\'; *out++ = '\\'; break;
            case '"': *out++ = '\\'; *out++ = '"'; break;
            case '\r': *out++ = '\\'; *out++ = 'r'; break;
            case '\n': *out++ = '\\'; *out++ = 'n'; break;
            default: *out++ = *p; break;
        }
    }
    *out++ = '"';
    return out;
}

// Writing order of a list of records that may share names: the list order,
// except that records of one name swap places among themselves (the first
// of a name takes the slot of the last). The text then holds the record
// that lookups find as the last of its name, which is the one that wins
// when the text is read again.
template <typename T>
std::vector<T*> WritingOrder(T* first) {
    // Collects the records in list order and then groups their positions by name; a list with no
    // repeated name is returned as it is.
    std::vector<T*> order;
    for (T* r = first; r; r = r->next) order.push_back(r);
    std::unordered_map<std::string_view, std::vector<size_t>> byName;
    bool duplicates = false;
    for (size_t i = 0; i < order.size(); ++i) {
        auto& slots = byName[order[i]->name];
        slots.push_back(i);
        duplicates |= slots.size() > 1;
    }
    if (!duplicates) return order;
    std::vector<T*> out(order);
    for (auto& [name, slots] : byName) {
        // Reverses each name's positions. For names a, b, a at positions 0, 1, 2, the group of a
        // is {0, 2}, so position 0 gets the record from 2 and position 2 gets the one from 0.
        // Parsing pushes each record to the front, so the record written last is first again after
        // a round trip.
        for (size_t i = 0; i < slots.size(); ++i) out[slots[i]] = order[slots[slots.size() - 1 - i]];
    }
    return out;
}

}  // namespace

// Freeing first means the target must hold an allocated block or null. Bytes are compared
// unsigned, so bytes of 128 and above count as text and are kept; "  ab \t" becomes "ab".
void String_AssignTrimmed(char** target, const char* text) {
    MM_FREE(*target);
    *target = nullptr;
    if (!text) return;
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + std::strlen(text);
    while (begin < end && *begin <= 32) ++begin;
    while (end > begin && end[-1] <= 32) --end;
    *target = CopyRange(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

void IniFile::Init() {
    m_fileName = nullptr;
    m_textLength = 0;
    m_sections = nullptr;
    m_position = 0;
    m_text = nullptr;
    m_lineCount = 0;
    m_dirty = false;
}

// Leaves m_dirty as it is.
void IniFile::Clear() {
    IniSection* section = m_sections;
    while (section) {
        IniSection* next = section->next;
        FreeKeys(section->keys);
        MM_FREE(section->name);
        MM_FREE(section);
        section = next;
    }
    m_sections = nullptr;
    MM_FREE(m_fileName);
    m_fileName = nullptr;
    MM_FREE(m_text);
    m_text = nullptr;
    m_textLength = 0;
    m_position = 0;
    m_lineCount = 0;
}

// A copy in the save area wins over the bundled file of the same name. The loaded block becomes
// m_text, which Parse frees when it is done.
bool IniFile::ReadFileText() {
    if (!m_fileName) return false;
    int size = 0;
    char* data = nullptr;
    if (LoadSave_SaveFileExists(m_fileName)) {
        data = static_cast<char*>(LoadSave_ReadSaveFile(m_fileName, &size));
    } else if (LoadSave_BundleFileExists(m_fileName)) {
        data = static_cast<char*>(LoadSave_ReadBundleFile(m_fileName, &size));
    }
    if (!data) return false;
    // A negative size is treated as an empty text.
    if (size < 0) size = 0;
    // The reader leaves a zero byte after the data; a text with zero bytes
    // inside it ends at the first one.
    m_text = data;
    m_textLength = static_cast<int32_t>(strnlen(data, static_cast<size_t>(size)));
    return true;
}

// The name is stored before Parse so that ReadFileText can find it when no text is held.
void IniFile::Open(const char* fileName, bool /*read*/) {
    MM_FREE(m_fileName);
    m_fileName = fileName ? CopyText(fileName) : nullptr;
    Parse();
}

// Setting m_text first makes Parse use this text instead of reading a file; a null text parses as
// empty.
void IniFile::OpenFromString(const char* text) {
    MM_FREE(m_text);
    m_text = CopyText(text);
    m_textLength = static_cast<int32_t>(std::strlen(m_text));
    Parse();
}

// Passes over blanks and comments. A comment runs to the end of its line;
// every line end passed (LF, CR or CR LF, counted once) and the end of every
// comment adds one to the line counter.
void IniFile::Skip() {
    // ReadKey compares the line counter before and after a call to tell whether this pass crossed
    // a line end.
    while (!AtEnd()) {
        char c = m_text[m_position];
        if (c == '\r') {
            ++m_position;
            if (!AtEnd() && m_text[m_position] == '\n') ++m_position;
            ++m_lineCount;
        } else if (c == '\n') {
            ++m_position;
            ++m_lineCount;
        } else if (IsBlank(c)) {
            ++m_position;
        } else if (c == ';' || c == '#') {
            while (!AtEnd() && !IsLineEnd(m_text[m_position])) ++m_position;
            if (!AtEnd()) {
                if (m_text[m_position] == '\r') {
                    ++m_position;
                    if (!AtEnd() && m_text[m_position] == '\n') ++m_position;
                } else {
                    ++m_position;
                }
            }
            ++m_lineCount;
        } else {
            return;
        }
    }
}

// Anything before the next '[' is passed over, so keys ahead of the first section are lost. The
// name is taken as it stands up to the first ']', even across line ends. A '[' with no ']' after
// it ends the parse by moving the cursor to the end.
IniSection* IniFile::ReadSection() {
    Skip();
    while (!AtEnd() && m_text[m_position] != '[') ++m_position;
    if (AtEnd()) return nullptr;
    int32_t start = m_position + 1;
    int32_t end = start;
    while (end < m_textLength && m_text[end] != ']') ++end;
    if (end >= m_textLength) {
        m_position = m_textLength;
        return nullptr;
    }
    // Allocated cleared, so keys and next start null until Parse links the section.
    IniSection* section = static_cast<IniSection*>(MM_ALLOC_CLEAR(sizeof(IniSection)));
    section->name = CopyRange(m_text + start, static_cast<size_t>(end - start));
    m_position = end + 1;
    return section;
}

// A value in the escaped form \"...\": from the position (at the backslash)
// to the first unescaped double quote or the end of the line; the rest of
// the line after the closing quote is ignored. A new text.
char* IniFile::ReadEscapedValue() {
    // Starts past the two-byte \" opener. The buffer is sized to the rest of the text, which
    // bounds the output because each decoded escape turns two bytes into one.
    int32_t p = m_position + 2;
    size_t capacity = static_cast<size_t>(m_textLength - p) + 1;
    char* value = static_cast<char*>(MM_ALLOC(capacity));
    size_t n = 0;
    bool closed = false;
    while (p < m_textLength && !IsLineEnd(m_text[p])) {
        char c = m_text[p];
        if (c == '"') {
            closed = true;
            ++p;
            break;
        }
        if (c == '\\' && p + 1 < m_textLength) {
            char e = m_text[p + 1];
            char decoded = e == 'r' ? '\r' : e == 'n' ? '\n' : (e == '\\' || e == '"') ? e : 0;
            if (decoded) {
                value[n++] = decoded;
                p += 2;
                continue;
            }
        }
        value[n++] = c;
        ++p;
    }
    value[n] = '\0';
    // Without a closing quote the value is the rest of the line, and the cursor already stands at
    // the line end.
    if (closed)
        while (p < m_textLength && !IsLineEnd(m_text[p])) ++p;
    m_position = p;
    return value;
}

IniFile::KeyResult IniFile::ReadKey(IniSection* section) {
    Skip();
    if (AtEnd()) return KeyResult::End;
    if (m_text[m_position] == '[') return KeyResult::SectionFollows;

    // The search for '=' is not bounded by the line, so a line without one becomes part of the
    // next key's name. When no '=' remains at all, the parse ends.
    int32_t nameStart = m_position;
    int32_t equals = nameStart;
    while (equals < m_textLength && m_text[equals] != '=') ++equals;
    if (equals >= m_textLength) {
        m_position = m_textLength;
        return KeyResult::End;
    }
    int32_t nameEnd = equals;
    // Trailing blanks, ';' and '#' are trimmed from the name. Leading ones cannot occur, because
    // Skip stopped at a byte that is neither blank nor a comment start.
    while (nameEnd > nameStart) {
        char c = m_text[nameEnd - 1];
        if (!IsBlank(c) && c != ';' && c != '#') break;
        --nameEnd;
    }
    m_position = equals + 1;

    // If Skip crossed a line end, the value was empty or only a comment, as in "a=" or "a= ;note".
    // The key is then dropped, and the cursor already stands on the next line for the next
    // ReadKey.
    int32_t lineBefore = m_lineCount;
    Skip();
    if (m_lineCount != lineBefore) return KeyResult::Dropped;

    int32_t valueStart = m_position;
    int32_t valueEnd = m_position;
    char* escaped = nullptr;
    if (m_position + 1 < m_textLength && m_text[m_position] == '\\' && m_text[m_position + 1] == '"') {
        escaped = ReadEscapedValue();
    } else if (!AtEnd() && (m_text[m_position] == '"' || m_text[m_position] == '\'')) {
        // A quoted value ends at the matching quote or, when none is on the line, at the line end,
        // so 'abc with no closing quote gives abc.
        char quote = m_text[m_position];
        valueStart = m_position + 1;
        valueEnd = valueStart;
        while (valueEnd < m_textLength && m_text[valueEnd] != quote && !IsLineEnd(m_text[valueEnd])) ++valueEnd;
        m_position = valueEnd;
        if (valueEnd < m_textLength && m_text[valueEnd] == quote) {
            // The rest of the line after the closing quote is ignored.
            m_position = valueEnd + 1;
            while (!AtEnd() && !IsLineEnd(m_text[m_position])) ++m_position;
        }
    } else {
        // An unquoted value stops at a line end or at a ';' or '#' that starts a trailing comment,
        // then loses trailing spaces and tabs: "a = 1 ;x" gives 1.
        while (valueEnd < m_textLength && !IsLineEnd(m_text[valueEnd]) && m_text[valueEnd] != ';' &&
               m_text[valueEnd] != '#')
            ++valueEnd;
        m_position = valueEnd;
        while (valueEnd > valueStart && (m_text[valueEnd - 1] == ' ' || m_text[valueEnd - 1] == '\t')) --valueEnd;
    }

    IniKey* key = static_cast<IniKey*>(MM_ALLOC_CLEAR(sizeof(IniKey)));
    key->name = CopyRange(m_text + nameStart, static_cast<size_t>(nameEnd - nameStart));
    key->value = escaped ? escaped : CopyRange(m_text + valueStart, static_cast<size_t>(valueEnd - valueStart));
    // New keys go to the front, so of two equal names in one section the one later in the text is
    // found first.
    key->next = section->keys;
    section->keys = key;
    return KeyResult::Stored;
}

bool IniFile::Parse() {
    // Parsed sections are linked in front of any already held; nothing is cleared here.
    if (!m_text && !ReadFileText()) return false;
    m_position = 0;
    m_lineCount = 0;
    // A UTF-8 byte-order mark (EF BB BF) at the start is passed over.
    if (m_textLength >= 3 && static_cast<unsigned char>(m_text[0]) == 0xEF &&
        static_cast<unsigned char>(m_text[1]) == 0xBB && static_cast<unsigned char>(m_text[2]) == 0xBF)
        m_position = 3;

    IniSection* section = ReadSection();
    while (section) {
        section->next = m_sections;
        m_sections = section;
        KeyResult result;
        // Stored and Dropped keep reading keys into this section; SectionFollows starts the next
        // section, and End stops the parse.
        do {
            result = ReadKey(section);
        } while (result == KeyResult::Stored || result == KeyResult::Dropped);
        section = result == KeyResult::SectionFollows ? ReadSection() : nullptr;
    }

    // The text is freed once it is parsed, so Serialise and the lookups rely on the lists alone.
    MM_FREE(m_text);
    m_text = nullptr;
    m_textLength = 0;
    m_position = 0;
    return true;
}

IniSection* IniFile::FindSection(const char* section) const {
    if (!section) return nullptr;
    for (IniSection* s = m_sections; s; s = s->next) {
        if (std::strcmp(s->name, section) == 0) return s;
    }
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) const {
    IniSection* s = FindSection(section);
    if (!s || !key) return nullptr;
    for (IniKey* k = s->keys; k; k = k->next) {
        if (std::strcmp(k->name, key) == 0) return k;
    }
    return nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* defaultValue) const {
    IniKey* k = FindKey(section, key);
    return k ? k->value : defaultValue;
}

// strtol reads the leading number and ignores the rest: "12ab" gives 12, and "ab" gives 0 rather
// than the default.
int32_t IniFile::ReadInt(const char* section, const char* key, int32_t defaultValue) const {
    IniKey* k = FindKey(section, key);
    return k ? static_cast<int32_t>(std::strtol(k->value, nullptr, 10)) : defaultValue;
}

float IniFile::ReadFloat(const char* section, const char* key, float defaultValue) const {
    IniKey* k = FindKey(section, key);
    return k ? static_cast<float>(std::strtod(k->value, nullptr)) : defaultValue;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    // The flag is set before any check, so the command and calls that return false also mark the
    // document as changed.
    m_dirty = true;
    // Nothing under this section is ever stored. Any key or value there is accepted and ignored,
    // and only the exact flush triple serialises (writing the file when it has a name); the
    // returned text is freed at once.
    if (section && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key && std::strcmp(key, "INI_FILE_FLUSH") == 0 && value && std::strcmp(value, "NOW") == 0) {
            MM_FREE(Serialise());
        }
        return true;
    }
    if (!section || !key) return false;

    IniSection* s = FindSection(section);
    if (!s) {
        s = static_cast<IniSection*>(MM_ALLOC_CLEAR(sizeof(IniSection)));
        s->name = CopyText(section);
        s->next = m_sections;
        m_sections = s;
    }
    for (IniKey* k = s->keys; k; k = k->next) {
        if (std::strcmp(k->name, key) == 0) {
            // The copy is made before the old value is freed, so a value that points into the old
            // one, such as a ReadString result, is still copied intact.
            char* copy = CopyText(value);
            MM_FREE(k->value);
            k->value = copy;
            return true;
        }
    }
    // A new key goes to the front of its section, matching the order parsing builds.
    IniKey* k = static_cast<IniKey*>(MM_ALLOC_CLEAR(sizeof(IniKey)));
    k->name = CopyText(key);
    k->value = CopyText(value);
    k->next = s->keys;
    s->keys = k;
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* s = FindSection(section);
    if (!s || !key) return false;
    // Walking the links themselves lets the first match be unlinked without tracking a previous
    // node. Later keys of the same name remain and become visible.
    for (IniKey** link = &s->keys; *link; link = &(*link)->next) {
        IniKey* k = *link;
        if (std::strcmp(k->name, key) == 0) {
            *link = k->next;
            // Cut from the rest of the list, so FreeKeys frees this key alone.
            k->next = nullptr;
            FreeKeys(k);
            m_dirty = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (!section) return false;
    // Only the first section of the name is removed, and a later section of the same name then
    // answers lookups.
    for (IniSection** link = &m_sections; *link; link = &(*link)->next) {
        IniSection* s = *link;
        if (std::strcmp(s->name, section) == 0) {
            *link = s->next;
            FreeKeys(s->keys);
            MM_FREE(s->name);
            MM_FREE(s);
            m_dirty = true;
            return true;
        }
    }
    return false;
}

int32_t IniFile::SerialisedLength() const {
    // Each section adds "[" name "]\r\n", which is its name plus 4 bytes. Each key adds name "="
    // value "\r\n", which is the name plus the encoded value plus 3. Section s with key k and
    // value v gives 5 + 7 = 12 bytes. The sum is taken in 64 bits, then narrowed.
    int64_t length = 0;
    for (IniSection* s = m_sections; s; s = s->next) {
        length += static_cast<int64_t>(std::strlen(s->name)) + 4;
        for (IniKey* k = s->keys; k; k = k->next)
            length += static_cast<int64_t>(std::strlen(k->name)) + EncodedLength(k->value) + 3;
    }
    return static_cast<int32_t>(length);
}

char* IniFile::Serialise(int32_t* lengthOut) {
    int32_t length = SerialisedLength();
    // One more byte for the terminating zero, which the length leaves out.
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(length) + 1));
    char* p = text;
    auto put = [&p](const char* s) {
        size_t n = std::strlen(s);
        std::memcpy(p, s, n);
        p += n;
    };
    for (IniSection* s : WritingOrder(m_sections)) {
        put("[");
        put(s->name);
        put("]\r\n");
        for (IniKey* k : WritingOrder(s->keys)) {
            put(k->name);
            put("=");
            p = PutEncoded(p, k->value);
            put("\r\n");
        }
    }
    *p = '\0';
    if (lengthOut) *lengthOut = length;

    // Only a changed document with a file name is written. The text is built and returned either
    // way, and the flag is cleared only after a write.
    if (m_dirty && m_fileName) {
        char path[2048];
        // The parent directory is made only when the save-area path resolves; the write goes ahead
        // regardless.
        if (LoadSave_SaveAreaPath(path, sizeof path, m_fileName) == 0) File_EnsureParentDirectory(path);
        LoadSave_WriteSaveFile(m_fileName, text, length);
        m_dirty = false;
    }
    return text;
}
