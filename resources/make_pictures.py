#!/usr/bin/env python3
"""Draws the built-in pictures into resources/pictures/.

Six backgrounds (one GIF, five baseline JPEGs) and eight button pictures (RGBA PNGs with only
IHDR, IDAT and IEND). Every file must have an exact byte length, so the script tunes the
encoder and then pads inside the format in a way every decoder accepts: a comment segment in
a JPEG, a comment extension in the GIF, and stored deflate blocks in a PNG.

Deterministic: the same Pillow and zlib give the same files. Run: python3 resources/make_pictures.py
"""

import math
import os
import random
import struct
import sys
import zlib

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter
except ImportError:  # a private Python without Debian's packages: fall back to the system's
    sys.path.append("/usr/lib/python3/dist-packages")
    from PIL import Image, ImageChops, ImageDraw, ImageFilter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")

BACKGROUNDS = {  # number: (format, width, height, length)
    1: ("GIF", 300, 300, 22745),
    2: ("JPEG", 400, 400, 12483),
    3: ("JPEG", 500, 500, 6681),
    4: ("JPEG", 590, 590, 7840),
    5: ("JPEG", 500, 481, 33630),
    6: ("JPEG", 560, 497, 90425),
}
BUTTON_LENGTHS = {1: 8731, 2: 16975, 3: 10367, 4: 14950, 5: 10300, 6: 9976, 7: 19139, 8: 17174}
BUTTON_SIZE = 135
SUPER = 4  # icons are drawn at four times their size and reduced, for clean antialiased edges


# ---------------------------------------------------------------- drawing helpers

def lerp(a, b, t):
    return a + (b - a) * t


def colour_ramp(stops):
    """256 colours along stops [(position 0..1, (r, g, b)), ...]."""
    ramp = []
    for i in range(256):
        t = i / 255
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if t <= p1 or (p1, c1) == stops[-1]:
                u = 0 if p1 == p0 else min(max((t - p0) / (p1 - p0), 0), 1)
                u = u * u * (3 - 2 * u)  # smoothstep: no visible kinks between stops
                ramp.append(tuple(int(round(lerp(c0[k], c1[k], u))) for k in range(3)))
                break
    return ramp


def colourise(mask, stops):
    """An L image mapped through a colour ramp to RGB."""
    ramp = colour_ramp(stops)
    return Image.merge("RGB", [mask.point([c[k] for c in ramp]) for k in range(3)])


def vertical(w, h, top=0.0, bottom=1.0):
    """L gradient from top to bottom, 0..255 over the band [top, bottom] of the height."""
    g = Image.linear_gradient("L").resize((w, h), Image.BICUBIC)
    return g.point(lambda v: int(min(max((v / 255 - top) / (bottom - top), 0), 1) * 255))


def radial(w, h, cx, cy, radius):
    """L distance field: 0 at (cx, cy), 255 at radius and beyond."""
    step = 4  # computed coarse and enlarged: the field is smooth anyway
    sw, sh = w // step + 2, h // step + 2
    values = bytearray(sw * sh)
    for y in range(sh):
        for x in range(sw):
            d = math.hypot(x * step - cx, y * step - cy) / radius
            values[y * sw + x] = min(255, int(d * 255))
    field = Image.frombytes("L", (sw, sh), bytes(values))
    return field.resize((sw * step, sh * step), Image.BICUBIC).crop((0, 0, w, h))


def soft_mask(w, h, draw_fn, blur, opacity=1.0):
    m = Image.new("L", (w, h), 0)
    draw_fn(ImageDraw.Draw(m))
    if blur:
        m = m.filter(ImageFilter.GaussianBlur(blur))
    if opacity != 1.0:
        m = m.point(lambda v: int(v * opacity))
    return m


def tint(base, colour, mask):
    """base with colour laid over it through mask."""
    return Image.composite(Image.new("RGB", base.size, colour), base, mask)


def screen(base, colour, mask):
    """Adds light: screen blend of colour through mask."""
    layer = Image.composite(Image.new("RGB", base.size, colour), Image.new("RGB", base.size, 0), mask)
    return ImageChops.screen(base, layer)


