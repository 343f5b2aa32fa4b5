// The asynchronous events the audio engine posts, as the next sweep
// delivers them: their numbers and async_load maps as texts.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

namespace audio_test {

struct Delivered {
    int32_t number;
    std::map<std::string, std::string> load;
};

inline std::vector<Delivered>& DeliveredEvents() {
    static std::vector<Delivered> events;
    return events;
}

inline std::string ValueText(const ScriptValue& v) {
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", ScriptValue_ToReal(&v));
    return buffer;
}

// Runs the asynchronous sweep; the events it delivered, in order.
inline std::vector<Delivered> SweepEvents() {
    DeliveredEvents().clear();
    AsyncEvent_Sweep([](int32_t number) {
        Delivered d{number, {}};
        if (CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map()))
            map->ForEach([&](const MapEntry* e) { d.load[ValueText(e->key)] = ValueText(e->value); });
        DeliveredEvents().push_back(d);
    });
    return DeliveredEvents();
}

}  // namespace audio_test
