#!/usr/bin/env python3
# Draws Kestrune's icon (a maze board with the robot on it) and writes the
# Windows icon file and the desktop-theme PNGs beside this script.
#
# Standard library only: shapes are signed-distance functions, edges are
# antialiased by supersampling, and PNG, BMP and ICO are written by hand.
# The output is deterministic, so rerunning the script leaves git clean.

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# --- colours (sRGB) ---------------------------------------------------------

COLOURS = dict(
    board_top=(0x2B, 0x34, 0x46),
    board_bottom=(0x19, 0x1F, 0x2A),
    board=(0x22, 0x29, 0x37),
    grid=(0x3F, 0x4B, 0x60),
    wall=(0xE4, 0xE9, 0xF1),
    goal=(0xF6, 0xC2, 0x2A),
    goal_edge=(0xC4, 0x8C, 0x0E),
    start=(0x2E, 0x8C, 0x45),
    start_edge=(0x1E, 0x63, 0x30),
    robot=(0x52, 0xDA, 0x66),
    robot_light=(0xB8, 0xF5, 0xB8),
    robot_rim=(0x17, 0x5E, 0x2A),
    heading=(0xF4, 0xFA, 0xF2),
    shadow=(0x00, 0x00, 0x00),
)

# The classic 16-colour display palette, which 4-bit icons are drawn against.
PALETTE_16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, GREEN, GRAY, LIME, YELLOW, WHITE = (PALETTE_16[i] for i in (0, 2, 8, 10, 11, 15))

# The same picture in palette colours: quantising the full-colour picture to
# 16 colours would merge the robot into its start tile, and shading would
# turn into stray pixels, so the 4-bit images are drawn flat in these.
COLOURS_16 = dict(
    board_top=BLACK, board_bottom=BLACK, board=BLACK, grid=GRAY, wall=WHITE,
    goal=YELLOW, goal_edge=YELLOW, start=GREEN, start_edge=GREEN,
    robot=LIME, robot_light=LIME, robot_rim=GREEN, heading=WHITE, shadow=None,
)

# --- signed-distance shapes, in pixel units (negative inside) ---------------


class RoundRect:
    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.cx, self.cy = (x0 + x1) / 2, (y0 + y1) / 2
        self.hx, self.hy = (x1 - x0) / 2, (y1 - y0) / 2
        self.r = min(radius, self.hx, self.hy)
        self.bbox = (x0, y0, x1, y1)

    def sdf(self, x, y):
        qx = abs(x - self.cx) - self.hx + self.r
        qy = abs(y - self.cy) - self.hy + self.r
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - self.r


