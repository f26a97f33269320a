#!/usr/bin/env python3
"""The layer check on small made-up trees: what it must refuse and allow."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

TABLE = """\
support  util
canvas   voro_bitmap
panels   voro_button
app      main
exception  util.cpp  voro_bitmap.h  drawn borders
"""

# (what, files of the tree, expected exit status, expected words in the output)
CASES = [
    ("downward includes pass",
     {"main.cpp": '#include "main.h"\n#include "voro_button.h"\n', "main.h": "",
      "voro_button.cpp": '#include "voro_bitmap.h"\n#include <wx/wx.h>\n', "voro_button.h": ""},
     0, []),
    ("a panel including the app fails",
     {"main.h": "", "voro_button.cpp": '#include "main.h"\n'},
     1, ["voro_button.cpp (panels) includes main.h (app)"]),
    ("a header going up fails too",
     {"main.h": "", "voro_bitmap.h": '  #  include "voro_button.h"\n', "voro_button.h": ""},
     1, ["voro_bitmap.h (canvas) includes voro_button.h (panels)"]),
    ("a listed exception passes",
     {"util.cpp": '#include "voro_bitmap.h"\n', "voro_bitmap.h": ""},
     0, []),
    ("the exception is for its own file only",
     {"util.h": '#include "voro_bitmap.h"\n', "voro_bitmap.h": ""},
     1, ["util.h (support) includes voro_bitmap.h (canvas)"]),
    ("an unlisted file fails",
     {"voro_new_panel.cpp": ""},
     1, ["voro_new_panel.cpp: not listed"]),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, "client"))
        for name, text in files.items():
            with open(os.path.join(root, "client", name), "w") as f:
                f.write(text)
        table = os.path.join(root, "layers.txt")
        with open(table, "w") as f:
            f.write(TABLE)
        result = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), "--root", root,
                                 "--table", table], capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    failures = 0
    for what, files, status, words in CASES:
        got_status, output = run(files)
        missing = [w for w in words if w not in output]
        if got_status != status or missing:
            failures += 1
            print(f"FAIL {what}: status {got_status} (wanted {status}), missing {missing}\n{output}")
        else:
            print(f"ok   {what}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
