#!/usr/bin/env python3
"""Checks the built libraries against the order of README.md.

The include check (check_layers.py) reads the sources; this one reads what
the linker sees, so a bare declaration of a function of a higher library, or
a class used through a forward declaration, cannot slip past it. For every
static library of the order:

  - a symbol it needs and does not define itself must be defined by a
    library of a folder below its own (or by none of ours: the system's and
    the dependencies' symbols are not ours to check); a symbol that only a
    later library defines is an upward use;
  - a symbol it uses from a library below must come through its links
    (directly or through what they link), so that it links on its own;
  - every library of ours it links must define a symbol it uses: a link
    kept only for what the linked library itself links hides the real graph
    behind a looser one.

    tools/check-symbols BUILD [ROOT]   (BUILD: the build folder; ROOT: the
                                        repository, default .)

The libraries are found in BUILD by the name of their CMake target
(lib<target>.a). Prints every offence and exits with 1; 0 when all is well.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

DEFINED = set('TDBRVWGSCiu')  # nm's letters for a definition (upper and lower case)


def library_targets(root, order):
    """CMake target -> (folder of the order, its direct links among our targets)."""
    targets, links = {}, {}
    for rel in check_layers.source_files(root):
        if not rel.endswith('CMakeLists.txt'):
            continue
        folder = check_layers.folder_of(rel, order)
        if folder is None:
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for m in check_layers.LIBRARY.finditer(text):
            targets[m.group(1)] = folder
            links.setdefault(m.group(1), []).extend(m.group(2).split())
        for m in check_layers.LINK.finditer(text):
            links.setdefault(m.group(1), []).extend(
                d for d in m.group(2).split() if d not in ('PUBLIC', 'PRIVATE', 'INTERFACE'))
    return targets, {t: [d for d in links.get(t, []) if d in targets and d != t] for t in targets}


def find_archives(build, targets):
    found = {}
    for dirpath, dirnames, filenames in os.walk(build):
        dirnames.sort()
        for name in filenames:
            if name.startswith('lib') and name.endswith('.a') and name[3:-2] in targets:
                found.setdefault(name[3:-2], os.path.join(dirpath, name))
    return found


def symbols(archive):
    """(defined, undefined) external symbol names of a static library."""
    out = subprocess.run(['nm', '-P', '-g', archive], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         universal_newlines=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        # "name type [value size]"; member headers ("lib.a[x.o]:") have no type.
        if len(parts) < 2 or line.endswith(':'):
            continue
        name, kind = parts[0], parts[1]
        if kind == 'U' or kind == 'w' or kind == 'v':
            undefined.add(name)
        elif kind in DEFINED:
            defined.add(name)
    return defined, undefined - defined


def demangle(name):
    try:
        return subprocess.run(['c++filt', name], stdout=subprocess.PIPE,
                              universal_newlines=True).stdout.strip() or name
    except OSError:
        return name


def closure(target, links):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        for d in links.get(t, []):
            if d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: check-symbols BUILD [ROOT]')
    build = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else '.'
    order = check_layers.read_order(root)
    rank = {name: i for i, name in enumerate(order)}
    targets, links = library_targets(root, order)
    archives = find_archives(build, targets)
    if not archives:
        sys.exit('check-symbols: no library of %s is built in %s' % (root, build))

    table = {t: symbols(a) for t, a in sorted(archives.items())}
    owners = {}
    for t, (defined, _) in table.items():
        for s in defined:
            owners.setdefault(s, set()).add(t)

    problems = []
    for t in sorted(table):
        own = rank[targets[t]]
        needed = table[t][1]
        upward = {}
        for s in needed:
            by = owners.get(s)
            if not by or any(rank[targets[o]] < own for o in by):
                continue
            for o in by:
                if rank[targets[o]] > own:
                    upward.setdefault(o, []).append(s)
        for o in sorted(upward):
            names = sorted(demangle(s) for s in upward[o])
            problems.append('%s uses %d symbol(s) of %s, which sits above it (%s): %s'
                            % (t, len(names), o, targets[o], '; '.join(names[:5])
                               + (' ...' if len(names) > 5 else '')))

        reach = closure(t, links)
        missing = {}
        for s in needed:
            by = owners.get(s)
            if by and t not in by and not by & reach and not any(rank[targets[o]] > own for o in by):
                missing.setdefault(min(by), []).append(s)
        for o in sorted(missing):
            problems.append('%s uses %d symbol(s) of %s without linking it: %s'
                            % (t, len(missing[o]), o, '; '.join(sorted(demangle(s) for s in missing[o])[:3])))

        for d in links[t]:
            if d in table and not any(d in owners.get(s, ()) for s in needed):
                problems.append('%s links %s but uses none of its symbols' % (t, d))

    return check_layers.report('check-symbols', problems, '%d libraries' % len(table))


if __name__ == '__main__':
    sys.exit(main())
