/*
 * Script builtins for finding files by a mask, copying and renaming, directories, taking file
 * names apart, command-line parameters and environment variables. Names resolve through the
 * save-area and bundle path mappings, and the save area is tried first wherever both are
 * consulted. A search lives in one process-wide list. file_find_first fills it with bare,
 * deduplicated names converted to UTF-8, file_find_next walks it, and FileFind_Close empties it.
 * Parameters come from a pair of provider functions that FileSystem_SetParameterSource installs;
 * until then the count is zero. FileSystem_RegisterBuiltins publishes every builtin under its
 * script name.
 */
#include "engine/data/file_system_builtins.h"

#include <glob.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

constexpr int kPathSize = 1024;
// file_rename maps both of its names into buffers of this larger size.
constexpr int kRenamePathSize = 2048;

// Both providers stay null until FileSystem_SetParameterSource runs; Parameter_Count checks both
// before calling either.
ParameterSource g_Parameters{nullptr, nullptr};

// The names found by the last file_find_first, without duplicates.
struct FindList {
    // Names in discovery order: save-area matches first, then bundle matches not already listed.
    std::vector<std::string> names;
    // Index of the name file_find_next hands out next; file_find_first answers index 0 itself and
    // sets this to 1.
    size_t next = 0;
    // Set only when a search found at least one name, so file_find_next answers "" after an empty
    // search.
    bool active = false;
};
FindList g_Find;

// A null text becomes the empty string, so every caller can pass a possibly-null pointer.
void FileSystemBuiltinsSetText(ScriptValue& result, const char* text) { ScriptValue_SetString(&result, text ? text : ""); }

void FileSystemBuiltinsSetReal(ScriptValue& result, double d) {
    // Frees whatever the result held, such as an earlier string, before it becomes a number.
    ScriptValue_Free(&result);
    result.setReal(d);
}

// Takes over a memory-manager text as the string result.
void SetOwnedText(ScriptValue& result, char* text) {
    // The text is copied into the result before it is freed, so the result never points at freed
    // memory.
    FileSystemBuiltinsSetText(result, text);
    MM_FREE(text);
}

// The character set file names are in: LANG after its first '.', else UTF-8.
std::string NameCharset() {
    const char* lang = std::getenv("LANG");
    const char* dot = lang ? std::strchr(lang, '.') : nullptr;
    // An unset LANG, "C", or "en_US." with nothing after the dot all give "UTF-8".
    if (dot == nullptr || dot[1] == '\0') return "UTF-8";
    std::string set(dot + 1);
    // A modifier ("@euro") is no part of the set's name.
    if (size_t at = set.find('@'); at != std::string::npos) set.resize(at);
    return set;
}

// The name converted to UTF-8 through the converter; unchanged when there is
// none or the conversion fails.
std::string ToUtf8(iconv_t converter, const char* name) {
    // iconv_open reports failure with (iconv_t)-1; the name then passes through unconverted.
    if (converter == reinterpret_cast<iconv_t>(-1)) return name;
    size_t inLeft = std::strlen(name);
    // Room for four output bytes per input byte plus four spare, which covers the longest UTF-8
    // encodings.
    std::string out(inLeft * 4 + 4, '\0');
    char* in = const_cast<char*>(name);
    char* at = out.data();
    size_t outLeft = out.size();
    // Resets the converter's shift state, because one converter serves every match of both
    // searches.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Any conversion error, including a truncated multibyte sequence, falls back to the raw name.
    if (iconv(converter, &in, &inLeft, &at, &outLeft) == static_cast<size_t>(-1)) return name;
    // Trims the unused tail, so the string holds exactly the bytes produced.
    out.resize(out.size() - outLeft);
    return out;
}

void AddMatches(const char* pattern, iconv_t converter) {
    // An empty pattern is never globbed, so an empty mapped path finds nothing.
    if (pattern[0] == '\0') return;
    glob_t found{};
    // With flags 0, a pattern with no matches returns nonzero and adds nothing. globfree still
    // runs on every path, and the zero-initialised struct makes that valid even when glob failed.
    if (glob(pattern, 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            const char* path = found.gl_pathv[i];
            // Only the last path component is kept, so "saves/a.txt" in the save area and "a.txt"
            // in the bundle both become "a.txt" and are listed once.
            const char* slash = std::strrchr(path, '/');
            const char* last = slash ? slash + 1 : path;
            if (std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0) continue;
            std::string name = ToUtf8(converter, last);
            bool known = false;
            // A linear scan over the list, so each match costs time in proportion to the names
            // found so far.
            for (const std::string& n : g_Find.names) known |= n == name;
            if (!known) g_Find.names.push_back(std::move(name));
        }
    }
    globfree(&found);
}

