// Texture pages decoded ahead: when the game file is read, before the
// window opens, the PNG images of its texture pages start decoding on
// worker threads ("Texture Decoder"), so that the first frame that draws a
// page finds its pixels ready (or waits only for the rest of that page's
// decode) and only the upload to GL runs on the main thread. A page whose
// decode has not started when it is first drawn is decoded on the spot, as
// is any page decoded again later (after a flush). Decoded pixels wait
// until their page is first uploaded; at most a fixed budget of pixels is
// decoded ahead.
#pragma once

#include <cstdint>

// Off by default (tests that read game files in-process decode nothing
// ahead); the runner's process entry turns it on. Decoding ahead pays only
// with idle cores: on a machine whose load average already reaches its core
// count, the decoders' work (pages the first frames do not draw among it)
// would only slow the main thread, so a start then decodes nothing ahead,
// unless evenWhenBusy (tests).
void TextureDecoder_SetEnabled(bool enabled, bool evenWhenBusy = false);
bool TextureDecoder_Enabled();

// Drops what an earlier start left, then starts decoding the given images
// in their order (TXTR_DecodeAhead hands over a TXTR chunk's). Images that
// are no PNG, and those past the budget, are left to their first upload.
// Nothing while not enabled.
void TextureDecoder_Start(const uint8_t* const* images, const int32_t* lengths, int32_t count);

// The pixels of an image decoded ahead: a new memory-manager block of
// width x height RGBA words, unscaled, that the caller frees. Waits when
// the image is being decoded; null (the caller decodes it) when it was
// never started, has not started yet (it is then not decoded ahead at all)
// or failed. Each image is handed out once.
uint32_t* TextureDecoder_Take(const uint8_t* image, int32_t* width, int32_t* height);

// Waits until the workers have ended, every image they could take decoded
// (tests).
void TextureDecoder_Finish();
// Images started and not yet handed out or dropped (tests).
int32_t TextureDecoder_Pending();
// Ends the workers and frees every decoded image not handed out (game end,
// shut-down, tests).
void TextureDecoder_Reset();
