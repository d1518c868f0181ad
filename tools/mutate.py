#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plants single faults in one layer of the program, one at a time, and runs that layer's tests on each.

The core (the default) is run against the Qt-free test programs; the Qt layers (--layer qt: the
windows and the Qt services) against every Qt test through CTest, the print and X11 tiers included;
there the tests whose programs name the mutated file (or else the nearest files that include its
header) run first, built alone, and the rest only when they pass, each side by side (--test-jobs;
--no-focus: all at once). --sample N runs a seeded choice spread over the files.
The places to mutate come from libclang, which reads each file with the flags of its compile command
(compile_commands.json of the build in --flags). A mutant survives when every test still passes. Survivors are printed as file:line with their edit;
those listed in the equivalent file (tests/mutation/equivalent.txt) are reported as equivalent
instead. The working tree is never touched: each worker keeps its own copy of the tree and its own
configured build under build-mutate/, brought up to date at the start of every run and rebuilt
incrementally for each mutant.

Usage: tools/mutate.py [-j N] [--layer core|qt] [--timeout S] [--target T] [--sample N [--seed S]]
                      [--no-focus] [--test-jobs N] [--list] [FILE[:LINE[-LINE]] ...]
"""

import argparse
import concurrent.futures
import dataclasses
import fnmatch
import glob
import json
import os
import queue
import random
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EQUIVALENT_FILE = "tests/mutation/equivalent.txt"


@dataclasses.dataclass
class Layer:
    files: list     # globs relative to the tree
    targets: list   # what to build for each mutant; empty: everything
    tests: str      # "gtest": run the targets themselves; otherwise a CTest regex of the tests to run
    # The copies' compiler flags. The core's build checks the standard library's preconditions, so a
    # fault that reads an empty optional or past a container's end stops its test instead of
    # reading whatever lies there.
    flags: str = "-O1"


LAYERS = {
    # The plain core with every test program that needs no Qt: the simulation's, the plain platform
    # part's, the idle scene's, the windows' description's.
    "core": Layer(["sim/*.cpp", "sim/*.h", "platform/print_items.cpp", "platform/random_source.cpp",
                   "platform/unit_mapping.h", "platform/file_replace.cpp",
                   "platform/number_text.cpp", "windows/idle_scene.cpp", "windows/windows.cpp",
                   "windows/windows.h"],
                  ["sim_tests", "platform_tests", "idle_scene_test", "window_description_test"], "gtest",
                  "-O1 -D_GLIBCXX_ASSERTIONS"),
    # The Qt layers with every Qt test program, the print tests and the X11 tier (each with the private
    # server CTest starts for it); not the package's tests, which build a Debian package.
    "qt": Layer(["windows/qt/*.cpp", "platform/qt/*.cpp", "platform/qt/canvas_*.h", "windows/qt/qt_windows.h",
                 "windows/qt/control_factory.h"],
                [], r"^(qt_|print_|windows_|stress_|desktop_|x11_)"),
}
# Not part of a layer: the start of the program (main only calls into program.cpp) and the plain
# part's own test subjects, which the core's tests cover.
NOT_MUTATED = {"windows/qt/main.cpp"}

# ---------------------------------------------------------------------------------------------------
# Reading C++ with the compiler's own parser (libclang), in the flags the build uses for the file.

def load_libclang():
    try:
        import clang.cindex
    except ImportError:
        sys.exit("tools/mutate.py needs Debian's python3-clang-14 (tools/deps.sh: MUTATE_PACKAGES), "
                 "run by /usr/bin/python3")
    return clang.cindex


class Flags:
    """The compiler flags of each source file, from the compile_commands.json a build writes; a header
    gets those of a source file beside it, read as C++."""

    def __init__(self, build_dir):
        self.ci = load_libclang()
        self.build_dir = build_dir
        database = os.path.join(build_dir, "compile_commands.json")
        if not os.path.exists(database):
            subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DTAMREL_BUILD_TESTS=ON"],
                           check=True, stdout=subprocess.DEVNULL)
        self.db = self.ci.CompilationDatabase.fromDirectory(build_dir)
        self.all = {os.path.normpath(c.filename): list(c.arguments) for c in self.db.getAllCompileCommands()}

    def of(self, path):
        path = os.path.normpath(path)
        arguments = self.all.get(path)
        header = arguments is None
        if header:
            folder = os.path.dirname(path)
            # The header's own source file first: it includes what the header does.
            stem = os.path.splitext(path)[0]
            beside = sorted((f for f in self.all if os.path.dirname(f) == folder),
                            key=lambda f: (os.path.splitext(f)[0] != stem, f))
            if not beside:
                sys.exit("no compile command for a file in " + folder)
            arguments = self.all[beside[0]]
        flags, skip = [], False
        for n, argument in enumerate(arguments[1:], 1):
            if skip:
                skip = False
            elif argument in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif argument == "-include" and arguments[n + 1:n + 2] and arguments[n + 1].endswith("cmake_pch.hxx"):
                # A build's precompiled header is the compiler's own format, which libclang cannot read;
                # the file includes what it needs itself.
                skip = True
            elif argument not in ("-c", "-Winvalid-pch") and not argument.endswith((".cpp", ".cc")):
                flags.append(argument)
        return flags + (["-x", "c++"] if header else [])


def kind_of(cursor):
    # A library newer than its bindings knows kinds the bindings have no name for.
    try:
        return cursor.kind.name
    except ValueError:
        return "UNKNOWN"


@dataclasses.dataclass
class Statement:
    start: int  # offsets in the text; end includes the statement's semicolon
    end: int
    kind: str   # simple, block, label


NOT_REMOVED = {"RETURN_STMT", "DECL_STMT", "COMPOUND_STMT", "CASE_STMT", "DEFAULT_STMT", "NULL_STMT",
               "LABEL_STMT"}
NOT_SWAPPED = {"COMPOUND_STMT", "CASE_STMT", "DEFAULT_STMT", "NULL_STMT", "LABEL_STMT"}
OPERATORS = {"BINARY_OPERATOR", "COMPOUND_ASSIGNMENT_OPERATOR", "UNARY_OPERATOR"}
LITERALS = {"INTEGER_LITERAL", "FLOATING_LITERAL", "CXX_BOOL_LITERAL_EXPR"}
BODIES = {"IF_STMT": (1, 2), "FOR_STMT": (-1,), "CXX_FOR_RANGE_STMT": (-1,), "WHILE_STMT": (-1,),
          "DO_STMT": (0,)}


class Source:
    """What the mutants are made from: the file's tokens, its operators and literals as the parser sees
    them, its statement lists and its calls."""

    def __init__(self, ci, path, text, flags):
        tu = ci.Index.create().parse(path, flags, unsaved_files=[(path, text)])
        errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
        if errors:
            sys.exit("%s does not parse with the build's flags: %s" % (path, errors[0]))
        self.text = text
        # libclang counts bytes of UTF-8; the mutants are made in characters.
        self.char_at = [0] * (len(text.encode("utf-8")) + 1)
        position = 0
        for n, c in enumerate(text):
            width = len(c.encode("utf-8"))
            for k in range(width):
                self.char_at[position + k] = n
            position += width
        self.char_at[position] = len(text)
        here = lambda location: location.file is not None and os.path.samefile(location.file.name, path)
        self.tokens = [(self.char_at[t.extent.start.offset], self.char_at[t.extent.end.offset], t.spelling)
                       for t in tu.get_tokens(extent=tu.cursor.extent) if here(t.location)]
        self.tokens.sort()
        self.token_at = {start: i for i, (start, _, _) in enumerate(self.tokens)}
        self.operators, self.literals = set(), set()
        self.sequences, self.removable, self.calls = [], [], []
        self.visit(tu.cursor, here)

    def token_after(self, offset):
        """Index of the first token at or after offset."""
        lo, hi = 0, len(self.tokens)
        while lo < hi:
            mid = (lo + hi) // 2
            if self.tokens[mid][0] < offset:
                lo = mid + 1
            else:
                hi = mid
        return lo

    def extent(self, cursor):
        return self.char_at[cursor.extent.start.offset], self.char_at[cursor.extent.end.offset]

    def operator_token(self, cursor, spelling=None):
        """The offset of an operator's own token: between its two operands, or at either end of its
        one operand; None where it is not written in this file (a macro's expansion)."""
        operands = [self.extent(c) for c in (cursor.get_arguments() if spelling else cursor.get_children())]
        start, end = self.extent(cursor)
        wanted = lambda t: t in SWAPS and (spelling is None or t == spelling)
        if len(operands) == 2:
            i = self.token_after(operands[0][1])
            while i < len(self.tokens) and self.tokens[i][0] < operands[1][0]:
                if wanted(self.tokens[i][2]):
                    return self.tokens[i][0]
                i += 1
            return None
        i = self.token_after(start)
        if i < len(self.tokens) and self.tokens[i][2] in ("++", "--") and wanted(self.tokens[i][2]):
            return self.tokens[i][0]
        i = self.token_after(end) - 1
        if 0 <= i < len(self.tokens) and self.tokens[i][2] in ("++", "--") and wanted(self.tokens[i][2]):
            return self.tokens[i][0]
        return None

    def statement(self, cursor):
        start, end = self.extent(cursor)
        # An expression statement ends before its semicolon.
        i = self.token_after(end)
        if i < len(self.tokens) and self.tokens[i][2] == ";" and not self.text[start:end].endswith((";", "}")):
            end = self.tokens[i][1]
        kind = kind_of(cursor)
        return Statement(start, end, "block" if kind == "COMPOUND_STMT" else
                         "label" if kind in NOT_SWAPPED else "simple"), kind

    def flattened(self, cursor):
        """A statement of a block; a case label apart from the statement it carries, which follows it
        in the block as the statements after it do."""
        if kind_of(cursor) not in ("CASE_STMT", "DEFAULT_STMT"):
            return [self.statement(cursor)]
        body = list(cursor.get_children())[-1]
        start, _ = self.extent(cursor)
        label = Statement(start, self.extent(body)[0], "label")
        return [(label, kind_of(cursor))] + self.flattened(body)

    def visit(self, cursor, here):
        for child in cursor.get_children():
            if child.location.file is not None and not here(child.location):
                # Another file's declarations. Implicit nodes have no place and are looked into; a
                # macro's expansion is placed at its name, where no token of a wanted kind stands.
                continue
            kind = kind_of(child)
            if kind in OPERATORS or (kind == "CALL_EXPR" and child.spelling.startswith("operator")):
                # Of the one-operand operators only ++ and -- have a counterpart that is a fault.
                overloaded = child.spelling[len("operator"):] if kind == "CALL_EXPR" else None
                offset = self.operator_token(child, overloaded)
                if offset is not None:
                    self.operators.add(offset)
            elif kind in LITERALS:
                self.literals.add(self.extent(child)[0])
            if kind == "COMPOUND_STMT":
                statements = [s for c in child.get_children() for s in self.flattened(c)]
                self.sequences.append([s for s, _ in statements])
                self.removable.extend(s for s, k in statements if k not in NOT_REMOVED)
            elif kind in BODIES:
                children = list(child.get_children())
                for n in BODIES[kind]:
                    if -len(children) <= n < len(children) and kind_of(children[n]) not in NOT_REMOVED:
                        self.removable.append(self.statement(children[n])[0])
            if kind == "CALL_EXPR" and not child.spelling.startswith("operator"):
                self.call(child)
            self.visit(child, here)

    def call(self, cursor):
        arguments = [self.extent(a) for a in cursor.get_arguments()]
        # Written arguments only: a default one has no place in this file's text.
        arguments = [(a, b) for a, b in arguments if a < b]
        if len(arguments) < 2:
            return
        i = self.token_at.get(arguments[0][0])
        if i is None or i < 2 or self.tokens[i - 1][2] != "(":
            return  # braces, or not written as a call here
        name_start, _, name = self.tokens[i - 2]
        if not re.fullmatch(r"[A-Za-z_]\w*", name):
            name = cursor.spelling
        self.calls.append((name, name_start, arguments))


# ---------------------------------------------------------------------------------------------------
# The mutants.

@dataclasses.dataclass
class Mutant:
    path: str      # relative to the tree
    line: int
    line_text: str
    edit: str
    start: int     # the replaced range of the original text
    end: int
    replacement: str
    status: str = ""

    def key(self):
        return (self.path, self.line_text, self.edit)


SWAPS = {"+": ["-"], "-": ["+"], "*": ["/"], "/": ["*"], "%": ["*"],
         "+=": ["-="], "-=": ["+="], "*=": ["/="], "/=": ["*="], "++": ["--"], "--": ["++"],
         "<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"],
         "==": ["!="], "!=": ["=="], "&&": ["||"], "||": ["&&"]}


