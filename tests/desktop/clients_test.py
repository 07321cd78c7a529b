#!/usr/bin/env python3
"""The desktop's own programs reading icons through what `cmake --install` put into a fresh
temporary prefix: the MIME database (gio, xdg-mime), gdk-pixbuf-thumbnailer and a python3-gi
program through the GdkPixbuf loader, Qt 6 and Qt 5 programs through the image plugins, and
the thumbnailer entry run as a file manager runs it, also inside bubblewrap. Pictures are
compared pixel by pixel with what bitloom-convert --alpha writes.

    clients_test.py --build BUILD --source SOURCE [options] CASE

Exit status 0 when the case passed, 1 when it failed, 77 when it cannot run here.
"""
import argparse
import glob
import hashlib
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

SKIP = 77

# The icons every client reads: a classic, a NewIcon, a colour and a PNG icon, each with a
# normal and a selected picture. The longer side of each divides 128.
CLASSIC = "tests/data/desktop/classic-def_file.info"
NEWICON = "tests/data/desktop/newicon-empty.info"
COLOUR = "tests/data/desktop/colour-shell.info"
PNG_ICON = "png-icon.info"  # made by MakePngIcon in the work folder
KINDS = [CLASSIC, NEWICON, COLOUR, PNG_ICON]
# Not a whole multiple of 128, for the clients that read pictures at their own size.
ARGB = "tests/data/colour/argb-readme.info"

GNU_INFO = (b"This is x.info, produced by makeinfo version 7.0 from x.texi.\n\n"
            b"\x1f\nFile: x.info,  Node: Top,  Up: (dir)\n\nx\n***\n")
# A classic icon header cut short: the loader and plugins must refuse it.
BROKEN = bytes.fromhex("e3100001") + bytes(20)


def classic_icon(pictures, select=False):
    """A classic icon header (a project icon) followed by the image records given."""
    header = bytearray(78)
    header[0:4] = bytes.fromhex("e3100001")
    struct.pack_into(">I", header, 22, 0x1000)
    struct.pack_into(">I", header, 26, 0x3000 if select else 0)
    header[48] = 3
    return bytes(header) + b"".join(pictures)


def image_record(width, height, depth, pick, planes=b""):
    return struct.pack(">HHHHHIBBI", 0, 0, width, height, depth, 0x2000, pick, 0, 0) + planes


# Files that took the hosts down or made them slow: a 210-byte icon whose normal picture is
# 40 by 0 pixels (its selected one 16 by 23), and a 98-byte one claiming a 16384 by 1024
# picture of depth 0, which stores no plane data. Both are refused with a text of our own.
ZERO_HEIGHT = classic_icon([image_record(40, 0, 2, 3),
                            image_record(16, 23, 2, 3, b"\xff" * 46 + bytes(46))], select=True)
HUGE_CLAIM = classic_icon([image_record(16384, 1024, 0, 1)])
HOSTILE = (("zero-height.info", ZERO_HEIGHT), ("huge-claim.info", HUGE_CLAIM))


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# --- PNG files, read and written without any of the clients under test ---------------------

