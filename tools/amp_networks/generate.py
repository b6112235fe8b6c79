#!/usr/bin/env python3
"""Writes (or checks) the generated network coefficient code of the amp models.

Every module tools/amp_networks/models/<folder>.py exposes

    def outputs() -> dict[str, str]

mapping a path relative to the project root (normally
amps/<folder>/generated/<Name>.h) to the file's text. Model modules import the
generator modules directly (this folder is on sys.path):

    from nodal import Network, symbols
    from emit import cpp_function, cpp_header

Usage (needs python3 with sympy; Debian: apt-get install python3-sympy; the
build uses /usr/bin/python3):
    python3 tools/amp_networks/generate.py          rewrite the generated files
    python3 tools/amp_networks/generate.py --check  exit 1 listing every stale,
                                                    missing or orphaned file
A file under amps/*/generated/ that no model module produces is orphaned.
"""

import argparse
import importlib.util
import os
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent


def model_modules(models_dir):
    return sorted(p for p in Path(models_dir).glob("*.py") if p.name != "__init__.py")


def load_outputs(models_dir):
    """Runs every model module's outputs(); returns {relative path: text}."""
    if str(HERE) not in sys.path:
        sys.path.insert(0, str(HERE))
    result = {}
    owner = {}
    for path in model_modules(models_dir):
        spec = importlib.util.spec_from_file_location(f"amp_networks_models_{path.stem}", path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for relative, text in module.outputs().items():
            relative = Path(relative).as_posix()
            if Path(relative).is_absolute() or ".." in Path(relative).parts:
                raise ValueError(f"{path.name}: output path {relative!r} leaves the project")
            if relative in result:
                raise ValueError(f"{relative} is produced by both {owner[relative]} and {path.name}")
            result[relative] = text
            owner[relative] = path.name
    return result


def generated_files(root):
    """Files currently under amps/*/generated/, relative to root."""
    return sorted(p.relative_to(root).as_posix()
                  for p in Path(root).glob("amps/*/generated/**/*") if p.is_file())


def problems(outputs, root):
    """(relative path, reason) for every file that differs from outputs."""
    found = []
    for relative, text in sorted(outputs.items()):
        path = Path(root) / relative
        if not path.is_file():
            found.append((relative, "missing"))
        elif path.read_bytes() != text.encode("utf-8"):
            found.append((relative, "stale"))
    for relative in generated_files(root):
        if relative not in outputs:
            found.append((relative, "not produced by any model module"))
    return found


def write(outputs, root):
    """Writes the files whose content changed (each replaced atomically);
    returns the paths written."""
    written = []
    for relative, text in sorted(outputs.items()):
        path = Path(root) / relative
        data = text.encode("utf-8")
        if path.is_file() and path.read_bytes() == data:
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        fd, temporary = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.")
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.replace(temporary, path)
        except BaseException:
            os.unlink(temporary)
            raise
        written.append(relative)
    return written


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare instead of writing; exit 1 when a file is stale")
    args = parser.parse_args(argv)
    outputs = load_outputs(HERE / "models")
    if args.check:
        found = problems(outputs, ROOT)
        for relative, reason in found:
            print(f"{relative}: {reason}", file=sys.stderr)
        if found:
            print("generated network code is out of date; run: python3 tools/amp_networks/generate.py",
                  file=sys.stderr)
            return 1
        return 0
    for relative in write(outputs, ROOT):
        print(f"wrote {relative}")
    for relative, reason in problems(outputs, ROOT):
        print(f"warning: {relative}: {reason}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