def hill_points(w, h, base, waves, rnd):
    pts = [(0, h)]
    phases = [rnd.uniform(0, math.tau) for _ in waves]
    for x in range(0, w + 4, 4):
        y = base
        for (amp, period), ph in zip(waves, phases):
            y += amp * math.sin(x / period * math.tau + ph)
        pts.append((x, y))
    pts.append((w, h))
    return pts


def hills(img, base, waves, stops, rnd, blur=1.0, top=None):
    w, h = img.size
    pts = hill_points(w, h, base, waves, rnd)
    mask = soft_mask(w, h, lambda d: d.polygon(pts, fill=255), blur)
    lo = min(p[1] for p in pts[1:-1]) if top is None else top
    fill = colourise(vertical(w, h, lo / h, 1.0), stops)
    return Image.composite(fill, img, mask)


def grain(img, amount, seed):
    """Faint film grain so large smooth areas do not band."""
    rnd = random.Random(seed)
    w, h = img.size
    noise = Image.frombytes("L", (w, h), bytes(rnd.randrange(256) for _ in range(w * h)))
    noise = noise.filter(ImageFilter.GaussianBlur(0.6))
    layer = Image.merge("RGB", [noise] * 3)
    return Image.blend(img, ImageChops.overlay(img, layer), amount)


# ---------------------------------------------------------------- the backgrounds

def glow(w, h, cx, cy, radius, strength):
    """A round light whose strength falls off softly to nothing at radius."""
    return radial(w, h, cx, cy, radius).point(lambda v: int(((255 - v) / 255) ** 2 * 255 * strength))



def background_1(w, h):
    """Dusk over soft hills, a low sun."""
    rnd = random.Random(11)
    img = colourise(vertical(w, h), [(0, (58, 64, 128)), (0.45, (196, 120, 140)), (0.7, (246, 186, 140)),
                                     (1, (250, 214, 160))])
    sun = glow(w, h, w * 0.66, h * 0.62, 120, 0.85)
    img = screen(img, (255, 226, 170), sun)
    img = hills(img, h * 0.68, [(10, 260), (5, 90)], [(0, (150, 96, 130)), (1, (96, 66, 110))], rnd)
    img = hills(img, h * 0.8, [(12, 300), (4, 70)], [(0, (92, 60, 104)), (1, (52, 38, 80))], rnd)
    img = hills(img, h * 0.9, [(8, 220), (3, 60)], [(0, (44, 32, 70)), (1, (28, 22, 50))], rnd)
    return img


def background_2(w, h):
    """Pale morning sky with drifting clouds."""
    rnd = random.Random(22)
    img = colourise(vertical(w, h), [(0, (92, 150, 212)), (0.6, (168, 200, 230)), (1, (246, 214, 196))])
    for _ in range(9):
        cx, cy = rnd.uniform(0, w), rnd.uniform(h * 0.1, h * 0.75)
        rw, rh = rnd.uniform(50, 120), rnd.uniform(14, 30)
        m = soft_mask(w, h, lambda d: [d.ellipse((cx + dx - rw, cy + dy - rh, cx + dx + rw, cy + dy + rh), fill=255)
                                       for dx, dy in ((0, 0), (-rw * 0.5, rh * 0.4), (rw * 0.45, rh * 0.3))],
                      18, 0.55)
        img = tint(img, (255, 250, 246), m)
    return img


def background_3(w, h):
    """Deep teal glow with a few large soft lights."""
    rnd = random.Random(33)
    img = colourise(radial(w, h, w * 0.35, h * 0.3, w * 0.95),
                    [(0, (54, 150, 158)), (0.5, (30, 86, 112)), (1, (18, 36, 70))])
    for _ in range(6):
        cx, cy, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(30, 80)
        m = soft_mask(w, h, lambda d: d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=255), r * 0.5, 0.22)
        img = screen(img, (150, 230, 220), m)
    return img


def background_4(w, h):
    """Lavender dawn crossed by slow ribbons of light."""
    rnd = random.Random(44)
    img = colourise(vertical(w, h), [(0, (120, 106, 170)), (0.55, (178, 150, 196)), (1, (236, 190, 200))])
    for k in range(4):
        base, amp, period = h * (0.3 + 0.14 * k), rnd.uniform(20, 40), rnd.uniform(400, 700)
        ph = rnd.uniform(0, math.tau)
        pts = [(x, base + amp * math.sin(x / period * math.tau + ph)) for x in range(-10, w + 20, 10)]
        m = soft_mask(w, h, lambda d: d.line(pts, fill=255, width=28), 16, 0.28)
        img = screen(img, (255, 236, 246), m)
    return img


