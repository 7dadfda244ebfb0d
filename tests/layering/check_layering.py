#!/usr/bin/python3
"""The folders' one-way arrows, checked on every quoted #include of the sources.

Each top-level source folder may include itself and the folders named for it below, nothing else;
bench/ and tests/ may include anything. The host's sub-folders have arrows of their own, as has
demo/ into them. A folder missing from the tables fails the check, so a new folder is placed in
the house on purpose. Includes between files must also form no cycle.

Usage: check_layering.py SOURCE_DIR
"""

import os
import re
import sys

# Who may include whom. The contract is what host and plug-in both compile; compare/ is the
# arithmetic below the plug-in and knows nothing of the host or the seam.
ALLOWED = {
    "platform": {"platform"},
    "numerics": {"numerics"},
    "sdm": {"sdm", "numerics", "platform"},
    "compare": {"compare", "sdm", "numerics"},
    "contract": {"contract", "platform"},
    "plugin": {"plugin", "contract", "compare", "sdm", "numerics", "platform"},
    "host": {"host", "contract", "sdm", "numerics", "platform"},
    "demo": {"demo", "host"},
}
FREE = {"bench", "tests"}

# Inside host/, each sub-folder is a library that may include itself and the sub-folders named for
# it (docs/architecture.md draws them); demo/ builds on the host's files and runs alone. A host
# sub-folder missing from the table fails the check, like a top-level folder.
HOST_ALLOWED = {
    "host/files": set(),
    "host/run": {"host/files"},
    "host/document": {"host/files", "host/run"},
    "host/services": {"host/files", "host/run", "host/document"},
    "host/design": {"host/files"},
    "host/stats": set(),
    "host/preview": {"host/files", "host/run"},
    "host/report": {"host/files", "host/run", "host/services", "host/stats", "host/preview"},
    "host/listeners": {"host/files", "host/run", "host/services", "host/stats", "host/preview",
                       "host/report"},
    "host/commands": {"host/files", "host/run", "host/document", "host/services", "host/design",
                      "host/listeners"},
    "host/bids": {"host/files", "host/services", "host/design", "host/stats", "host/commands"},
    "host/cli": {"host/files", "host/document", "host/services", "host/listeners", "host/commands",
                 "host/bids"},
    "demo": {"host/files", "host/run"},
}


def part(name):
    """host/<sub-folder> for a file below one, the top-level folder otherwise."""
    pieces = name.split("/")
    return "/".join(pieces[:2]) if pieces[0] == "host" and len(pieces) > 2 else pieces[0]
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if not d.startswith((".", "build"))]
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def main(root):
    faults = []
    graph = {}
    for path in sorted(sources(root)):
        top = path.split("/", 1)[0]
        if "/" not in path:
            continue
        with open(os.path.join(root, path), encoding="utf-8") as source:
            included = INCLUDE.findall(source.read())
        graph[path] = [name for name in included if os.path.exists(os.path.join(root, name))]
        if top in FREE:
            continue
        if top not in ALLOWED:
            faults.append(f"{path}: the folder {top}/ has no place in the layering; add its row")
            continue
        for name in included:
            target = name.split("/", 1)[0]
            if "/" in name and target not in ALLOWED[top]:
                faults.append(f"{path}: includes {name}, but {top}/ may include only "
                              + ", ".join(f"{folder}/" for folder in sorted(ALLOWED[top])))
        own = part(path)
        if own.startswith("host") and own not in HOST_ALLOWED:
            faults.append(f"{path}: the folder {own}/ has no place in the host's layering; add its "
                          "row")
            continue
        for name in included:
            target = part(name)
            if (target.startswith("host/") and target != own and own in HOST_ALLOWED
                    and target not in HOST_ALLOWED[own]):
                faults.append(f"{path}: includes {name}, but {own}/ may include only "
                              + ", ".join(f"{folder}/" for folder in sorted(HOST_ALLOWED[own])))

    # Cycles among the files, found by a depth-first walk.
    state = {}
    stack = []

    def walk(path):
        state[path] = "open"
        stack.append(path)
        for name in graph.get(path, []):
            if state.get(name) == "open":
                cycle = stack[stack.index(name):] + [name]
                faults.append("include cycle: " + " -> ".join(cycle))
            elif name not in state:
                walk(name)
        stack.pop()
        state[path] = "done"

    sys.setrecursionlimit(10000)
    for path in graph:
        if path not in state:
            walk(path)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