// Answers the first match, or "" when none. Any earlier search is ended first, so a new call
// always restarts from the beginning of a fresh list.
BUILTIN_FUNCTION(file_find_first) {
    FileSystemBuiltinsSetText(result, "");
    FileFind_Close();
    const char* mask = DVGS(args, 0);
    char savePath[kPathSize], bundlePath[kPathSize];
    LoadSave_SaveAreaPath(savePath, sizeof savePath, mask);
    LoadSave_BundlePath(bundlePath, sizeof bundlePath, mask);
    // One converter from the file-name character set to UTF-8 serves both lookups and is closed
    // afterwards.
    iconv_t converter = iconv_open("UTF-8", NameCharset().c_str());
    AddMatches(savePath, converter);
    AddMatches(bundlePath, converter);
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    if (!g_Find.names.empty()) {
        g_Find.active = true;
        g_Find.next = 1;
        FileSystemBuiltinsSetText(result, g_Find.names[0].c_str());
    }
}

BUILTIN_FUNCTION(file_find_next) {
    FileSystemBuiltinsSetText(result, "");
    // Once the list is used up, every further call keeps answering "" until a new search starts.
    if (!g_Find.active || g_Find.next >= g_Find.names.size()) return;
    FileSystemBuiltinsSetText(result, g_Find.names[g_Find.next++].c_str());
}

BUILTIN_FUNCTION(file_find_close) { FileFind_Close(); }

// Answers 1 on success and 0 otherwise. Only save-area files are renamed: the source must already
// exist there, and both names map into the save area.
BUILTIN_FUNCTION(file_rename) {
    const char* from = DVGS(args, 0);
    const char* to = DVGS(args, 1);
    FileSystemBuiltinsSetReal(result, 0.0);
    if (!LoadSave_SaveFileExists(from)) return;
    char fromPath[kRenamePathSize], toPath[kRenamePathSize];
    // A nonzero return from the mapping means it failed; the result stays 0.
    if (LoadSave_SaveAreaPath(fromPath, sizeof fromPath, from) != 0) return;
    if (LoadSave_SaveAreaPath(toPath, sizeof toPath, to) != 0) return;
    FileSystemBuiltinsSetReal(result, std::rename(fromPath, toPath) == 0 ? 1.0 : 0.0);
}

// Answers 0 on success and -1 on failure. The source is taken from the save area, then the bundle,
// then a whole-file bundle read. The destination always maps into the save area, and its folders
// are created before opening.
BUILTIN_FUNCTION(file_copy) {
    const char* source = DVGS(args, 0);
    const char* destination = DVGS(args, 1);
    FileSystemBuiltinsSetReal(result, -1.0);
    // Stays empty when the source exists in neither place; the whole-file read below then gets its
    // chance.
    char sourcePath[kPathSize] = "";
    if (LoadSave_SaveFileExists(source))
        LoadSave_SaveAreaPath(sourcePath, sizeof sourcePath, source);
    else if (LoadSave_BundleFileExists(source))
        LoadSave_BundlePath(sourcePath, sizeof sourcePath, source);
    char destinationPath[kPathSize];
    if (LoadSave_SaveAreaPath(destinationPath, sizeof destinationPath, destination) != 0) return;
    File_EnsureParentDirectory(destinationPath);

    // A failed fopen is handled the same way as a missing path, by falling back to the whole-file
    // bundle read.
    FILE* in = sourcePath[0] ? std::fopen(sourcePath, "rb") : nullptr;
    char* whole = nullptr;
    int32_t wholeSize = 0;
    if (in == nullptr) {
        whole = LoadSave_ReadBundleFile(source, &wholeSize);
        if (whole == nullptr) {
            MainConsole->Output("Unable to open source file %s\n", source);
            return;
        }
    }
    FILE* out = std::fopen(destinationPath, "wb");
    if (out == nullptr) {
        MainConsole->Output("Unable to open destination file %s\n", destinationPath);
        if (in) std::fclose(in);
        MM_FREE(whole);
        return;
    }
    bool ok = true;
    if (in != nullptr) {
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, in)) > 0) ok &= std::fwrite(block, 1, n, out) == n;
        ok &= std::ferror(in) == 0;
        std::fclose(in);
    } else {
        // An empty bundle file writes nothing and still counts as success.
        ok = wholeSize <= 0 || std::fwrite(whole, 1, static_cast<size_t>(wholeSize), out) == static_cast<size_t>(wholeSize);
        MM_FREE(whole);
    }
    // fclose runs before ok is tested, so the destination is always closed, and a failed flush on
    // close also fails the copy.
    ok = std::fclose(out) == 0 && ok;
    // A copy that did not reach the disk whole is no copy.
    FileSystemBuiltinsSetReal(result, ok ? 0.0 : -1.0);
}

