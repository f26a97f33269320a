#!/usr/bin/python3
"""The Debian package, built from the client of the build this test runs in
(scripts/package BUILD_DIR OUT_DIR), unpacked and checked: every file in its
place and nothing else, the control fields, the desktop entry and the
metainfo through their validators, the manual page, the icons, and the
unpacked binary's command line.

    package_test.py --source ROOT --build BUILD_DIR [--keep]
"""

import argparse
import configparser
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DOC = "usr/share/doc/tovic/"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def run(argv, env=None, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, env=env, timeout=300, **kwargs)


def release_facts(build):
    """TOVIC_APP_ID and TOVIC_WINDOW_CLASS as the build generated them."""
    text = open(os.path.join(build, "generated", "release.h")).read()
    return dict(re.findall(r'#define (TOVIC_\w+) "([^"]*)"', text))


def expected_files(app_id):
    files = {
        "usr/games/tovic",
        "usr/share/applications/%s.desktop" % app_id,
        "usr/share/metainfo/%s.metainfo.xml" % app_id,
        "usr/share/man/man6/tovic.6.gz",
        DOC + "README.md",
        DOC + "copyright",
        DOC + "changelog.gz",
    }
    files |= {"usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, app_id) for s in ICON_SIZES}
    return files


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_tree(root, app_id):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    expected = expected_files(app_id)
    check(not expected - found, "missing from the package: %s" % sorted(expected - found))
    check(not found - expected, "unexpected in the package: %s" % sorted(found - expected))
    check(os.access(os.path.join(root, "usr/games/tovic"), os.X_OK), "usr/games/tovic is not executable")
    for size in ICON_SIZES:
        path = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, app_id))
        if os.path.exists(path):
            check(png_size(path) == (size, size), "%s is not a %d pixel PNG" % (path, size))


def check_control(deb, version):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Section", "Depends", "Installed-Size",
                 "Maintainer", "Description"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.strip()
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    check(fields["Package"] == "tovic", "Package is %r" % fields["Package"])
    check(fields["Version"] == version, "Version %r is not the client's %r" % (fields["Version"], version))
    check(fields["Architecture"] == arch, "Architecture %r, not %r" % (fields["Architecture"], arch))
    check(fields["Section"] == "games", "Section %r, not games" % fields["Section"])
    check(fields["Installed-Size"].isdigit(), "no Installed-Size")
    check(fields["Maintainer"], "no Maintainer")
    check("Morvane" in fields["Description"], "the description does not name the game")
    # Computed from the binary: the toolkit, the sound library, the C++ runtime.
    for library in ("libwxgtk3.2", "libportaudio2", "libstdc++6", "libc6"):
        check(library in fields["Depends"], "Depends lacks %s: %r" % (library, fields["Depends"]))
    control = tempfile.mkdtemp(prefix="tovic-control-")
    try:
        run(["dpkg-deb", "-e", deb, control])
        names = sorted(os.listdir(control))
        check(names == ["control", "md5sums"], "control files other than control and md5sums: %s" % names)
    finally:
        shutil.rmtree(control, ignore_errors=True)


def check_desktop_entry(root, app_id, window_class):
    path = os.path.join(root, "usr/share/applications/%s.desktop" % app_id)
    if not os.path.exists(path):
        return
    r = run(["desktop-file-validate", path])
    check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: %s%s" % (r.stdout, r.stderr))
    entry = configparser.RawConfigParser()
    entry.optionxform = str
    entry.read(path)
    e = entry["Desktop Entry"]
    check(e.get("Exec") == "tovic", "Exec is %r" % e.get("Exec"))
    check(e.get("Icon") == app_id, "Icon is %r, not %r" % (e.get("Icon"), app_id))
    check(e.get("StartupWMClass") == window_class,
          "StartupWMClass %r is not the windows' class %r" % (e.get("StartupWMClass"), window_class))
    categories = e.get("Categories", "").split(";")
    check("Game" in categories and "RolePlaying" in categories, "Categories are %r" % e.get("Categories"))
    check(e.get("Comment"), "no Comment")


