// The file family's registrar (InitFileFunctions, declared with the buffer
// services) and the reset of the family's own state.
#pragma once

// Frees the current INI document without writing it and ends any file
// search: the state of the family at shut-down and between tests.
void FileFunctions_Reset();
