#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The layers of src/ and the check that holds every #include to them.

The table below is the one place the layers are written: which files each layer holds, which layers of the
project it may include and which headers of the system. The build runs the check before anything is
compiled, and the layer table of docs/architecture.md is printed from the same table.

Usage:
  check_layers.py SRC          hold every #include under SRC to the layers; exit 1 naming each that crosses
  check_layers.py --table      print the layer table of docs/architecture.md
  check_layers.py --doc FILE   rewrite the layer table between the markers in FILE
"""
import os
import re
import sys
import textwrap

# ---------------------------------------------------------------------------------------------------------
# The headers of the system, in groups. A name ending in "/*" stands for every header under that folder, a
# "*" elsewhere for any characters but "/". A header named in a group is of the groups that name it only, so
# a group can take one header out of a wider pattern (SDL_syswm.h out of SDL_*.h).

# The C++ standard library (C++23) without the part that reads and writes (IO below).
STANDARD = """
    algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
    climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp cstdarg
    cstddef cstdint cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected flat_map
    flat_set format forward_list functional future generator initializer_list iterator latch limits list
    locale map mdspan memory memory_resource mutex new numbers numeric optional queue random ranges ratio
    regex scoped_allocator semaphore set shared_mutex source_location span stack stacktrace stdexcept
    stdfloat stop_token string string_view system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version
"""
# The standard library's input and output: streams, C's stdio, files and folders, printing.
IO = """
    cstdio filesystem fstream iomanip ios iosfwd iostream istream ostream print spanstream sstream streambuf
    strstream syncstream