def nudged(text):
    """A number's neighbours: whole numbers one up and down, others by a tenth."""
    if text in ("true", "false"):
        return ["false" if text == "true" else "true"]
    m = re.fullmatch(r"(.*?)([fFuUlL]*)", text)
    digits, suffix = m.group(1).replace("'", ""), m.group(2)
    if digits.lower().startswith("0x"):
        value = int(digits, 16)
        return [hex(value + 1) + suffix] + ([hex(value - 1) + suffix] if value else [])
    is_float = any(c in digits for c in ".eE") or suffix.lower() == "f"
    value = float(digits) if is_float else int(digits)
    if is_float and value != int(value) or abs(value) >= 1e6:
        options = [value * 1.1, value * 0.9]
    else:
        options = [value + 1, value - 1]
    out = []
    for v in options:
        if not is_float:
            if v < 0 and "u" in suffix.lower():
                continue
            out.append(str(int(v)) + suffix)
        else:
            s = repr(float(v)) if abs(v) < 1e6 else "%.17g" % v
            if suffix.lower() == "f" and "." not in s and "e" not in s:
                s += ".0"
            out.append(s + suffix)
    return out


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def line_text(text, line):
    return text.splitlines()[line - 1].strip()


def mutants_of(path, text, source):
    found = []
    seen_on_line = {}

    def add(start, end, replacement, what, token_line=None):
        line = token_line or line_of(text, start)
        n = seen_on_line.get((line, what), 0) + 1
        seen_on_line[(line, what)] = n
        edit = what if n == 1 else "%s (#%d)" % (what, n)
        found.append(Mutant(path, line, line_text(text, line), edit, start, end, replacement))

    for start, end, spelling in source.tokens:
        if start in source.operators and spelling in SWAPS:
            for other in SWAPS[spelling]:
                add(start, end, other, "'%s' -> '%s'" % (spelling, other))
        elif start in source.literals and re.match(r"[\d.]|true$|false$", spelling):
            for other in nudged(spelling):
                add(start, end, other, "'%s' -> '%s'" % (spelling, other))

    for statement in sorted(source.removable, key=lambda s: s.start):
        if text.startswith(("return", "using"), statement.start):
            continue
        add(statement.start, statement.end, ";", "remove statement")

    for statements in sorted(source.sequences, key=lambda ss: ss[0].start if ss else 0):
        for a, b in zip(statements, statements[1:]):
            if a.kind != "simple" or b.kind != "simple":
                continue
            a_text, b_text = text[a.start:a.end], text[b.start:b.end]
            if a_text == b_text:
                continue
            add(a.start, b.end, b_text + text[a.end:b.start] + a_text, "swap with next statement")

    for name, name_start, arguments in sorted(source.calls, key=lambda c: c[1]):
        for n, (a, b) in enumerate(zip(arguments, arguments[1:]), start=1):
            a_text, b_text = text[a[0]:a[1]], text[b[0]:b[1]]
            if a_text == b_text:
                continue
            add(a[0], b[1], b_text + text[a[1]:b[0]] + a_text,
                "swap arguments %d and %d of %s()" % (n, n + 1, name), line_of(text, name_start))
    # Each edit once, in the order of the file.
    unique = {}
    for m in found:
        unique.setdefault((m.start, m.end, m.replacement), m)
    return sorted(unique.values(), key=lambda m: (m.line, m.start))


