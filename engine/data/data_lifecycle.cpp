/*
 * Gathers the data module's game-stage cleanup steps into one list named "data", built by
 * MakeLifecycleList from kEntries. The steps cover open files and buffers, the INI document and
 * file search, the ds containers, and the file whitelist.
 */
#include "engine/data/data_lifecycle.h"

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/file_builtins.h"
#include "engine/data/file_handles.h"
#include "engine/data/file_whitelist.h"
#include "engine/data/files/file_functions.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"data: open files and buffers", LifecycleStage::Game, nullptr,
     [] {
         File_CloseAll();
         Buffer_FreeAll();
     },
     [] {
         FileHandles_Reset();
         Buffer_FreeAll();
     }},
    // An INI document still open at the end is dropped unwritten.
    {"data: the current INI document and the file search", LifecycleStage::Game, nullptr, FileFunctions_Reset,
     nullptr},
    {"data: ds containers", LifecycleStage::Game, nullptr, FreeAllDataStructures, nullptr},
    {"data: files the game was let read outside its save area", LifecycleStage::Game, nullptr, FileWhitelist_Clear,
     nullptr},
};

}  // namespace

LifecycleList Data_Lifecycle() { return MakeLifecycleList("data", kEntries); }