"""

GROUPS = {
    "standard": ("the C++ standard library", STANDARD),
    "io": ("the standard library's I/O", IO),
    # Signals arrive through the seam alone: one place decides what a signal does to the program.
    "signals": ("signal handling", "csignal signal.h"),
    "posix": ("POSIX", "unistd.h fcntl.h poll.h dlfcn.h dirent.h pwd.h termios.h spawn.h sched.h pthread.h "
                       "time.h sys/* arpa/* netinet/*"),
    "windows": ("the Windows API", "windows.h shellapi.h shlobj.h knownfolders.h winsock2.h ws2tcpip.h io.h "
                                   "direct.h fcntl.h sys/*"),
    "x11": ("X11", "X11/*"),
    "sdl": ("SDL", "SDL.h SDL_*.h SDL2/*"),
    # SDL's window of the platform underneath (its X11 display) is the display watch's alone.
    "sdl_syswm": ("SDL's platform window", "SDL_syswm.h SDL2/SDL_syswm.h"),
    "emscripten": ("Emscripten", "emscripten.h emscripten/*"),
    "libpng": ("libpng", "png.h pngconf.h"),
    "giflib": ("giflib", "gif_lib.h"),
    "xxhash": ("xxhash", "xxhash.h"),
    "avx2": ("the AVX2 intrinsic header", "immintrin.h"),
}

# ---------------------------------------------------------------------------------------------------------
# The layers. Each row: its name, its files under src/ (a "*" matches within one folder), the other layers of
# the project its files may include (every layer includes itself), and the groups of system headers they may
# include, each everywhere in the layer or, after "in", only in the files named. The documentation's table
# names, beside each row, the libraries its folder's CMakeLists.txt builds.
#
# Among the rules, the objects stand alone; the lists and the input use the objects and the one game state
# (game/hra.hpp), and the game uses all three. Every run tool reaches the operating system through system/.
# The program is included by no other layer.

RULES = "game/ objects/ lists/ input/"
RUN = "run/files/ run/images/ run/options/ run/recordings/ run/trace/ run/outputs/ run/scores/"

LAYERS = [
    dict(name="game/", files="game/*", includes=f"{RULES} platform/ platform/painter/", system=["standard"]),
    dict(name="objects/", files="objects/*", includes="platform/ platform/painter/", system=["standard"]),
    dict(name="lists/", files="lists/*", includes="objects/ game/ platform/ platform/painter/",
         system=["standard"]),
    dict(name="input/", files="input/*", includes="objects/ game/ platform/ platform/painter/",
         system=["standard"]),
    dict(name="platform/", files="platform/*", includes="platform/painter/ system/ texts/", system=["standard io"]),
    dict(name="platform/painter/", files="platform/painter/*", includes="",
         # The benchmark build's pixel counter writes its total when the program ends; built without
         # VRTULNIK_COUNT_PIXELS the file compiles to nothing, and the painter of every other build does no
         # I/O.
         system=["standard", "io in pixel_count.cpp"]),
    dict(name="platform/hosts/", files="platform/hosts/*", includes="platform/ platform/painter/ system/ texts/",
         # The window host's own calls into its platform (the display watch) are one file a platform.
         system=["standard io", "sdl in host_sdl*", "emscripten in host_web.cpp",
                 "x11 posix sdl_syswm in host_sdl_display_x11.cpp",
                 "windows sdl_syswm in host_sdl_display_windows.cpp",
                 # The module's stamp is checked with the same hash the trace's screens have.
                 "xxhash in module_stamp.cpp"]),
    dict(name="system/", files="system/*.hpp", includes="", system=["standard io"]),
    # The messages for people in the player's language: below everything that writes one, above nothing.
    dict(name="texts/", files="texts/*", includes="", system=["standard"]),
    dict(name="system/posix/", files="system/posix/*", includes="system/",
         system=["standard io signals posix"]),
    dict(name="system/windows/", files="system/windows/*", includes="system/",
         system=["standard io signals windows"]),
    # The page's files are held in the program's own memory: its part of the seam needs no system at all.
    dict(name="system/page/", files="system/page/*", includes="system/", system=["standard io"]),
    dict(name="run/files/", files="run/files/*", includes="platform/ system/ texts/", system=["standard io"]),
    dict(name="run/images/", files="run/images/*", includes="run/files/ platform/ platform/painter/ system/ texts/",
         system=["standard io", "libpng in png_libpng.cpp"]),
    dict(name="run/options/", files="run/options/*", includes="run/files/ run/images/ platform/ system/ texts/",
         system=["standard io"]),
    dict(name="run/recordings/", files="run/recordings/*", includes=f"run/files/ {RULES} platform/ system/ texts/",
         system=["standard io"]),
    dict(name="run/trace/", files="run/trace/*",
         includes=f"run/files/ {RULES} platform/ platform/painter/ system/ texts/",
         system=["standard io", "xxhash in screen_hash*", "avx2 in screen_hash_avx2*"]),
    dict(name="run/outputs/", files="run/outputs/*",
         includes=f"{RUN} {RULES} platform/ platform/painter/ system/ texts/",
         system=["standard io"]),
    # The kept games, their verdicts and tables: read from recordings, replayed through the program.
    dict(name="run/scores/", files="run/scores/*",
         includes=f"run/files/ run/recordings/ run/options/ {RULES} platform/ system/ texts/",
         system=["standard io", "xxhash in verdict_cache.cpp"]),
    dict(name="program", files="main.cpp make_host.hpp make_host_*.cpp window_entry.hpp window_entry_*.cpp "
                               "replay_check.hpp replay_check.cpp verify_all.hpp verify_all.cpp",
         includes=f"{RULES} platform/ platform/painter/ platform/hosts/ system/ texts/ {RUN}",
         system=["standard io", "emscripten in make_host_page.cpp"]),
]

# The files the check reads.
SOURCES = (".cpp", ".hpp", ".h", ".c", ".cc", ".inc")

# ---------------------------------------------------------------------------------------------------------


def glob_regex(patterns, deep=False):
    """One regular expression for a list of patterns: "*" matches within one folder; with deep, a pattern
    ending in "/*" matches everything under its folder."""
    parts = []
    for pattern in patterns.split():
        if deep and pattern.endswith("/*"):
            parts.append(re.escape(pattern[:-1]) + ".+")
        else:
            parts.append("[^/]*".join(re.escape(piece) for piece in pattern.split("*")))
    return re.compile("(?:" + "|".join(parts) + ")$")


class Allowance:
    """Groups of system headers a layer may include, everywhere in it or only in the files named."""

    def __init__(self, text):
        groups, _, where = text.partition(" in ")
        self.groups = groups.split()
        self.where = where.split()
        self.files = glob_regex(where) if where else None
        unknown = [g for g in self.groups if g not in GROUPS]
        if unknown:
            raise SystemExit(f"check_layers.py: no header group {unknown}")

    def covers(self, name):
        return self.files is None or self.files.match(name) is not None


class Layer:
    def __init__(self, row):
        self.name = row["name"]
        self.patterns = row["files"].split()
        self.files = glob_regex(row["files"])
        self.folder = os.path.dirname(self.patterns[0])
        self.includes = [self.name] + [n for n in row["includes"].split() if n != self.name]
        self.system = [Allowance(text) for text in row["system"]]

    def shown(self):
        """How the messages name the layer."""
        return "the program" if self.name == "program" else self.name


LAYER_LIST = [Layer(row) for row in LAYERS]
BY_NAME = {layer.name: layer for layer in LAYER_LIST}
for _layer in LAYER_LIST:
    for _name in _layer.includes:
        if _name not in BY_NAME:
            raise SystemExit(f"check_layers.py: {_layer.name} includes {_name}, which is no layer")
GROUP_REGEX = {key: glob_regex(names, deep=True) for key, (_, names) in GROUPS.items()}
GROUP_NAMES = {key: set(n for n in names.split() if "*" not in n) for key, (_, names) in GROUPS.items()}


def groups_of(header):
    """The groups a system header is of: those that name it, else those whose patterns match it."""
    named = [g for g in GROUPS if header in GROUP_NAMES[g]]
    return named or [g for g in GROUPS if GROUP_REGEX[g].match(header)]


def layer_of(rel):
    """The layer of a file by its path under src/, or None."""
    return next((layer for layer in LAYER_LIST if layer.files.match(rel)), None)


def known_folders():
    """Every folder a layer's files sit in, and the folders above them."""
    folders = set()
    for layer in LAYER_LIST:
        folder = layer.folder
        while folder:
            folders.add(folder)
            folder = os.path.dirname(folder)
    return folders


