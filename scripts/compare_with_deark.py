#!/usr/bin/env python3
"""Compares bitloom-convert's classic and NewIcon pictures with deark's, pixel for pixel.

deark is an independent reader of Amiga icons. This script runs it (not part of the project;
pass its path) and bitloom-convert over a folder of icons and reports, per icon and picture,
whether every pixel is the same. Compared are:
  - the classic (planar) pictures of OS 1.x icons (revision 0, two planes), drawn with
    --palette auto, which picks the OS 1.x colours for them;
  - the classic pictures of icons that also hold a NewIcon or colour image (--palette auto);
  - the NewIcon pictures (with --alpha: colour 0 of a transparent NewIcon has alpha 0, and its
    colour is not compared).
Pictures deark does not decode the way Workbench shows them are listed apart, with the reason:
one-plane pictures (deark draws them black and white), planes left out by PlanePick (deark
reads every plane the depth names), and NewIcons whose pixels go past their palette.

Usage: compare_with_deark.py DEARK BITLOOM_CONVERT ICON_FOLDER
Exit status 0 when every compared picture matches, 1 otherwise.
"""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Returns (width, height, rows of (r, g, b, a) tuples) of an 8-bit, non-interlaced PNG."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, palette, trns = 8, b'', None, None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and interlace == 0, (path, depth, interlace)
        elif kind == b'PLTE':
            palette = body
        elif kind == b'tRNS':
            trns = body
        elif kind == b'IDAT':
            idat += body
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        previous = line
        pixels = []
        for x in range(width):
            v = line[x * channels:(x + 1) * channels]
            if colour == 0:
                pixels.append((v[0], v[0], v[0], 255))
            elif colour == 2:
                pixels.append((v[0], v[1], v[2], 255))
            elif colour == 3:
                alpha = trns[v[0]] if trns and v[0] < len(trns) else 255
                pixels.append(tuple(palette[3 * v[0]:3 * v[0] + 3]) + (alpha,))
            elif colour == 4:
                pixels.append((v[0], v[0], v[0], v[1]))
            else:
                pixels.append(tuple(v))
        rows.append(pixels)
    return width, height, rows


def same_pictures(ours, theirs):
    """Number of differing pixels, or None when the sizes differ. Colour is not compared
    where both are fully transparent."""
    w1, h1, a = ours
    w2, h2, b = theirs
    if (w1, h1) != (w2, h2):
        return None
    wrong = 0
    for row_a, row_b in zip(a, b):
        for p, q in zip(row_a, row_b):
            if p[3] == 0 and q[3] == 0:
                continue
            if p != q:
                wrong += 1
    return wrong


def deark_pictures(deark, icon, folder):
    """deark's pictures of the icon: {('main', k) or ('newicon', k): path}."""
    os.makedirs(folder, exist_ok=True)
    out = subprocess.run([deark, '-d', '-od', folder, '-o', 'd', icon],
                         capture_output=True, text=True).stdout
    found, current = {}, None
    for line in out.splitlines():
        m = re.search(r'main icon #(\d+) at', line)
        if m:
            current = ('main', int(m.group(1)))
        m = re.search(r'decoding NewIcons\[(\d+)\]', line)
        if m:
            current = ('newicon', int(m.group(1)))
        m = re.match(r'Writing (.*\.png)$', line.strip())
        if m and current:
            found[current] = m.group(1)
            current = None
    return found


def ours(convert, icon, folder, arguments):
    subprocess.run([convert, '-q', '-o', folder] + arguments + [icon], capture_output=True)
    base = os.path.splitext(os.path.basename(icon))[0]
    return [os.path.join(folder, base + '.' + which + '.png') for which in ('unselected', 'selected')]


def main():
    deark, convert, corpus = sys.argv[1:4]
    icons = sorted(os.path.join(d, f) for d, _, files in os.walk(corpus)
                   for f in files if f.endswith('.info'))
    tally = {}
    failures = []
    for icon in icons:
        info = json.loads(subprocess.run([convert, '--info', icon], capture_output=True,
                                         text=True).stdout)
        if 'layers' not in info or 'images' not in info:
            continue
        layers = info['layers']
        newer = bool(layers['newicon'] or layers['colour'])
        os1 = info.get('revision') == 0 and info['images']['unselected'] and \
            info['images']['unselected']['depth'] == 2
        with tempfile.TemporaryDirectory() as folder:
            theirs = deark_pictures(deark, icon, os.path.join(folder, 'deark') + '/')
            jobs = []
            if os1 or newer:
                mine = ours(convert, icon, os.path.join(folder, 'classic'),
                            ['--layer', 'classic', '--palette', 'auto'])
                group = 'classic OS 1.x' if os1 else 'classic of icons with newer layers'
                for k, name in enumerate(('unselected', 'selected')):
                    image = info['images'][name]
                    if not image:
                        continue
                    skip = None
                    if image['depth'] == 1:
                        skip = 'one plane'
                    elif image['depth'] > 8:
                        skip = 'more than eight planes'
                    elif image['plane_pick'] != (1 << image['depth']) - 1 or image['plane_on_off']:
                        skip = 'PlanePick leaves planes out'
                    jobs.append((group, name, mine[k], theirs.get(('main', k)), skip))
            if layers['newicon']:
                mine = ours(convert, icon, os.path.join(folder, 'newicon'),
                            ['--layer', 'newicon', '--alpha'])
                for k, name in enumerate(('unselected', 'selected')):
                    if k < len(layers['newicon']):
                        jobs.append(('newicon', name, mine[k], theirs.get(('newicon', k)), None))
            for group, name, path, other, skip in jobs:
                key = group if not skip else group + ' (not compared: ' + skip + ')'
                counts = tally.setdefault(key, [0, 0])
                if skip:
                    counts[0] += 1
                    continue
                if not os.path.exists(path) or not other:
                    failures.append((icon, group, name, 'missing: ours' if not os.path.exists(path)
                                     else 'missing: deark'))
                    counts[1] += 1
                    continue
                wrong = same_pictures(read_png(path), read_png(other))
                if wrong == 0:
                    counts[0] += 1
                else:
                    counts[1] += 1
                    failures.append((icon, group, name,
                                     'size differs' if wrong is None else f'{wrong} pixels differ'))
    for key, (good, bad) in sorted(tally.items()):
        print(f'{key}: {good} equal, {bad} different')
    for failure in failures:
        print('DIFFERENT', *failure, sep='  ')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