BUILTIN_FUNCTION(directory_exists) {
    const char* name = DVGS(args, 0);
    char path[kPathSize];
    // Existing in either the save area or the bundle answers 1.
    bool exists = LoadSave_SaveAreaPath(path, sizeof path, name) == 0 && Directory_Exists(path);
    if (!exists) exists = LoadSave_BundlePath(path, sizeof path, name) == 0 && Directory_Exists(path);
    FileSystemBuiltinsSetReal(result, exists ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(directory_create) {
    const char* name = DVGS(args, 0);
    char path[kPathSize];
    // Answers 1 only when mapping succeeds and Directory_CreatePath reports success.
    bool made = LoadSave_SaveAreaPath(path, sizeof path, name) == 0 && Directory_CreatePath(path);
    FileSystemBuiltinsSetReal(result, made ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(directory_destroy) {
    const char* name = DVGS(args, 0);
    char path[kPathSize];
    // The result is not set, and a failed mapping removes nothing.
    if (LoadSave_SaveAreaPath(path, sizeof path, name) == 0) Platform_RemoveDirectory(path);
}

// Answers 0 for any name and flags.
BUILTIN_FUNCTION(file_attributes) { FileSystemBuiltinsSetReal(result, 0.0); }

// The name argument, or null (after the fatal report) when there is none.
const char* NameOrReport(ScriptValue* args, int argc, const char* message) {
    // The report is fatal (true) for a missing argument, an undefined or null value, or a string
    // value without text.
    if (argc < 1 || args[0].kind() == ValueKind::Undefined || args[0].kind() == ValueKind::Null ||
        (args[0].is(ValueKind::String) && ScriptValue_Text(&args[0]) == nullptr)) {
        Error_Report(message, true);
        return nullptr;
    }
    return DVGS(args, 0);
}

// The directory part of a name, falling back to that of its save-area path
// and then of its bundle path when the name itself has none.
std::string DirectoryPart(const char* name) {
    char* dir = Path_GetDirectory(name);
    std::string part = dir ? dir : "";
    MM_FREE(dir);
    if (!part.empty()) return part;
    char path[kPathSize];
    bool found = false;
    // When the name has no folder of its own, an existing save-area file wins over a bundle file.
    // If neither exists, the answer is "".
    if (LoadSave_SaveFileExists(name))
        found = LoadSave_SaveAreaPath(path, sizeof path, name) == 0;
    else if (LoadSave_BundleFileExists(name))
        found = LoadSave_BundlePath(path, sizeof path, name) == 0;
    if (found) {
        dir = Path_GetDirectory(path);
        part = dir ? dir : "";
        MM_FREE(dir);
    }
    return part;
}

BUILTIN_FUNCTION(filename_name) {
    FileSystemBuiltinsSetText(result, "");
    SetOwnedText(result, Path_GetFileName(DVGS(args, 0)));
}

BUILTIN_FUNCTION(filename_path) {
    FileSystemBuiltinsSetText(result, "");
    const char* name = NameOrReport(args, argc, "null string passed to filename_path");
    if (name == nullptr) return;
    std::string part = DirectoryPart(name);
    // The separator is added only to a nonempty part, so a name with no folder anywhere gives "".
    if (!part.empty()) part += '/';
    FileSystemBuiltinsSetText(result, part.c_str());
}

BUILTIN_FUNCTION(filename_dir) {
    FileSystemBuiltinsSetText(result, "");
    const char* name = NameOrReport(args, argc, "null string passed to filename_dir");
    if (name == nullptr) return;
    std::string part = DirectoryPart(name);
    // A size above 1 leaves a lone "/" or "\" root intact.
    if (part.size() > 1 && (part.back() == '/' || part.back() == '\\')) part.pop_back();
    FileSystemBuiltinsSetText(result, part.c_str());
}

BUILTIN_FUNCTION(filename_drive) {
    FileSystemBuiltinsSetText(result, "");
    SetOwnedText(result, Path_GetDrive(DVGS(args, 0)));
}

BUILTIN_FUNCTION(filename_ext) {
    FileSystemBuiltinsSetText(result, "");
    SetOwnedText(result, Path_GetExtension(DVGS(args, 0)));
}

BUILTIN_FUNCTION(filename_change_ext) {
    FileSystemBuiltinsSetText(result, "");
    std::string name = DVGS(args, 0);
    const char* extension = DVGS(args, 1);
    // Finds the last dot anywhere in the name. For example, ("a.txt", ".png") gives "a.png", and
    // ("a", "png") gives "a.png".
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
        name += extension;
    } else if (extension[0] != '\0' && extension[0] != '.') {
        name += '.';
        name += extension;
    } else {
        name += extension;
    }
    FileSystemBuiltinsSetText(result, name.c_str());
}

// Never starts a program: prints a console message and answers -1.
BUILTIN_FUNCTION(execute_program) {
    MainConsole->Output("Cannot execute %s\n", DVGS(args, 0));
    FileSystemBuiltinsSetReal(result, -1.0);
}

BUILTIN_FUNCTION(execute_shell) {
    const char* command = DVGS(args, 0);
    // An empty command answers 0 with no message; any other command is reported and answers -1.
    if (command[0] == '\0') {
        FileSystemBuiltinsSetReal(result, 0.0);
        return;
    }
    MainConsole->Output("Cannot execute %s\n", command);
    FileSystemBuiltinsSetReal(result, -1.0);
}

BUILTIN_FUNCTION(parameter_count) { FileSystemBuiltinsSetReal(result, Parameter_Count()); }

BUILTIN_FUNCTION(parameter_string) {
    FileSystemBuiltinsSetText(result, "");
    int32_t index = DVGI32(args, 0);
    // The range check comes before the provider call. A null text from the provider becomes "".
    if (index < 0 || index >= Parameter_Count()) return;
    FileSystemBuiltinsSetText(result, g_Parameters.parameter(index));
}

BUILTIN_FUNCTION(environment_get_variable) {
    FileSystemBuiltinsSetText(result, "");
    // Env_GetVariable returns a memory-manager text, which SetOwnedText copies and frees.
    SetOwnedText(result, Env_GetVariable(DVGS(args, 0)));
}

}  // namespace

// Copies both function pointers; a source with either one null leaves the count at 0.
void FileSystem_SetParameterSource(const ParameterSource& source) { g_Parameters = source; }

int32_t Parameter_Count() {
    if (g_Parameters.count == nullptr || g_Parameters.parameter == nullptr) return 0;
    int32_t n = g_Parameters.count();
    // A negative provider count is clamped to 0.
    return n > 0 ? n : 0;
}

char* Parameter_String(int32_t index) {
    if (index < 0 || index >= Parameter_Count()) return nullptr;
    const char* text = g_Parameters.parameter(index);
    // The caller owns the duplicate and frees it through the memory manager.
    return text ? String_Duplicate(text) : nullptr;
}

void FileFind_Close() {
    g_Find.names.clear();
    // shrink_to_fit releases the list's storage as well as emptying it.
    g_Find.names.shrink_to_fit();
    g_Find.next = 0;
    g_Find.active = false;
}

// Registers each builtin under its script name with its declared argument count.
void FileSystem_RegisterBuiltins() {
    Function_Register("file_find_first", file_find_first, 2);
    Function_Register("file_find_next", file_find_next, 0);
    Function_Register("file_find_close", file_find_close, 0);
    Function_Register("file_rename", file_rename, 2);
    Function_Register("file_copy", file_copy, 2);
    Function_Register("directory_exists", directory_exists, 1);
    Function_Register("directory_create", directory_create, 1);
    Function_Register("directory_destroy", directory_destroy, 1);
    Function_Register("file_attributes", file_attributes, 2);
    Function_Register("filename_name", filename_name, 1);
    Function_Register("filename_path", filename_path, 1);
    Function_Register("filename_dir", filename_dir, 1);
    Function_Register("filename_drive", filename_drive, 1);
    Function_Register("filename_ext", filename_ext, 1);
    Function_Register("filename_change_ext", filename_change_ext, 2);
    Function_Register("execute_program", execute_program, 3);
    Function_Register("execute_shell", execute_shell, 2);
    Function_Register("parameter_count", parameter_count, 0);
    Function_Register("parameter_string", parameter_string, 1);
    Function_Register("environment_get_variable", environment_get_variable, 1);
}