# ---------------------------------------------------------------------------------------------------
# The equivalent mutants: "file | line text | edit | reason", matched on the first three.

def read_equivalent(path):
    entries = {}
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, start=1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split(" | ")]
            if len(fields) != 4 or not fields[3]:
                sys.exit("%s:%d: expected 'file | line text | edit | reason'" % (path, number))
            entries[tuple(fields[:3])] = fields[3]
    return entries


# ---------------------------------------------------------------------------------------------------
# The tests that name a file: for the Qt layers, the CTest entries whose programs are built from test
# sources that include the file's header or mention a class it declares. They run first, built alone,
# and everything else only when they pass, so that a mutant they catch costs one small build and a few
# seconds of tests, while a survivor still meets every test.

def names_of(path):
    """The file's stem, the classes and structs its header declares and the functions it declares
    outside them."""
    stem = os.path.splitext(path)[0]
    names = {os.path.basename(stem)}
    for header in (stem + ".h", path):
        full = os.path.join(ROOT, header)
        if header.endswith(".h") and os.path.exists(full):
            with open(full, encoding="utf-8") as f:
                text = f.read()
                names.update(re.findall(r"^\s*(?:class|struct)\s+(?:\[\[\w+\]\]\s+)?(\w+)\s*(?:final\s*)?[:{]",
                                        text, re.MULTILINE))
                names.update(re.findall(r"^(?!return\b)[A-Za-z_][\w:<>,]*[\s*&]+(\w+)\(", text, re.MULTILINE))
    return names


