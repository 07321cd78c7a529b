#!/usr/bin/env python3
"""Bitloom's Debian packages on this machine, as a desktop sees them: installed with apt-get,
then purged, leaving the machine as it was.

Before the install nothing of Bitloom may answer (so that what answers after it comes from the
packages); after the install the MIME database names the type of a corpus icon, the
thumbnailer entry's program and gdk-pixbuf-thumbnailer make thumbnails, the GdkPixbuf loader
cache lists the loader, Qt 6 and Qt 5 programs read the icon through the plugins, the desktop
entry and the icons are in their caches and the programs run from PATH; after the purge no
file of the packages is left and no cache names them.

    deb_test.py --debs FOLDER --build BUILD --source SOURCE

BUILD is a build folder with the tests (for its Qt reader programs). When a Bitloom package is
installed already, the test says so and leaves it as it is. Exit status 0 when every check
passed (or the test left an installed package alone), 1 otherwise.
"""
import argparse
import fnmatch
import glob
import io
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import urllib.parse

MIME_TYPE = "application/x-amiga-icon"
# Real icons copied from the corpus: a classic (32 by 32) and a NewIcon (43 by 64), whose
# 128-pixel thumbnails are whole enlargements of their normal pictures.
ICONS = {"tests/data/desktop/classic-def_file.info": (128, 128),
         "tests/data/desktop/newicon-empty.info": (86, 128)}
MIME_DATA = "/usr/share/mime"
APPLICATIONS = "/usr/share/applications"
ICON_CACHE = "/usr/share/icons/hicolor/icon-theme.cache"
THUMBNAILER_ENTRY = "/usr/share/thumbnailers/bitloom.thumbnailer"
# Icon names in the theme's cache: the type's document icon and the program's own.
ICON_NAMES = (MIME_TYPE.replace("/", "-").encode(), b"bitloom")


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok   {name}")
        else:
            self.failed.append(name)
            print(f"FAIL {name}{': ' + detail if detail else ''}")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def as_root(command):
    return command if os.geteuid() == 0 else ["sudo"] + command


def desktop_environment(work):
    """The environment of a desktop session with nothing of its user's: the system's data
    folder only, an empty home and caches, no plugin or loader folders of its own."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "QT_", "GDK_", "GIO_", "GTK_"))}
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_DIRS="/usr/share",
               PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin")
    return env


def png_size(path):
    """The width and height of a PNG file, or None when it is none."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def file_contains(path, needle):
    try:
        with open(path, "rb") as f:
            return needle in f.read()
    except OSError:
        return False