class Ring:
    """The band between two nested shapes."""

    def __init__(self, outer, inner):
        self.outer, self.inner = outer, inner
        self.bbox = outer.bbox

    def sdf(self, x, y):
        return max(self.outer.sdf(x, y), -self.inner.sdf(x, y))


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.bbox = (cx - r, cy - r, cx + r, cy + r)

    def sdf(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return math.sqrt(dx * dx + dy * dy) - self.r


class Polygon:
    def __init__(self, points):
        self.pts = points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.bbox = (min(xs), min(ys), max(xs), max(ys))

    def sdf(self, x, y):
        pts = self.pts
        vx, vy = pts[0]
        best = (x - vx) ** 2 + (y - vy) ** 2
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            ix, iy = pts[i]
            jx, jy = pts[j]
            ex, ey = jx - ix, jy - iy
            wx, wy = x - ix, y - iy
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * t, wy - ey * t
            best = min(best, bx * bx + by * by)
            if (iy > y) != (jy > y) and x < ix + (y - iy) * ex / ey:
                inside = not inside
            j = i
        d = math.sqrt(best)
        return -d if inside else d


# --- canvas ------------------------------------------------------------------

SUPERSAMPLE = 8
# A pixel whose centre lies farther than this from an edge is wholly in or out.
EDGE_BAND = 0.75


class Canvas:
    """Premultiplied RGBA floats, composited with the 'over' operator."""

    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def _pixels(self, bbox, pad):
        x0, y0, x1, y1 = bbox
        s = self.size
        for py in range(max(0, math.floor(y0 - pad)), min(s, math.ceil(y1 + pad))):
            for px in range(max(0, math.floor(x0 - pad)), min(s, math.ceil(x1 + pad))):
                yield px, py

    def fill(self, shape, colour, alpha=1.0):
        """Fills a shape; colour is an RGB tuple or a function of (x, y)."""
        n = SUPERSAMPLE
        offsets = [(k + 0.5) / n for k in range(n)]
        for px, py in self._pixels(shape.bbox, 1):
            d = shape.sdf(px + 0.5, py + 0.5)
            if d >= EDGE_BAND:
                continue
            if d <= -EDGE_BAND:
                cover = 1.0
            else:
                hits = sum(1 for oy in offsets for ox in offsets
                           if shape.sdf(px + ox, py + oy) < 0)
                cover = hits / (n * n)
            if cover > 0:
                self._over(px, py, colour, alpha * cover)

    def fill_soft(self, shape, colour, alpha, blur):
        """Fills a shape whose edge fades over 2 * blur pixels (a shadow)."""
        for px, py in self._pixels(shape.bbox, blur + 1):
            d = shape.sdf(px + 0.5, py + 0.5)
            t = max(0.0, min(1.0, 0.5 - d / (2 * blur)))
            cover = t * t * (3 - 2 * t)
            if cover > 0:
                self._over(px, py, colour, alpha * cover)

    def _over(self, px, py, colour, a):
        rgb = colour(px + 0.5, py + 0.5) if callable(colour) else colour
        p = self.px[py * self.size + px]
        keep = 1.0 - a
        for c in range(3):
            p[c] = rgb[c] / 255.0 * a + p[c] * keep
        p[3] = a + p[3] * keep

    def rgba(self):
        """Rows top to bottom of straight-alpha (r, g, b, a) byte tuples."""
        def byte(v):
            return max(0, min(255, int(v * 255.0 + 0.5)))

        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                r, g, b, a = self.px[y * self.size + x]
                if a <= 0.0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append((byte(r / a), byte(g / a), byte(b / a), byte(a)))
            rows.append(row)
        return rows


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(c0[k] + (c1[k] - c0[k]) * t for k in range(3))


# --- the picture ---------------------------------------------------------------

# Boards of each level of detail, by cells per side N. Cells are (column, row)
# with row 0 at the top; walls run along grid lines: ('v', line x, from line y,
# to line y) or ('h', line y, from line x, to line x); lines 0 and N are the
# frame. The robot's path from the start and its heading (dx, dy) are drawn
# only on the larger boards.
SCENES = {
    3: dict(start=(0, 2), goal=(2, 0), robot=(1, 1), walls=[]),
    4: dict(start=(0, 3), goal=(3, 0), robot=(1, 2),
            walls=[('h', 1, 0, 2), ('v', 2, 2, 4)]),
    6: dict(start=(0, 5), goal=(4, 1), robot=(2, 3), heading=(0, -1),
            path=[(0, 5), (0, 4), (0, 3), (1, 3), (2, 3)],
            walls=[('v', 1, 4, 6), ('h', 4, 1, 4), ('v', 2, 0, 2),
                   ('h', 1, 3, 5), ('v', 5, 1, 3), ('v', 4, 3, 5)]),
    8: dict(start=(0, 7), goal=(6, 1), robot=(2, 4), heading=(0, -1),
            path=[(0, 7), (0, 6), (0, 5), (1, 5), (2, 5), (2, 4)],
            walls=[('v', 1, 6, 8), ('h', 6, 1, 4), ('v', 3, 4, 6),
                   ('h', 4, 3, 6), ('v', 1, 1, 5), ('h', 2, 1, 4),
                   ('v', 5, 4, 6), ('v', 7, 1, 4), ('h', 1, 4, 7),
                   ('h', 7, 2, 6), ('v', 6, 5, 8)]),
}

# Per size: margin m, frame width f, cells N, grid line width w, cell width a,
# wall width, board corner radius. Small sizes are chosen so that every edge
# falls on a pixel boundary: 2m + 2f + N*a + (N-1)*w == size.
LAYOUTS = {
    16: dict(m=0, f=1, n=3, w=1, a=4, wall=1, radius=2.5),
    24: dict(m=1, f=1, n=3, w=1, a=6, wall=1, radius=3),
    32: dict(m=1, f=2, n=4, w=2, a=5, wall=2, radius=4),
    48: dict(m=2, f=2, n=6, w=2, a=5, wall=2, radius=5),
    64: dict(m=3, f=3, n=6, w=2, a=7, wall=2, radius=7),
    128: dict(m=5, f=4, n=8, w=2, a=12, wall=4, radius=11),
    256: dict(m=8, f=6, n=8, w=4, a=25, wall=8, radius=20),
}


def draw(size, c=COLOURS):
    """Rows of straight RGBA pixels of the picture at one size, in colours c."""
    lay = LAYOUTS[size]
    m, f, n, w, a = lay['m'], lay['f'], lay['n'], lay['w'], lay['a']
    assert 2 * m + 2 * f + n * a + (n - 1) * w == size, size
    scene = SCENES[n]
    pitch = a + w
    inner0 = m + f
    detailed = size >= 48
    shaded = detailed and c['shadow'] is not None
    canvas = Canvas(size)

    def cell_box(col, row, inset=0.0):
        x = inner0 + col * pitch
        y = inner0 + row * pitch
        return (x + inset, y + inset, x + a - inset, y + a - inset)

    def line_centre(k):
        return inner0 + k * pitch - w / 2

    board = RoundRect(m, m, size - m, size - m, lay['radius'])
    if shaded:
        drop = size * 0.012
        canvas.fill_soft(RoundRect(m, m + drop, size - m, size - m + drop,
                                   lay['radius']), c['shadow'], 0.45, size * 0.012)
        span = size - 2 * m

        def board_colour(_x, y):
            return mix(c['board_top'], c['board_bottom'], (y - m) / span)
        canvas.fill(board, board_colour)
    else:
        canvas.fill(board, c['board'])

    for k in range(1, n):
        x = inner0 + k * pitch - w
        canvas.fill(RoundRect(x, inner0, x + w, size - inner0), c['grid'])
        canvas.fill(RoundRect(inner0, x, size - inner0, x + w), c['grid'])

    # Start and goal tiles, under the walls so walls stay continuous.
    for cell, face, edge in ((scene['start'], c['start'], c['start_edge']),
                             (scene['goal'], c['goal'], c['goal_edge'])):
        if size >= 128:
            inset = a * 0.06
            canvas.fill(RoundRect(*cell_box(*cell, inset), a * 0.14), edge)
            canvas.fill(RoundRect(*cell_box(*cell, inset + a * 0.07), a * 0.09), face)
        else:
            canvas.fill(RoundRect(*cell_box(*cell)), face)

    # Small boards keep square inner frame corners, so that corner tiles
    # meet the frame without a notch of board colour.
    inner_radius = max(0.0, lay['radius'] - f) if size >= 128 else 0.0
    canvas.fill(Ring(board, RoundRect(inner0, inner0, size - inner0, size - inner0,
                                      inner_radius)), c['wall'])
    half = lay['wall'] / 2
    cap = half if size >= 128 else 0.0
    for kind, line, lo, hi in scene['walls']:
        across, p0, p1 = line_centre(line), line_centre(lo), line_centre(hi)
        if kind == 'v':
            box = (across - half, p0 - half, across + half, p1 + half)
        else:
            box = (p0 - half, across - half, p1 + half, across + half)
        canvas.fill(RoundRect(*box, cap), c['wall'])

    def centre(cell):
        x0, y0, x1, y1 = cell_box(*cell)
        return (x0 + x1) / 2, (y0 + y1) / 2

    # The trail of cells the robot has already walked.
    if size >= 64:
        for cell in scene['path'][1:-1]:
            cx, cy = centre(cell)
            canvas.fill(Circle(cx, cy, pitch * 0.11), c['robot'], 0.6)

    cx, cy = centre(scene['robot'])
    if size <= 24:
        radius = pitch * 0.55
    elif size <= 48:
        radius = pitch * 0.45
    else:
        radius = pitch * 0.42
    if not detailed:
        canvas.fill(Circle(cx, cy, radius), c['robot'])
        return canvas.rgba()
    if shaded:
        canvas.fill_soft(Circle(cx, cy + radius * 0.12, radius), c['shadow'], 0.5,
                         radius * 0.12)
    rim = max(1.0, radius * 0.12)
    canvas.fill(Circle(cx, cy, radius), c['robot_rim'])
    lx, ly, reach = cx - radius * 0.35, cy - radius * 0.4, radius * 1.4

    def robot_colour(x, y):
        return mix(c['robot_light'], c['robot'],
                   math.sqrt((x - lx) ** 2 + (y - ly) ** 2) / reach)
    canvas.fill(Circle(cx, cy, radius - rim), robot_colour)
    # A wedge pointing where the robot is heading.
    hx, hy = scene['heading']
    tip = (cx + hx * radius * 0.62, cy + hy * radius * 0.62)
    back = radius * 0.12
    side = radius * 0.42
    canvas.fill(Polygon([tip,
                         (cx - hx * back - hy * side, cy - hy * back + hx * side),
                         (cx - hx * back + hy * side, cy - hy * back - hx * side)]),
                c['heading'])
    return canvas.rgba()


# --- colour quantisation -----------------------------------------------------

# Pixels at least this opaque are drawn by palettised images; the rest are masked.
MASK_THRESHOLD = 128


def nearest_index(palette, rgb, cache):
    if rgb not in cache:
        cache[rgb] = min(range(len(palette)),
                         key=lambda i: sum((palette[i][k] - rgb[k]) ** 2 for k in range(3)))
    return cache[rgb]


def median_cut(colours, count):
    """Up to count colours standing for a list of distinct (r, g, b)."""
    boxes = [sorted(colours)]
    while len(boxes) < count:
        def spread(box):
            return max(max(c[k] for c in box) - min(c[k] for c in box) for k in range(3))
        splittable = [i for i, box in enumerate(boxes) if spread(box) > 0]
        if not splittable:
            break
        i = max(splittable, key=lambda j: (spread(boxes[j]) * len(boxes[j]), -j))
        box = boxes.pop(i)
        axis = max(range(3), key=lambda k: (max(c[k] for c in box) - min(c[k] for c in box), -k))
        box.sort(key=lambda c: (c[axis], c))
        half = len(box) // 2
        boxes[i:i] = [box[:half], box[half:]]
    return [tuple(int(sum(c[k] for c in box) / len(box) + 0.5) for k in range(3))
            for box in boxes]


def quantise(rows, bits):
    """Palette (list of RGB) and rows of indices; masked pixels take index 0."""
    opaque = [p[:3] for row in rows for p in row if p[3] >= MASK_THRESHOLD]
    if bits == 4:
        palette = list(PALETTE_16)
    else:
        # Entry 0 stays black for the masked pixels; the picture's own colours
        # fill the rest while they fit.
        distinct = sorted(set(opaque))
        palette = [(0, 0, 0)] + (distinct if len(distinct) <= 255
                                 else median_cut(distinct, 255))
        palette += [(0, 0, 0)] * (256 - len(palette))
    cache = {}
    indices = [[nearest_index(palette, p[:3], cache) if p[3] >= MASK_THRESHOLD else 0
                for p in row] for row in rows]
    return palette, indices


# --- file formats ------------------------------------------------------------


def png_bytes(rows):
    size = len(rows)

    def chunk(tag, data):
        return (struct.pack('>I', len(data)) + tag + data
                + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF))

    def paeth(a, b, c):
        p = a + b - c
        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
        if pa <= pb and pa <= pc:
            return a
        return b if pb <= pc else c

    raw = bytearray()
    prior = bytes(size * 4)
    for row in rows:
        line = bytes(v for p in row for v in p)
        candidates = []
        for kind in range(5):
            out = bytearray([kind])
            for i, v in enumerate(line):
                left = line[i - 4] if i >= 4 else 0
                up = prior[i]
                corner = prior[i - 4] if i >= 4 else 0
                predict = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
                out.append((v - predict) & 0xFF)
            cost = sum(b if b < 128 else 256 - b for b in out[1:])
            candidates.append((cost, kind, out))
        raw += min(candidates)[2]
        prior = line
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def padded(row_bytes):
    return row_bytes + bytes(-len(row_bytes) % 4)


