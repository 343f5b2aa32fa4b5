// The whole pack: gamedata/ and the identity lists in, the game file's
// description and its bundle files out, or the first mistake.
#pragma once

#include <string>
#include <vector>

#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/sources/identity.h"
#include "tools/gamepack/sources/pack_context.h"
#include "tools/gamepack/sources/rules.h"

namespace gamepack::src {

struct PackedGame {
    GameDescription game;
    std::vector<BundleFile> files;  // audio group files, written beside game.unx
};

// Reads every source under `dir` (messages name files as `dir`/...), checks
// the rules and fills `out`. False with "<file>: <key path>: <what>" in
// `error` on the first mistake.
bool PackSources(const std::string& dir, const IdentityLists& lists, const std::vector<Rule>& rules, PackedGame* out,
                 std::string* error);

// The code part of the description from the identity lists: the CODE
// entries (one per listed function, in code-index order), scripts, global
// init code, variables and builtin names.
void AddCode(const Identity& id, GameDescription* game);

// Writes the game file to `outFile` and the bundle files beside it. Every
// file is written under a temporary name first and renamed only when all
// were written, so a failure leaves no half-written set.
bool WritePackedGame(const PackedGame& packed, const std::string& outFile, std::string* error);

}  // namespace gamepack::src
