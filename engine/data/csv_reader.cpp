/*
 * Turns a comma-separated file into a new ds grid of string cells for load_csv. Csv_Load reads the
 * file from the save area or else the bundle, then counts its lines. It cuts the text in place
 * into zero-ended lines, sizes the grid from the first line's fields and the line count, and fills
 * it with Csv_ParseLines. Counting must come before the split, because the split overwrites the
 * breaks the count reads.
 */
#include "engine/data/csv_reader.h"

#include <cstring>
#include <string>

#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// The end of a line: its zero byte (the split turned line breaks into zeros).
bool LineEnds(const char* p) { return *p == '\0'; }

void LoadCsvBuiltin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Free(&result);
    // -1 is what every early return leaves; only a finished Csv_Load call replaces it, and that
    // call answers -1 on its own failures too.
    result.setReal(-1.0);
    const char* name = argc > 0 ? ScriptValue_Text(&args[0]) : nullptr;
    if (argc < 1 || !args[0].is(ValueKind::String)) {
        Error_Report("load_csv - parameter should be a filename", false);
        return;
    }
    result.setReal(Csv_Load(name ? name : ""));
}

void DestroyGrid(int32_t handle) {
    if (CDS_Grid* g = DsGrid_Table().Take(handle)) {
        g->Destroy();
        delete g;
    }
}

}  // namespace

int32_t Csv_CountLines(const char* text) {
    if (text == nullptr) return 0;
    int32_t lines = 0;
    bool afterCr = false;
    // A CR right after a CR counts nothing, and an LF never clears afterCr: "a\n\nb" gives 3,
    // "a\r\n\nb" gives 2, "a\r\n" gives 1 and "a\n" gives 2.
    for (const char* p = text; *p; ++p) {
        if (*p == '\r') {
            if (!afterCr) ++lines;
            afterCr = true;
        } else if (*p == '\n') {
            if (!afterCr) ++lines;
        } else {
            afterCr = false;
        }
    }
    if (!afterCr) ++lines;
    // The end of the loop counted one line even for an empty text; it is taken back here, so empty
    // text gives 0.
    return text[0] == '\0' ? 0 : lines;
}

char** Csv_SplitLines(char* text, int32_t count) {
    if (text == nullptr || text[0] == '\0' || count <= 0) return nullptr;
    char** lines = static_cast<char**>(MM_ALLOC_CLEAR(sizeof(char*) * static_cast<uint64_t>(count)));
    int32_t n = 0;
    char* p = text;
    bool endsWithBreak = false;
    while (*p) {
        // A run of breaks is skipped as a whole, so blank lines get no slot: for "a\n\nb" the
        // count is 3, but only lines[0] and lines[1] are set and lines[2] stays null from the
        // cleared allocation.
        if (*p == '\r' || *p == '\n') {
            *p++ = '\0';
            endsWithBreak = true;
            continue;
        }
        endsWithBreak = false;
        if (n < count) lines[n] = p;
        ++n;
        while (*p && *p != '\r' && *p != '\n') ++p;
    }
    // A text that ends with a line break has an empty last line.
    if (endsWithBreak && n < count) lines[n] = p;
    return lines;
}

int32_t Csv_CountFields(const char* line) {
    if (line == nullptr) return 0;
    int32_t fields = 1;
    bool inQuotes = false;
    bool fieldStart = true;
    for (const char* p = line; !LineEnds(p); ++p) {
        if (*p == '"') {
            // A quote opens a quoted part only at the start of a field and closes it only when a
            // comma or the line end follows, so "a,b",c gives 2, and in a"b,c the quote opens
            // nothing, also giving 2.
            if (!inQuotes && fieldStart) {
                inQuotes = true;
            } else if (inQuotes && (p[1] == ',' || LineEnds(p + 1))) {
                inQuotes = false;
            }
            fieldStart = false;
        } else if (*p == ',' && !inQuotes) {
            ++fields;
            fieldStart = true;
        } else {
            fieldStart = false;
        }
    }
    return fields;
}

void Csv_SetCellText(CDS_Grid* grid, int32_t x, int32_t y, const char* text) {
    // Cells outside the grid are dropped here, so a line with more fields than the first line
    // loses the extras, and one with fewer leaves its last cells at 0.
    if (grid == nullptr || text == nullptr || !grid->InGrid(x, y)) return;
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, text);
    grid->SetCell(x, y, &v);
    DsValue_Release(&v);
}

bool Csv_ParseLines(char** lines, int32_t count, int32_t handle) {
    CDS_Grid* grid = DsGrid_Table().Get(handle);
    if (lines == nullptr || grid == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) {
        const char* line = lines[i];
        // Rows the count has but the split found no line for keep the 0 of a new grid.
        if (line == nullptr) continue;
        std::string field;
        int32_t j = 0;
        bool inQuotes = false, pending = false, fieldStart = true;
        const char* p = line;
        for (; !LineEnds(p); ++p) {
            char c = *p;
            if (c == '"') {
                bool closes = p[1] == ',' || LineEnds(p + 1);
                // For a quote that does not close: at a field start it opens quoting; otherwise
                // the first quote is held as pending and a second adds one quote. So "a""b" yields
                // a"b, and a lone quote inside a field is dropped.
                if (!inQuotes || !closes) {
                    if (fieldStart) {
                        inQuotes = true;
                    } else if (pending) {
                        field += '"';
                        pending = false;
                    } else {
                        pending = true;
                    }
                } else {
                    inQuotes = false;
                }
                fieldStart = false;
            } else if (c == ',' && !inQuotes) {
                Csv_SetCellText(grid, j, i, field.c_str());
                field.clear();
                ++j;
                fieldStart = true;
            } else {
                field += c;
                fieldStart = false;
            }
        }
        Csv_SetCellText(grid, j, i, field.c_str());
    }
    return true;
}

int32_t Csv_Load(const char* name) {
    int32_t size = 0;
    char* text = nullptr;
    if (LoadSave_SaveFileExists(name))
        text = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        text = LoadSave_ReadBundleFile(name, &size);
    else
        return -1;
    int32_t count = Csv_CountLines(text);
    char** lines = Csv_SplitLines(text, count);
    if (lines == nullptr) {
        MM_FREE(text);
        return -1;
    }
    // The width comes from the first line alone; the height is the line count, blank lines
    // included.
    int32_t width = Csv_CountFields(lines[0]);
    int32_t grid = DsGrid_Create(width, count);
    bool ok = Csv_ParseLines(lines, count, grid);
    MM_FREE(lines);
    MM_FREE(text);
    if (!ok) {
        DestroyGrid(grid);
        return -1;
    }
    return grid;
}

void CsvBuiltins_Register() { Function_Register("load_csv", LoadCsvBuiltin, 1); }