def background_5(w, h):
    """Sunset over the sea, a headland and far islands."""
    rnd = random.Random(55)
    horizon = int(h * 0.62)
    img = colourise(vertical(w, h, 0, 0.62), [(0, (38, 52, 106)), (0.45, (150, 92, 132)), (0.75, (236, 136, 104)),
                                              (1, (252, 204, 132))])
    img = screen(img, (255, 214, 150), glow(w, h, w * 0.58, horizon, 200, 0.8))
    sun = soft_mask(w, h, lambda d: d.ellipse((w * 0.58 - 34, horizon - 30, w * 0.58 + 34, horizon + 38), fill=255), 3)
    img = screen(img, (255, 236, 190), sun)
    sea = colourise(vertical(w, h, 0.62, 1.0), [(0, (222, 150, 118)), (0.25, (150, 96, 118)), (1, (34, 36, 76))])
    img.paste(sea.crop((0, horizon, w, h)), (0, horizon))
    img = screen(img, (255, 200, 150), glow(w, h, w * 0.58, horizon, 120, 0.35))
    for _ in range(150):  # glints on the water under the sun
        y = horizon + 2 + (h - horizon) * rnd.random() ** 1.3
        depth = (y - horizon) / (h - horizon)
        x = w * 0.58 + rnd.gauss(0, 18 + depth * 70)
        lw = rnd.uniform(4, 14) * (1 + depth * 2)
        m = soft_mask(w, h, lambda d: d.line((x - lw, y, x + lw, y), fill=255, width=2 + int(depth * 2)), 0.8,
                      0.7 * (1 - depth * 0.6))
        img = screen(img, (255, 214, 170), m)
    isles = hill_points(w, h, horizon + 3, [(4, 90), (2, 30)], rnd)
    isles = [(x, min(y, horizon + 1) if w * 0.62 < x < w * 0.95 else horizon + 1) for x, y in isles[1:-1]]
    m = soft_mask(w, h, lambda d: d.polygon([(0, horizon + 1)] + isles + [(w, horizon + 1)], fill=255), 0.8)
    img = tint(img, (130, 84, 116), m)
    cape = [(0, h * 0.38)] + [(x, h * 0.38 + (horizon - h * 0.38) * (x / (w * 0.34)) ** 1.6 + 5 * math.sin(x / 13))
                              for x in range(0, int(w * 0.34), 3)] + [(w * 0.34, horizon + 8), (0, horizon + 14)]
    img = Image.composite(colourise(vertical(w, h, 0.38, 0.64), [(0, (74, 46, 82)), (1, (44, 32, 62))]), img,
                          soft_mask(w, h, lambda d: d.polygon(cape, fill=255), 1.0))
    return grain(img, 0.05, 5)


