// The registrar of the file builtins: file handles, the file system, INI,
// the http_* builtins of the networking area, JSON, ZIP and CSV, in the
// order the builtin table lists them.
#pragma once

void InitFileFunctions();