def check_metainfo(root, app_id, version):
    path = os.path.join(root, "usr/share/metainfo/%s.metainfo.xml" % app_id)
    if not os.path.exists(path):
        return
    r = run(["appstreamcli", "validate", "--no-net", path])
    check(r.returncode == 0, "appstreamcli validate: %s%s" % (r.stdout, r.stderr))
    component = ET.parse(path).getroot()
    check(component.findtext("id") == app_id, "metainfo id is %r" % component.findtext("id"))
    check(component.findtext("launchable") == app_id + ".desktop", "the metainfo launches no desktop entry")
    check(component.findtext("summary"), "no summary")
    check(component.find("description") is not None, "no description")
    check(component.findtext("screenshots/screenshot/caption"), "no screenshot caption")
    check(component.find("content_rating/content_attribute") is not None, "no content rating")
    release = component.find("releases/release")
    check(release is not None and release.get("version") == version,
          "the metainfo's release is not the client's version %s" % version)
    check(release is not None and re.match(r"^\d{4}-\d\d-\d\d$", release.get("date", "")),
          "the metainfo's release has no date")


def check_manual(root, version):
    path = os.path.join(root, "usr/share/man/man6/tovic.6.gz")
    if not os.path.exists(path):
        return
    r = run(["man", "--warnings", "-E", "UTF-8", "-l", path], env=dict(os.environ, MANWIDTH="80"))
    check(r.returncode == 0 and not r.stderr.strip(), "man reports: %s" % r.stderr)
    text = r.stdout
    for words in ("--help", "--version", "~/.config/morvane", "Save Logfile", version):
        check(words in text, "the manual page does not mention %s" % words)


def check_command_line(root, version):
    binary = os.path.join(root, "usr/games/tovic")
    if not os.path.exists(binary):
        return
    # No display: the answers come before the toolkit would need one.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    r = run([binary, "--version"], env=env)
    check((r.returncode, r.stdout, r.stderr) == (0, "tovic %s\n" % version, ""),
          "--version answered %r" % ((r.returncode, r.stdout, r.stderr),))
    r = run([binary, "--help"], env=env)
    check(r.returncode == 0 and r.stdout.startswith("Usage: tovic") and not r.stderr,
          "--help answered %r" % ((r.returncode, r.stdout[:80], r.stderr),))
    check("~/.config/morvane" in r.stdout and "no other options" in r.stdout,
          "--help does not say where the settings live and that there are no other options")
    for bad in (["--display=:0"], ["-h"], ["--help", "extra"]):
        r = run([binary] + bad, env=env)
        check(r.returncode == 2 and not r.stdout and "Usage: tovic" in r.stderr,
              "%s answered %r" % (" ".join(bad), (r.returncode, r.stdout, r.stderr[:200])))


def changelog_version(root):
    r = subprocess.run(["gzip", "-dc", os.path.join(root, DOC + "changelog.gz")], capture_output=True)
    m = re.match(rb"tovic \(([^)]+)\)", r.stdout)
    return m.group(1).decode() if m else None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", required=True)
    p.add_argument("--build", required=True)
    p.add_argument("--keep", action="store_true")
    options = p.parse_args()
    build = os.path.abspath(options.build)
    for tool in ("dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "appstreamcli", "man"):
        if not shutil.which(tool):
            print("FAIL: %s is not installed (run scripts/setup)" % tool)
            return 1
    facts = release_facts(build)
    app_id, window_class = facts["TOVIC_APP_ID"], facts["TOVIC_WINDOW_CLASS"]
    version = facts["TOVIC_VERSION"]
    work = tempfile.mkdtemp(prefix="tovic-package-")
    try:
        r = run([os.path.join(options.source, "scripts", "package"), build, os.path.join(work, "out")])
        if not check(r.returncode == 0, "scripts/package failed:\n%s%s" % (r.stdout, r.stderr)):
            return 1
        debs = glob.glob(os.path.join(work, "out", "*.deb"))
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        check([os.path.basename(d) for d in debs] == ["tovic_%s_%s.deb" % (version, arch)],
              "the package is not tovic_%s_%s.deb: %s" % (version, arch, debs))
        if not debs:
            return 1
        root = os.path.join(work, "root")
        r = run(["dpkg-deb", "-x", debs[0], root])
        check(r.returncode == 0, "dpkg-deb -x failed: %s" % r.stderr)
        check_tree(root, app_id)
        check_control(debs[0], version)
        check_desktop_entry(root, app_id, window_class)
        check_metainfo(root, app_id, version)
        check_manual(root, version)
        check_command_line(root, version)
        check(changelog_version(root) == version, "the changelog's version is not %s" % version)
    finally:
        if options.keep or failures:
            print("work directory kept: %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("package_test: %s" % ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
