#!/usr/bin/env python3
"""Checks the mechanical authoring rules of the game code under game/
(everything but the helper layer game/gs/, which is allowed what the game
code is not). docs/GAME_DESIGN.md section 2 states the rules; this script
checks the ones a program can:

  float-double   no `float` or `double`: numbers are gs::Val or gs::Real.
  engine-call    no raw engine call or engine type: no identifier of the
                 engine's Area_Function form (ScriptValue_Copy, Variable_GetValue,
                 Function_CallByIndex, Room_Goto, ...), no engine global (g_*,
                 Room_Current), no ScriptValue, DVObjectBase, CInstance, CRoom,
                 StackTrace*, WithIterator*; game code goes through gs.
  engine-include no #include of "engine/...": engine headers come through gs.
  mutable-state  no mutable static or global C++ state: a variable at namespace
                 scope or a `static` variable must be const or constexpr (a
                 pointer must be const itself), so the engine's reset resets
                 the game too.
  bare-resource  no bare resource numbers where a constant belongs: an integer
                 literal passed as the object, room, sprite, sound, font,
                 shader or path argument of the builtins in RESOURCE_ARGS
                 (F.call(bi::name, ...) and the gs:: direct entries), a string
                 literal passed as a layer name (lay:: constants), and an
                 integer literal as the target of F.with(...) or F.on(...).
  colour-literal no colour as a number: an integer literal whose value is one of
                 the engine's named colours (16777215 is k::c_white, 8421504
                 k::c_gray, ...; the ones of six digits and more) is refused.
  bare-noone     no bare -4 for "no instance": a -4 assigned, compared, returned,
                 chosen by ?: or stored with .set(...) is gk::noone (or a
                 trans:: target); -4 in arithmetic stays a number. The
                 constants header game/library/game_constants.h defines them.
  raw-event      events by name where the number says nothing: GS_EVENT takes
                 User, k / RoomStart / DrawGui / EndStep / LeftPressed ...,
                 not a raw pair such as Other, 10 or Draw, 64 (Step, 0 and
                 Draw, 0 are the plain step and draw).
  bare-room      no bare number compared with a room variable (bv::room,
                 prevroom, lastenteredroom, shuffletype, an element of
                 totest): the room is an rm:: constant.
  object-file    one file per object, named after it: every GS_EVENT(obj, ...)
                 lies in <area>/<obj>.cpp, and no two files of game/ share an
                 object's name.
  test-code      game/ holds no test code: no gtest include, no TEST(...) or
                 TEST_F(...), no *_test.cpp, no tests/ folder.
  arg-order      no two arguments of one call that each draw a random number
                 or change game state (RANDOM_SCRIPTS, RANDOM_BUILTINS,
                 EFFECT_BUILTINS): C++ leaves the order in which arguments
                 are evaluated open (g++ goes right to left), so the seeded
                 stream and the game's state would follow the compiler, not
                 the code. Draw into named locals first, in the order meant.

The runner's entry (game/main.cpp) and the descriptor that hands the
generated tables to the engine (game/game_descriptor.*) are the glue between
engine and game, not game code: they are left out.

Usage: lint_game.py [root]   (runs its self-test first, then lints root/game)
       lint_game.py --self-test
Exit status 1 with one line per finding (path:line: rule: text).
"""
import os
import re
import sys
import tempfile

