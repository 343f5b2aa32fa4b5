/*
 * Holds the handle of the ds map that network events reuse. It starts at -1, and its address is
 * registered with the ds tables during static initialisation.
 */
#include "engine/net/network_event_map.h"

#include "engine/data/ds_handle_table.h"

namespace {
int32_t g_NetworkEventMap = -1;
const bool g_Registered = (DsTables_RegisterHeldHandle(&g_NetworkEventMap), true);
}  // namespace

int32_t NetworkEventMap_Handle() { return g_NetworkEventMap; }
void NetworkEventMap_Set(int32_t handle) { g_NetworkEventMap = handle; }
