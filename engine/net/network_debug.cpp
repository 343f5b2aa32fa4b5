/*
 * Defines the flag that turns on network traffic logging.
 */
#include "engine/net/network_debug.h"

bool Network_Debug = false;
