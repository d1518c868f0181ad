#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plants single faults in the simulation core, one at a time, and runs the Qt-free tests on each.

A mutant survives when every test still passes. Survivors are printed as file:line with their edit;
those listed in the equivalent file (tests/mutation/equivalent.txt) are reported as equivalent
instead. The working tree is never touched: each worker keeps its own copy of the tree and its own
configured build under build-mutate/, brought up to date at the start of every run and rebuilt
incrementally for each mutant.

Usage: tools/mutate.py [-j N] [--timeout S] [--target T] [--list] [FILE[:LINE[-LINE]] ...]
"""

import argparse
import concurrent.futures
import dataclasses
import filecmp
import glob
import os
import queue
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FILES = ["sim/*.cpp", "sim/*.h", "platform/print_items.cpp", "platform/random_source.cpp",
                 "platform/unit_mapping.h", "windows/idle_scene.cpp"]
EQUIVALENT_FILE = "tests/mutation/equivalent.txt"
# Every test program that needs no Qt: the simulation's, the plain platform part's, the idle scene's.
DEFAULT_TARGETS = ["sim_tests", "platform_tests", "idle_scene_test"]

# ---------------------------------------------------------------------------------------------------
# Reading C++ just well enough: tokens, function bodies, the statements in them.

TOKEN_RE = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])+')
  | (?P<number>0[xX][0-9a-fA-F']+[uUlL]*|(?:\d[\d']*\.?[\d']*|\.\d+)(?:[eE][+-]?\d+)?[fFuUlL]*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<space>\s+)
  | (?P<punct><<=|>>=|\.\.\.|<=>|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||\+=|-=|\*=|/=|%=|&=|\|=|\^=|.)
""", re.VERBOSE | re.DOTALL | re.MULTILINE)


@dataclasses.dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int


def tokenize(text):
    tokens = []
    for m in TOKEN_RE.finditer(text):
        kind = m.lastgroup if m.lastgroup != "delim" else "string"
        if kind in ("space", "comment", "pp"):
            continue
        tokens.append(Token(kind, m.group(), m.start(), m.end()))
    return tokens


CLOSING = {"(": ")", "[": "]", "{": "}"}
SPECIFIERS = {"const", "override", "final", "noexcept", "mutable"}
TYPE_KEYWORDS = {"namespace", "class", "struct", "union", "enum"}
NOT_CALLS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch",
             "static_assert", "operator"}


def match(tokens, i):
    """Index of the bracket that closes tokens[i]."""
    opening, closing, depth = tokens[i].text, CLOSING[tokens[i].text], 0
    for j in range(i, len(tokens)):
        if tokens[j].text == opening:
            depth += 1
        elif tokens[j].text == closing:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


@dataclasses.dataclass
class Statement:
    first: int  # token indices, inclusive
    last: int
    kind: str   # simple, compound, block, label


class Structure:
    """The function bodies of a file and the statement lists in them."""

    def __init__(self, tokens):
        self.t = tokens
        self.bodies = []      # (first, last) token ranges inside which calls are mutated
        self.sequences = []   # statement lists of blocks: adjacent entries may be swapped
        self.removable = []   # statements that may be removed
        self.scan(0, len(tokens))

    def scan(self, i, end):
        """Namespace or class level: looks for function bodies."""
        head = i
        while i < end:
            text = self.t[i].text
            if text in ("(", "["):
                i = match(self.t, i) + 1
                continue
            if text == "{":
                close = match(self.t, i)
                words = {tok.text for tok in self.t[head:i]}
                prev = i - 1
                while prev >= head and self.t[prev].text in SPECIFIERS:
                    prev -= 1
                if prev >= head and self.t[prev].text == ")":
                    self.block(i)
                elif words & TYPE_KEYWORDS and "=" not in words:
                    self.scan(i + 1, close)
                i, head = close + 1, close + 1
                continue
            access = text == ":" and self.t[i - 1].text in ("public", "private", "protected")
            if text in (";", "}") or access:
                head = i + 1
            i += 1

    def block(self, i):
        """A braced block of code at tokens[i]; returns the index after it."""
        close = match(self.t, i)
        self.bodies.append((i, close))
        statements, j = [], i + 1
        while j < close:
            statement = self.statement(j)
            statements.append(statement)
            j = statement.last + 1
        self.sequences.append(statements)
        self.removable.extend(s for s in statements if s.kind in ("simple", "compound"))
        return close + 1

    def body(self, j):
        """The body of if/for/while/else: a braceless one may be removed, not swapped."""
        statement = self.statement(j)
        if statement.kind != "block":
            self.removable.append(statement)
        return statement.last

    def statement(self, j):
        t = self.t
        word = t[j].text
        if word == "{":
            return Statement(j, self.block(j) - 1, "block")
        if word in ("if", "for", "while", "switch"):
            k = j + 1
            if t[k].text == "constexpr":
                k += 1
            last = self.body(match(t, k) + 1)
            if word == "if" and last + 1 < len(t) and t[last + 1].text == "else":
                last = self.body(last + 2)
            return Statement(j, last, "compound")
        if word == "do":
            last = self.body(j + 1)
            return Statement(j, match(t, last + 2) + 1, "compound")
        if word in ("case", "default"):
            k = j
            while t[k].text != ":":
                k += 1
            return Statement(j, k, "label")
        k = j
        while t[k].text != ";":
            if t[k].text == "{" and k > j and t[k - 1].text in (")", "]", "mutable"):
                k = self.block(k)  # a lambda's body
                continue
            if t[k].text in CLOSING:
                k = match(t, k)
            k += 1
        return Statement(j, k, "simple")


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
# These stand between blanks when they are binary operators; "Type* name" and "std::array<int, 61>"
# do not.
SPACED = {"+", "-", "*", "/", "%", "<", "<=", ">", ">=", "&&", "||"}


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


