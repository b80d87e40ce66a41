#!/usr/bin/env python3
"""Checks that the engine's libraries depend one way.

The order of the folders, lowest first, is the indented line with arrows in
the "Dependencies" section of README.md. A file may include headers of its own
folder and of the folders before it, named in quotes or in angle brackets
(engine/ is a public include folder, so both reach them); never a header of a
later folder, a contract no more than any other: contracts live on the lowest
floor of those that use them. A library may link only libraries of the
folders before its own. Every folder with sources below engine/ must be in
the order.

    tools/check-layers [ROOT]   (or python3 tools/check_layers.py [ROOT])      (ROOT: the repository, default .)

Prints every offending include or link and exits with 1; 0 when all is well.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>)')
LIBRARY = re.compile(r'orv_add_library\(\s*(\w+)([^)]*)\)', re.S)
LINK = re.compile(r'target_link_libraries\(\s*(\w+)([^)]*)\)', re.S)
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.c')


def read_order(root):
    """The folders of the README's order, lowest first."""
    path = os.path.join(root, 'README.md')
    try:
        with open(path, encoding='utf-8') as f:
            lines = f.read().splitlines()
    except OSError as e:
        sys.exit('check-layers: cannot read %s: %s' % (path, e))
    in_section = False
    for line in lines:
        if line.startswith('#'):
            in_section = line.strip('# ').lower() == 'dependencies'
            continue
        if in_section and line.startswith('    ') and '\u2192' in line:
            return [part.strip() for part in line.split('\u2192')]
    sys.exit('check-layers: README.md has no order line (indented, with arrows) '
             'in a "Dependencies" section')


def folder_of(rel, order):
    """The folder of the order a file path (relative to the root) belongs to:
    the longest listed folder that holds it; None outside every one."""
    best = None
    for name in order:
        base = name if name == 'game' else 'engine/' + name
        if rel == base or rel.startswith(base + '/'):
            if best is None or len(name) > len(best):
                best = name
    return best


def resolve(root, rel_file, include, quoted=True):
    """The include's file relative to root, or None when it is not ours. A
    quoted include is looked for beside the file first; both kinds then in
    the public include folders (engine/ and the root)."""
    bases = (os.path.dirname(rel_file), 'engine', '') if quoted else ('engine', '')
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, '/')
    return None


def source_files(root):
    for top in ('engine', 'game'):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXT) or name == 'CMakeLists.txt':
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def report(tool, problems, counted):
    """Prints each problem and the verdict; the exit code."""
    for p in problems:
        print(p)
    if problems:
        print('%s: %d problem(s)' % (tool, len(problems)))
        return 1
    print('%s: %s, one way' % (tool, counted))
    return 0


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    order = read_order(root)
    rank = {name: i for i, name in enumerate(order)}
    problems = []
    targets = {}      # CMake target -> folder
    links = []        # (file, line, target, dependency)
    unknown = set()

    for rel in source_files(root):
        folder = folder_of(rel, order)
        if folder is None:
            unknown.add(os.path.dirname(rel))
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            text = f.read()
        if rel.endswith('CMakeLists.txt'):
            for m in LIBRARY.finditer(text):
                targets[m.group(1)] = folder
                line = text.count('\n', 0, m.start()) + 1
                links += [(rel, line, m.group(1), d) for d in m.group(2).split()]
            for m in LINK.finditer(text):
                line = text.count('\n', 0, m.start()) + 1
                links += [(rel, line, m.group(1), d) for d in m.group(2).split()]
            continue
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quoted = m.group(1) is not None
            name = m.group(1) if quoted else m.group(2)
            written = '"%s"' % name if quoted else '<%s>' % name
            target = resolve(root, rel, name, quoted)
            if target is None:
                continue
            other = folder_of(target, order)
            if other is None or rank[other] <= rank[folder]:
                continue
            problems.append('%s:%d: includes %s: %s sits above %s'
                            % (rel, number, written, other, folder))

    for rel, line, target, dep in links:
        if target not in targets or dep not in targets:
            continue
        own, other = targets[target], targets[dep]
        if rank[other] >= rank[own] and dep != target:
            problems.append('%s:%d: %s links %s: %s does not sit below %s'
                            % (rel, line, target, dep, other, own))

    for folder in sorted(unknown):
        problems.append('%s: folder not in the order of README.md ("Dependencies")' % folder)

    return report('check-layers', problems, '%d folders' % len(order))


if __name__ == '__main__':
    sys.exit(main())
