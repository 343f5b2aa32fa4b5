// The legacy sound layer's one piece of background music: asked for as an
// MP3 name, played from the Ogg Vorbis file of the same name, decoded on the
// main thread a little every frame into two mixer buffers of up to 32768
// bytes that take turns on a source of its own.
#pragma once

#include <cstdint>

inline constexpr int32_t kMusicBlockBytes = 32768;
inline constexpr int32_t kMusicPathBytes = 1024;

// Logs "OpenAL_PlayMP3: %s\n" and plays the music.
void OpenAL_PlayMP3(const char* name, bool loop);
void Music_Play(const char* name, bool loop);
void Music_Stop();
void Music_Pause();
void Music_Resume();
void Music_SetVolume(float gain);
bool Music_IsPlaying();
// Per-frame service (the legacy layer's tick).
void Music_Update();
void Music_Init();
// The music's mixer source (0 before the first play).
uint32_t Music_SourceId();
void Music_Quit();

// The file a music name plays: a name that begins with '/' or '\' as it is,
// any other lower-cased inside the bundle folder; a name of at least four
// characters gets ".ogg" for its last four. False (and an empty path) for a
// path that does not fit `capacity` bytes.
bool Music_PathFor(const char* name, char* path, int32_t capacity);
