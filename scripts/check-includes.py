#!/usr/bin/env python3
"""Checks the include lines of src/ against the floors of the library.

    scripts/check-includes.py [ROOT]      (ROOT: the source tree, default: this one)

Every folder of src/ stands on a floor; a file may include files of its own
folder and of folders on lower floors, never one on its own floor (the symbol
kinds and render/ share nothing but core/) nor above.
The public headers of include/qrsym/ count as the floor of what they
declare. Besides the floors, the folders (each subfolder on its own, such as
qr/encode and qr/ecc) must include one another without a cycle, and every
quoted include must name a file of src/ or include/. Prints each fault with
its file and line and exits 1 when there is one.
"""
import os
import re
import sys

# Floor of each top folder of src/: base knows nothing of symbols, core holds
# the rules the kinds share, the kinds and render (which draws module rows of
# any kind) stand side by side on core, the interfaces use everything.
FLOORS = {"base": 0, "core": 1, "render": 2, "qr": 2, "microqr": 2, "rmqr": 2, "api": 3}
# Public headers and the floor of what they declare: the API's result codes
# and numbers (reported from core up), the GDI layer (render's), the WorkSpace
# record and exports (the fixed interface's).
PUBLIC = {"qrsym/qrsym.h": 1, "qrsym/gdi.h": 1, "qrsym/workspace.h": 3}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    src = os.path.join(root, "src")
    faults = []
    edges = {}  # folder -> {folder: first (file, line) of the edge}
    for directory, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            folder = os.path.dirname(rel)
            top = rel.split("/")[0]
            if top not in FLOORS:
                faults.append(f"src/{rel}: folder {top}/ has no floor in {__file__}")
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    where = f"src/{rel}:{number}"
                    if target in PUBLIC:
                        if PUBLIC[target] > FLOORS[top]:
                            faults.append(f"{where}: {top}/ (floor {FLOORS[top]}) includes "
                                          f"{target} (floor {PUBLIC[target]})")
                        continue
                    if not os.path.isfile(os.path.join(src, target)):
                        if not os.path.isfile(os.path.join(root, "include", target)):
                            faults.append(f"{where}: {target} is no file of src/ or include/")
                        else:
                            faults.append(f"{where}: {target} has no floor in {__file__}")
                        continue
                    to_folder = os.path.dirname(target)
                    to_top = target.split("/")[0]
                    if to_top != top:
                        if FLOORS.get(to_top, 99) > FLOORS[top]:
                            faults.append(f"{where}: {top}/ (floor {FLOORS[top]}) includes "
                                          f"{target} from above (floor {FLOORS.get(to_top)})")
                        elif FLOORS[to_top] == FLOORS[top]:
                            faults.append(f"{where}: {top}/ includes {target} sideways "
                                          f"(both on floor {FLOORS[top]})")
                    if to_folder != folder:
                        edges.setdefault(folder, {}).setdefault(to_folder, where)

    # Cycles between folders: a depth-first walk that meets a folder still
    # on its path.
    state = {}
    path = []

    def walk(folder):
        state[folder] = "open"
        path.append(folder)
        for to in sorted(edges.get(folder, {})):
            if state.get(to) == "open":
                cycle = path[path.index(to):] + [to]
                steps = ", ".join(edges[a][b] for a, b in zip(cycle, cycle[1:]))
                faults.append(f"cycle between folders {' -> '.join(cycle)} ({steps})")
            elif to not in state:
                walk(to)
        path.pop()
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            walk(folder)

    for fault in faults:
        print(fault)
    if faults:
        print(f"include check: {len(faults)} fault(s)")
        return 1
    count = sum(len(v) for v in edges.values())
    print(f"include check: {count} folder edges, every one downward, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