def mutants_of(path, text):
    tokens = tokenize(text)
    structure = Structure(tokens)
    found = []
    seen_on_line = {}

    def add(start, end, replacement, what, token_line=None):
        line = token_line or line_of(text, start)
        n = seen_on_line.get((line, what), 0) + 1
        seen_on_line[(line, what)] = n
        edit = what if n == 1 else "%s (#%d)" % (what, n)
        found.append(Mutant(path, line, line_text(text, line), edit, start, end, replacement))

    for i, tok in enumerate(tokens):
        prev = tokens[i - 1].text if i else ""
        if tok.kind == "punct" and tok.text in SWAPS and prev != "operator":
            spaced = text[tok.start - 1:tok.start].isspace() and text[tok.end:tok.end + 1].isspace()
            if tok.text in SPACED and not spaced:
                continue
            for other in SWAPS[tok.text]:
                add(tok.start, tok.end, other, "'%s' -> '%s'" % (tok.text, other))
        elif tok.kind == "number" or tok.text in ("true", "false"):
            for other in nudged(tok.text):
                add(tok.start, tok.end, other, "'%s' -> '%s'" % (tok.text, other))

    for statement in structure.removable:
        first, last = tokens[statement.first], tokens[statement.last]
        if first.text in ("return", "using"):
            continue
        add(first.start, last.end, ";", "remove statement")

    for statements in structure.sequences:
        for a, b in zip(statements, statements[1:]):
            if a.kind in ("block", "label") or b.kind in ("block", "label"):
                continue
            a_text = text[tokens[a.first].start:tokens[a.last].end]
            b_text = text[tokens[b.first].start:tokens[b.last].end]
            if a_text == b_text:
                continue
            gap = text[tokens[a.last].end:tokens[b.first].start]
            add(tokens[a.first].start, tokens[b.last].end, b_text + gap + a_text, "swap with next statement")

    for first, last in structure.bodies:
        for i in range(first, last):
            tok = tokens[i]
            if tok.kind != "ident" or tok.text in NOT_CALLS or tokens[i + 1].text != "(":
                continue
            close = match(tokens, i + 1)
            args, depth, arg_first = [], 0, i + 2
            for j in range(i + 2, close + 1):
                t = tokens[j].text
                if depth == 0 and (t == "," or j == close):
                    if arg_first < j:
                        args.append((tokens[arg_first].start, tokens[j - 1].end))
                    arg_first = j + 1
                if t in CLOSING:
                    depth += 1
                elif t in (")", "]", "}"):
                    depth -= 1
            for n, (a, b) in enumerate(zip(args, args[1:]), start=1):
                a_text, b_text = text[a[0]:a[1]], text[b[0]:b[1]]
                if a_text == b_text:
                    continue
                add(a[0], b[1], b_text + text[a[1]:b[0]] + a_text,
                    "swap arguments %d and %d of %s()" % (n, n + 1, tok.text), line_of(text, tok.start))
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
# Workers: a copy of the tree and a build of the Qt-free tests each.

def sync_tree(source, target):
    """Makes target a copy of source (without .git and build directories), writing changed files only,
    so that the copy's build stays incremental."""
    def skipped(name):
        return name == ".git" or name.startswith("build")

    wanted = set()
    for directory, dirs, files in os.walk(source):
        dirs[:] = [d for d in dirs if not skipped(d)]
        rel = os.path.relpath(directory, source)
        os.makedirs(os.path.join(target, rel), exist_ok=True)
        for name in files:
            relfile = os.path.normpath(os.path.join(rel, name))
            wanted.add(relfile)
            src, dst = os.path.join(source, relfile), os.path.join(target, relfile)
            if not os.path.exists(dst) or not filecmp.cmp(src, dst, shallow=False):
                shutil.copyfile(src, dst)
    for directory, dirs, files in os.walk(target):
        for name in files:
            relfile = os.path.normpath(os.path.relpath(os.path.join(directory, name), target))
            if relfile not in wanted:
                os.remove(os.path.join(target, relfile))


