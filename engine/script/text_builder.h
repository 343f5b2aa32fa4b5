// A growable text from the memory manager, used to build messages and the
// text forms of values.
#pragma once

#include <cstdint>

struct ScriptValue;

// Tests: how often the text forms (ScriptValue_AppendText, so the builder's
// AppendValue too) grew a text block so far; each growth at least doubles
// the block.
uint64_t ScriptValue_TextBlockGrowths();

class CTextBuilder {
public:
    CTextBuilder() = default;
    ~CTextBuilder();
    CTextBuilder(const CTextBuilder&) = delete;
    CTextBuilder& operator=(const CTextBuilder&) = delete;

    void Append(const char* s);
    void Append(const char* s, int32_t n);
    // Appends the text form of a value; an undefined value appends nothing
    // and raises "unable to add undefined to a string".
    void AppendValue(const ScriptValue* value);
    void AppendInt(int32_t value);
    // Appends a zero-terminated text (null changes nothing), growing by half
    // whenever the text and its zero would fill the block, so that a run of
    // appends is amortised; even the empty text leaves a terminated block.
    void AppendString(const char* s);
    void Clear() { length = 0; if (text) text[0] = 0; }

    // Always a zero-terminated text (empty before anything was appended).
    const char* Text() const { return text ? text : ""; }
    int32_t Length() const { return length; }

    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;
};
