// Workshop items of the store layer: what the item callbacks and results
// share.
#pragma once

#include <cstdint>

#include "engine/services/store/store_client_api.h"

// Adds an installed item's folder (a legacy item's by the folder of its
// file) to the allowed-path list of the file functions, once.
void SteamUGC_WhitelistItemFolder(store_api::PublishedFileId_t item);
// Writes one item's details into a ds map, in their fixed key order.
void SteamUGC_DetailsToMap(const store_api::SteamUGCDetails_t& details, int32_t map);