def thumbnail_entry_command(entry, size, icon, output):
    """The entry's Exec line with its codes filled in as a file manager fills them."""
    fields = {}
    with open(entry, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            fields[key] = value
    uri = "file://" + urllib.parse.quote(os.path.abspath(icon))
    codes = {"%s": str(size), "%u": uri, "%i": icon, "%o": output}
    return fields, [codes.get(word, word) for word in fields.get("Exec", "").split()]


class Machine:
    """What the desktop's programs answer about Bitloom's files on this machine."""

    def __init__(self, args, work, loader_cache):
        self.args = args
        self.work = work
        self.env = desktop_environment(work)
        self.loader_cache = loader_cache
        self.count = 0

    def output(self, stem):
        self.count += 1
        return os.path.join(self.work, f"{stem}-{self.count}.png")

    def mime_type(self, icon):
        result = run(["xdg-mime", "query", "filetype", icon], env=self.env)
        return result.stdout.strip() if result.returncode == 0 else result.stderr.strip()

    def gdk_pixbuf_thumbnail(self, icon):
        out = self.output("gdk")
        run(["gdk-pixbuf-thumbnailer", "-s", "128", icon, out], env=self.env, timeout=60)
        return png_size(out)

    def qt_reads(self, major, icon):
        reader = os.path.join(self.args.build, "bin", f"qt{major}_read_icon")
        result = run([reader, icon, os.path.join(self.work, f"qt{major}-")], env=self.env,
                     timeout=60)
        return result.returncode == 0 and result.stdout.split()[:2] == ["info", "2"]

    def loader_listed(self):
        return file_contains(self.loader_cache, b"libpixbufloader-bitloom.so")

    def desktop_entry_listed(self):
        return file_contains(os.path.join(APPLICATIONS, "mimeinfo.cache"),
                             f"{MIME_TYPE}=Bitloom.info.desktop".encode())

    def icons_cached(self):
        return [name.decode() for name in ICON_NAMES if file_contains(ICON_CACHE, name)]

    def type_known(self):
        return os.path.exists(os.path.join(MIME_DATA, MIME_TYPE + ".xml"))


def installed_bitloom_packages():
    result = run(["dpkg-query", "-W", "-f", "${Package} ${Version} ${db:Status-Status}\n",
                  "bitloom*"])
    return [line for line in result.stdout.splitlines()
            if line.split()[-1:] != ["not-installed"] and line.strip()]


def package_paths(deb):
    """The paths a package file holds, folders included."""
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True)
    with tarfile.open(fileobj=io.BytesIO(tar.stdout)) as archive:
        return ["/" + os.path.normpath(name) for name in archive.getnames()
                if os.path.normpath(name) != "."]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--debs", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    debs = sorted(glob.glob(os.path.join(os.path.abspath(args.debs), "bitloom*.deb")))
    if not debs:
        print(f"no Bitloom packages in {args.debs}")
        return 1
    packages = [run(["dpkg-deb", "-f", deb, "Package"]).stdout.strip() for deb in debs]

    found = installed_bitloom_packages()
    if found:
        print("Bitloom is installed on this machine already (" + "; ".join(found) + "):")
        print("the package test leaves it installed as it found it and does not install or "
              "purge the packages.")
        return 0

    checks = Checks()
    os.chdir(args.source)
    with tempfile.TemporaryDirectory(prefix="bitloom-deb-test-") as work:
        # What the packages hold that is there before (folders shared with other packages).
        paths = [p for deb in debs for p in package_paths(deb)]
        existed = {p for p in paths if os.path.lexists(p)}
        # GdkPixbuf's cache lies beside the folder of the loaders.
        loaders = [p for p in paths if p.endswith("/libpixbufloader-bitloom.so")]
        loader_cache = (os.path.join(os.path.dirname(os.path.dirname(loaders[0])), "loaders.cache")
                        if loaders else "")
        checks.check("the packages hold the GdkPixbuf loader", bool(loaders))
        machine = Machine(args, work, loader_cache)
        icons = [os.path.abspath(icon) for icon in ICONS]
        sizes = list(ICONS.values())
        icon = icons[0]

        # Nothing of Bitloom's answers yet.
        check_nothing_answers(checks, machine, icon, "before")
        checks.check("before: no file of the packages is on the machine",
                     all(os.path.isdir(p) for p in existed),
                     " ".join(sorted(p for p in existed if not os.path.isdir(p))))

        # apt-get may install the packages only: anything else it would bring in would stay
        # behind after the purge.
        simulated = run(["apt-get", "install", "-s", "--no-install-recommends"] +
                        ["./" + os.path.relpath(deb) for deb in debs])
        others = [line.split()[1] for line in simulated.stdout.splitlines()
                  if line.startswith("Inst ") and line.split()[1] not in packages]
        if simulated.returncode != 0 or others:
            print(simulated.stdout + simulated.stderr)
            checks.check("apt-get installs nothing but the packages", False,
                         "it would also install " + " ".join(others))
            return report(checks)

        install = run(as_root(["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install",
                               "-y", "--no-install-recommends"] +
                              ["./" + os.path.relpath(deb) for deb in debs]))
        try:
            checks.check("apt-get install " + " ".join(os.path.basename(d) for d in debs),
                         install.returncode == 0, install.stdout + install.stderr)
            after_install(checks, machine, icons, sizes, paths)
        finally:
            purge = run(as_root(["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "purge",
                                 "-y"] + packages))
        checks.check("apt-get purge " + " ".join(packages), purge.returncode == 0,
                     purge.stdout + purge.stderr)

        left = installed_bitloom_packages()
        checks.check("after purge: no package left", not left, "; ".join(left))
        leftovers = [p for p in paths if p not in existed and os.path.lexists(p)]
        checks.check("after purge: no file or folder of the packages is left", not leftovers,
                     " ".join(sorted(set(leftovers))))
        check_nothing_answers(checks, machine, icon, "after purge")
    return report(checks)


def check_nothing_answers(checks, machine, icon, when):
    """Checks that no cache names Bitloom and that the desktop's programs cannot read icons:
    so before the install, and so again after the purge."""
    answer = machine.mime_type(icon)
    checks.check(f"{when}: the MIME database does not know the type",
                 answer != MIME_TYPE and not machine.type_known(), answer)
    checks.check(f"{when}: gdk-pixbuf-thumbnailer cannot read an icon",
                 machine.gdk_pixbuf_thumbnail(icon) is None)
    checks.check(f"{when}: the loader cache does not list the loader", not machine.loader_listed())
    for major in (6, 5):
        checks.check(f"{when}: a Qt {major} program cannot read an icon",
                     not machine.qt_reads(major, icon))
    checks.check(f"{when}: the desktop database lists no entry for the type",
                 not machine.desktop_entry_listed())
    cached = machine.icons_cached()
    checks.check(f"{when}: the icon cache names no Bitloom icon", not cached, ", ".join(cached))