def background_6(w, h):
    """Night with a green and violet aurora over dark mountains and a still lake."""
    rnd = random.Random(66)
    img = colourise(vertical(w, h, 0, 0.7), [(0, (8, 14, 36)), (0.6, (18, 40, 72)), (1, (30, 64, 92))])
    for _ in range(420):  # stars, a few bright
        x, y = rnd.uniform(0, w), rnd.uniform(0, h * 0.62)
        v = rnd.choice((90, 120, 150, 200, 255)) if rnd.random() < 0.25 else rnd.randint(40, 110)
        r = 1.4 if v > 180 else 0.7
        m = soft_mask(w, h, lambda d: d.ellipse((x - r, y - r, x + r, y + r), fill=v), 0.4)
        img = screen(img, (230, 236, 255), m)
    for colour, base, amp in (((80, 230, 150), 0.34, 40), ((60, 200, 190), 0.22, 30), ((170, 100, 230), 0.12, 25)):
        ph, period = rnd.uniform(0, math.tau), rnd.uniform(300, 520)
        curve = [(x, h * base + amp * math.sin(x / period * math.tau + ph)) for x in range(-20, w + 30, 10)]
        band = soft_mask(w, h, lambda d: d.line(curve, fill=255, width=26), 14, 0.45)
        img = screen(img, colour, band)
        for j in range(90):  # a curtain of rays hanging from the band
            x = rnd.uniform(-20, w + 20)
            y = h * base + amp * math.sin(x / period * math.tau + ph)
            length = rnd.uniform(40, 100)
            m = soft_mask(w, h, lambda d: d.line((x, y - length, x + 3, y + 10), fill=255, width=rnd.randint(3, 9)),
                          4, rnd.uniform(0.12, 0.3))
            img = screen(img, colour, m)
    img = hills(img, h * 0.6, [(10, 140), (22, 330), (5, 37)], [(0, (36, 44, 70)), (1, (20, 24, 44))], rnd, blur=0.6)
    img = hills(img, h * 0.67, [(14, 120), (6, 45), (3, 17)], [(0, (18, 20, 36)), (1, (10, 12, 24))], rnd, blur=0.6)
    lake = int(h * 0.74)
    sky = img.crop((0, lake - (h - lake), w, lake)).transpose(Image.FLIP_TOP_BOTTOM)
    sky = Image.blend(sky, Image.new("RGB", sky.size, (8, 16, 34)), 0.4).filter(ImageFilter.GaussianBlur(1.2))
    for _ in range(160):  # ripples
        y = rnd.uniform(0, sky.size[1])
        x, lw = rnd.uniform(0, w), rnd.uniform(10, 60)
        ImageDraw.Draw(sky).line((x - lw, y, x + lw, y), fill=(24, 40, 62), width=1)
    img.paste(sky, (0, lake))
    return grain(img, 0.12, 6)


# ---------------------------------------------------------------- encoders with an exact length

def jpeg_with_length(img, length):
    """A baseline JPEG of exactly length bytes: the best quality that fits, padded with COM."""
    import io
    best = None
    for subsampling in (0, 1, 2):
        for quality in range(100, 4, -1):
            buf = io.BytesIO()
            img.save(buf, "JPEG", quality=quality, subsampling=subsampling, optimize=True, progressive=False)
            data = buf.getvalue()
            if len(data) == length or len(data) + 4 <= length:
                if best is None or len(data) > len(best):
                    best = data
                break
    if best is None:
        raise SystemExit("no JPEG quality fits %d bytes" % length)
    pad = length - len(best)
    segments = b""
    while pad:
        chunk = min(pad, 65537)
        if pad - chunk in (1, 2, 3):  # the last segment needs at least 4 bytes
            chunk -= 4
        segments += b"\xff\xfe" + struct.pack(">H", chunk - 2) + b" " * (chunk - 4)
        pad -= chunk
    return best[:2] + segments + best[2:]  # right after SOI: before the frame, where COM is always legal


