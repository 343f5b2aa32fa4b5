// The achievement_* and cloud_* builtins over the achievement service, and
// the finish routine a platform cloud service gives its request records.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

// Registers the achievement and cloud builtins (the platform-service
// registrar calls it).
void Achievements_RegisterBuiltins();

// The event map of a finished cloud request: {"id", "errorString",
// "resultString", "status", "description"}; the record's first
// bytesReceived bytes of data are the description, the rest up to
// bufferSize the result text. Answers ev_cloud (67).
int32_t CloudAsync_Finish(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);

constexpr int32_t kEventCloud = 67;
