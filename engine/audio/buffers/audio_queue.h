// Buffer sounds and play queues: sounds made at run time from the bytes of
// byte buffers, and queues that play such sounds one after another and tell
// scripts of every buffer they finished.
#pragma once

#include <cstdint>

struct AudioVoice;

// A buffer sound of `length` bytes (0: to the end) from `offset` of the
// byte buffer: its asset number (100000 + slot), or -1.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// 1 when the number named a buffer sound (now freed), else 0.
int32_t Audio_FreeBufferSound(int32_t number);
// A play queue's id (200000 + slot), or -1.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
// Queues part of a byte buffer: the queue's voice id, or -1.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// 1 when the id named a play queue (now freed), else 0.
int32_t Audio_FreePlayQueue(int32_t queue);

// Posts a play queue's processed buffers (with the shutdown mark when the
// voice is being stopped) and frees their buffer sounds.
void Audio_ServiceQueue(AudioVoice* voice, int32_t queueId, bool shutdown);