def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def write_png(width, height, rgba):
    raw = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def read_png(path, data=None):
    """(width, height, has_alpha, RGBA bytes) of a non-interlaced PNG file (or of its bytes
    in data): 8-bit samples, or grey and palette pixels of 1, 2 or 4 bits, as the compact
    writer makes them."""
    if data is None:
        with open(path, "rb") as f:
            data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    at, idat, palette, trns = 8, b"", b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            trns = body
        at += 12 + length
        if kind == b"IEND":
            break
    packed = depth < 8 and colour in (0, 3)
    check((depth == 8 or packed) and interlace == 0, f"{path}: depth {depth}, interlace {interlace}")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    # Filters work on whole bytes: a packed row is (width * depth + 7) // 8 bytes, and the
    # byte to the left is one byte back.
    stride = (width * depth + 7) // 8 if packed else width * channels
    step = 1 if packed else channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = row
        if packed:
            per_byte = 8 // depth
            row = bytearray((row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                            for x in range(width))
            if colour == 0:
                row = bytearray(v * 255 // ((1 << depth) - 1) for v in row)
        rows.append(bytes(row))
    rgba = bytearray()
    for row in rows:
        for x in range(width):
            px = row[x * channels:(x + 1) * channels]
            if colour == 0:
                rgba += bytes((px[0], px[0], px[0], 255))
            elif colour == 4:
                rgba += bytes((px[0], px[0], px[0], px[1]))
            elif colour == 2:
                rgba += px + b"\xff"
            elif colour == 3:
                index = px[0]
                alpha = trns[index] if index < len(trns) else 255
                rgba += palette[index * 3:index * 3 + 3] + bytes((alpha,))
            else:
                rgba += px
    return width, height, colour in (4, 6) or bool(trns), bytes(rgba)


def enlarged(picture, factor):
    """A picture made factor times larger, each pixel a block (nearest neighbour)."""
    width, height, alpha, rgba = picture
    out = bytearray()
    for y in range(height * factor):
        source = rgba[(y // factor) * width * 4:(y // factor + 1) * width * 4]
        out += b"".join(source[x * 4:x * 4 + 4] * factor for x in range(width))
    return width * factor, height * factor, alpha, bytes(out)


def expect_same_pixels(actual, expected, what):
    """Same size and alpha everywhere; the same colour wherever a pixel is not transparent."""
    check(actual[:2] == expected[:2], f"{what}: {actual[:2]}, expected {expected[:2]}")
    a, e = actual[3], expected[3]
    for i in range(0, len(e), 4):
        same = a[i + 3] == e[i + 3] and (e[i + 3] == 0 or a[i:i + 3] == e[i:i + 3])
        if not same:
            pixel = i // 4
            raise Failure(f"{what}: pixel ({pixel % actual[0]}, {pixel // actual[0]}) is "
                          f"{tuple(a[i:i + 4])}, expected {tuple(e[i:i + 4])}")


# --- The installation and the environment of the clients ------------------------------------

class Installed:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.prefix = os.path.join(work, "prefix")
        result = subprocess.run(["cmake", "--install", args.build, "--prefix", self.prefix],
                                capture_output=True, text=True)
        check(result.returncode == 0, "cmake --install failed:\n" + result.stdout + result.stderr)
        home = os.path.join(work, "home")
        os.makedirs(home)
        self.env = dict(os.environ)
        self.env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_DATA_DIRS": os.path.join(self.prefix, "share") + ":/usr/share",
            # xdg-mime asks GIO on this desktop.
            "XDG_CURRENT_DESKTOP": "GNOME",
            "GDK_PIXBUF_MODULE_FILE": os.path.join(
                self.prefix, os.path.dirname(args.gdk_pixbuf_module_dir), "loaders.cache"),
            "QT_PLUGIN_PATH": "",
            "QT_QPA_PLATFORM": "offscreen",
        })
        self.env.pop("GDK_PIXBUF_MODULEDIR", None)
        self.icons = {}
        for kind in KINDS + [ARGB]:
            target = os.path.join(work, "icons", os.path.basename(kind))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if kind == PNG_ICON:
                with open(target, "wb") as f:
                    f.write(make_png_icon())
            else:
                shutil.copyfile(os.path.join(args.source, kind), target)
            self.icons[kind] = target

    def run(self, argv, **kwargs):
        return subprocess.run(argv, env=kwargs.pop("env", self.env), capture_output=True,
                              text=True, **kwargs)

    def converted(self, icon):
        """(normal, selected) as bitloom-convert --alpha writes them (--exact: 8-bit
        truecolour, which read_png reads)."""
        out = tempfile.mkdtemp(dir=self.work)
        result = self.run([os.path.join(self.args.build, "bin", "bitloom-convert"), "-q",
                           "--alpha", "--exact", "-o", out, icon])
        check(result.returncode == 0, f"bitloom-convert {icon}: {result.stderr}")
        stem = os.path.join(out, os.path.splitext(os.path.basename(icon))[0])
        return read_png(stem + ".unselected.png"), read_png(stem + ".selected.png")

    def thumbnail_reference(self, icon, size):
        """The normal picture enlarged by the largest whole factor that fits size."""
        normal = self.converted(icon)[0]
        return enlarged(normal, size // max(normal[0], normal[1]))


def make_png_icon(icon_chunk=True):
    """A PNG icon of 32 x 24 pixels: two RGBA pictures with transparent and half-transparent
    parts, the first carrying the icon chunk after its picture data, as icon editors write
    (or, as many real icons, none)."""
    def picture(shift):
        rgba = bytearray()
        for y in range(24):
            for x in range(32):
                alpha = 0 if (x + y) % 7 == 0 else 128 if x < 8 else 255
                rgba += bytes(((x * 8 + shift) & 0xFF, (y * 10) & 0xFF, (shift * 3) & 0xFF, alpha))
        return bytes(rgba)

    first = write_png(32, 24, picture(0))
    if icon_chunk:
        chunk = png_chunk(b"icOn", bytes.fromhex("000000010000000a00000014"))
        first = first[:-12] + chunk + first[-12:]
    return first + write_png(32, 24, picture(90))


# --- The cases ------------------------------------------------------------------------------

ICON_TYPE = "application/x-amiga-icon"
# Every client that names file types, as (name, argv before the files, environment changes).
# xdg-mime on a desktop it does not know asks the mimetype tool of File::MimeInfo; it takes
# one file a call, so the whole corpus goes to that tool directly, as xdg-mime runs it.
GENERIC_DESKTOP = {"XDG_CURRENT_DESKTOP": "X-Generic", "DISPLAY": None,
                   "DBUS_SESSION_BUS_ADDRESS": None, "DESKTOP_SESSION": None,
                   "KDE_FULL_SESSION": None, "GNOME_DESKTOP_SESSION_ID": None}


def makeinfo_document(work):
    """A GNU info file as makeinfo writes it, by makeinfo itself where it is installed."""
    texi = os.path.join(work, "manual.texi")
    with open(texi, "w") as f:
        f.write("\\input texinfo\n@setfilename manual.info\n@settitle Manual\n"
                "@node Top\n@top Manual\nA GNU info file.\n@bye\n")
    output = os.path.join(work, "manual.info")
    if shutil.which("makeinfo"):
        result = subprocess.run(["makeinfo", "--no-split", "-o", output, texi],
                                capture_output=True, text=True)
        check(result.returncode == 0, "makeinfo: " + result.stderr)
    else:
        with open(output, "wb") as f:
            f.write(GNU_INFO)
    return output


def typed_files(installed):
    """{path: the type every client must name}: icons of every kind, also PNG icons without
    the icon chunk and every icon of the corpus; GNU info files; PNG pictures not named
    ".info"."""
    work = os.path.join(installed.work, "typed")
    os.makedirs(work)
    expected = {path: ICON_TYPE for path in installed.icons.values()}
    chunkless = os.path.join(work, "chunkless.info")
    with open(chunkless, "wb") as f:
        f.write(make_png_icon(icon_chunk=False))
    expected[chunkless] = ICON_TYPE
    corpus = installed.args.corpus
    if corpus and os.path.isdir(corpus):
        for folder, _, names in os.walk(corpus):
            for name in names:
                if name.lower().endswith(".info"):
                    expected[os.path.join(folder, name)] = ICON_TYPE
    expected[makeinfo_document(work)] = "text/plain"
    for name, data in (("picture.png", write_png(2, 2, bytes(16))),
                       ("picture", write_png(2, 2, bytes(16))),
                       ("icon-as-picture.png", make_png_icon(icon_chunk=False))):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        expected[path] = "image/png"
    return expected


def expect_types(tool, expected, named):
    wrong = [f"{os.path.basename(path)}: {got}, expected {expected[path]}"
             for path, got in zip(expected, named) if got != expected[path]]
    check(len(named) == len(expected), f"{tool} named {len(named)} of {len(expected)} files")
    check(not wrong, f"{tool}: {len(wrong)} of {len(expected)} wrong:\n" + "\n".join(wrong[:20]))


def case_mime(installed):
    """gio, and xdg-mime through the generic desktop's mimetype tool, name the type of each
    file of typed_files."""
    expected = typed_files(installed)
    files = list(expected)
    gio = installed.run(["gio", "info", "-a", "standard::content-type"] + files)
    check(gio.returncode == 0, "gio info: " + gio.stderr)
    expect_types("gio info", expected,
                 [line.split(": ", 1)[1] for line in gio.stdout.splitlines()
                  if line.startswith("  standard::content-type: ")])
    generic = {k: v for k, v in installed.env.items() if k not in GENERIC_DESKTOP}
    generic.update({k: v for k, v in GENERIC_DESKTOP.items() if v})
    tool = installed.run(["mimetype", "--brief", "--dereference"] + files, env=generic)
    check(tool.returncode == 0, "mimetype: " + tool.stderr)
    expect_types("mimetype", expected, tool.stdout.splitlines())
    # xdg-mime itself, for one file of each kind.
    samples = {}
    for path, kind in expected.items():
        with open(path, "rb") as f:
            data = f.read()
        samples.setdefault((kind, os.path.splitext(path)[1], data[:4], b"icOn" in data), path)
    sample_types = {path: expected[path] for path in samples.values()}
    expect_types("xdg-mime (generic desktop)", sample_types,
                 [installed.run(["xdg-mime", "query", "filetype", path], env=generic).stdout.strip()
                  for path in sample_types])


def qt_mime_case(installed, tool):
    if not tool:
        raise Skip("this Qt version's development files were not there at build time")
    expected = typed_files(installed)
    result = installed.run([tool] + list(expected))
    check(result.returncode == 0, f"{tool}: {result.stderr}")
    expect_types("QMimeDatabase", expected, result.stdout.splitlines())


def case_qt6_mime(installed):
    """Qt 6's QMimeDatabase names the type of each file of typed_files."""
    qt_mime_case(installed, installed.args.qt6_mime)


def case_qt5_mime(installed):
    """The same with Qt 5."""
    qt_mime_case(installed, installed.args.qt5_mime)


def case_gdk_pixbuf_thumbnailer(installed):
    """gdk-pixbuf-thumbnailer -s 128 through the loader: the normal picture, enlarged."""
    for kind in KINDS:
        out = os.path.join(installed.work, os.path.basename(kind) + ".png")
        result = installed.run(["gdk-pixbuf-thumbnailer", "-s", "128", installed.icons[kind], out])
        check(result.returncode == 0, f"{kind}: {result.stderr}")
        thumbnail = read_png(out)
        check(thumbnail[2], f"{kind}: the thumbnail has no alpha channel")
        expect_same_pixels(thumbnail, installed.thumbnail_reference(installed.icons[kind], 128),
                           kind)
    for name, data in HOSTILE:
        path = os.path.join(installed.work, name)
        with open(path, "wb") as f:
            f.write(data)
        out = path + ".png"
        result = installed.run(["gdk-pixbuf-thumbnailer", "-s", "256", path, out])
        check(result.returncode > 0 and not os.path.exists(out),
              f"{name}: {result.returncode} {result.stderr!r}")


PYGOBJECT_CLIENT = r"""
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib
try:
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
except GLib.Error as error:
    print(error.message)
    sys.exit(3)
print(pixbuf.get_width(), pixbuf.get_height(), int(pixbuf.get_has_alpha()),
      pixbuf.get_rowstride(), pixbuf.get_n_channels())
sys.stdout.flush()
sys.stdout.buffer.write(pixbuf.get_pixels())
"""


def case_pygobject(installed):
    """GdkPixbuf.Pixbuf.new_from_file: the normal picture with alpha; bad files refused with
    the program's own text."""
    client = [installed.args.system_python, "-c", PYGOBJECT_CLIENT]
    for kind in KINDS + [ARGB]:
        result = subprocess.run(client + [installed.icons[kind]], env=installed.env,
                                capture_output=True)
        check(result.returncode == 0, f"{kind}: {result.stdout[:200]} {result.stderr[:500]}")
        header, pixels = result.stdout.split(b"\n", 1)
        width, height, alpha, stride, channels = map(int, header.split())
        check(alpha == 1 and channels == 4, f"{kind}: alpha {alpha}, {channels} channels")
        rgba = b"".join(pixels[y * stride:y * stride + width * 4] for y in range(height))
        expect_same_pixels((width, height, True, rgba), installed.converted(installed.icons[kind])[0],
                           kind)

    broken = os.path.join(installed.work, "broken.info")
    with open(broken, "wb") as f:
        f.write(BROKEN)
    message = installed.run([os.path.join(installed.args.build, "bin", "bitloom-convert"), "-q",
                             "-o", installed.work, broken]).stderr.split(": ", 1)[1].strip()
    result = installed.run(client + [broken])
    # GdkPixbuf puts the file's name in front.
    check(result.returncode == 3 and result.stdout.endswith(": " + message + "\n"),
          f"broken icon: {result.returncode} {result.stdout!r}, expected {message!r}")
    # The host process lives on and says why.
    for name, data in HOSTILE:
        path = os.path.join(installed.work, name)
        with open(path, "wb") as f:
            f.write(data)
        result = installed.run(client + [path])
        check(result.returncode == 3 and len(result.stdout.split(": ", 1)[-1].strip()) > 0,
              f"{name}: {result.returncode} {result.stdout!r} {result.stderr!r}")


def qt_case(installed, reader, plugin_dir):
    if not reader:
        raise Skip("this Qt version's development files were not there at build time")
    env = dict(installed.env, QT_PLUGIN_PATH=os.path.join(installed.prefix, plugin_dir))
    for kind in KINDS + [ARGB]:
        icon = installed.icons[kind]
        # By the name, and by the content alone under a name that says nothing.
        nameless = os.path.join(installed.work, "nameless")
        shutil.copyfile(icon, nameless)
        expected = installed.converted(icon)
        for argv in ([reader, icon], [reader, "--content", nameless]):
            prefix = os.path.join(installed.work, "qt-")
            result = installed.run(argv + [prefix], env=env)
            check(result.returncode == 0 and result.stdout == "info 2 1\n",
                  f"{' '.join(argv[1:])}: {result.returncode} {result.stdout!r} {result.stderr}")
            for i in range(2):
                expect_same_pixels(read_png(f"{prefix}{i}.png"), expected[i], f"{kind} image {i}")
    for name, data in (("broken.info", BROKEN), ("x.info", GNU_INFO)) + HOSTILE:
        path = os.path.join(installed.work, name)
        with open(path, "wb") as f:
            f.write(data)
        result = installed.run([reader, path, os.path.join(installed.work, "bad-")], env=env)
        check(result.returncode == 1, f"{name}: {result.returncode} {result.stderr}")


def case_qt6(installed):
    """A Qt 6 program with QImageReader: both pictures, by name and by content."""
    qt_case(installed, installed.args.qt6_reader, installed.args.qt6_plugin_dir)


def case_qt5(installed):
    """The same with Qt 5."""
    qt_case(installed, installed.args.qt5_reader, installed.args.qt5_plugin_dir)


def thumbnailer_command(installed, size, icon, output, sandbox=()):
    """The entry's Exec line with its field codes filled in as a file manager does: %u as a
    file URI, %i as the path, %s as the size, %o as the output."""
    entry = os.path.join(installed.prefix, "share", "thumbnailers", "bitloom.thumbnailer")
    with open(entry) as f:
        keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    check(keys["MimeType"] == "application/x-amiga-icon;", "MimeType=" + keys["MimeType"])
    check(os.access(keys["TryExec"], os.X_OK), "TryExec names no program: " + keys["TryExec"])
    fields = {"%s": str(size), "%u": "file://" + urllib.parse.quote(icon), "%i": icon,
              "%o": output}
    return list(sandbox) + [fields.get(word, word) for word in keys["Exec"].split()]


def read_through(fd):
    """Everything the file behind the descriptor holds now, read from its start."""
    data, at = b"", 0
    while True:
        chunk = os.pread(fd, 65536, at)
        if not chunk:
            return data
        data += chunk
        at += len(chunk)


def run_thumbnailer_entry(installed, sandbox=()):
    """Half of the runs as GNOME's thumbnailer host runs the entry (the output a name that
    does not exist yet), half as tumbler does: the output made and opened before the program
    starts, and the thumbnail read back through that descriptor."""
    folder = os.path.join(installed.work, "thumbnails")
    os.makedirs(folder, exist_ok=True)
    # A name with a blank and letters outside ASCII, which the URI carries escaped.
    for kind in KINDS:
        icon = os.path.join(installed.work, "icons", "Ä b " + os.path.basename(kind))
        shutil.copyfile(installed.icons[kind], icon)
        for size, opened_first in ((128, False), (256, True)):
            out = os.path.join(folder, f"{os.path.basename(kind)}-{size}.png")
            fd = os.open(out, os.O_RDONLY | os.O_CREAT | os.O_EXCL, 0o600) if opened_first else None
            try:
                result = installed.run(thumbnailer_command(installed, size, icon, out, sandbox))
                check(result.returncode == 0, f"{kind} at {size}: {result.stderr}")
                data = read_through(fd) if opened_first else None
            finally:
                if fd is not None:
                    os.close(fd)
            expect_same_pixels(read_png(out, data), installed.thumbnail_reference(icon, size),
                               f"{kind} at {size}" + (", read as tumbler does" if opened_first else ""))
    # Bad input: non-zero, one line saying what, no file (or the one given left empty).
    for name, data in (("broken.info", BROKEN), ("x.info", GNU_INFO)) + HOSTILE:
        path = os.path.join(installed.work, name)
        with open(path, "wb") as f:
            f.write(data)
        for opened_first in (False, True):
            out = os.path.join(folder, name + f"-{opened_first}.png")
            if opened_first:
                open(out, "wb").close()
            result = installed.run(thumbnailer_command(installed, 128, path, out, sandbox))
            left = os.path.getsize(out) if os.path.exists(out) else None
            check(result.returncode == 1 and result.stderr.count("\n") == 1 and
                  result.stderr.startswith("bitloom-thumbnailer: ") and
                  left == (0 if opened_first else None),
                  f"{name}: {result.returncode} {result.stderr!r} {left}")


def needed_libraries(program):
    """The shared libraries a program's dynamic section names, as readelf lists them."""
    result = subprocess.run(["readelf", "-d", program], capture_output=True, text=True)
    check(result.returncode == 0, f"readelf -d {program}: {result.stderr}")
    return [line.split("[", 1)[1].split("]", 1)[0]
            for line in result.stdout.splitlines() if "(NEEDED)" in line]


def case_thumbnailer_entry(installed):
    """The installed entry, run as a file manager runs it. A desktop starts the program once
    per file, so it must not load the libraries of the writers it never uses."""
    run_thumbnailer_entry(installed)
    program = thumbnailer_command(installed, 128, "x", "y")[0]
    needed = needed_libraries(program)
    check(any(name.startswith("libpng") for name in needed), f"{program} needs {needed}")
    unused = [name for name in needed if name.startswith(("libtiff", "libjpeg"))]
    check(not unused, f"{program} loads {unused}, which it never calls")


def case_bubblewrap(installed):
    """The entry inside bubblewrap as GNOME runs thumbnailers: read-only root, only the
    output's folder writable, no network, no home, an empty environment."""
    bwrap = shutil.which("bwrap")
    if not bwrap:
        raise Skip("bubblewrap is not installed")
    probe = installed.run([bwrap, "--ro-bind", "/", "/", "--unshare-all", "true"])
    if probe.returncode != 0:
        raise Skip("bwrap cannot create namespaces on this machine: " + probe.stderr.strip())
    folder = os.path.join(installed.work, "thumbnails")
    os.makedirs(folder, exist_ok=True)
    sandbox = [bwrap, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
               "--tmpfs", "/tmp", "--ro-bind", installed.work, installed.work,
               "--bind", folder, folder, "--unshare-all", "--die-with-parent",
               "--clearenv", "--setenv", "PATH", "/usr/bin:/bin"]
    # The sandbox itself must hold: writing beside the output's folder fails in it.
    outside = os.path.join(installed.work, "outside")
    escaped = installed.run(sandbox + ["sh", "-c", f"echo x > '{outside}'"])
    check(escaped.returncode != 0 and not os.path.exists(outside), "the sandbox lets writes out")
    run_thumbnailer_entry(installed, sandbox)


# --- tumbler, Xfce's thumbnail service (Thunar's thumbnails), over a D-Bus of its own -------

THUMBNAILER1 = "org.freedesktop.thumbnails.Thumbnailer1"
THUMBNAILER1_PATH = "/org/freedesktop/thumbnails/Thumbnailer1"
TUMBLER_FLAVORS = {"normal": 128, "large": 256}


class Tumbler:
    """A session bus and tumblerd on it, with tumbler's pixbuf plugin on or off; the rest of
    tumbler's settings are the system's."""

    def __init__(self, installed, pixbuf_plugin):
        daemons = glob.glob("/usr/lib/*/tumbler-1/tumblerd")
        if not daemons or not shutil.which("dbus-daemon"):
            raise Skip("tumbler or dbus-daemon is not installed")
        self.installed = installed
        settings = os.path.join(installed.env["XDG_CONFIG_HOME"], "tumbler", "tumbler.rc")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            f.write(f"[PixbufThumbnailer]\nDisabled={'false' if pixbuf_plugin else 'true'}\n")
        self.processes = []
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                          "--print-address=1", "--address=unix:tmpdir=" + installed.work],
                         stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        self.log = os.path.join(installed.work, "tumblerd.log")
        with open(self.log, "w") as log:
            self.start([daemons[0]], env=dict(installed.env, DBUS_SESSION_BUS_ADDRESS=address),
                       stdout=log, stderr=log)
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        deadline = time.monotonic() + 20
        while not self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameHasOwner", GLib.Variant("(s)", (THUMBNAILER1,)))[0]:
            check(time.monotonic() < deadline, "tumblerd did not start: " + self.tumblerd_log())
            time.sleep(0.05)

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, **kwargs)
        self.processes.append(process)
        return process

    def call(self, name, path, interface, method, arguments):
        return self.connection.call_sync(name, path, interface, method, arguments, None, 0, 10000,
                                         None).unpack()

    def tumblerd_log(self):
        with open(self.log) as f:
            return f.read()

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def thumbnail(self, uris, flavor):
        """Queues the files as Thunar does and waits for tumbler to finish them. Returns the
        URIs of its error signals with their texts."""
        GLib = self.GLib
        loop = GLib.MainLoop()
        signals = []

        def on_signal(connection, sender, path, interface, name, parameters):
            signals.append((name, parameters.unpack()))
            if name == "Finished":
                loop.quit()

        subscription = self.connection.signal_subscribe(
            None, THUMBNAILER1, None, THUMBNAILER1_PATH, None, 0, on_signal)
        handle = self.call(THUMBNAILER1, THUMBNAILER1_PATH, THUMBNAILER1, "Queue",
                           GLib.Variant("(asasssu)", (uris, [ICON_TYPE] * len(uris), flavor,
                                                      "default", 0)))[0]
        timed_out = []

        def give_up():
            timed_out.append(True)
            loop.quit()

        timer = GLib.timeout_add_seconds(60, give_up)
        loop.run()
        if not timed_out:
            GLib.source_remove(timer)
        self.connection.signal_unsubscribe(subscription)
        check(not timed_out, f"tumbler did not finish: {signals} " + self.tumblerd_log())
        return [(p[1], p[3]) for name, p in signals if name == "Error" and p[0] == handle]


def tumbler_case(installed, pixbuf_plugin):
    """Every kind of icon through the real tumblerd, as Thunar asks for thumbnails: enlarged
    by whole multiples to the normal and the large size; a broken icon gets an error and no
    thumbnail."""
    tumbler = Tumbler(installed, pixbuf_plugin)
    try:
        icons = {}
        for kind in KINDS:
            icon = os.path.join(installed.work, "icons", "a b " + os.path.basename(kind))
            shutil.copyfile(installed.icons[kind], icon)
            icons["file://" + urllib.parse.quote(icon)] = icon
        broken = os.path.join(installed.work, "icons", "broken.info")
        with open(broken, "wb") as f:
            f.write(BROKEN)
        broken_uri = "file://" + urllib.parse.quote(broken)
        cache = os.path.join(installed.env["XDG_CACHE_HOME"], "thumbnails")
        for flavor, size in TUMBLER_FLAVORS.items():
            errors = tumbler.thumbnail(list(icons) + [broken_uri], flavor)
            check(len(errors) == 1 and errors[0][0] == [broken_uri], f"{flavor}: errors {errors}")
            for uri, icon in icons.items():
                path = os.path.join(cache, flavor, hashlib.md5(uri.encode()).hexdigest() + ".png")
                check(os.path.exists(path), f"{flavor}: no thumbnail of {icon}: " +
                      tumbler.tumblerd_log())
                expect_same_pixels(read_png(path), installed.thumbnail_reference(icon, size),
                                   f"{os.path.basename(icon)}, {flavor}")
            path = os.path.join(cache, flavor, hashlib.md5(broken_uri.encode()).hexdigest() + ".png")
            check(not os.path.exists(path), f"{flavor}: a thumbnail of the broken icon")
    finally:
        tumbler.close()


def case_tumbler_entry(installed):
    """tumbler with its pixbuf plugin off: it runs the thumbnailer entry."""
    tumbler_case(installed, pixbuf_plugin=False)


def case_tumbler_pixbuf(installed):
    """tumbler as it comes: its pixbuf plugin draws through the GdkPixbuf loader."""
    tumbler_case(installed, pixbuf_plugin=True)


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--gdk-pixbuf-module-dir", default="")
    parser.add_argument("--qt6-reader", default="")
    parser.add_argument("--qt6-plugin-dir", default="")
    parser.add_argument("--qt5-reader", default="")
    parser.add_argument("--qt5-plugin-dir", default="")
    parser.add_argument("--qt6-mime", default="")
    parser.add_argument("--qt5-mime", default="")
    parser.add_argument("--corpus", default="")
    parser.add_argument("--system-python", default="/usr/bin/python3")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="bitloom-clients-")
    try:
        CASES[args.case](Installed(args, work))
    except Skip as skip:
        print("skipped:", skip)
        return SKIP
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