# Builtin -> argument positions that name a resource (counted after F for
# the direct entries). A literal integer there is a bare resource number.
RESOURCE_ARGS = {
    # objects
    "instance_create": [2], "instance_create_depth": [3], "instance_create_layer": [3],
    "instance_exists": [0], "instance_number": [0], "instance_find": [0],
    "instance_nearest": [2], "instance_furthest": [2], "instance_place": [2],
    "instance_position": [2], "instance_change": [0], "instance_activate_object": [0],
    "instance_deactivate_object": [0], "place_meeting": [2], "collision_point": [2],
    "collision_rectangle": [4], "collision_circle": [3], "collision_line": [4],
    "collision_ellipse": [4], "object_get_name": [0], "object_exists": [0],
    "event_perform_object": [0],
    # rooms
    "room_goto": [0], "room_exists": [0], "room_get_name": [0], "room_set_persistent": [0],
    # sprites
    "draw_sprite": [0], "draw_sprite_ext": [0], "draw_sprite_part": [0],
    "draw_sprite_part_ext": [0], "draw_sprite_stretched": [0], "draw_sprite_stretched_ext": [0],
    "draw_sprite_general": [0], "draw_sprite_tiled": [0], "draw_sprite_tiled_ext": [0],
    "draw_sprite_pos": [0], "sprite_get_width": [0], "sprite_get_height": [0],
    "sprite_get_number": [0], "sprite_get_xoffset": [0], "sprite_get_yoffset": [0],
    "sprite_exists": [0], "sprite_get_name": [0], "sprite_get_texture": [0],
    "sprite_get_uvs": [0], "layer_sprite_create": [3],
    # sounds
    "audio_play_sound": [0], "audio_play_sound_at": [0], "audio_play_sound_on": [1],
    "audio_stop_sound": [0], "audio_sound_gain": [0], "audio_sound_pitch": [0],
    "audio_is_playing": [0], "audio_exists": [0], "audio_get_name": [0],
    # fonts, shaders, paths
    "draw_set_font": [0], "font_exists": [0], "font_get_name": [0],
    "shader_set": [0], "shader_get_uniform": [0], "shader_get_sampler_index": [0],
    "shader_is_compiled": [0], "path_start": [0], "path_get_length": [0],
    "path_get_x": [0], "path_get_y": [0], "path_exists": [0],
}

# Builtin -> argument positions that name a layer: a string literal there
# belongs in lay::.
LAYER_NAME_ARGS = {
    "instance_create_layer": [2], "layer_get_id": [0], "layer_exists": [0],
    "layer_sprite_create": [0], "layer_set_visible": [0], "layer_get_visible": [0],
}

# Scripts and builtins that draw from a random stream, and builtins that
# change game state: two of them in the arguments of one call run in an
# order the compiler picks.
RANDOM_SCRIPTS = ("srandom", "srandom_range", "sirandom", "sirandom_range", "schoose", "schoose_object",
                  "randbase", "srand")
RANDOM_BUILTINS = ("random", "random_range", "irandom", "irandom_range", "choose", "randomize", "random_set_seed")
EFFECT_BUILTINS = ("instance_create", "instance_create_depth", "instance_create_layer", "instance_destroy",
                   "instance_change", "event_user", "event_perform", "event_perform_object", "event_inherited",
                   "script_execute", "ds_list_add", "ds_list_delete", "ds_list_insert", "ds_list_replace",
                   "ds_list_set", "ds_list_clear", "ds_map_add", "ds_map_replace", "ds_map_set", "ds_map_delete",
                   "ds_map_clear", "ds_stack_push", "ds_stack_pop", "ds_queue_enqueue", "ds_queue_dequeue",
                   "ds_grid_set", "ds_priority_add", "ds_priority_delete_min", "ds_priority_delete_max",
                   "array_push", "array_pop", "array_delete", "array_insert", "audio_play_sound",
                   "layer_create", "layer_destroy", "layer_background_create", "layer_sprite_create",
                   "file_text_read_real", "file_text_read_string", "file_text_readln", "buffer_read",
                   "ini_write_real", "ini_write_string", "room_goto", "game_end")
EFFECT_CALL = re.compile(
    r"\bkrl_Script_(" + "|".join(RANDOM_SCRIPTS) + r")\b"
    r"|\bbi::(" + "|".join(RANDOM_BUILTINS + EFFECT_BUILTINS) + r")\b")
# Words followed by '(' that are not calls.
NOT_CALLS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch", "static_assert",
             "noexcept", "requires", "defined"}

ENGINE_TYPES = re.compile(r"\b(ScriptValue|DVObjectBase|CInstance|CRoom|CObject|CSprite|RefArray|RefString|"
                          r"StackTrace\w*|WithIterator\w*|CompiledNameRef|CompiledFunction)\b")