class Worker:
    def __init__(self, workdir, number, targets):
        self.src = os.path.join(workdir, "w%d" % number, "src")
        self.build = os.path.join(workdir, "w%d" % number, "build")
        self.targets = targets
        self.binaries = []

    def prepare(self):
        sync_tree(ROOT, self.src)
        if not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            self.run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja",
                      "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O1",
                      "-DTAMREL_BUILD_TESTS=ON"], check=True)
        if not self.compile():
            sys.exit("the unchanged tree does not build in %s" % self.build)
        for target in self.targets:
            found = [os.path.join(d, target) for d, _, files in os.walk(self.build) if target in files]
            if not found:
                sys.exit("no test program %s in %s" % (target, self.build))
            self.binaries.append(found[0])

    def run(self, command, check=False, timeout=None):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        if check and result.returncode != 0:
            sys.exit(result.stdout.decode(errors="replace") + "\nfailed: " + " ".join(command))
        return result.returncode == 0

    def compile(self):
        # One compiler per worker: -j N workers use N processors.
        return self.run(["cmake", "--build", self.build, "-j", "1", "--target", *self.targets])

    def tests_pass(self, timeout):
        """True or False; None when the tests ran out of time."""
        for binary in self.binaries:
            process = subprocess.Popen([binary, "--gtest_fail_fast"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                if process.wait(timeout=timeout) != 0:
                    return False
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()
                return None
        return True

    def try_mutant(self, mutant, original, timeout):
        path = os.path.join(self.src, mutant.path)
        with open(path, "w", encoding="utf-8") as f:
            f.write(original[:mutant.start] + mutant.replacement + original[mutant.end:])
        try:
            if not self.compile():
                return "not compiled"
            passed = self.tests_pass(timeout)
            return "survived" if passed else "caught" if passed is False else "caught by timeout"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


# ---------------------------------------------------------------------------------------------------

def select_files(arguments):
    """FILE, FILE:LINE or FILE:FIRST-LAST, globs allowed; the default set when none are given."""
    chosen = []
    for argument in arguments or DEFAULT_FILES:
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
    parser.add_argument("files", nargs="*", help="default: " + " ".join(DEFAULT_FILES))
    parser.add_argument("-j", type=int, default=4, help="workers, each with its own copy and build (4)")
    parser.add_argument("--timeout", type=float, help="seconds per test run (default: 20 times the "
                        "unchanged run, at least 10); a mutant that takes longer counts as caught")
    parser.add_argument("--target", action="append", help="a GoogleTest program of the build that "
                        "needs no Qt (repeatable; default: %s)" % " ".join(DEFAULT_TARGETS))
    parser.add_argument("--equivalent", default=os.path.join(ROOT, EQUIVALENT_FILE))
    parser.add_argument("--workdir", default=os.path.join(ROOT, "build-mutate"))
    parser.add_argument("--list", action="store_true", help="only list the mutants")
    args = parser.parse_args()

    mutants, originals = [], {}
    for path, lines in select_files(args.files):
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            originals[path] = f.read()
        mutants.extend(m for m in mutants_of(path, originals[path])
                       if lines is None or lines[0] <= m.line <= lines[1])
    if args.list:
        for m in mutants:
            print("%s:%d: %s    | %s" % (m.path, m.line, m.edit, m.line_text))
        print("%d mutants" % len(mutants))
        return 0
    equivalent = read_equivalent(args.equivalent)

    began = time.monotonic()
    workers = [Worker(args.workdir, n, args.target or DEFAULT_TARGETS) for n in range(args.j)]
    print("Preparing %d workers in %s ..." % (len(workers), args.workdir), flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        list(pool.map(Worker.prepare, workers))
    unchanged = time.monotonic()
    if not workers[0].tests_pass(600):
        sys.exit("the tests fail on the unchanged tree")
    timeout = args.timeout or max(10.0, 20 * (time.monotonic() - unchanged))
    print("%d mutants, timeout %.0f s per test run" % (len(mutants), timeout), flush=True)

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
            mutant.status = worker.try_mutant(mutant, originals[mutant.path], timeout)
            with lock:
                done[0] += 1
                if mutant.status == "survived":
                    state = "equivalent" if mutant.key() in equivalent else "SURVIVED"
                    print("[%d/%d] %s %s:%d: %s" % (done[0], len(mutants), state, mutant.path,
                                                    mutant.line, mutant.edit), flush=True)
                elif done[0] % 50 == 0:
                    print("[%d/%d]" % (done[0], len(mutants)), flush=True)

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
    minutes, seconds = divmod(int(time.monotonic() - began), 60)
    print("\n%d planted (%d more did not compile): %d caught (%d by timeout), %d equivalent, "
          "%d survived; %d min %02d s with -j %d"
          % (planted, count("not compiled"), count("caught") + count("caught by timeout"),
             count("caught by timeout"), len(equivalents), len(survivors), minutes, seconds, args.j))
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
