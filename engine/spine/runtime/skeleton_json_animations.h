// The part of the skeleton JSON reader that reads one member of the
// "animations" object into an Animation.
#pragma once

struct Animation;
struct Json;
struct SkeletonData;
struct SkeletonJson;

// One timeline per keyframe array of the member, named after the member's
// key. Runs after bones, slots, constraints, skins and events have been read
// into the skeleton data. On failure: the animation being built is disposed,
// the reader's error holds the message and the result is none (the caller
// disposes the skeleton data).
Animation* SkeletonJson_ReadAnimation(SkeletonJson* self, Json* root, SkeletonData* skeletonData);