def test_sources(build_dir, source_dir):
    """Each object file of a test program (its path in the build) with the program's target and the
    text of its source and of the test headers that source includes."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    # Both as the file system resolves them: a copy may be reached through a link.
    tests_dir = os.path.realpath(os.path.join(source_dir, "tests"))
    objects = {}
    for command in commands:
        source = os.path.realpath(os.path.join(command.get("directory", ""), command["file"]))
        if not source.startswith(tests_dir + os.sep):
            continue
        output = command.get("output") or re.search(r"-o\s+(\S+)", command.get("command", "")).group(1)
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
        if not m:
            continue
        with open(source, encoding="utf-8") as f:
            text = f.read()
        for include in re.findall(r'^#include "([^"]+)"', text, re.MULTILINE):
            for folder in (os.path.dirname(source), os.path.join(tests_dir, "support")):
                candidate = os.path.join(folder, include)
                if os.path.exists(candidate):
                    with open(candidate, encoding="utf-8") as f:
                        text += f.read()
                    break
        objects[os.path.normpath(output)] = (m.group(1), text)
    return objects


def test_programs(build_dir, source_dir):
    """Each test program's target, with the text of its sources and of the test headers they include."""
    texts = {}
    for target, text in test_sources(build_dir, source_dir).values():
        texts[target] = texts.get(target, "") + text
    return texts


def ctest_listing(build_dir, regex):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "-R", regex, "--show-only=json-v1"],
                             stdout=subprocess.PIPE, check=True).stdout
    return json.loads(listing).get("tests", [])


def ctest_entries(build_dir, regex):
    """Each CTest entry of the layer with the programs its command starts."""
    return {t["name"]: {os.path.basename(a) for a in t.get("command", [])} for t in ctest_listing(build_dir, regex)}


def served_entries(build_dir, regex):
    """The CTest entries that need a server of their own (a fixture): the X11 tier's desktops and the
    print server, minutes where the others take seconds."""
    return {t["name"] for t in ctest_listing(build_dir, regex)
            if any(p.get("name") == "FIXTURES_REQUIRED" for p in t.get("properties", []))}


def users_of(path):
    """The other files of the Qt layers that include the file's header: the windows and services a
    fault in it shows in."""
    header = os.path.splitext(path)[0] + ".h"
    if not os.path.exists(os.path.join(ROOT, header)):
        # A source that carries out a header of another name (qt_input_box.cpp: qt_dialogs.h)
        # includes it first.
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            first = re.search(r'^#include "([^"]+)"', f.read(), re.MULTILINE)
        if not first:
            return []
        header = first.group(1)
    header = os.path.basename(header)
    include = re.compile(r'^#include "%s"' % re.escape(header), re.MULTILINE)
    users = []
    for pattern in ("windows/qt/*.cpp", "windows/qt/*.h", "platform/qt/*.cpp", "platform/qt/*.h"):
        for full in sorted(glob.glob(os.path.join(ROOT, pattern))):
            user = os.path.relpath(full, ROOT)
            if os.path.splitext(user)[0] == os.path.splitext(path)[0]:
                continue
            with open(full, encoding="utf-8") as f:
                if include.search(f.read()):
                    users.append(user)
    return users