def places_of(group):
    """Where in src/ a group of system headers may be included."""
    places = []
    for layer in LAYER_LIST:
        for allowance in layer.system:
            if group in allowance.groups:
                places += [os.path.join(layer.folder, w) for w in allowance.where] or layer.patterns
    return places


def system_error(layer, rel, header):
    """Empty when the file rel of layer may include the system header, else why not."""
    groups = groups_of(header)
    if not groups:
        return f"<{header}> is in no group of headers of cmake/check_layers.py"
    name = os.path.basename(rel)
    for group in groups:
        if any(group in a.groups and a.covers(name) for a in layer.system):
            return ""
    group = groups[0]
    title = GROUPS[group][0]
    here = [os.path.join(layer.folder, w) for a in layer.system if group in a.groups for w in a.where]
    if here:
        return f"{layer.shown()} includes {title} only in " + ", ".join(here)
    places = places_of(group)
    if len(places) <= 4:
        return f"{title} belongs to " + ", ".join(places) + " alone"
    allowed = [GROUPS[g][0] for a in layer.system if a.files is None for g in a.groups]
    return f"{layer.shown()} may not include {title}; it includes " + " and ".join(allowed)


def project_error(layer, target):
    """Empty when a file of layer may include the file target of the tree, else why not."""
    target_layer = layer_of(target)
    if target_layer is None:
        return f"{target} belongs to no layer"
    if target_layer.name in layer.includes:
        return ""
    if target_layer.name == "program":
        return f"{target} is the program's own, which only the program includes"
    reach = ", ".join(BY_NAME[n].shown() for n in layer.includes)
    return f"{layer.shown()} may not include {target_layer.shown()} ({target}); it includes {reach}"


INCLUDE = re.compile(r'^\s*(#\s*include\b\s*(?:<([^>\n]*)>|"([^"\n]*)"|.*))')


def resolve(tree, folder, written):
    """The file of the tree an include names, relative to the folder first (when given) and then to the
    include root, with ".." taken out; None when it names no file of the tree."""
    for base in ([folder] if folder else []) + [""]:
        path = os.path.normpath(os.path.join(base, written)).replace(os.sep, "/")
        if path in tree:
            return path
    return None