ENGINE_CALL = re.compile(r"\b([A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+)\s*\(")
ENGINE_GLOBAL = re.compile(r"\b(g_[A-Za-z]\w*|Room_Current\w*|Draw_CurrentInstance|CurrentEvent)\b")
FLOAT = re.compile(r"\b(float|double)\b")
INTEGER = re.compile(r"^[-+]?\s*(0[xX][0-9a-fA-F]+|\d+)[uUlL]*$")
STRING = re.compile(r'^"')
# The engine's named colours of six digits and more (smaller values are too
# often plain numbers to refuse).
NAMED_COLOURS = {
    16777215: "c_white", 16776960: "c_aqua", 16711935: "c_fuchsia", 16711680: "c_blue",
    12632256: "c_silver", 8421504: "c_gray", 8421376: "c_teal", 8388736: "c_purple",
    8388608: "c_navy", 4235519: "c_orange", 4210752: "c_dkgray",
}
NUMBER_LITERAL = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)(?![\w.])")
# A -4 that stands for an instance: after =, ==, !=, ?, :, return or as the
# value of .set(var, ...), itself not part of arithmetic.
BARE_NOONE = re.compile(r"(?:(?<![<>=!])=|==|!=|\?|(?<!:):(?!:)|\breturn|\.set\s*\(\s*[\w:]+\s*,)\s*(?:Val\s*\(\s*)?(-\s*4)\b(?!\s*\.)(?!\s*\)?\s*[*/+-])")
# Events whose number is a name (see GS_EVENT in game/gs/frame.h).
RAW_EVENT = re.compile(r"\bGS_EVENT\s*\(\s*\w+\s*,\s*(Other|Mouse|Draw|Step)\s*,\s*(\d+)\s*\)")
ROOM_VARIABLE = r"(?:bv::room|v::(?:prevroom|lastenteredroom|shuffletype|totest))\s*\)(?:\s*\[[^\]]*\])?"
BARE_ROOM = re.compile(ROOM_VARIABLE + r"\s*(?:==|!=|<=|>=|<|>)\s*(?:Val\s*\(\s*)?\d+\b(?!\s*\.)"
                       r"|\b\d+\s*\)?\s*(?:==|!=)\s*F\s*\.\s*\w+\s*\(\s*" + ROOM_VARIABLE)
# The header that gives the game's constants their values.
CONSTANTS_HEADER = "library/game_constants.h"
# Macros of gs and the game's list names are all capitals: not engine calls.
GS_MACRO = re.compile(r"^[A-Z0-9_]+$")


