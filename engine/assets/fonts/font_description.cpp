/*
 * TFont stores a font's tag, name, size and style, keeping its own heap copy of any name it is
 * given. Every setter and Assign call Changed after storing. The destructor frees the held name.
 */
#include "engine/assets/fonts/font_description.h"

#include <cstdlib>
#include <cstring>

namespace {

// Returns a malloc'd copy that includes the terminator, freed later with free. Returns null for
// null text or for a failed allocation.
char* Duplicate(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

TFont::~TFont() { std::free(name_); }

void TFont::SetTag(int32_t tag) {
    tag_ = tag;
    Changed();
}

void TFont::SetName(const char* name) {
    // Copied first: the text may be this object's own name.
    char* copy = Duplicate(name);
    std::free(name_);
    name_ = copy;
    Changed();
}

void TFont::SetSize(float size) {
    size_ = size;
    Changed();
}

void TFont::SetStyle(int32_t style) {
    style_ = style;
    Changed();
}

void TFont::Assign(const IDVFont* other) {
    if (other == nullptr) return;
    tag_ = other->GetTag();
    SetName(other->GetName());
    size_ = other->GetSize();
    style_ = other->GetStyle();
    Changed();
    handle_ = other->GetHandle();
}
