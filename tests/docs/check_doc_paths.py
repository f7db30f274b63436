#!/usr/bin/env python3
"""Every file or folder of the project that the README and the docs name exists.

Usage: check_doc_paths.py [ROOT]   (ROOT: the project's top folder; default: two
folders above this script)

A name counts when it starts with one of the project's top folders (game/,
tests/, docs/, ...) and is not part of a longer path such as $B/tools/... or
build/...; a name in data/README.md may also be taken from data/ (Stage/...).
Names with a placeholder (<target>, *, ...) are matched as patterns. A source
file named alone (`camera.cpp`, `xvfb.sh`) must be somewhere in the project;
names of the generated data set (pictures, sounds, area files) are not checked.
Exit status 0 when every name is there; 1 with one line per missing name.
"""
import glob
import os
import re
import sys

TOP_FOLDERS = ("app", "bench", "data", "docs", "game", "platform", "scripts", "tests", "tools", ".ci")
DOCUMENTS = ["README.md", "data/README.md", "docs/*.md", "tests/fuzz/crashers/README.md"]

# A path: a top folder, a slash, then path characters. Not preceded by a path
# character, so build/tools/... and $B/tools/... are not taken for tools/...
PATH = re.compile(r"(?<![\w$/.~-])((?:%s)/[\w./<>*{},-]*)" % "|".join(re.escape(t) for t in TOP_FOLDERS))


# A source file named alone, without its folder.
SOURCE_NAME = re.compile(r"(?<![\w/$.~-])([\w-]+\.(?:cpp|h|py|sh|keys|cmake))\b")

# Folders that hold builds and other output, not the project's own files.
SKIPPED_FOLDERS = {".git", ".cache"}


def source_names(root):
    names = set()
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build")]
        names.update(files)
    return names


def paths_in(text):
    for match in PATH.finditer(text):
        name = match.group(1).rstrip(".,")
        yield name


def exists(root, base, name):
    for folder in (root, base):
        candidate = os.path.join(folder, name)
        if any(ch in name for ch in "<>*{"):
            pattern = re.sub(r"<[^>]*>", "*", candidate)
            if glob.glob(pattern):
                return True
        elif os.path.exists(candidate):
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    missing = []
    checked = 0
    names = source_names(root)
    for pattern in DOCUMENTS:
        for document in sorted(glob.glob(os.path.join(root, pattern))):
            base = os.path.dirname(document)
            with open(document, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    for name in paths_in(line):
                        checked += 1
                        if not exists(root, base, name):
                            missing.append("%s:%d: %s" % (os.path.relpath(document, root), number, name))
                    for name in SOURCE_NAME.findall(line):
                        checked += 1
                        if name not in names:
                            missing.append("%s:%d: %s" % (os.path.relpath(document, root), number, name))
    for line in missing:
        print(line)
    if checked == 0:
        print("no path found in the docs: is %s the project's top folder?" % root)
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
