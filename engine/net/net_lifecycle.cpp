/*
 * Gives the net module two Game-stage lifecycle entries, each with one teardown callable. The
 * first shuts down sockets and HTTP, turns HTTP logging off, frees async requests, resets debug
 * output and frees the profiler. The second shuts sockets down, resets reliable UDP and restores
 * the default network settings.
 */
#include "engine/net/net_lifecycle.h"

#include "engine/net/async_request.h"
#include "engine/net/debug_output.h"
#include "engine/net/http_request.h"
#include "engine/net/network.h"
#include "engine/net/network_table.h"
#include "engine/net/profiler.h"
#include "engine/net/protocols/reliable_udp.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"net: sockets, HTTP, async requests, debug output, profiler", LifecycleStage::Game, nullptr,
     [] {
         Network_Shutdown();
         Http_Shutdown();
         Http_SetLogEnabled(false);
         AsyncRequest_FreeAll();
         Debug_ResetOutput();
         g_Profiler.Free();
     },
     nullptr},
    {"net: sockets, servers, reliable UDP, network settings", LifecycleStage::Game, nullptr,
     [] {
         Network_Shutdown();
         Rely_Reset();
         Network_ResetConfig();
     },
     nullptr},
};

}  // namespace

LifecycleList Net_Lifecycle() { return MakeLifecycleList("net", kEntries); }