def dpkg_filters():
    """The path-exclude and path-include patterns of dpkg's configuration: slim systems leave
    out documentation and man pages, so those files are rightly missing there."""
    excludes, includes = [], []
    names = ["/etc/dpkg/dpkg.cfg"] + sorted(glob.glob("/etc/dpkg/dpkg.cfg.d/*"))
    for name in names:
        try:
            with open(name, encoding="utf-8", errors="replace") as f:
                for line in f:
                    line = line.strip()
                    for option, patterns in (("path-exclude", excludes),
                                             ("path-include", includes)):
                        if line.startswith(option):
                            patterns.append(line[len(option):].lstrip("= \t"))
        except OSError:
            pass
    return excludes, includes


def installed_by_dpkg(path, filters):
    excludes, includes = filters
    return (not any(fnmatch.fnmatch(path, p) for p in excludes)
            or any(fnmatch.fnmatch(path, p) for p in includes))


def after_install(checks, machine, icons, sizes, listed):
    filters = dpkg_filters()
    missing = [p for p in listed if installed_by_dpkg(p, filters) and not os.path.lexists(p)]
    checks.check("every file of the packages is in place", listed and not missing,
                 " ".join(missing))
    for icon in icons:
        name = os.path.basename(icon)
        answer = machine.mime_type(icon)
        checks.check(f"xdg-mime query filetype {name} names {MIME_TYPE}", answer == MIME_TYPE,
                     answer)

    # The thumbnailer entry, run as a file manager runs it.
    checks.check(f"the thumbnailer entry is in {os.path.dirname(THUMBNAILER_ENTRY)}",
                 os.path.isfile(THUMBNAILER_ENTRY))
    if os.path.isfile(THUMBNAILER_ENTRY):
        for icon, size in zip(icons, sizes):
            out = machine.output("entry")
            fields, command = thumbnail_entry_command(THUMBNAILER_ENTRY, 128, icon, out)
            types = fields.get("MimeType", "").split(";")
            ok = MIME_TYPE in types and os.access(fields.get("TryExec", ""), os.X_OK)
            result = run(command, env=machine.env, timeout=60) if ok else None
            checks.check(f"the thumbnailer entry makes a {size[0]}x{size[1]} thumbnail of "
                         f"{os.path.basename(icon)}",
                         ok and result.returncode == 0 and png_size(out) == size,
                         " ".join(command) + (result.stderr if result else str(fields)))
    for icon, size in zip(icons, sizes):
        made = machine.gdk_pixbuf_thumbnail(icon)
        checks.check(f"gdk-pixbuf-thumbnailer makes a {size[0]}x{size[1]} thumbnail of "
                     f"{os.path.basename(icon)}", made == size, str(made))
    checks.check(f"the GdkPixbuf loader cache {machine.loader_cache} lists the loader",
                 machine.loader_listed())
    for major in (6, 5):
        checks.check(f"a Qt {major} program reads both pictures through the plugin",
                     all(machine.qt_reads(major, icon) for icon in icons))
    checks.check("the desktop database lists the entry for the type",
                 machine.desktop_entry_listed())
    checks.check("the icon cache names the type's and the program's icons",
                 len(machine.icons_cached()) == len(ICON_NAMES),
                 ", ".join(machine.icons_cached()))

    # The programs, from PATH; the window only as far as it can be found there.
    programs = sorted(os.path.basename(p) for p in listed
                      if p.startswith("/usr/bin/") and not os.path.isdir(p))
    for program in programs:
        page = f"/usr/share/man/man1/{program}.1.gz"
        checks.check(f"{program} is found in PATH and has its man page",
                     shutil.which(program, path=machine.env["PATH"]) == "/usr/bin/" + program
                     and page in listed
                     and (os.path.isfile(page) or not installed_by_dpkg(page, filters)))
    version = run(["bitloom-convert", "--version"], env=machine.env)
    info = run(["bitloom-convert", "--info", icons[1]], env=machine.env)
    checks.check("bitloom-convert --info reads a NewIcon from PATH",
                 version.returncode == 0 and info.returncode == 0 and "newicon" in
                 info.stdout.lower(), version.stdout + info.stdout + info.stderr)
    for program in programs:
        if program in ("bitloom", "bitloom-convert", "bitloom-thumbnailer"):
            continue
        result = run([program, "--help"], env=machine.env, timeout=60)
        checks.check(f"{program} --help runs from PATH", result.returncode == 0,
                     result.stdout + result.stderr)


def report(checks):
    print(f"deb package: {checks.passed} passed, {len(checks.failed)} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
