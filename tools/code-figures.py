#!/usr/bin/env python3
"""Figures about the framework's shape, for clean-ups to be measured by.

  tools/code-figures.py includes [ROOT]    the folder-level include graph inside vantor/: every
                                           edge, the pairs of folders that include each other,
                                           and the cycles (strongly connected folder groups)
  tools/code-figures.py check [ROOT]       the layer check: fails (status 1), naming the file and
                                           the line, when an include inside vantor/ runs up the
                                           order of vantor/README.md or names neither vantor/
                                           nor platform/, when a folder is missing from that
                                           order, or when an upward include it still lists no
                                           longer exists (the list only shrinks)
  tools/code-figures.py functions [ROOT] [N]
                                           the N longest function bodies in vantor/ and game/
                                           (.cpp files), in lines

ROOT is the checkout (default: the one this script is in). It reads files as text and runs
nothing.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"(vantor/[^"]+)"')
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    return os.path.dirname(path)


def source_lines(root):
    """(path below ROOT, line number, line) of every line of vantor/'s .h and .cpp files, in
    a fixed order."""
    for base, dirs, files in os.walk(os.path.join(root, "vantor")):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    yield rel, number, line


def includes(root):
    """(file, line number, source folder, included folder, included path) of every include of
    a vantor/ header from another vantor/ folder."""
    found = []
    for rel, number, line in source_lines(root):
        m = INCLUDE.match(line)
        if m:
            source, target = folder_of(rel), folder_of(m.group(1))
            if target != source:
                found.append((rel, number, source, target, m.group(1)))
    return found


def include_graph(root):
    edges = defaultdict(set)
    for _, _, source, target, _ in includes(root):
        edges[source].add(target)
    return edges


def stray_includes(root):
    """(file, line number, header) of each quoted include in vantor/ that names neither a
    vantor/ nor a platform/ header: a relative name the layer check cannot place, or the game's
    own code, which stands above the framework."""
    found = []
    for rel, number, line in source_lines(root):
        m = QUOTED.match(line)
        if m and not m.group(1).startswith(("vantor/", "platform/")):
            found.append((rel, number, m.group(1)))
    return found


def folders(root):
    """Every folder under vantor/ that holds a .h or .cpp file."""
    found = set()
    for base, _, files in os.walk(os.path.join(root, "vantor")):
        if any(name.endswith((".h", ".cpp")) for name in files):
            found.add(os.path.relpath(base, root))
    return found


def layer_order(root):
    """The layers, top first, and the includes that may run up, from vantor/README.md: the
    first word of each line of its `layers` block, and each "file -> header" line of its
    `upward` block (paths below vantor/)."""
    text = open(os.path.join(root, "vantor", "README.md"), encoding="utf-8").read()

    def block(kind):
        m = re.search(r"^```" + kind + r"\n(.*?)^```", text, re.S | re.M)
        if not m:
            raise SystemExit(f"vantor/README.md has no ```{kind} block")
        return [line.split() for line in m.group(1).splitlines() if line.strip()]

    order = ["vantor/" + words[0] for words in block("layers")]
    upward = set()
    for words in block("upward"):
        if len(words) < 3 or words[1] != "->":
            raise SystemExit(f"vantor/README.md: not an include: {' '.join(words)}")
        upward.add(("vantor/" + words[0], "vantor/" + words[2]))
    return order, upward


def check_layers(root):
    order, upward = layer_order(root)
    problems = []
    duplicates = sorted({f for f in order if order.count(f) > 1})
    for folder in duplicates:
        problems.append(f"{folder} is named twice in the layer order")
    rank = {folder: len(order) - i for i, folder in enumerate(order)}  # the top has the highest
    for folder in sorted(folders(root) - set(rank)):
        problems.append(f"{folder} has no place in the layer order of vantor/README.md")
    seen = set()
    for rel, number, source, target, header in includes(root):
        if source not in rank or target not in rank or rank[target] < rank[source]:
            continue
        seen.add((rel, header))
        if (rel, header) not in upward:
            problems.append(f"{rel}:{number}: includes {header}, but {target} sits above {source}")
    for rel, number, header in stray_includes(root):
        problems.append(f"{rel}:{number}: includes \"{header}\": name a vantor/ or platform/ header "
                        "from the checkout's root")
    for rel, header in sorted(upward - seen):
        problems.append(f"{rel} -> {header} is listed as running up but no longer does: "
                        "drop it from the upward block of vantor/README.md")
    for line in problems:
        print(line)
    if problems:
        return 1
    print(f"{len(order)} layers; every include runs down"
          + (f", but for the {len(upward)} listed in vantor/README.md" if upward else ""))
    return 0


def strongly_connected(edges):
    """Tarjan's algorithm; the groups of more than one folder are the cycles."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    nodes = set(edges) | {t for ts in edges.values() for t in ts}
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return groups


