"""The output test: each real program of the build, run through the runner
(tests/runner.py) under each condition, writes exactly what its opening
transcript shows, on both streams, and ends with its status.

  output_test.py <settings> <program>             every condition but the full device
  output_test.py <settings> <program> --dev-full  standard output the full device
  output_test.py <settings> --table               the table of the transcripts has
                                                  one row for each program built,
                                                  with its status

<settings> is the file that tests/output/CMakeLists.txt writes for the
build. Where the target cannot give a program the full device, the
--dev-full run ends with SKIPPED, which CTest reads as a skip.
"""

import json
import os
import sys

sys.path.append(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import runner  # noqa: E402

SKIPPED = 77
WRITTEN = ["no_arguments", "arguments_given", "standard_input_open", "standard_input_closed"]
UNWRITABLE = {False: ["standard_output_closed"], True: ["standard_output_full"]}


def conditions(names):
    return [c for name in names for c in runner.CONDITIONS if c.name == name]


def check(settings, name, dev_full):
    """The faults found in the program's runs, one a line; SKIPPED where the
    target cannot express the condition."""
    target = runner.Target(**settings["target"])
    with open(settings["texts"], encoding="utf-8") as f:
        texts = {row["name"]: row for row in json.load(f)}
    files = {p["name"]: p["file"] for p in settings["programs"]}
    if name not in texts or name not in files:
        return [f"{name} is not a program of the build, with a transcript"]
    expected = texts[name]
    out = target.written(expected["out"])
    err = target.written(expected["err"])
    ending = runner.exits(expected["status"])
    faults = []
    # None looks at the state of its output, so an unwritable one changes
    # nothing else: not standard error, not the exit status.
    runs = [(c, True) for c in ([] if dev_full else conditions(WRITTEN))] + [
        (c, False) for c in conditions(UNWRITABLE[dev_full])]
    for condition, written in runs:
        if not target.can_express(condition):
            return SKIPPED
        try:
            done = target.run(files[name], condition)
        except runner.RunFailed as failure:
            faults.append(f"{condition.name}: {failure}")
            continue
        shown = [("standard error", done.err, err), ("the ending", done.ending, ending)]
        if written:
            shown.insert(0, ("standard output", done.out, out))
        for what, got, wanted in shown:
            if got != wanted:
                faults.append(f"{condition.name}: {what} is {got!r}, and its transcript shows {wanted!r}")
        print(f"{name}, {condition.name}: {done.ending!r}, as its transcript shows")
    return faults


def table(settings):
    """The build and the table agree on every program and on how its run ends."""
    with open(settings["texts"], encoding="utf-8") as f:
        rows = sorted((row["name"], row["status"]) for row in json.load(f))
    made = sorted((p["name"], p["status"]) for p in settings["programs"])
    if not made:
        return ["the build makes no program"]
    if made != rows:
        return [f"the build makes {made}, and the transcripts' table holds {rows}"]
    print(f"{len(made)} programs, each with its row")
    return []


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--dev-full"):
        sys.exit(__doc__)
    with open(argv[0], encoding="utf-8") as f:
        settings = json.load(f)
    faults = table(settings) if argv[1] == "--table" else check(settings, argv[1], len(argv) == 3)
    if faults == SKIPPED:
        print("this target cannot give a program the full device")
        return SKIPPED
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
