// The path resource builtins (path_exists, path_add and their kin).
#pragma once

void InitPathResourceFunctions();
