// The registrar of every resource builtin family, in the order the builtin table lists them.
#pragma once

void InitResourceFunctions();