def strip(text):
    """The text with comments blanked and string and character literals
    emptied (quotes kept), line breaks preserved."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def split_args(text, start):
    """Arguments of the call whose '(' is at start: (list of (text, pos)), end."""
    depth = 0
    args = []
    cur = start + 1
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append((text[cur:i], cur))
                return args, i
        elif c == "," and depth == 1:
            args.append((text[cur:i], cur))
            cur = i + 1
        i += 1
    return args, len(text)


def check_calls(path, code, findings):
    def resource(name, args, pos):
        for index in RESOURCE_ARGS.get(name, []):
            if index < len(args) and INTEGER.match(args[index][0].strip()):
                findings.append((path, line_of(code, args[index][1]), "bare-resource",
                                 f"{name}: argument {index} is a bare number; use its obj::/rm::/spr::/snd::/fnt::/sh::/pth:: constant"))
        for index in LAYER_NAME_ARGS.get(name, []):
            if index < len(args) and STRING.match(args[index][0].strip()):
                findings.append((path, line_of(code, args[index][1]), "bare-resource",
                                 f"{name}: argument {index} is a layer name in a literal; use its lay:: constant"))

    for m in re.finditer(r"\.call\s*\(", code):
        args, _ = split_args(code, m.end() - 1)
        if not args:
            continue
        b = re.match(r"\s*bi::(\w+)\s*$", args[0][0])
        if b:
            resource(b.group(1), args[1:], m.start())
    for m in re.finditer(r"\bgs::(\w+)\s*\(", code):
        args, _ = split_args(code, m.end() - 1)
        resource(m.group(1), args[1:], m.start())
    for m in re.finditer(r"\.(with|on)\s*\(", code):
        args, _ = split_args(code, m.end() - 1)
        if args and INTEGER.match(args[0][0].strip()):
            findings.append((path, line_of(code, args[0][1]), "bare-resource",
                             f"F.{m.group(1)}: a bare number as the target; use obj:: or gs::self/other/all/noone"))


def check_argument_order(path, code, findings):
    for m in re.finditer(r"([A-Za-z_]\w*|>|\))\s*\(", code):
        word = m.group(1)
        if word in NOT_CALLS or GS_MACRO.match(word):
            continue
        args, _ = split_args(code, m.end() - 1)
        if word in ("call", "script") and code[:m.start()].rstrip().endswith("."):
            args = args[1:]  # F.call(bi::name, ...), F.script(krl_Script_name, ...): the callee
        effectful = [(text, pos) for text, pos in args if EFFECT_CALL.search(text)]
        if len(effectful) < 2:
            continue
        names = ", ".join(EFFECT_CALL.search(text).group(0) for text, _ in effectful)
        findings.append((path, line_of(code, effectful[0][1]), "arg-order",
                         f"arguments {names} of one call run in an order C++ leaves open; "
                         "draw them into named locals first, in the order meant"))


def blank_preprocessor(code):
    """The code with preprocessor lines (and their continuations) blanked."""
    lines = code.split("\n")
    out = []
    continued = False
    for line in lines:
        if continued or line.lstrip().startswith("#"):
            continued = line.rstrip().endswith("\\")
            out.append(" " * len(line))
        else:
            out.append(line)
    return "\n".join(out)


def statements_at_namespace_scope(code):
    """(statement text, position) of every statement outside function and
    class bodies; namespace and extern blocks are entered, and a brace
    initialiser belongs to its statement."""
    code = blank_preprocessor(code)
    out = []
    stack = []  # "ns", "fn" (function body), "cls" (class or enum body), "init", "inner"
    start = 0
    for i, c in enumerate(code):
        at_ns = not stack or stack[-1] == "ns"
        if c == "{":
            head = code[start:i]
            if not at_ns:
                stack.append("inner")
            elif re.search(r"\b(namespace|extern)\b[^;(){}=]*$", head):
                stack.append("ns")
                start = i + 1
            elif re.search(r"\)\s*(const|noexcept|override|final|\s)*$", head):
                stack.append("fn")
            elif re.search(r"\b(struct|class|union|enum)\b", head) and "=" not in head:
                stack.append("cls")
            else:
                stack.append("init")
        elif c == "}":
            kind = stack.pop() if stack else "ns"
            if kind in ("ns", "fn") and (not stack or stack[-1] == "ns"):
                start = i + 1
        elif c == ";" and at_ns:
            out.append((code[start:i], start))
            start = i + 1
    return out


def is_mutable_variable(stmt):
    s = " ".join(stmt.split())
    if not s:
        return False
    if re.match(r"^(using|typedef|template|static_assert|friend|struct|class|union|enum|namespace)\b", s):
        return False
    if re.search(r"\bconstexpr\b|\bconstinit\b.*\bconst\b", s):
        return False
    before_init = re.split(r"=|\{", s, 1)[0]
    if "(" in before_init:
        return False  # a function declaration
    if re.search(r"\bextern\b", s) and "=" not in s:
        return False
    if re.search(r"\bconst\b", before_init):
        # A pointer is constant only with const after its last '*'.
        if "*" in before_init and not re.search(r"\*\s*const\b[^*]*$", before_init):
            return True
        return False
    return bool(re.search(r"\w", before_init))


def check_file(path, rel, text, findings):
    code = strip(text)
    base = os.path.basename(rel)
    parts = rel.split("/")
    if base.endswith("_test.cpp") or "tests" in parts[:-1] or "test" in parts[:-1]:
        findings.append((path, 1, "test-code", "test code does not belong in game/"))
    for m in re.finditer(r"#\s*include\s*[<\"]gtest|\bTEST(_F|_P)?\s*\(", code):
        findings.append((path, line_of(code, m.start()), "test-code", "test code does not belong in game/"))
    for m in re.finditer(r"#\s*include\s*\"engine/[^\"]*\"", text):
        findings.append((path, line_of(text, m.start()), "engine-include",
                         "engine headers come through game/gs (include game/identity/identity.h)"))
    for m in FLOAT.finditer(code):
        findings.append((path, line_of(code, m.start()), "float-double",
                         f"`{m.group(1)}` in game code: numbers are gs::Val or gs::Real"))
    for m in ENGINE_TYPES.finditer(code):
        findings.append((path, line_of(code, m.start()), "engine-call", f"engine type {m.group(1)}: go through gs"))
    for m in ENGINE_CALL.finditer(code):
        name = m.group(1)
        if GS_MACRO.match(name):
            continue
        findings.append((path, line_of(code, m.start()), "engine-call", f"raw engine call {name}: go through gs"))
    for m in ENGINE_GLOBAL.finditer(code):
        findings.append((path, line_of(code, m.start()), "engine-call", f"engine state {m.group(1)}: go through gs"))
    for m in re.finditer(r"\bstatic\b([^;{(]*)(;|=|\{|\()", code):
        decl = m.group(1)
        if m.group(2) == "(":
            continue  # a function
        if re.search(r"\bconstexpr\b", decl):
            continue
        if re.search(r"\bconst\b", decl) and ("*" not in decl or re.search(r"\*\s*const\b[^*]*$", decl)):
            continue
        findings.append((path, line_of(code, m.start()), "mutable-state",
                         "mutable static state: keep state in script variables, ds handles or engine resources"))
    for stmt, pos in statements_at_namespace_scope(code):
        if re.match(r"\s*static\b", stmt):
            continue  # reported above
        if is_mutable_variable(stmt):
            offset = len(stmt) - len(stmt.lstrip())
            findings.append((path, line_of(code, pos + offset), "mutable-state",
                             "mutable global state: keep state in script variables, ds handles or engine resources"))
    check_calls(path, code, findings)
    for m in NUMBER_LITERAL.finditer(code):
        value = int(m.group(1), 0)
        if value in NAMED_COLOURS:
            findings.append((path, line_of(code, m.start()), "colour-literal",
                             f"{m.group(1)} is a colour: write k::{NAMED_COLOURS[value]}"))
    if rel != CONSTANTS_HEADER:
        for m in BARE_NOONE.finditer(code):
            findings.append((path, line_of(code, m.start(1)), "bare-noone",
                             "a bare -4: write gk::noone (or the trans:: target), game/library/game_constants.h"))
    for m in RAW_EVENT.finditer(code):
        kind, number = m.group(1), int(m.group(2))
        if kind in ("Draw", "Step") and number == 0:
            continue
        findings.append((path, line_of(code, m.start()), "raw-event",
                         f"GS_EVENT with the raw pair {kind}, {number}: write the event's name (User, k; RoomStart; "
                         "DrawGui; EndStep ...; game/gs/frame.h lists them)"))
    for m in BARE_ROOM.finditer(code):
        findings.append((path, line_of(code, m.start()), "bare-room",
                         "a bare number compared with a room: write its rm:: constant"))
    check_argument_order(path, code, findings)
    for m in re.finditer(r"\bGS_EVENT\s*\(\s*(\w+)", code):
        obj = m.group(1)
        if os.path.splitext(base)[0] != obj:
            findings.append((path, line_of(code, m.start()), "object-file",
                             f"the events of {obj} belong in a file of their own, {obj}.cpp"))


# The glue between engine and game (see above).
GLUE = {"main.cpp", "game_descriptor.cpp", "game_descriptor.h"}


def lint(game_dir, display_root=None):
    findings = []
    object_files = {}  # object name -> files holding its events
    for dirpath, dirnames, files in os.walk(game_dir):
        rel_dir = os.path.relpath(dirpath, game_dir)
        if rel_dir == "gs" or rel_dir.startswith("gs" + os.sep):
            dirnames[:] = []
            continue
        dirnames.sort()
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, game_dir).replace(os.sep, "/")
            if rel in GLUE:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            shown = os.path.relpath(path, display_root) if display_root else path
            check_file(shown, rel, text, findings)
            if re.search(r"\bGS_EVENT\s*\(", strip(text)):
                object_files.setdefault(os.path.splitext(name)[0], []).append(shown)
    for obj, paths in sorted(object_files.items()):
        for shown in paths[1:]:
            findings.append((shown, 1, "object-file", f"{obj} has events in more than one file: {', '.join(paths)}"))
    return findings


# Snippets the lint must refuse (rule, file under game/, text; or rule and a
# list of (file, text)), and one it must accept.
SELF_TEST_BAD = [
    ("float-double", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { double d = 1; }\n"),
    ("engine-call", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { ScriptValue_Free(nullptr); }\n"),
    ("engine-call", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { Function_CallByIndex(0, 0, 0, 0, 0, 0); }\n"),
    ("engine-call", "objects/o_a.cpp", "GS_EVENT(o_a, Draw, 0) { auto* r = Room_Current; }\n"),
    ("engine-call", "objects/o_a.cpp", "GS_EVENT(o_a, Draw, 0) { g_DsMapTable.Get(1); }\n"),
    ("engine-call", "scripts/s.cpp", "GS_SCRIPT(s) { CInstance* i = nullptr; }\n"),
    ("engine-include", "scripts/s.cpp", '#include "engine/room/room.h"\nGS_SCRIPT(s) {}\n'),
    ("mutable-state", "scripts/s.cpp", "GS_SCRIPT(s) { static int steps = 0; ++steps; }\n"),
    ("mutable-state", "scripts/s.cpp", "namespace {\nint g_count = 0;\n}\nGS_SCRIPT(s) {}\n"),
    ("mutable-state", "scripts/s.cpp", "gs::Val cache;\nGS_SCRIPT(s) {}\n"),
    ("mutable-state", "scripts/s.cpp", "const char* names[] = {\"a\"};\nGS_SCRIPT(s) {}\n"),
    ("bare-resource", "objects/o_a.cpp",
     "GS_EVENT(o_a, Step, 0) { F.call(bi::instance_create_depth, 0, 0, -10, 17); }\n"),
    ("bare-resource", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { F.call(bi::room_goto, 3); }\n"),
    ("bare-resource", "objects/o_a.cpp", "GS_EVENT(o_a, Draw, 0) { gs::draw_sprite(F, 12, 0, 0, 0); }\n"),
    ("bare-resource", "objects/o_a.cpp",
     "GS_EVENT(o_a, Step, 0) { F.call(bi::audio_play_sound, 4, 1, 0); }\n"),
    ("bare-resource", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { for (auto _ : F.with(5)) {} }\n"),
    ("bare-resource", "objects/o_a.cpp",
     "GS_EVENT(o_a, Step, 0) { F.call(bi::layer_get_id, \"Background\"); }\n"),
    ("colour-literal", "objects/o_a.cpp", "GS_EVENT(o_a, Draw, 0) { gs::draw_set_colour(F, 16777215); }\n"),
    ("colour-literal", "objects/o_a.cpp", "namespace {\nconstexpr int32_t kGrey = 8421504;\n}\n"),
    ("bare-noone", "objects/o_a.cpp", "GS_EVENT(o_a, Create, 0) { F.me(v::iid) = -4; }\n"),
    ("bare-noone", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { if (F.me(v::nid) != Val(-4)) {} }\n"),
    ("bare-noone", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { F.on(t).set(v::target, -4); }\n"),
    ("raw-event", "objects/o_a.cpp", "GS_EVENT(o_a, Other, 10) {}\n"),
    ("raw-event", "objects/o_a.cpp", "GS_EVENT(o_a, Draw, 64) {}\n"),
    ("raw-event", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 2) {}\n"),
    ("bare-room", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { if (F.g(v::shuffletype) == 24) {} }\n"),
    ("bare-room", "objects/o_a.cpp", "GS_EVENT(o_a, Step, 0) { if (F.me(bv::room) != Val(10)) {} }\n"),
    ("object-file", "puzzle_core/o_b.cpp", "GS_EVENT(o_a, Step, 0) {}\n"),
    ("object-file", "library/s.cpp", "GS_EVENT(o_a, Step, 0) {}\n"),
    ("object-file", [("puzzle_core/o_a.cpp", "GS_EVENT(o_a, Step, 0) {}\n"), ("menus/o_a.cpp", "GS_EVENT(o_a, Draw, 0) {}\n")]),
    ("test-code", "objects/o_a_test.cpp", "GS_EVENT(o_a, Step, 0) {}\n"),
    ("test-code", "scripts/s.cpp", "#include <gtest/gtest.h>\nTEST(A, B) {}\n"),
    ("arg-order", "objects/o_a.cpp",
     "GS_EVENT(o_a, Create, 0) {\n    F.me(v::c) = F.call(bi::make_colour_hsv, F.script(krl_Script_srandom, 255), 0,\n"
     "                        F.script(krl_Script_sirandom_range, 20, 120));\n}\n"),
    ("arg-order", "objects/o_a.cpp",
     "GS_EVENT(o_a, Step, 0) { Place(F, F.call(bi::irandom, 4), F.call(bi::instance_create_depth, 0, 0, 0, obj::o_b)); }\n"),
    ("arg-order", "objects/o_a.cpp",
     "GS_EVENT(o_a, Step, 0) { gs::draw_sprite(F, spr::s, 0, F.script(krl_Script_srandom, 9) + 1,\n"
     "    F.script(krl_Script_schoose, 1, 2)); }\n"),
]

SELF_TEST_GOOD = ("puzzle_core/o_a.cpp", """// double and float in a comment, "float" in a text: fine.
#include "game/identity/identity.h"

