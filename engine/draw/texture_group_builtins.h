// The texture-group builtins of second-format games (texture_is_ready ... texture_debug_messages).
#pragma once

void InitTextureGroupFunctions();