def focus_of(path, programs, entries):
    """(targets, entries) of the tests that name the file, or else of those that name the nearest
    files that include its header (directly or through others); empty when none does."""
    def naming(names):
        pattern = re.compile(r"\b(?:%s)\b" % "|".join(re.escape(n) for n in sorted(names)))
        return sorted(t for t, text in programs.items() if pattern.search(text))
    def run_by(targets):
        return sorted(e for e, programs_run in entries.items() if programs_run & set(targets))
    targets = naming(names_of(path))
    chosen = run_by(targets)
    # Else the files that include it, then those that include them, until a test names one.
    seen, frontier = {path}, [path]
    while not chosen and frontier:
        frontier = sorted({u for f in frontier for u in users_of(f)} - seen)
        seen.update(frontier)
        names = set().union(*(names_of(f) for f in frontier)) if frontier else set()
        targets = naming(names) if names else []
        chosen = run_by(targets)
    return [t for t in targets if any(t in entries[e] for e in chosen)], chosen


# The core's headers: a mutant of one rebuilds every object that includes it, test files most of
# them. The test files that include the header by name are built first and linked alone, beside the
# libraries, into programs of their own; the rest only when those pass, so that a caught mutant costs
# a few objects and a survivor still meets every test.

@dataclasses.dataclass
class Link:
    """A test program's link command as ninja runs it in its build: the words, the program it writes,
    its object files and the libraries of the build on it."""
    words: list
    output: str
    objects: list
    libraries: list

    def without(self, dropped, program):
        return " ".join(program if w == self.output else w for w in self.words if w not in dropped)


def link_of(build_dir, target):
    commands = subprocess.run(["ninja", "-C", build_dir, "-t", "commands", target], stdout=subprocess.PIPE,
                              check=True, text=True).stdout.splitlines()
    # ": && c++ ... -o PROGRAM ... && cd ... (what runs after the link: the tests' discovery)"
    line = commands[-1].removeprefix(": && ")
    words = line.split(" && ")[0].split()
    return Link(words, words[words.index("-o") + 1], [w for w in words if w.endswith(".o")],
                [w for w in words if w.endswith(".a") and not os.path.isabs(w)])


def core_focus(path, objects, links):
    """For a header of the core: (target, its objects whose source includes the header, its other
    test objects) of each test program that has such a source; empty for anything else."""
    if not path.endswith(".h"):
        return []
    include = re.compile(r'^#include "(?:[^"]*/)?%s"' % re.escape(os.path.basename(path)), re.MULTILINE)
    focus = []
    for target, link in sorted(links.items()):
        tests = [o for o in link.objects if o in objects]
        naming = [o for o in tests if include.search(objects[o][1])]
        if naming:
            focus.append((target, naming, [o for o in tests if o not in naming]))
    return focus


def spread_sample(mutants, count, seed):
    """count mutants chosen with the seed, spread over the files in proportion to their mutants (each
    file at least one while there are enough), in the order of the files."""
    by_file = {}
    for m in mutants:
        by_file.setdefault(m.path, []).append(m)
    if count >= len(mutants):
        return list(mutants)
    rng = random.Random(seed)
    share = {p: max(1, round(count * len(ms) / len(mutants))) for p, ms in by_file.items()}
    while sum(share.values()) > count:
        largest = max(share, key=lambda p: (share[p], p))
        share[largest] -= 1
    chosen = set()
    for p, ms in by_file.items():
        chosen.update(id(m) for m in rng.sample(ms, min(share[p], len(ms))))
    return [m for m in mutants if id(m) in chosen]


# ---------------------------------------------------------------------------------------------------
# Workers: a copy of the tree and a build of the Qt-free tests each.

def sync_tree(source, target):
    """Makes target a copy of source without .git and the build directories. Files are compared by
    content and written only when they differ, with a fresh time, so that the copy's build stays
    incremental and never mistakes a changed file for an old one."""
    os.makedirs(target, exist_ok=True)
    subprocess.run(["rsync", "--recursive", "--links", "--perms", "--checksum", "--delete",
                    "--exclude=/.git", "--exclude=/build*", source + "/", target + "/"], check=True)


