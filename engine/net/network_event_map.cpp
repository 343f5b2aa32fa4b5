#include "engine/net/network_event_map.h"

#include "engine/data/ds_handle_table.h"

int32_t g_NetworkEventMap = -1;

namespace {
const bool g_Registered = (DsTables_RegisterHeldHandle(&g_NetworkEventMap), true);
}  // namespace
