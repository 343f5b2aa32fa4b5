// asset_get_index and asset_get_type: looking any asset up by name.
#pragma once

void InitAssetFunctions();
