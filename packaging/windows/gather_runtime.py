#!/usr/bin/env python3
"""Copies the DLLs that Windows programs and plugins import, and those these import in turn, into a folder.

    gather_runtime.py --dest DIR --search DIR [--search DIR ...] [--load NAME ...] FILE...

Each FILE's import table is read (pefile); an imported DLL found in one of the search folders (Qt's bin
folder, the MinGW runtime, the libraries built for Windows) is copied to DEST and its own imports are
followed. A DLL in none of them is Windows' own (KERNEL32.dll, USER32.dll, ...) and stays where it is.
--load names a DLL that the program loads on first use instead of importing it: it is copied and followed
as an import would be, and its absence from the search folders is an error.
"""
import argparse
import os
import shutil
import sys

import pefile


def imports(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_IMPORT'],
                                           pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT']])
    names = []
    for attr in ('DIRECTORY_ENTRY_IMPORT', 'DIRECTORY_ENTRY_DELAY_IMPORT'):
        for entry in getattr(pe, attr, []):
            names.append(entry.dll.decode('ascii'))
    pe.close()
    return names


def find(name, folders):
    # Windows looks DLL names up without regard to case.
    for folder in folders:
        for candidate in os.listdir(folder):
            if candidate.lower() == name.lower():
                return os.path.join(folder, candidate)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dest', required=True)
    parser.add_argument('--search', action='append', default=[])
    parser.add_argument('--load', action='append', default=[])
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()
    folders = [f for f in args.search if os.path.isdir(f)]

    todo = list(args.files)
    copied = {}
    for name in args.load:
        found = find(name, folders)
        if not found:
            sys.exit(f'gather_runtime: {name} is in none of the search folders')
        copied[name.lower()] = shutil.copy2(found, os.path.join(args.dest, os.path.basename(found)))
        todo.append(found)
    while todo:
        path = todo.pop()
        for name in imports(path):
            key = name.lower()
            if key in copied:
                continue
            found = find(name, folders)
            if not found:
                continue
            target = os.path.join(args.dest, os.path.basename(found))
            shutil.copy2(found, target)
            copied[key] = target
            todo.append(found)
    for target in sorted(copied.values()):
        print(os.path.basename(target))


if __name__ == '__main__':
    main()
