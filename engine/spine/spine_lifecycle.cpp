#include "engine/spine/spine_lifecycle.h"

#include "engine/spine/spine_error_hook.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"spine: the count and the last of the skeleton load errors", LifecycleStage::Game, nullptr, Spine_ResetErrors,
     nullptr},
};

}  // namespace

LifecycleList Spine_Lifecycle() { return MakeLifecycleList("spine", kEntries); }