namespace {
constexpr int kSteps = 3;
const char* const kNames[] = {"a", "b"};
struct Local {
    int n;
};
gs::Val Helper(gs::Frame& F, const gs::Val& x) { return x + kSteps; }
}  // namespace

GS_EVENT(o_a, Create, 0) {
    static constexpr int kLimit = 4;
    F.me(v::iid) = F.call(bi::instance_create_depth, 0, 0, -1000, obj::o_b);
    F.call(bi::room_goto, rm::LevelSelect);
    for (auto _ : F.with(obj::o_b)) F.me(bv::x) += kLimit;
    gs::draw_sprite(F, spr::s_dot, -1, F.me(bv::x), F.me(bv::y));
    F.call(bi::show_debug_message, "float double");
    Helper(F, 1);
    F.me(v::nid) = gk::noone;
    F.me(bv::x) = F.me(bv::x) - 4;
    F.me(bv::y) = Val(-4) * F.g(v::diffmultiplier);
    F.me(v::n) = large ? Val(3) : Val(-4) * F.g(v::diffmultiplier);
    gs::draw_sprite_ext(F, spr::s_dot, 0, -4, 4, 1, 1, 0, k::c_white, 1);
    if (F.g(v::shuffletype) == rm::UltimateShuffle && F.me(bv::room) != rm::Jastrow) F.me(v::a) = 16777;
    // Draws into locals in their order, one draw nested in another's call.
    const gs::Val hue = F.script(krl_Script_srandom_range, 35, 220);
    const gs::Val value = F.script(krl_Script_sirandom_range, 20, 120);
    F.me(v::c) = F.call(bi::make_colour_hsv, hue, 0, value);
    F.me(v::d) = F.call(bi::floor, F.script(krl_Script_srandom, F.script(krl_Script_sirandom, 9)));
    // "srandom(1), irandom(2)" in a text is no call.
    F.call(bi::show_debug_message, "bi::irandom", "krl_Script_srandom");
}

GS_EVENT(o_a, User, 0) {}
GS_EVENT(o_a, DrawGui) {}
GS_EVENT(o_a, Draw, 0) {}
GS_EVENT(o_a, Step, 0) {}
""")


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for i, (rule, *rest) in enumerate(SELF_TEST_BAD):
            files = rest[0] if len(rest) == 1 else [tuple(rest)]
            game = os.path.join(root, f"bad{i}")
            for rel, text in files:
                path = os.path.join(game, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            rules = {r for _, _, r, _ in lint(game)}
            if rule not in rules:
                failures.append(f"self-test: {files} ({rule}) was not refused")
        game = os.path.join(root, "good")
        rel, text = SELF_TEST_GOOD
        path = os.path.join(game, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        for p, line, rule, message in lint(game):
            failures.append(f"self-test: the good snippet was refused at line {line}: {rule}: {message}")
    return failures


def main(argv):
    failures = self_test()
    if failures:
        print("\n".join(failures))
        return 1
    if argv[1:] == ["--self-test"]:
        return 0
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    findings = lint(os.path.join(root, "game"), root)
    for path, line, rule, message in findings:
        print(f"{path}:{line}: {rule}: {message}")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