def and_mask(rows):
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray((len(row) + 7) // 8)
        for x, p in enumerate(row):
            if p[3] < MASK_THRESHOLD:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += padded(bytes(bits))
    return bytes(out)


def dib_bytes(rows, bits):
    """An icon image: BITMAPINFOHEADER, palette, colour rows, mask rows."""
    size = len(rows)
    palette = b''
    colour = bytearray()
    if bits == 32:
        for row in reversed(rows):
            colour += bytes(v for r, g, b, a in row for v in (b, g, r, a))
    else:
        entries, indices = quantise(rows, bits)
        palette = b''.join(bytes((b, g, r, 0)) for r, g, b in entries)
        for row in reversed(indices):
            if bits == 4:
                packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
            else:
                packed = bytes(row)
            colour += padded(packed)
    mask = and_mask(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + palette + bytes(colour) + mask


# The icon file's images, in the order they are stored.
ICO_IMAGES = [(48, 4), (32, 4), (24, 4), (16, 4),
              (48, 8), (32, 8), (24, 8), (16, 8),
              (256, 32), (48, 32), (32, 32), (24, 32), (16, 32)]
THEME_SIZES = [16, 24, 32, 48, 64, 128, 256]


def ico_bytes(images):
    """images: (size, bits, data) in file order."""
    offset = 6 + 16 * len(images)
    directory = struct.pack('<HHH', 0, 1, len(images))
    body = b''
    for size, bits, data in images:
        directory += struct.pack('<BBBBHHII', size % 256, size % 256,
                                 16 if bits == 4 else 0, 0, 1, bits,
                                 len(data), offset + len(body))
        body += data
    return directory + body


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(data)


def main():
    pictures = {size: draw(size) for size in THEME_SIZES}
    images = []
    for size, bits in ICO_IMAGES:
        if size >= 256:
            # Stored as PNG, which is what icon readers expect at this size.
            data = png_bytes(pictures[size])
        elif bits == 4:
            data = dib_bytes(draw(size, COLOURS_16), bits)
        else:
            data = dib_bytes(pictures[size], bits)
        images.append((size, bits, data))
    write(os.path.join(HERE, 'kestrune.ico'), ico_bytes(images))
    for size in THEME_SIZES:
        write(os.path.join(HERE, 'icons', 'hicolor', f'{size}x{size}', 'apps', 'kestrune.png'),
              png_bytes(pictures[size]))


if __name__ == '__main__':
    main()
