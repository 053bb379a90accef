#!/usr/bin/env python3
"""The build's launcher for the copies that claims are about: it runs the
compiler or the linker, and records what it said and how it ended beside
what it makes, so that a copy which must not compile does not stop the build.

  record.py compile <compiler> <argument>...
      runs the compile; writes <object>.claims.json: the source's SHA-256,
      the status and the output; where it fails, an empty <object>, so that
      the build tool takes it as made and goes on
  record.py link <linker> <argument>...
      runs the link, unless an object's compile failed; writes
      <program>.claims.json: the compile's record and the link's; where
      either failed, an empty <program>, which no check runs

Every launcher of the build after this one (ccache) is part of the command.
"""

import hashlib
import json
import os
import subprocess
import sys


def option_value(arguments, gnu, msvc):
    """The value of the GNU option (-o file) or of the MSVC one (/Fofile, -Fofile)."""
    for i, argument in enumerate(arguments):
        if argument == gnu and i + 1 < len(arguments):
            return arguments[i + 1]
        for prefix in ("/" + msvc, "-" + msvc):
            if argument.startswith(prefix) and len(argument) > len(prefix):
                return argument[len(prefix):]
    return None


def run(command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return {"status": done.returncode, "output": done.stdout.decode("utf-8", "replace")}


def made_empty(path):
    """Where a step failed, an empty file takes the place of what it makes."""
    try:
        os.remove(path)
    except FileNotFoundError:
        pass
    open(path, "wb").close()


def write(path, record):
    with open(path + ".claims.json", "w", encoding="utf-8") as f:
        json.dump(record, f)


def fail(text):
    print(f"record.py: {text}", file=sys.stderr)
    return 2


def compile_step(command):
    obj = option_value(command, "-o", "Fo")
    source = option_value(command, "-c", "Tp")
    if obj is None or source is None:
        return fail(f"no object (-o) or source (-c) in: {' '.join(command)}")
    with open(source, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    record = run(command)
    record["sha256"] = digest
    write(obj, record)
    if record["status"] != 0:
        made_empty(obj)
    return 0


def objects_of(command):
    """The objects that a link reads, on its command line or in a response file."""
    found = []
    for argument in command:
        if argument.startswith("@") and os.path.isfile(argument[1:]):
            with open(argument[1:], encoding="utf-8") as f:
                found += objects_of(f.read().split())
        elif argument.endswith((".o", ".obj")) and os.path.isfile(argument + ".claims.json"):
            found.append(argument)
    return found


def link_step(command):
    program = option_value(command, "-o", "out:")
    objects = objects_of(command)
    if program is None or len(objects) != 1:
        return fail(f"no program (-o) or not one recorded object in: {' '.join(command)}")
    with open(objects[0] + ".claims.json", encoding="utf-8") as f:
        compiled = json.load(f)
    record = {"sha256": compiled["sha256"], "compile": compiled, "link": None}
    if compiled["status"] == 0:
        record["link"] = run(command)
    write(program, record)
    if record["link"] is None or record["link"]["status"] != 0:
        made_empty(program)
    return 0


def main(argv):
    if len(argv) < 2 or argv[0] not in ("compile", "link"):
        return fail("usage: record.py compile|link <command>...")
    return compile_step(argv[1:]) if argv[0] == "compile" else link_step(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