def report_includes(root):
    edges = include_graph(root)
    count = sum(len(t) for t in edges.values())
    print(f"folder edges: {count}")
    for source in sorted(edges):
        print(f"  {source} -> {', '.join(sorted(edges[source]))}")
    both = sorted({tuple(sorted((a, b))) for a in edges for b in edges[a] if a in edges.get(b, ())})
    print(f"folder pairs including each other: {len(both)}")
    for a, b in both:
        print(f"  {a} <-> {b}")
    groups = strongly_connected(edges)
    print(f"include cycles (folder groups): {len(groups)}")
    for group in groups:
        print(f"  {len(group)} folders: {', '.join(group)}")


def strip_code(text):
    """The text with comments, strings and character literals blanked, lines kept."""
    out, i, n = [], 0, len(text)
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
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" " * (min(j + 1, n) - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    """(name, first line, lines) of each function body outside functions and classes."""
    text = strip_code(open(path, encoding="utf-8", errors="replace").read())
    found, scopes, line, head_start = [], [], 1, 0
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        elif c == ";":
            head_start = i + 1
        elif c == "{":
            head = " ".join(text[head_start:i].split())
            if any(kind != "ns" for kind, _, _ in scopes):
                kind = "inner"
            elif re.search(r"\b(struct|class|union|enum)\b[^()]*$", head):
                kind = "type"
            elif ")" in head and not re.search(r"(?<![=!<>])=(?!=)", head.split("(")[0]):
                kind = "fn"
            elif re.search(r"(?<![=!<>])=(?!=)", head):
                kind = "inner"  # an initializer
            else:
                kind = "ns"  # namespace, extern "C"
            name = ""
            if kind == "fn":
                m = re.match(r"(.*?)\(", head)
                name = m.group(1).split()[-1] if m and m.group(1).split() else head[:60]
            scopes.append((kind, line, name))
            head_start = i + 1
        elif c == "}":
            if scopes:
                kind, start, name = scopes.pop()
                if kind == "fn":
                    found.append((name, start, line - start + 1))
            head_start = i + 1
    return found


def report_functions(root, most):
    rows = []
    for top in ("vantor", "game"):
        for base, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name.endswith(".cpp"):
                    path = os.path.join(base, name)
                    for fn, start, length in functions(path):
                        rows.append((length, os.path.relpath(path, root), start, fn))
    rows.sort(key=lambda r: (-r[0], r[1], r[2]))
    over = {limit: sum(1 for r in rows if r[0] > limit) for limit in (100, 200)}
    print(f"functions: {len(rows)}; over 100 lines: {over[100]}; over 200 lines: {over[200]}")
    for length, path, start, fn in rows[:most]:
        print(f"  {length:5d}  {path}:{start}  {fn}")


def main(argv):
    if len(argv) < 2 or argv[1] not in ("includes", "check", "functions"):
        print(__doc__.strip())
        return 2
    root = argv[2] if len(argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if argv[1] == "includes":
        report_includes(root)
    elif argv[1] == "check":
        return check_layers(root)
    else:
        report_functions(root, int(argv[3]) if len(argv) > 3 else 15)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
