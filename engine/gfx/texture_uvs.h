// Where a texture-page entry's image lies on its page, as the eight numbers
// the *_get_uvs builtins answer: left, top, right and bottom as fractions of
// the page texture, the x and y offsets of the image in its full frame, and
// the share of the full frame's width and height the image covers.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct TexturePageEntry;

constexpr int kTextureUVCount = 8;

// The eight numbers of an entry; false (out holds the defaults 0, 0, 1, 1,
// 0, 0, 1, 1) without an entry or when its page has no texture with a size.
bool TextureUVs_Compute(const TexturePageEntry* entry, double out[kTextureUVCount]);
// Makes result an array of the first count (4 or 8) numbers of the entry.
void TextureUVs_MakeArray(ScriptValue* result, const TexturePageEntry* entry, int count);

// The entry a texture value names: a value that is not -1 and, as an
// unsigned number, above the number of texture pages is an entry when the
// graphics layer issued it; anything else (page ids, unknown numbers) is
// null.
const TexturePageEntry* TexturePageEntry_FromArgument(int64_t value);
