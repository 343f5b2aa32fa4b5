// Named numbers of the game's resources, generated from the identity lists:
// obj:: objects (with their parent table and persistence), rm:: rooms,
// spr:: sprites (with their least frame counts), snd:: sounds, fnt:: fonts,
// sh:: shaders, pth:: paths, and lay:: the room layer names.
// Each list is dense and ascending from 0; a list that is not stops the build.
// The names are int32_t constants (not enumerators), so they compare with the
// real numbers that scripts hold as plain numbers do.
#pragma once

#include <cstdint>

namespace identity_detail {

// True when every entry's index equals its position.
template <int32_t N>
constexpr bool DenseAscending(const int32_t (&indices)[N]) {
    for (int32_t i = 0; i < N; ++i) {
        if (indices[i] != i) return false;
    }
    return true;
}

}  // namespace identity_detail

namespace obj {
#define OBJECT(index, name, parent, flags) inline constexpr int32_t name = index;
#include "game/identity/objects.def"
#undef OBJECT

namespace list_detail {
enum : int32_t { none = -1 };
#define PERSISTENT 1
inline constexpr int32_t kIndex[] = {
#define OBJECT(index, name, parent, flags) index,
#include "game/identity/objects.def"
#undef OBJECT
};
// Parent object index by object index; -1 for none.
inline constexpr int32_t kParent[] = {
#define OBJECT(index, name, parent, flags) parent,
#include "game/identity/objects.def"
#undef OBJECT
};
inline constexpr bool kPersistent[] = {
#define OBJECT(index, name, parent, flags) (flags) != 0,
#include "game/identity/objects.def"
#undef OBJECT
};
#undef PERSISTENT
}  // namespace list_detail

inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
using list_detail::kParent;
using list_detail::kPersistent;
inline constexpr const char* kName[] = {
#define OBJECT(index, name, parent, flags) #name,
#include "game/identity/objects.def"
#undef OBJECT
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "objects.def must be dense and ascending from 0");
}  // namespace obj

namespace rm {
#define ROOM(index, name) inline constexpr int32_t name = index;
#include "game/identity/rooms.def"
#undef ROOM
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define ROOM(index, name) index,
#include "game/identity/rooms.def"
#undef ROOM
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
inline constexpr const char* kName[] = {
#define ROOM(index, name) #name,
#include "game/identity/rooms.def"
#undef ROOM
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "rooms.def must be dense and ascending from 0");
}  // namespace rm

namespace spr {
#define SPRITE(index, name, min_frames) inline constexpr int32_t name = index;
#include "game/identity/sprites.def"
#undef SPRITE
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define SPRITE(index, name, min_frames) index,
#include "game/identity/sprites.def"
#undef SPRITE
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
// The fewest frames the game's code draws from each sprite.
inline constexpr int32_t kMinFrames[] = {
#define SPRITE(index, name, min_frames) min_frames,
#include "game/identity/sprites.def"
#undef SPRITE
};
inline constexpr const char* kName[] = {
#define SPRITE(index, name, min_frames) #name,
#include "game/identity/sprites.def"
#undef SPRITE
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "sprites.def must be dense and ascending from 0");
}  // namespace spr

namespace snd {
#define SOUND(index, name) inline constexpr int32_t name = index;
#include "game/identity/sounds.def"
#undef SOUND
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define SOUND(index, name) index,
#include "game/identity/sounds.def"
#undef SOUND
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
inline constexpr const char* kName[] = {
#define SOUND(index, name) #name,
#include "game/identity/sounds.def"
#undef SOUND
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "sounds.def must be dense and ascending from 0");
}  // namespace snd

namespace fnt {
#define FONT(index, name) inline constexpr int32_t name = index;
#include "game/identity/fonts.def"
#undef FONT
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define FONT(index, name) index,
#include "game/identity/fonts.def"
#undef FONT
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
inline constexpr const char* kName[] = {
#define FONT(index, name) #name,
#include "game/identity/fonts.def"
#undef FONT
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "fonts.def must be dense and ascending from 0");
}  // namespace fnt

namespace sh {
#define SHADER(index, name) inline constexpr int32_t name = index;
#include "game/identity/shaders.def"
#undef SHADER
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define SHADER(index, name) index,
#include "game/identity/shaders.def"
#undef SHADER
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
inline constexpr const char* kName[] = {
#define SHADER(index, name) #name,
#include "game/identity/shaders.def"
#undef SHADER
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "shaders.def must be dense and ascending from 0");
}  // namespace sh

namespace pth {
#define PATH(index, name) inline constexpr int32_t name = index;
#include "game/identity/paths.def"
#undef PATH
namespace list_detail {
inline constexpr int32_t kIndex[] = {
#define PATH(index, name) index,
#include "game/identity/paths.def"
#undef PATH
};
}  // namespace list_detail
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(list_detail::kIndex) / sizeof(int32_t));
inline constexpr const char* kName[] = {
#define PATH(index, name) #name,
#include "game/identity/paths.def"
#undef PATH
};
static_assert(identity_detail::DenseAscending(list_detail::kIndex), "paths.def must be dense and ascending from 0");
}  // namespace pth

namespace lay {
#define LAYER(ident, text) inline constexpr const char* ident = text;
#include "game/identity/layers.def"
#undef LAYER
inline constexpr const char* kName[] = {
#define LAYER(ident, text) text,
#include "game/identity/layers.def"
#undef LAYER
};
inline constexpr int32_t kCount = static_cast<int32_t>(sizeof(kName) / sizeof(kName[0]));
}  // namespace lay
