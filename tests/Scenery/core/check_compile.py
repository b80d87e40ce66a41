#!/usr/bin/env python3
"""Compiles one source of the build the way the build compiles it and checks
the outcome: the compiler, flags and include folders are the source's entry
in the build's compile_commands.json (only the object and dependency files
go to a temporary folder, so the build's own are left alone).

    check_compile.py --commands BUILD/compile_commands.json --source FILE
                     [--refused CASE]

Without --refused the source must compile. With --refused CASE it is
compiled with REFUSE_CASE defined, and the compiler must refuse it at the
source's line marked "refused: CASE" (the first error in the source is on
that line), saying that a constructor of the class is private or deleted, or
the class final: a source refused for anything else (a typo, a missing
header) fails the check as one that compiles does. Prints the compiler's
output; exit code 0 when the outcome is the one expected.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# "file:line:column: error: text" (both g++ and clang++).
DIAGNOSTIC = re.compile(r'^(?P<file>[^:\n]+):(?P<line>\d+):(?P<column>\d+): (?P<text>.*)$')
ERROR = re.compile(r'^(fatal )?error: ')
REFUSAL = re.compile(r"\b(private|protected|deleted|final)\b")


def fail(message, output=''):
    if output:
        sys.stdout.write(output)
    print('check_compile: ' + message)
    sys.exit(1)


def command_for(commands, source):
    try:
        with open(commands, encoding='utf-8') as f:
            entries = json.load(f)
    except (OSError, ValueError) as e:
        fail('cannot read %s: %s' % (commands, e))
    for entry in entries:
        directory = entry.get('directory', '.')
        if os.path.realpath(os.path.join(directory, entry['file'])) == source:
            argv = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
            return directory, argv
    fail('%s has no entry for %s (is the build configured with CMAKE_EXPORT_COMPILE_COMMANDS?)'
         % (commands, source))


def marked_line(source, case):
    marker = '// refused: ' + case
    with open(source, encoding='utf-8') as f:
        lines = [n for n, text in enumerate(f, 1) if text.rstrip().endswith(marker)]
    if len(lines) != 1:
        fail('%s has %d lines marked "%s", not one' % (source, len(lines), marker))
    return lines[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--commands', required=True)
    parser.add_argument('--source', required=True)
    parser.add_argument('--refused', metavar='CASE')
    args = parser.parse_args()
    source = os.path.realpath(args.source)
    directory, argv = command_for(args.commands, source)
    line = marked_line(source, args.refused) if args.refused else None

    with tempfile.TemporaryDirectory(prefix='check-compile-') as temp:
        command = []
        i = 0
        while i < len(argv):
            if argv[i] in ('-o', '-MF') and i + 1 < len(argv):
                command += [argv[i], os.path.join(temp, 'output' + argv[i])]
                i += 2
                continue
            command.append(argv[i])
            i += 1
        if args.refused:
            command.append('-DREFUSE_' + args.refused)
        # Messages in plain English with plain quotes.
        env = dict(os.environ, LC_ALL='C', LANG='C')
        env.pop('LANGUAGE', None)
        result = subprocess.run(command, cwd=directory, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True)
    output = result.stdout
    print('$ ' + ' '.join(shlex.quote(a) for a in command))

    if not args.refused:
        if result.returncode != 0:
            fail('the source does not compile (exit code %d): the calls through the path must'
                 % result.returncode, output)
        sys.stdout.write(output)
        print('check_compile: compiles, as it must')
        return

    if result.returncode == 0:
        fail('case %s compiles: the line %s:%d makes what it must not' % (args.refused, source, line), output)
    diagnostics = []
    for text in output.splitlines():
        m = DIAGNOSTIC.match(text)
        if m:
            path = os.path.realpath(os.path.join(directory, m.group('file')))
            diagnostics.append((path, int(m.group('line')), m.group('text')))
    errors_here = [(n, text) for path, n, text in diagnostics if path == source and ERROR.match(text)]
    if not errors_here:
        fail('case %s: no error in %s itself' % (args.refused, source), output)
    first_line, first_text = errors_here[0]
    if first_line != line:
        fail('case %s: the first error in the source is on line %d, not on the marked line %d: %s'
             % (args.refused, first_line, line, first_text), output)
    # The refusal itself: the marked line's errors, with the notes that follow
    # them (g++ and clang name the constructor and why it cannot be used in
    # the error or in a note after it).
    refused = False
    at_marked = False
    for path, n, text in diagnostics:
        if ERROR.match(text):
            at_marked = path == source and n == line
        if at_marked and 'TScriptCallPass' in text and REFUSAL.search(text):
            refused = True
    if not refused:
        fail('case %s: the marked line is refused, but not for a private or deleted constructor '
             'or a final class of TScriptCallPass' % args.refused, output)
    sys.stdout.write(output)
    print('check_compile: case %s refused at line %d, as it must be' % (args.refused, line))


if __name__ == '__main__':
    main()
