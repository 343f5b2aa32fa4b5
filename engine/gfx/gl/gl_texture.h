// The device's side of textures: the eight stages with the sampler values of
// each, the default texture and the texture list (the record itself and its
// makers: texture.h).
#pragma once

#include <cstdint>

#include "engine/gfx/texture.h"

// Stages.
void GLTexture_BindDefault();
// Applies the active stage's sampler values to its texture (or the default).
void GLTexture_ApplySampler();
// The texture recorded on a stage (null when none).
GLTexture* GLTexture_BoundAt(int stage);
int GLTexture_ActiveStage();
// Makes a stage active (glActiveTexture only when it changes).
void GLTexture_SetActiveStage(int stage);
// A stage must be bound again before the next draw (another bind went to it).
void GLTexture_MarkActiveStageDirty();
bool GLTexture_StageDirty(int stage);
void GLTexture_ClearStageDirty(int stage);

// The 16 x 16 opaque white texture bound wherever no texture is given.
GLTexture* GLTexture_Default();
void GLTexture_MakeDefault();
void GLTexture_FreeDefault();

// The texture list, newest first.
GLTexture* GLTexture_First();
// Forgets every stage's record and makes no stage active (device start-up
// and shut-down).
void GLTexture_ForgetBindings();
// How many binds ran (the debug overlay shows it).
uint32_t GLTexture_BindCount();
// Rounds a side up to a power of two when the device lacks non-power-of-two
// textures (capped at the maximum texture size).
int32_t GLTexture_RoundSide(int32_t side);
