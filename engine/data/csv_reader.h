// load_csv: a comma-separated text file into a new ds grid, one row per line
// and one column per field of the first line, every field a string.
#pragma once

#include <cstdint>

class CDS_Grid;

void CsvBuiltins_Register();

// The grid handle made from the named file (save area first, then the
// bundle), or -1 when it is in neither place or empty.
int32_t Csv_Load(const char* name);
// The number of lines of the text: a CR counts a line unless it follows
// another CR, an LF counts one unless it follows a CR, and the end counts one
// unless the text ends in CR.
int32_t Csv_CountLines(const char* text);
// Cuts the text into lines in place (every CR and LF becomes a zero byte)
// and answers a new memory-manager array of count line pointers (slots for
// which there is no line stay null), or null when the text is null or empty
// or count <= 0.
char** Csv_SplitLines(char* text, int32_t count);
// 1 + the commas of the line outside quoted parts.
int32_t Csv_CountFields(const char* line);
// Parses lines 0 .. count - 1 into the grid; false when the array is null or
// the handle names no grid. Null lines are passed over.
bool Csv_ParseLines(char** lines, int32_t count, int32_t grid);
// Stores a string copy of text in cell (x, y) when the cell is in the grid.
void Csv_SetCellText(CDS_Grid* grid, int32_t x, int32_t y, const char* text);