def gif_comment(n):
    """A GIF89a comment extension of exactly n (>= 4) bytes."""
    body = n - 3  # introducer, label and terminator
    blocks = -(-body // 256)
    data = body - blocks
    out = b"\x21\xfe"
    while data:
        size = min(255, data - (blocks - 1))
        out += bytes([size]) + b" " * size
        data -= size
        blocks -= 1
    return out + b"\x00"


def gif_with_length(img, length):
    """A one-frame GIF89a of exactly length bytes: the most colours that fit, padded with a comment."""
    import io
    best = None
    for dither in (Image.FLOYDSTEINBERG, Image.NONE):
        for colours in (256, 192, 128, 96, 64, 48, 32):
            q = img.quantize(colours, method=Image.MEDIANCUT, dither=dither)
            buf = io.BytesIO()
            q.save(buf, "GIF", optimize=False)
            data = buf.getvalue()
            if len(data) + 4 <= length:
                best = data
                break
        if best:
            break
    if best is None:
        raise SystemExit("no GIF fits %d bytes" % length)
    assert best[-1:] == b";"
    return b"GIF89a" + best[6:-1] + gif_comment(length - len(best)) + b";"


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def filtered_rows(img):
    """PNG scanlines, each with the filter (None, Sub, Up, Average, Paeth) that sums smallest."""
    w, h = img.size
    raw = img.tobytes()
    stride = w * 4
    prev = bytes(stride)
    out = bytearray()
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        cands = []
        left = bytes(4) + row[:-4]
        upleft = bytes(4) + prev[:-4]
        cands.append((0, row))
        cands.append((1, bytes((a - b) & 255 for a, b in zip(row, left))))
        cands.append((2, bytes((a - b) & 255 for a, b in zip(row, prev))))
        cands.append((3, bytes((a - ((b + c) >> 1)) & 255 for a, b, c in zip(row, left, prev))))
        paeth = bytearray(stride)
        for i in range(stride):
            a, b, c = left[i], prev[i], upleft[i]
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            paeth[i] = (row[i] - pred) & 255
        cands.append((4, bytes(paeth)))
        kind, data = min(cands, key=lambda c: sum(v if v < 128 else 256 - v for v in c[1]))
        out.append(kind)
        out += data
        prev = row
    return bytes(out)


def zlib_split(data, split):
    """zlib stream: data[:split] deflated and flushed to a byte boundary, the rest in stored blocks."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    body = c.compress(data[:split]) + c.flush(zlib.Z_SYNC_FLUSH)
    rest = data[split:]
    while True:
        part, rest = rest[:65535], rest[65535:]
        body += bytes([0 if rest else 1]) + struct.pack("<HH", len(part), len(part) ^ 0xFFFF) + part
        if not rest:
            break
    return b"\x78\xda" + body + struct.pack(">I", zlib.adler32(data) & 0xFFFFFFFF)


def png_with_length(img, length):
    """An RGBA PNG with only IHDR, IDAT and IEND, exactly length bytes long."""
    w, h = img.size
    data = filtered_rows(img)
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    tail = png_chunk(b"IEND", b"")
    want = length - len(head) - len(tail) - 12
    size = lambda s: len(zlib_split(data, s))
    if size(len(data)) > want:
        raise SystemExit("the picture does not compress to %d bytes" % length)
    # The length falls (about) steadily as the split moves right: bisect, then walk near it.
    lo, hi = 0, len(data)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if size(mid) > want:
            lo = mid
        else:
            hi = mid
    for s in range(max(0, lo - 400), min(len(data), hi + 400) + 1):
        z = zlib_split(data, s)
        if len(z) == want:
            return head + png_chunk(b"IDAT", z) + tail
    raise SystemExit("no split gives %d bytes" % length)


# ---------------------------------------------------------------- the button pictures

def shape_mask(draw_fn, blur=0):
    S = BUTTON_SIZE * SUPER
    m = Image.new("L", (S, S), 0)
    draw_fn(ImageDraw.Draw(m), S)
    return m.filter(ImageFilter.GaussianBlur(blur)) if blur else m


def layer(colour_or_img, mask, opacity=1.0):
    S = mask.size[0]
    fill = colour_or_img if isinstance(colour_or_img, Image.Image) else Image.new("RGB", (S, S), colour_or_img)
    if opacity != 1.0:
        mask = mask.point(lambda v: int(v * opacity))
    out = fill.convert("RGBA")
    out.putalpha(mask)
    return out


def gradient_fill(S, top, bottom):
    return colourise(Image.linear_gradient("L").resize((S, S), Image.BICUBIC), [(0, top), (1, bottom)])


def scaled(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)


def house_poly(S, cx, cy, r):
    """A house outline (roof, walls) and its door, centred at (cx, cy) with half width r."""
    roof = [(cx - r * 1.1, cy - r * 0.05), (cx, cy - r * 1.0), (cx + r * 1.1, cy - r * 0.05)]
    walls = (cx - r * 0.78, cy - r * 0.2, cx + r * 0.78, cy + r * 0.85)
    chimney = (cx + r * 0.42, cy - r * 0.88, cx + r * 0.64, cy - r * 0.4)
    door = (cx - r * 0.2, cy + r * 0.25, cx + r * 0.2, cy + r * 0.85)
    return roof, walls, chimney, door


def draw_house(d, S, cx, cy, r, fill):
    roof, walls, chimney, door = house_poly(S, cx, cy, r)
    d.rectangle(chimney, fill=fill)
    d.polygon(roof, fill=fill)
    d.rounded_rectangle(walls, radius=r * 0.08, fill=fill)
    d.rounded_rectangle(door, radius=r * 0.12, fill=0)


def star_points(cx, cy, r, inner=0.45, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = turn + i * math.pi / points
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def draw_trophy(d, S, cx, cy, r, fill):
    w = r * 0.9
    top = cy - r * 0.85
    d.chord((cx - w, top - w * 0.9, cx + w, top + w * 1.5), 0, 180, fill=fill)  # the cup
    d.rectangle((cx - w, top, cx + w, top + w * 0.3), fill=fill)
    lw = int(r * 0.16)
    for side in (-1, 1):  # handles
        hx = cx + side * w * 1.05
        d.arc((hx - r * 0.42, top + r * 0.02, hx + r * 0.42, top + r * 0.72),
              -90 if side > 0 else 90, 90 if side > 0 else 270, fill=fill, width=lw)
    d.rectangle((cx - r * 0.12, top + w * 1.2, cx + r * 0.12, cy + r * 0.55), fill=fill)  # stem
    d.rounded_rectangle((cx - r * 0.55, cy + r * 0.5, cx + r * 0.55, cy + r * 0.8), radius=r * 0.08, fill=fill)
    d.polygon(star_points(cx, top + w * 0.55, r * 0.36), fill=0)  # the star on the cup


def badge(look, base, symbol, glow_colour=None, halo="soft"):
    """A round badge of base colour with a symbol; look is 'normal', 'hover' or 'pressed'.

    A hover badge glows: a soft halo, or (halo="ring", much smaller to store) a crisp bright ring."""
    S = BUTTON_SIZE * SUPER
    c = S / 2
    R = S * 0.40
    k = {"normal": 1.0, "hover": 1.22, "pressed": 0.72}[look]
    top, bottom = scaled(base, k * 1.25), scaled(base, k * 0.75)
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    circle = lambda rr, dy=0: (lambda d, _S: d.ellipse((c - rr, c - rr + dy, c + rr, c + rr + dy), fill=255))
    if look == "hover" and halo == "soft":
        glow = shape_mask(circle(R * 1.06), blur=S * 0.035).point(lambda v: v if v > 24 else 0)  # no faint tail
        img = Image.alpha_composite(img, layer(glow_colour, glow, 0.85))
    elif look == "hover":
        ring = ImageChops.subtract(shape_mask(circle(R * 1.1)), shape_mask(circle(R * 1.03)))
        img = Image.alpha_composite(img, layer(glow_colour, ring, 0.9))
    elif look == "normal":  # a faint drop shadow
        img = Image.alpha_composite(img, layer((0, 0, 0), shape_mask(circle(R, S * 0.02), S * 0.02), 0.35))
    rim = shape_mask(circle(R))
    img = Image.alpha_composite(img, layer(gradient_fill(S, scaled(base, k * 1.5), scaled(base, k * 0.5)), rim))
    face_r = R * 0.9
    face = shape_mask(circle(face_r))
    fill = gradient_fill(S, bottom, top) if look == "pressed" else gradient_fill(S, top, bottom)
    img = Image.alpha_composite(img, layer(fill, face))
    if look == "pressed":  # inner shadow along the top edge: the face sits below the rim
        shadow = ImageChops.subtract(face, shape_mask(circle(face_r, S * 0.035), S * 0.02))
        img = Image.alpha_composite(img, layer((0, 0, 0), shadow.filter(ImageFilter.GaussianBlur(S * 0.01)), 0.55))
    else:  # a gloss over the upper half
        gloss = ImageChops.multiply(face, shape_mask(lambda d, _S: d.ellipse(
            (c - face_r * 0.85, c - face_r * 0.98, c + face_r * 0.85, c + face_r * 0.15), fill=255), S * 0.01))
        gloss = ImageChops.multiply(gloss, Image.linear_gradient("L").resize((S, S)).point(lambda v: 255 - v))
        img = Image.alpha_composite(img, layer((255, 255, 255), gloss, 0.45 if look == "hover" else 0.32))
    dy = S * 0.012 if look == "pressed" else 0
    ink = {"normal": (255, 255, 255), "hover": (255, 255, 255), "pressed": (222, 226, 234)}[look]
    mark = shape_mask(lambda d, _S: symbol(d, S, c, c + dy, R * 0.5))
    if look == "hover" and halo == "soft":
        img = Image.alpha_composite(img, layer(glow_colour, mark.filter(ImageFilter.GaussianBlur(S * 0.02)), 0.9))
    elif look != "hover":
        img = Image.alpha_composite(img, layer((0, 0, 0), ImageChops.offset(mark, 0, int(S * 0.008)).filter(
            ImageFilter.GaussianBlur(S * 0.006)), 0.3))
    symbol_fill = symbol.ink if hasattr(symbol, "ink") else None
    img = Image.alpha_composite(img, layer(symbol_fill(S, look) if symbol_fill else ink, mark))
    return reduce(img)


def reduce(img):
    """Down to the button size with premultiplied averaging; fully transparent pixels get RGB 0."""
    small = img.convert("RGBa").resize((BUTTON_SIZE, BUTTON_SIZE), Image.BOX).convert("RGBA")
    alpha = small.getchannel("A")
    visible = alpha.point(lambda v: 255 if v else 0)
    return Image.composite(small, Image.new("RGBA", small.size, (0, 0, 0, 0)), visible)


def sym_house(d, S, cx, cy, r):
    draw_house(d, S, cx, cy + r * 0.05, r * 1.05, 255)


def sym_trophy(d, S, cx, cy, r):
    draw_trophy(d, S, cx, cy, r * 1.05, 255)


def sym_star(d, S, cx, cy, r):
    d.polygon(star_points(cx, cy + r * 0.08, r * 1.1), fill=255)


def sym_new_star(d, S, cx, cy, r):
    d.polygon(star_points(cx - r * 0.1, cy + r * 0.12, r * 1.0), fill=255)
    for sx, sy, sr in ((0.82, -0.72, 0.32), (1.02, -0.15, 0.18), (0.5, -1.05, 0.16)):  # sparkles
        d.polygon(star_points(cx + r * sx, cy + r * sy, r * sr, inner=0.3, points=4), fill=255)


def gold(S, look):
    k = {"normal": 1.0, "hover": 1.1, "pressed": 0.8}[look]
    return gradient_fill(S, scaled((255, 230, 140), k), scaled((230, 160, 40), k))


for f in (sym_trophy, sym_star, sym_new_star):
    f.ink = gold

BLUE, CRIMSON, VIOLET = (52, 120, 210), (196, 58, 62), (110, 86, 190)


def button(number):
    return {
        1: lambda: badge("normal", BLUE, sym_house),
        2: lambda: badge("hover", BLUE, sym_house, (170, 220, 255)),
        3: lambda: badge("pressed", BLUE, sym_house),
        4: lambda: badge("normal", CRIMSON, sym_trophy),
        5: lambda: badge("hover", CRIMSON, sym_trophy, (255, 200, 120), halo="ring"),
        # pressed look of the popular button and resting look of the newest: a star badge
        6: lambda: badge("pressed", VIOLET, sym_star),
        7: lambda: badge("hover", VIOLET, sym_new_star, (255, 224, 140)),
        8: lambda: badge("pressed", scaled(VIOLET, 0.8), sym_new_star),
    }[number]()


# ---------------------------------------------------------------- main

def check(path, fmt, w, h, length):
    """Reads a written file back: the decoder must agree on format, size and a single frame."""
    with Image.open(path) as im:
        im.load()
        ok = (im.format == fmt and im.size == (w, h) and getattr(im, "n_frames", 1) == 1
              and not im.info.get("progressive") and not im.info.get("progression")
              and os.path.getsize(path) == length)
        if fmt == "PNG":
            ok = ok and im.mode == "RGBA"
    if not ok:
        raise SystemExit("%s does not read back as written" % path)


def main():
    os.makedirs(OUT, exist_ok=True)
    makers = {1: background_1, 2: background_2, 3: background_3, 4: background_4, 5: background_5, 6: background_6}
    for n, (fmt, w, h, length) in BACKGROUNDS.items():
        img = makers[n](w, h)
        data = gif_with_length(img, length) if fmt == "GIF" else jpeg_with_length(img, length)
        name = "background_%d.%s" % (n, "gif" if fmt == "GIF" else "jpg")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        check(os.path.join(OUT, name), fmt, w, h, length)
        print("%-18s %-4s %dx%d %d bytes" % (name, fmt, w, h, len(data)))
    for n, length in BUTTON_LENGTHS.items():
        data = png_with_length(button(n), length)
        name = "button_%d.png" % n
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        check(os.path.join(OUT, name), "PNG", BUTTON_SIZE, BUTTON_SIZE, length)
        print("%-18s PNG  %dx%d %d bytes" % (name, BUTTON_SIZE, BUTTON_SIZE, len(data)))


if __name__ == "__main__":
    main()
