// The start-up splash: "splash.png" from the bundle, drawn over the whole
// window for the first frames of a pass (the runner runs those frames).
#pragma once

// Frames the splash stays up.
constexpr int kSplashFrames = 180;

// Draws the splash for one frame, loading it on first use; a negative frame
// releases it instead. A splash that is present but cannot be read ends the
// process with "Unable to load the splash file" and code 1.
void Splash_Draw(int frame);
