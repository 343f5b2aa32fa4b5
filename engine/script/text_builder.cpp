/*
 * Builds a zero-terminated text in a block from the memory manager, appending raw spans, C
 * strings, integers and the text forms of values. Append and AppendString grow the block to half
 * again what is needed, so a run of appends copies rarely. AppendValue hands the block's three
 * fields to ScriptValue_AppendText, which may grow the block itself.
 */
#include "engine/script/text_builder.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

CTextBuilder::~CTextBuilder() {
    if (text) MM_FREE(text);
}

// A null text or a non-positive length appends nothing, so no block is created for it.
void CTextBuilder::Append(const char* s, int32_t n) {
    if (s == nullptr || n <= 0) return;
    int64_t needed = static_cast<int64_t>(length) + n + 1;
    if (text == nullptr || needed > capacity) {
        // From empty with n = 10: grown = 11 * 3 / 2 = 16 and needed * 3 / 2 = 16, so a 16-byte
        // block holds the 10 characters and the zero.
        int64_t grown = (capacity ? capacity : n + 1) * int64_t{3} / 2;
        if (grown < needed * 3 / 2) grown = needed * 3 / 2;
        char* bigger = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(grown)));
        if (text) {
            std::memcpy(bigger, text, static_cast<size_t>(length));
            MM_FREE(text);
        }
        text = bigger;
        capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(text + length, s, static_cast<size_t>(n));
    length += n;
    text[length] = 0;
}

void CTextBuilder::Append(const char* s) {
    if (s) Append(s, static_cast<int32_t>(std::strlen(s)));
}

void CTextBuilder::AppendString(const char* s) {
    if (s == nullptr) return;
    const int64_t n = static_cast<int64_t>(std::strlen(s));
    // Grows when fewer than n + 1 bytes remain; with no block, capacity and length are 0 and 0 >=
    // -1 holds, so even the empty text allocates a block.
    if (n >= int64_t{capacity} - 1 - length) {
        int64_t grown = (capacity ? int64_t{capacity} : n + 1) * 3 / 2;
        const int64_t needed = int64_t{length} + n + 1;
        if (grown < needed) grown = needed * 3 / 2;
        char* bigger = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(grown)));
        if (text) {
            std::memcpy(bigger, text, static_cast<size_t>(capacity));
            MM_FREE(text);
        }
        text = bigger;
        capacity = static_cast<int32_t>(grown);
    }
    // Copies the terminating zero too, so the text stays terminated without a separate store.
    std::memcpy(text + length, s, static_cast<size_t>(n) + 1);
    length += static_cast<int32_t>(n);
}

void CTextBuilder::AppendValue(const ScriptValue* value) {
    // Raises the error and returns, leaving the text as it was.
    if (value->is(ValueKind::Undefined)) {
        Error_Runtime("unable to add undefined to a string");
        return;
    }
    ScriptValue_AppendText(&text, &capacity, &length, value);
}

void CTextBuilder::AppendInt(int32_t value) {
    // 16 bytes hold the longest int32, "-2147483648", with its zero.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    Append(digits);
}