class Worker:
    def __init__(self, workdir, number, layer, test_jobs=1):
        self.test_jobs = test_jobs
        # Whole paths: a link of the first programs runs in the build, not where the command started.
        workdir = os.path.abspath(workdir)
        self.src = os.path.join(workdir, "w%d" % number, "src")
        self.build = os.path.join(workdir, "w%d" % number, "build")
        self.layer = layer
        self.binaries = []
        self.links = {}
        self.served = set()  # the CTest entries that need a server of their own

    def prepare(self):
        sync_tree(ROOT, self.src)
        # Configured again when the layer's flags changed since (a copy's first build rebuilds it all).
        flags = "-DCMAKE_CXX_FLAGS_RELEASE=" + self.layer.flags
        cache = os.path.join(self.build, "CMakeCache.txt")
        configured = os.path.exists(cache) and ("CMAKE_CXX_FLAGS_RELEASE:STRING=" + self.layer.flags + "\n"
                                                in open(cache, encoding="utf-8").read())
        if not configured:
            self.run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja",
                      "-DCMAKE_BUILD_TYPE=Release", flags, "-DTAMREL_BUILD_TESTS=ON"], check=True)
        # The first build of a copy is the long one: two compilers each, for a machine that has them.
        if not self.compile(jobs=2):
            sys.exit("the unchanged tree does not build in %s" % self.build)
        if self.layer.tests != "gtest":
            return
        for target in self.layer.targets:
            # The program its own link writes: a search of the build would also find the one of that
            # name an earlier run left in first/, built from its last mutant.
            self.links[target] = link_of(self.build, target)
            program = os.path.join(self.build, self.links[target].output)
            if not os.path.exists(program):
                sys.exit("no test program %s in %s" % (target, self.build))
            self.binaries.append(program)

    def run(self, command, check=False, timeout=None, cwd=None):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout,
                                cwd=cwd)
        if check and result.returncode != 0:
            sys.exit(result.stdout.decode(errors="replace") + "\nfailed: " + " ".join(command))
        return result.returncode == 0

    def compile(self, jobs=1, targets=None):
        # One compiler per worker for the mutants: -j N workers use N processors.
        targets = targets or self.layer.targets
        targets = ["--target", *targets] if targets else []
        return self.run(["cmake", "--build", self.build, "-j", str(jobs), *targets])

    def ctest(self, selection, jobs=1):
        # The first failure ends the run; CTest starts and stops the servers (the fixtures of the
        # chosen entries come with them) and, with more than one job, keeps to the resource locks: one
        # test at a time on each desktop of the X11 tier and on the print server.
        return ["ctest", "--test-dir", self.build, *selection, "-j", str(jobs), "--stop-on-failure",
                "--timeout", "300"]

    def commands(self):
        if self.layer.tests == "gtest":
            return [[binary, "--gtest_fail_fast"] for binary in self.binaries]
        return [self.ctest(["-R", self.layer.tests], self.test_jobs)]

    def tests_pass(self, timeout, commands=None):
        """True or False; None when the tests ran out of time."""
        for command in commands or self.commands():
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
            try:
                if process.wait(timeout=timeout) != 0:
                    return False
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()
                if self.layer.tests != "gtest":
                    # What the killed CTest left running: the fixtures' servers.
                    subprocess.run(["ctest", "--test-dir", self.build, "-R", "_server_stop$"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                return None
        return True

    def unchanged_tests_pass(self, timeout):
        """The tests of the unchanged tree, with the time of the first run ending when it does: (True,
        []) or the verdict of its run and, for CTest, the failed tests run once more alone, each
        returned when it passed then. On a loaded machine a test that waits for windows and servers
        may fail once without a fault: the unchanged tree is then not taken for a broken one."""
        passed = self.tests_pass(timeout)
        if passed is not False or self.layer.tests == "gtest":
            return passed, []
        failed_log = os.path.join(self.build, "Testing", "Temporary", "LastTestsFailed.log")
        if not os.path.exists(failed_log):
            return passed, []
        with open(failed_log, encoding="utf-8") as f:
            names = [line.strip().split(":", 1)[-1] for line in f if line.strip()]
        again = []
        for name in names:
            if self.tests_pass(timeout, [self.ctest(["-R", "^%s$" % re.escape(name)])]) is not True:
                return False, again
            again.append(name)
        # What the first run did not reach after its failure (it stops at the first one) runs now.
        rest = "^(%s)$" % "|".join(re.escape(n) for n in names)
        passed = self.tests_pass(timeout, [self.ctest(["-R", self.layer.tests, "-E", rest], self.test_jobs)])
        return passed, again

    def first_programs(self, focus, timeout):
        """The core's test files that include the mutated header, built and linked alone: their verdict
        when they catch the mutant or it does not compile; None when every test has to decide."""
        objects = [o for target, _, dropped in focus for o in self.links[target].objects if o not in dropped]
        libraries = sorted({l for target, _, _ in focus for l in self.links[target].libraries})
        if not self.compile(targets=objects + libraries):
            return "not compiled"
        commands = []
        for target, _, dropped in focus:
            program = os.path.join(self.build, "first", target)
            os.makedirs(os.path.dirname(program), exist_ok=True)
            if not self.run(["bash", "-c", self.links[target].without(set(dropped), program)], cwd=self.build):
                return None  # these objects alone make no program (one needs another's code)
            commands.append([program, "--gtest_fail_fast"])
        passed = self.tests_pass(timeout, commands)
        return None if passed else "caught" if passed is False else "caught by timeout"

    def try_mutant(self, mutant, original, timeout, focus=None):
        path = os.path.join(self.src, mutant.path)
        with open(path, "w", encoding="utf-8") as f:
            f.write(original[:mutant.start] + mutant.replacement + original[mutant.end:])
        try:
            if self.layer.tests == "gtest" and focus:
                first = self.first_programs(focus, timeout)
                if first:
                    return first
            elif focus and focus[1]:
                targets, entries = focus
                if not self.compile(targets=targets):
                    return "not compiled"
                # Those that need no server of their own first: most mutants they catch in seconds.
                for stage in ([e for e in entries if e not in self.served], [e for e in entries if e in self.served]):
                    if not stage:
                        continue
                    named = "^(%s)$" % "|".join(re.escape(e) for e in stage)
                    passed = self.tests_pass(timeout, [self.ctest(["-R", named], self.test_jobs)])
                    if passed is not True:
                        return "caught" if passed is False else "caught by timeout"
                named = "^(%s)$" % "|".join(re.escape(e) for e in entries)
                if not self.compile():
                    return "not compiled"
                passed = self.tests_pass(timeout, [self.ctest(["-R", self.layer.tests, "-E", named],
                                                              self.test_jobs)])
                return "survived" if passed else "caught" if passed is False else "caught by timeout"
            if not self.compile():
                return "not compiled"
            passed = self.tests_pass(timeout)
            return "survived" if passed else "caught" if passed is False else "caught by timeout"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


# ---------------------------------------------------------------------------------------------------

def layer_of(path):
    for name, layer in LAYERS.items():
        if path not in NOT_MUTATED and any(fnmatch.fnmatch(path, pattern) for pattern in layer.files):
            return name
    return None


def select_files(arguments, layer):
    """FILE, FILE:LINE or FILE:FIRST-LAST, globs allowed; the layer's files when none are given."""
    chosen = []
    if not arguments:
        return [(p, None) for pattern in LAYERS[layer].files
                for p in sorted(os.path.relpath(f, ROOT) for f in glob.glob(os.path.join(ROOT, pattern)))
                if layer_of(p) == layer]
    for argument in arguments:
        pattern, lines = argument, None
        m = re.fullmatch(r"(.*):(\d+)(?:-(\d+))?", argument)
        if m:
            pattern, lines = m.group(1), (int(m.group(2)), int(m.group(3) or m.group(2)))
        matches = sorted(glob.glob(os.path.join(ROOT, pattern)))
        if not matches:
            sys.exit("no such file: " + pattern)
        chosen.extend((os.path.relpath(p, ROOT), lines) for p in matches)
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", help="default: the layer's files")
    parser.add_argument("--layer", choices=sorted(LAYERS), help="core (the default: the plain core and "
                        "its Qt-free tests) or qt (the windows and the Qt services, with every Qt test); "
                        "given files choose their own layer")
    parser.add_argument("-j", type=int, default=4, help="workers, each with its own copy and build (4)")
    parser.add_argument("--timeout", type=float, help="seconds per test run (default: 20 times the "
                        "unchanged run, at least 10); a mutant that takes longer counts as caught")
    parser.add_argument("--target", action="append", help="a GoogleTest program of the build that "
                        "needs no Qt, in place of the core's (repeatable; default: %s)"
                        % " ".join(LAYERS["core"].targets))
    parser.add_argument("--flags", default=os.path.join(ROOT, "build"), help="a build of the tree whose "
                        "compile_commands.json gives each file's compiler flags (configured when missing)")
    parser.add_argument("--equivalent", default=os.path.join(ROOT, EQUIVALENT_FILE))
    parser.add_argument("--workdir", default=os.path.join(ROOT, "build-mutate"))
    parser.add_argument("--list", action="store_true", help="only list the mutants")
    parser.add_argument("--sample", type=int, metavar="N", help="only N of the mutants, chosen with the "
                        "seed and spread over the files in proportion to their mutants")
    parser.add_argument("--seed", type=int, default=1, help="the seed of --sample (1)")
    parser.add_argument("--no-focus", action="store_true", help="run every test on each mutant at once "
                        "instead of the tests that name its file first (the Qt layers) or include the "
                        "mutated header (the core)")
    parser.add_argument("--test-jobs", type=int, default=3, metavar="N", help="Qt layers: CTest jobs "
                        "of each worker for the tests that name the file, for those run after them, and "
                        "for a run of all of them (3)")
    args = parser.parse_args()

    chosen = args.layer
    if not chosen:
        given = {layer_of(p) for p, _ in select_files(args.files, "core")} if args.files else {"core"}
        if len(given) != 1 or None in given:
            sys.exit("the files belong to %s: name one layer with --layer" %
                     " and ".join(sorted(str(g) for g in given)))
        chosen = given.pop()
    layer = LAYERS[chosen]
    if args.target:
        layer = dataclasses.replace(layer, targets=args.target)

    # As the other commands of tools/ do: what is missing of the Debian packages it needs is installed.
    subprocess.run(["bash", "-c", '. "$0/tools/deps.sh" && need_packages "${BUILD_PACKAGES[@]}" '
                    '"${TEST_PACKAGES[@]}" "${MUTATE_PACKAGES[@]}"', ROOT], check=True)
    flags = Flags(args.flags)
    mutants, originals = [], {}
    for path, lines in select_files(args.files, chosen):
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            originals[path] = f.read()
        source = Source(flags.ci, os.path.join(ROOT, path), originals[path], flags.of(os.path.join(ROOT, path)))
        mutants.extend(m for m in mutants_of(path, originals[path], source)
                       if lines is None or lines[0] <= m.line <= lines[1])
    total = len(mutants)
    if args.sample is not None:
        mutants = spread_sample(mutants, args.sample, args.seed)
    if args.list:
        for m in mutants:
            print("%s:%d: %s    | %s" % (m.path, m.line, m.edit, m.line_text))
        print("%d mutants" % len(mutants) + (" (a sample of %d, seed %d)" % (total, args.seed)
                                              if len(mutants) < total else ""))
        return 0
    equivalent = read_equivalent(args.equivalent)

    began = time.monotonic()
    workers = [Worker(args.workdir, n, layer, args.test_jobs) for n in range(args.j)]
    print("Preparing %d workers in %s ..." % (len(workers), args.workdir), flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))
    unchanged = time.monotonic()
    # The bound only catches a hang: one unchanged run of every Qt test took 518 s at a load of 40.
    passed, again = workers[0].unchanged_tests_pass(3600)
    for name in again:
        print("%s failed on the unchanged tree and passed when run again alone (the machine's load?)" % name,
              flush=True)
    if not passed:
        sys.exit("the tests %s on the unchanged tree" % ("fail" if passed is False else "take more than an hour"))
    # The Qt tests wait for windows and servers, so their time varies less with the machine's load.
    factor = 20 if layer.tests == "gtest" else 4
    timeout = args.timeout or max(10.0, factor * (time.monotonic() - unchanged))
    print("%d mutants, timeout %.0f s per test run" % (len(mutants), timeout), flush=True)
    focus = {}
    if layer.tests != "gtest" and not args.no_focus:
        programs = test_programs(workers[0].build, workers[0].src)
        entries = ctest_entries(workers[0].build, layer.tests)
        served = served_entries(workers[0].build, layer.tests)
        for worker in workers:
            worker.served = served
        for path in sorted({m.path for m in mutants}):
            focus[path] = focus_of(path, programs, entries)
            print("%s: first %s" % (path, " ".join(focus[path][1]) or "every test"), flush=True)
    elif not args.no_focus:
        objects = test_sources(workers[0].build, workers[0].src)
        for path in sorted({m.path for m in mutants}):
            focus[path] = core_focus(path, objects, workers[0].links)
            if focus[path]:
                print("%s: first %s" % (path, " ".join(os.path.basename(o).removesuffix(".o")
                                                        for _, naming, _ in focus[path] for o in naming)), flush=True)

    # Mutants of one file follow each other, so a worker seldom rebuilds for a file it left.
    pending = queue.Queue()
    for m in mutants:
        pending.put(m)
    done, lock = [0], threading.Lock()

    def work(worker):
        while True:
            try:
                mutant = pending.get_nowait()
            except queue.Empty:
                return
            mutant.status = worker.try_mutant(mutant, originals[mutant.path], timeout, focus.get(mutant.path))
            with lock:
                done[0] += 1
                if mutant.status == "survived":
                    state = "equivalent" if mutant.key() in equivalent else "SURVIVED"
                    print("[%d/%d] %s %s:%d: %s" % (done[0], len(mutants), state, mutant.path,
                                                    mutant.line, mutant.edit), flush=True)
                elif mutant.status == "caught by timeout":
                    # Under load a slow run is not always the mutant's doing: worth a second look.
                    print("[%d/%d] caught by timeout %s:%d: %s" % (done[0], len(mutants), mutant.path,
                                                               mutant.line, mutant.edit), flush=True)
                elif done[0] % (50 if layer.tests == "gtest" else 5) == 0:
                    # So far, for a run stopped before its end.
                    print("[%d/%d] %d not compiled, %d caught, %d survived" % (
                        done[0], len(mutants), sum(m.status == "not compiled" for m in mutants),
                        sum(m.status.startswith("caught") for m in mutants),
                        sum(m.status == "survived" for m in mutants)), flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(work, workers))
    # The copies end as they began: a copy of the tree, already built.
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.compile, workers))

    count = lambda status: sum(m.status == status for m in mutants)
    survivors = [m for m in mutants if m.status == "survived" and m.key() not in equivalent]
    equivalents = [m for m in mutants if m.status == "survived" and m.key() in equivalent]
    planted = len(mutants) - count("not compiled")
    print()
    for m in equivalents:
        print("equivalent %s:%d: %s    | %s\n    because %s" % (m.path, m.line, m.edit, m.line_text,
                                                                equivalent[m.key()]))
    for m in survivors:
        print("SURVIVED %s:%d: %s    | %s" % (m.path, m.line, m.edit, m.line_text))
    files = {m.path for m in mutants}
    stale = [k for k in equivalent if k[0] in files and k not in {m.key() for m in equivalents}]
    for k in stale:
        print("listed as equivalent but not a survivor: %s | %s | %s" % k)
    if len(files) > 1:
        print()
        for path in sorted(files):
            of_file = [m for m in mutants if m.path == path]
            held = sum(m.status == "survived" for m in of_file)
            same = sum(m.status == "survived" and m.key() in equivalent for m in of_file)
            print("%s: %d planted, %d caught, %d equivalent, %d survived" % (
                path, sum(m.status != "not compiled" for m in of_file),
                sum(m.status.startswith("caught") for m in of_file), same, held - same))
    minutes, seconds = divmod(int(time.monotonic() - began), 60)
    print("\n%s%d planted (%d more did not compile): %d caught (%d by timeout), %d equivalent, "
          "%d survived; %d min %02d s with -j %d"
          % ("A sample (seed %d) of %d mutants: " % (args.seed, total) if len(mutants) < total else "", planted, count("not compiled"), count("caught") + count("caught by timeout"),
             count("caught by timeout"), len(equivalents), len(survivors), minutes, seconds, args.j))
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