def check(src):
    """Every include under src that crosses the layers, and every folder and file in none, as messages."""
    tree = set()
    folders = set()
    for dirpath, _, filenames in os.walk(src):
        relative = os.path.relpath(dirpath, src).replace(os.sep, "/")
        if relative != ".":
            folders.add(relative)
        for filename in filenames:
            tree.add(filename if relative == "." else f"{relative}/{filename}")
    errors = [f"{folder}/: a folder that belongs to no layer" for folder in sorted(folders - known_folders())]
    for rel in sorted(p for p in tree if p.endswith(SOURCES)):
        layer = layer_of(rel)
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as file:
            lines = file.read().split("\n")
        seen = False
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            seen = True
            written = match.group(1).rstrip()
            angled, quoted = match.group(2), match.group(3)
            if layer is None:
                # One line for the file, at its first include, is enough.
                errors.append(f"{rel}:{number}: {written}: {rel} belongs to no layer")
                break
            if angled is None and quoted is None:
                why = "an include the check cannot read"
            else:
                # A quoted include is looked up beside the file first, as the compiler does; an angled one on
                # the include root only. Either, when it names no file of the tree, is the system's.
                target = resolve(tree, os.path.dirname(rel) if quoted is not None else "", angled or quoted)
                if target is not None:
                    why = project_error(layer, target)
                else:
                    why = system_error(layer, rel, os.path.normpath(angled or quoted).replace(os.sep, "/"))
            if why:
                errors.append(f"{rel}:{number}: {written}: {why}")
        if layer is None and not seen:
            errors.append(f"{rel}: a file that belongs to no layer")
    return errors


# ---------------------------------------------------------------------------------------------------------
# The documentation's table.

BEGIN = "<!-- The layer table is printed by cmake/check_layers.py --doc; change the table there. -->"
END = "<!-- End of the layer table. -->"


def system_text(layer):
    """The system column of a layer's row."""
    everywhere = {g for a in layer.system if a.files is None for g in a.groups}
    parts = ["the C++ standard library" + ("" if "io" in everywhere else " without I/O")]
    for allowance in layer.system:
        groups = [g for g in allowance.groups if g not in ("standard", "io") or allowance.files is not None]
        if not groups:
            continue
        titles = " and ".join(GROUPS[g][0] for g in groups)
        where = (" only in " + ", ".join(f"`{w}`" for w in allowance.where)) if allowance.where else ""
        parts.append(titles + where)
    return "; ".join(parts)


def libraries_of(src, layer):
    """The libraries the CMakeLists.txt of a layer's folder builds (or of the nearest folder above it that
    has one), a module marked so."""
    if layer.name == "program":
        return "the program `vrtulnik`"
    folder = layer.folder
    while folder and not os.path.exists(os.path.join(src, folder, "CMakeLists.txt")):
        folder = os.path.dirname(folder)
    if not folder:
        return "none yet"
    with open(os.path.join(src, folder, "CMakeLists.txt"), encoding="utf-8") as file:
        text = file.read()
    found = re.findall(r"add_library\(\s*(\w+)\s+(\w+)", text)
    return ", ".join(f"`{name}`" + (" (a module)" if kind == "MODULE" else "") for name, kind in found
                     if kind != "INTERFACE") or "none"


def table(src):
    """The layer table of docs/architecture.md, with the libraries of the tree under src."""
    rows = ["| folder | CMake libraries | may include of the project | of the system |", "|---|---|---|---|"]
    for layer in LAYER_LIST:
        files = ", ".join(f"`src/{p[:-1]}`" if p.endswith("/*") else f"`src/{p}`" for p in layer.patterns)
        reach = ["itself"] + [f"`{BY_NAME[n].shown()}`" for n in layer.includes[1:]]
        rows.append(f"| {files} | {libraries_of(src, layer)} | {', '.join(reach)} | {system_text(layer)} |")
    io = ", ".join(f"`<{h}>`" for h in IO.split())
    note = (f"The standard library's I/O is {io}. A header a layer does not name, of the project or of the "
            "system, stops the build, and so does a folder of `src/` that no layer holds.")
    return "\n".join(rows) + "\n\n" + textwrap.fill(note, 110, break_on_hyphens=False) + "\n"


def rewrite_doc(path, src):
    """Puts the table between the markers of the file at path."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    start = text.index(BEGIN) + len(BEGIN)
    end = text.index(END)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text[:start] + "\n" + table(src) + text[end:])


def main(argv):
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "src")
    if len(argv) == 2 and argv[1] == "--table":
        sys.stdout.write(table(src))
        return 0
    if len(argv) == 3 and argv[1] == "--doc":
        rewrite_doc(argv[2], src)
        return 0
    if len(argv) != 2 or argv[1].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    errors = check(argv[1])
    if errors:
        sys.stderr.write("Includes that cross the layers:\n" + "".join(f"  {e}\n" for e in errors))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
