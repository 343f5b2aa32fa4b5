// "-noaudio": while set, every audio entry point returns at once.
#pragma once

extern bool Audio_Off;
