#!/usr/bin/python3
"""Artwork generator for the Zeltavox plug-ins (Glidra, Varnix, Wobbel).

Renders the panel backgrounds, the shared knob filmstrip and the power
switch strips, quantises them to 8-bit palette images and writes them as
plain uncompressed Windows BMP files into resources/.

    /usr/bin/python3 tools/artgen/generate_art.py [--out resources] [--preview DIR]

Needs Debian's python3-pil, python3-cairo and fonts-dejavu-core.  The
output is deterministic: the same inputs give the same bytes on every run
(no clocks, no unseeded randomness, our own quantiser and BMP writer).

How the pieces fit together at run time
---------------------------------------
The editor copies knob and switch images opaquely over the panel, so
everything inside a knob box or the switch box must already look like the
panel underneath.  We guarantee that by construction:

* The plate texture only varies with y, and every knob box sits at the
  same y in every product.  The 81 x 81 "knob well" (plate, scale dots and
  the parts of the numbers that fall inside the box) is rendered once,
  quantised once, and that exact set of pixels is pasted into every knob
  box of every panel and used as the background of every filmstrip image.
* The switch images are drawn on top of the already quantised panel
  pixels under the switch box.

The generator re-reads every written file and asserts the format and these
seams before it reports success.
"""

import argparse
import math
import os
import random
import struct
import sys

try:
    import cairo
    from PIL import Image, ImageChops, ImageDraw, ImageFont
except ImportError as exc:
    sys.exit("generate_art.py needs Debian's python3-pil and python3-cairo "
             "(run it with /usr/bin/python3): %s" % exc)


# ---------------------------------------------------------------------------
# Geometry shared with the editor code.  Changing any of these numbers means
# changing the editor layout as well.
# ---------------------------------------------------------------------------

PANEL_W, PANEL_H = 724, 199

KNOB_SIZE = 81                      # one filmstrip image is 81 x 81
KNOB_TOP = 57                       # every knob box starts at y = 57
KNOB_FRAMES = 99                    # filmstrip images 0 .. 98
KNOB_MIN_DEG = 225.0                # image 0 points to the lower left
KNOB_SWEEP_DEG = 270.0              # ... clockwise over the top to 315 deg

# Radii inside the knob box (pixels from the box centre).
R_SHADOW_MAX = 31.0                 # nothing of the knob body reaches further
R_SKIRT = 25.5                      # knurled black skirt
R_FACE = 19.5                       # spun metal top
R_DOTS = 33.5                       # scale dots
DOT_MINOR, DOT_MAJOR = 1.25, 1.65   # dot radii (0, 5 and 10 are the majors)
NUMBER_GAP = 2.0                    # clearance between dot ring and numbers

# Pixels the seam check insists are untouched by the knob body in every
# filmstrip image (the outer frame of the box).
SEAM_FRAME = 3

# Never produce pure white: the editor uses it as the transparency key for
# masked drawing.  250 is our brightest allowed channel value.
MAX_CHANNEL = 250

PRODUCTS = [
    {
        "id": "glidra",
        "name": "GLIDRA",
        "effect": "Zelta Sweeper",
        "accent": (242, 153, 46),            # amber
        "knob_x": [66, 172, 278, 384],
        "captions": ["LFO Speed", "Depth", "Frequency", "Mix"],
        # Values used only for the preview composites.
        "preview_values": [0.30, 0.60, 0.50, 0.50],
        "switch": (637, 79, 32, 40),
        "value0_lever_up": True,
        "sketch": "sweep",
    },
    {
        "id": "varnix",
        "name": "VARNIX",
        "effect": "Zelta Phaser",
        "accent": (172, 128, 242),           # violet
        "knob_x": [46, 138, 230, 322, 414],
        "captions": ["LFO Rate", "Depth", "Feedback", "Color", "Volume"],
        "preview_values": [0.25, 0.70, 0.40, 0.50, 0.75],
        "switch": (639, 79, 30, 41),
        "value0_lever_up": True,
        "sketch": "notches",
    },
    {
        "id": "wobbel",
        "name": "WOBBEL",
        "effect": "Zelta Tremolo",
        "accent": (128, 206, 96),            # green
        "knob_x": [66, 172, 278, 384],
        "captions": ["LFO Rate", "Depth", "Color", "Volume"],
        "preview_values": [0.40, 0.50, 0.50, 0.75],
        "switch": (635, 83, 34, 34),
        "value0_lever_up": False,
        "sketch": "tremolo",
    },
]

VENDOR = "Zeltavox"

# Palette budget of the shared knob well.  The rest of each 256-colour
# palette is left for whatever is drawn on top of it (knob body, panel
# lettering), so the well must stay small.
WELL_COLOURS = 96

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = {
    "regular": "DejaVuSans.ttf",
    "bold": "DejaVuSans-Bold.ttf",
}


# ---------------------------------------------------------------------------
# Small helpers
# ---------------------------------------------------------------------------

def clamp_rgb(c):
    return tuple(max(0, min(MAX_CHANNEL, int(round(v)))) for v in c)


def mix(a, b, t):
    """Linear blend of two RGB tuples, t = 0 gives a."""
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rgbf(c, alpha=None):
    """RGB 0..255 tuple to cairo's 0..1 floats (optionally with alpha)."""
    f = tuple(v / 255.0 for v in c)
    return f if alpha is None else f + (alpha,)


def knob_angle_deg(k):
    """Pointer angle of filmstrip image k, counter-clockwise from 3 o'clock."""
    return KNOB_MIN_DEG - KNOB_SWEEP_DEG * k / (KNOB_FRAMES - 1)


def polar(cx, cy, r, deg):
    """Point at radius r and math angle deg around (cx, cy), y pointing down."""
    a = math.radians(deg)
    return cx + r * math.cos(a), cy - r * math.sin(a)


def iround(v):
    """Round half up; keeps text placement identical under integer shifts."""
    return int(math.floor(v + 0.5))


_font_cache = {}


def font(style, size):
    """Load a DejaVu face by file path (fonts-dejavu-core)."""
    key = (style, size)
    if key not in _font_cache:
        path = os.path.join(FONT_DIR, FONT_FILES[style])
        if not os.path.isfile(path):
            sys.exit("font file %s is missing; install it with "
                     "'apt-get install -y fonts-dejavu-core'" % path)
        # The basic layout engine behaves the same with or without libraqm,
        # which keeps the output identical across machines.
        _font_cache[key] = ImageFont.truetype(
            path, size, layout_engine=ImageFont.Layout.BASIC)
    return _font_cache[key]


def text_size(text, fnt, tracking=0):
    """Ink bbox (x0, y0, x1, y1) of text drawn at (0, 0) with the given
    extra spacing between letters."""
    if not tracking:
        return fnt.getbbox(text)
    x, x0, y0, x1, y1 = 0, None, None, None, None
    for ch in text:
        bb = fnt.getbbox(ch)
        x0 = bb[0] + x if x0 is None else min(x0, bb[0] + x)
        x1 = bb[2] + x if x1 is None else max(x1, bb[2] + x)
        y0 = bb[1] if y0 is None else min(y0, bb[1])
        y1 = bb[3] if y1 is None else max(y1, bb[3])
        x += fnt.getlength(ch) + tracking
    return (x0, y0, x1, y1)


def draw_text(img, x, y, text, fnt, colour, tracking=0, shadow=None):
    """Draw text with its top-left drawing origin at integer (x, y).

    A one pixel dark shadow below the letters makes the light print read
    as sitting on the plate instead of floating on it."""
    draw = ImageDraw.Draw(img)
    passes = []
    if shadow is not None:
        passes.append((0, 1, shadow))
    passes.append((0, 0, colour))
    for dx, dy, col in passes:
        if not tracking:
            draw.text((x + dx, y + dy), text, font=fnt, fill=clamp_rgb(col))
            continue
        cx = float(x)
        for ch in text:
            draw.text((iround(cx) + dx, y + dy), ch, font=fnt,
                      fill=clamp_rgb(col))
            cx += fnt.getlength(ch) + tracking


def draw_text_centred(img, cx, cy, text, fnt, colour, tracking=0,
                      shadow=None):
    """Centre the ink box of text on (cx, cy), snapped to whole pixels."""
    bb = text_size(text, fnt, tracking)
    x = iround(cx - (bb[0] + bb[2]) / 2.0)
    y = iround(cy - (bb[1] + bb[3]) / 2.0)
    draw_text(img, x, y, text, fnt, colour, tracking, shadow)


# --- Pillow <-> cairo ------------------------------------------------------

def pil_to_surface(img):
    """Copy an RGB Pillow image into a cairo RGB24 surface."""
    w, h = img.size
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_RGB24, w)
    raw = img.convert("RGBA").tobytes("raw", "BGRA", stride)
    buf = bytearray(raw)
    return cairo.ImageSurface.create_for_data(buf, cairo.FORMAT_RGB24,
                                              w, h, stride)


def surface_to_pil(surface):
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    data = bytes(surface.get_data())
    return Image.frombuffer("RGBA", (w, h), data, "raw", "BGRA",
                            surface.get_stride(), 1).convert("RGB")


def with_cairo(img, paint):
    """Run paint(ctx) on a copy of img and return the result as RGB."""
    surface = pil_to_surface(img)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    paint(ctx)
    return surface_to_pil(surface)


# ---------------------------------------------------------------------------
# The plate
# ---------------------------------------------------------------------------

HEADER_BOTTOM = 44          # end of the darker title rail
FOOTER_TOP = 174            # start of the darker bottom rail


def plate_rows():
    """Colour of every panel row.

    Horizontal brushing: each row gets its own faint brightness offset, so
    the texture is constant along x.  That is what lets a knob box look the
    same wherever it sits on the panel."""
    rng = random.Random(0x5EED)
    # Streak noise, lightly smoothed so the grain reads as brushing rather
    # than as scan lines.
    raw = [rng.uniform(-1.0, 1.0) for _ in range(PANEL_H + 4)]
    streak = [(raw[i] * 0.5 + raw[i + 1] + raw[i + 2] * 0.5) / 2.0
              for i in range(PANEL_H)]
    top, bottom = (47, 48, 52), (35, 36, 39)
    rail_top, rail_bottom = (24, 25, 27), (30, 31, 34)
    rows = []
    for y in range(PANEL_H):
        if y < HEADER_BOTTOM:
            base = mix(rail_top, rail_bottom, y / float(HEADER_BOTTOM))
            amp = 1.2
        elif y >= FOOTER_TOP:
            t = (y - FOOTER_TOP) / float(PANEL_H - 1 - FOOTER_TOP)
            base = mix(rail_bottom, rail_top, t)
            amp = 1.2
        else:
            t = (y - HEADER_BOTTOM) / float(FOOTER_TOP - 1 - HEADER_BOTTOM)
            base = mix(top, bottom, t)
            amp = 2.2
        rows.append(clamp_rgb(tuple(v + streak[y] * amp for v in base)))
    # The middle plate is a raised step between the two rails: a dark
    # groove then a lit edge at the top, a lit lip then a shadow at the
    # bottom.
    rows[HEADER_BOTTOM - 1] = (13, 13, 15)
    rows[HEADER_BOTTOM] = (74, 75, 80)
    rows[FOOTER_TOP - 1] = (58, 59, 63)
    rows[FOOTER_TOP] = (12, 12, 14)
    return rows


def render_plate():
    """Full-size plate without any product specific decoration."""
    rows = plate_rows()
    column = Image.new("RGB", (1, PANEL_H))
    column.putdata(rows)
    return column.resize((PANEL_W, PANEL_H), Image.NEAREST)


# ---------------------------------------------------------------------------
# Knob scale and knob well
# ---------------------------------------------------------------------------

SCALE_DOT = (168, 168, 164)
SCALE_DOT_MAJOR = (214, 213, 208)
SCALE_NUMBER = (150, 150, 146)
SCALE_NUMBER_MAJOR = (200, 199, 194)
SHADOW = (8, 8, 10)


def scale_positions():
    """(value index 0..10, angle) of every scale mark."""
    return [(i, KNOB_MIN_DEG - KNOB_SWEEP_DEG * i / 10.0) for i in range(11)]


def draw_scale(img, box_x, box_y):
    """Dots and numbers around the knob whose box starts at (box_x, box_y).

    Used both for the panels and for the shared knob well, always with
    integer box origins, so both render the same pixels."""
    cx, cy = box_x + KNOB_SIZE / 2.0, box_y + KNOB_SIZE / 2.0

    def dots(ctx):
        for i, deg in scale_positions():
            major = i in (0, 5, 10)
            x, y = polar(cx, cy, R_DOTS, deg)
            ctx.arc(x, y, DOT_MAJOR if major else DOT_MINOR, 0, 2 * math.pi)
            ctx.set_source_rgb(*rgbf(SCALE_DOT_MAJOR if major else SCALE_DOT))
            ctx.fill()

    img = with_cairo(img, dots)

    fnt = font("regular", 9)
    for i, deg in scale_positions():
        text = str(i)
        bb = fnt.getbbox(text)
        w, h = bb[2] - bb[0], bb[3] - bb[1]
        a = math.radians(deg)
        # Push each label out until its box clears the dot ring by the same
        # gap in every direction (support distance of the text rectangle).
        extent = abs(math.cos(a)) * w / 2.0 + abs(math.sin(a)) * h / 2.0
        r = R_DOTS + DOT_MAJOR + NUMBER_GAP + extent
        x, y = polar(cx, cy, r, deg)
        major = i in (0, 5, 10)
        draw_text_centred(img, x, y, text, fnt,
                          SCALE_NUMBER_MAJOR if major else SCALE_NUMBER)
    return img


def knob_boxes(product):
    return [(x, KNOB_TOP) for x in product["knob_x"]]


def render_knob_well():
    """RGB pixels of one knob box on the bare plate, with its scale.

    Rendered on a full plate at an interior position so every neighbouring
    pixel the anti-aliasing might touch exists, then cut out."""
    bx = 200
    plate = draw_scale(render_plate(), bx, KNOB_TOP)
    return plate.crop((bx, KNOB_TOP, bx + KNOB_SIZE, KNOB_TOP + KNOB_SIZE))


# ---------------------------------------------------------------------------
# Knob body (the filmstrip)
# ---------------------------------------------------------------------------

LIGHT_DEG = 120.0           # light comes from the upper left


def render_cap_face():
    """Spun metal top of the knob as a premultiplied ARGB32 cairo surface.

    Concentric turning marks are rotationally symmetric, so the face looks
    the same at every knob position; only the pointer and the knurl turn.
    Computed per pixel with 4 x 4 supersampling for a clean edge."""
    size = KNOB_SIZE
    c = size / 2.0
    ss = 4
    rng = random.Random(0xFACE)
    # Brightness of the turning marks as a function of radius (0.25 px bins).
    rings = [rng.uniform(-1.0, 1.0) for _ in range(int(R_FACE * 4) + 8)]
    light = math.radians(LIGHT_DEG)
    lx, ly = math.cos(light), -math.sin(light)

    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32,
                                                        size)
    buf = bytearray(stride * size)
    lo, hi = int(c - R_FACE - 1), int(c + R_FACE + 2)
    for py in range(lo, hi):
        for px in range(lo, hi):
            acc_r = acc_g = acc_b = cover = 0.0
            for sy in range(ss):
                for sx in range(ss):
                    x = px + (sx + 0.5) / ss - c
                    y = py + (sy + 0.5) / ss - c
                    d = math.hypot(x, y)
                    if d > R_FACE:
                        continue
                    # Broad shading: brighter towards the light.
                    t = (x * lx + y * ly) / R_FACE
                    level = 70.0 + 22.0 * t
                    # Anisotropic highlight of a turned surface: a bow tie
                    # along the light axis, stronger on the lit side.
                    phi = math.atan2(-y, x)
                    lobe = (math.cos(2.0 * (phi - light)) + 1.0) / 2.0
                    lobe = lobe ** 4
                    lit_side = math.cos(phi - light) > 0
                    strength = 58.0 if lit_side else 30.0
                    level += lobe * strength * min(1.0, d / 6.0)
                    # Turning marks.
                    level += rings[int(d * 4)] * 3.0
                    # Thin chamfer at the rim catches the light on top.
                    if d > R_FACE - 1.4:
                        level += 38.0 * t
                    acc_r += level
                    acc_g += level + 1.0
                    acc_b += level + 4.0
                    cover += 1.0
            if cover == 0.0:
                continue
            n = ss * ss
            alpha = cover / n
            # Premultiplied: the sums already carry the coverage.
            r = min(MAX_CHANNEL, acc_r / n)
            g = min(MAX_CHANNEL, acc_g / n)
            b = min(MAX_CHANNEL, acc_b / n)
            off = py * stride + px * 4
            buf[off:off + 4] = bytes((iround(b), iround(g), iround(r),
                                      iround(alpha * 255)))
    return cairo.ImageSurface.create_for_data(buf, cairo.FORMAT_ARGB32,
                                              size, size, stride)


POINTER = (238, 236, 228)
KNURL_COUNT = 40


def render_knob_frame(well, face, k):
    """Filmstrip image k: the knob body drawn over the quantised well."""
    c = KNOB_SIZE / 2.0
    angle = knob_angle_deg(k)

    def paint(ctx):
        # Soft contact shadow, offset away from the light.
        sx, sy = c + 0.8, c + 2.2
        grad = cairo.RadialGradient(sx, sy, R_SKIRT - 5.0,
                                    sx, sy, R_SHADOW_MAX - 2.4)
        grad.add_color_stop_rgba(0.0, *rgbf(SHADOW, 0.70))
        grad.add_color_stop_rgba(0.45, *rgbf(SHADOW, 0.35))
        grad.add_color_stop_rgba(1.0, *rgbf(SHADOW, 0.0))
        ctx.arc(sx, sy, R_SHADOW_MAX - 2.4, 0, 2 * math.pi)
        ctx.set_source(grad)
        ctx.fill()

        # Skirt: near black, lit a little from the top.
        skirt = cairo.LinearGradient(c, c - R_SKIRT, c, c + R_SKIRT)
        skirt.add_color_stop_rgb(0.0, *rgbf((46, 46, 49)))
        skirt.add_color_stop_rgb(1.0, *rgbf((16, 16, 18)))
        ctx.arc(c, c, R_SKIRT, 0, 2 * math.pi)
        ctx.set_source(skirt)
        ctx.fill()

        # Knurling turns with the knob.  Each ridge is a short radial
        # stroke whose brightness depends on how it faces the light.
        ctx.set_line_width(1.1)
        ctx.set_line_cap(cairo.LINE_CAP_BUTT)
        for i in range(KNURL_COUNT):
            deg = angle + 360.0 * i / KNURL_COUNT
            facing = math.cos(math.radians(deg - LIGHT_DEG))
            x0, y0 = polar(c, c, R_FACE + 0.8, deg)
            x1, y1 = polar(c, c, R_SKIRT - 0.7, deg)
            ctx.move_to(x0, y0)
            ctx.line_to(x1, y1)
            alpha = 0.16 + 0.22 * max(0.0, facing)
            ctx.set_source_rgba(*rgbf((120, 120, 126), alpha))
            ctx.stroke()

        # Edge of the skirt: light on the top rim, dark below.
        rim = cairo.LinearGradient(c, c - R_SKIRT, c, c + R_SKIRT)
        rim.add_color_stop_rgba(0.0, *rgbf((150, 150, 156), 0.75))
        rim.add_color_stop_rgba(0.5, *rgbf((80, 80, 86), 0.15))
        rim.add_color_stop_rgba(1.0, *rgbf((0, 0, 0), 0.6))
        ctx.set_line_width(1.0)
        ctx.arc(c, c, R_SKIRT - 0.5, 0, 2 * math.pi)
        ctx.set_source(rim)
        ctx.stroke()

        # A dark ring where the face sits in the skirt.
        ctx.set_line_width(1.2)
        ctx.arc(c, c, R_FACE + 0.4, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgbf((6, 6, 8), 0.8))
        ctx.stroke()

        ctx.set_source_surface(face, 0, 0)
        ctx.paint()

        # Pointer: a light line from near the centre out over the skirt,
        # with a dark keyline so it reads on the bright parts of the face.
        x0, y0 = polar(c, c, 6.0, angle)
        x1, y1 = polar(c, c, R_SKIRT - 1.6, angle)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(4.2)
        ctx.set_source_rgba(*rgbf((10, 10, 12), 0.55))
        ctx.stroke()
        ctx.move_to(x0, y0)
        ctx.line_to(x1, y1)
        ctx.set_line_width(2.3)
        ctx.set_source_rgb(*rgbf(POINTER))
        ctx.stroke()

    return with_cairo(well, paint)


# ---------------------------------------------------------------------------
# Panels
# ---------------------------------------------------------------------------

TEXT_LIGHT = (212, 211, 206)
TEXT_MID = (150, 150, 147)
TEXT_SHADOW = (8, 8, 9)

# The power section: a milled pocket around the switch.
POCKET = (604, 50, 702, 154)


def draw_screw(ctx, x, y, slot_deg):
    """A small countersunk panel screw."""
    ctx.arc(x + 0.4, y + 0.9, 4.6, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    head = cairo.LinearGradient(x - 4, y - 4, x + 4, y + 4)
    head.add_color_stop_rgb(0.0, *rgbf((150, 151, 156)))
    head.add_color_stop_rgb(1.0, *rgbf((58, 59, 63)))
    ctx.arc(x, y, 4.2, 0, 2 * math.pi)
    ctx.set_source(head)
    ctx.fill()
    ctx.set_line_width(1.6)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    x0, y0 = polar(x, y, 3.3, slot_deg)
    x1, y1 = polar(x, y, 3.3, slot_deg + 180)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.set_source_rgba(*rgbf((20, 20, 22), 0.9))
    ctx.stroke()


def draw_logo(ctx, x, y, r, accent):
    """Vendor mark: a ring with one cycle of a wave through it."""
    ctx.set_line_width(1.4)
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.set_source_rgb(*rgbf(TEXT_LIGHT))
    ctx.stroke()
    ctx.set_line_width(1.6)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    steps = 24
    for i in range(steps + 1):
        t = i / float(steps)
        px = x - r * 0.62 + t * r * 1.24
        py = y - math.sin(t * 2 * math.pi) * r * 0.42
        if i == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.set_source_rgb(*rgbf(accent))
    ctx.stroke()


# Small response sketch between the knobs and the power pocket: it tells
# the three products apart at a glance besides the colour.
GRAPH = (514, 76, 590, 120)


def graph_curve(kind):
    """Curves of the product's sketch as (points, alpha) pairs, points being
    (x, y) with x in 0..1 and y = 0 at the bottom, 1 at the top."""
    curves = []
    n = 120
    if kind == "sweep":
        # Resonant low-pass response at two cutoffs: the sweep.
        for fc, alpha in ((0.38, 1.0), (0.70, 0.45)):
            pts = []
            for i in range(n + 1):
                x = i / float(n)
                u = (x - fc) / 0.09
                peak = 0.28 * math.exp(-u * u)
                # 12 dB/octave-ish roll-off; runs out under the frame.
                fall = 0.0 if x < fc else ((x - fc) * 3.2) ** 1.3
                pts.append((x, 0.5 + peak - 0.55 * fall))
            curves.append((pts, alpha))
    elif kind == "notches":
        # Phaser: a flat response cut by moving notches.
        pts = []
        for i in range(n + 1):
            x = i / float(n)
            y = 0.78
            for c in (0.2, 0.45, 0.74):
                u = (x - c) / 0.035
                y -= 0.62 * math.exp(-u * u)
            pts.append((x, y))
        curves.append((pts, 1.0))
    elif kind == "tremolo":
        # Tremolo: a carrier whose amplitude follows a slow LFO.
        pts = []
        for i in range(n * 3 + 1):
            x = i / float(n * 3)
            env = 0.27 + 0.17 * math.cos(2 * math.pi * x * 1.5)
            pts.append((x, 0.5 + env * math.sin(2 * math.pi * x * 7.5)))
        curves.append((pts, 0.9))
        env_pts = []
        for i in range(n + 1):
            x = i / float(n)
            env_pts.append((x, 0.77 + 0.17 * math.cos(2 * math.pi * x * 1.5)))
        curves.append((env_pts, 0.4))
    else:
        raise ValueError("unknown sketch %r" % kind)
    return curves


def draw_graph(ctx, kind, accent):
    x0, y0, x1, y1 = GRAPH
    # Printed frame with a faint grid, like a legend on the plate.
    ctx.rectangle(x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill_preserve()
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(*rgbf(TEXT_MID, 0.45))
    ctx.stroke()
    ctx.set_source_rgba(*rgbf(TEXT_MID, 0.14))
    for i in range(1, 4):
        gx = x0 + 0.5 + (x1 - x0 - 1) * i / 4.0
        ctx.move_to(iround(gx) + 0.5, y0 + 1)
        ctx.line_to(iround(gx) + 0.5, y1 - 1)
    for i in range(1, 3):
        gy = y0 + (y1 - y0) * i / 3.0
        ctx.move_to(x0 + 1, iround(gy) + 0.5)
        ctx.line_to(x1 - 1, iround(gy) + 0.5)
    ctx.stroke()

    ix0, iy0, ix1, iy1 = x0 + 4, y0 + 5, x1 - 4, y1 - 5
    ctx.save()
    ctx.rectangle(x0 + 1, y0 + 1, x1 - x0 - 2, y1 - y0 - 2)
    ctx.clip()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for pts, alpha in graph_curve(kind):
        for i, (t, v) in enumerate(pts):
            px = ix0 + t * (ix1 - ix0)
            py = iy1 - v * (iy1 - iy0)
            if i == 0:
                ctx.move_to(px, py)
            else:
                ctx.line_to(px, py)
        ctx.set_line_width(1.4)
        ctx.set_source_rgba(*rgbf(accent, alpha))
        ctx.stroke()
    ctx.restore()


def switch_centre(product):
    sx, sy, sw, sh = product["switch"]
    return sx + sw / 2.0, sy + sh / 2.0


def draw_switch_base(ctx, cx, cy, accent):
    """Static parts of the toggle switch: accent washer, hex nut, bushing.

    Painted on the panel; the switch images inherit them from the panel
    pixels they are drawn over."""
    # Accent washer.
    ctx.arc(cx, cy + 0.6, 12.6, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    ctx.arc(cx, cy, 12.2, 0, 2 * math.pi)
    ctx.set_source_rgb(*rgbf(mix(accent, (30, 30, 30), 0.35)))
    ctx.fill()
    ctx.arc(cx, cy, 12.2, 0, 2 * math.pi)
    ring = cairo.LinearGradient(cx, cy - 12, cx, cy + 12)
    ring.add_color_stop_rgba(0.0, *rgbf((250, 250, 250), 0.35))
    ring.add_color_stop_rgba(1.0, *rgbf((0, 0, 0), 0.35))
    ctx.set_source(ring)
    ctx.fill()

    # Hex nut.
    r = 9.4
    for i in range(6):
        x, y = polar(cx, cy, r, 30 + 60 * i)
        if i == 0:
            ctx.move_to(x, y)
        else:
            ctx.line_to(x, y)
    ctx.close_path()
    nut = cairo.LinearGradient(cx - r, cy - r, cx + r, cy + r)
    nut.add_color_stop_rgb(0.0, *rgbf((200, 201, 206)))
    nut.add_color_stop_rgb(0.5, *rgbf((118, 119, 124)))
    nut.add_color_stop_rgb(1.0, *rgbf((52, 53, 57)))
    ctx.set_source(nut)
    ctx.fill_preserve()
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.stroke()

    # Threaded bushing with the lever hole.
    bush = cairo.LinearGradient(cx, cy - 6, cx, cy + 6)
    bush.add_color_stop_rgb(0.0, *rgbf((92, 93, 98)))
    bush.add_color_stop_rgb(1.0, *rgbf((170, 171, 176)))
    ctx.arc(cx, cy, 5.6, 0, 2 * math.pi)
    ctx.set_source(bush)
    ctx.fill()
    ctx.arc(cx, cy, 3.4, 0, 2 * math.pi)
    ctx.set_source_rgb(*rgbf((12, 12, 14)))
    ctx.fill()


def render_panel(product, well, well_q):
    """Panel RGB image with the quantised knob well pasted into every box."""
    img = render_plate()
    accent = product["accent"]

    def frame_and_hardware(ctx):
        # Outer edge: a dark line and a faint bevel so the plate looks cut.
        ctx.set_line_width(1.0)
        ctx.rectangle(0.5, 0.5, PANEL_W - 1, PANEL_H - 1)
        ctx.set_source_rgb(*rgbf((6, 6, 7)))
        ctx.stroke()
        ctx.move_to(1.5, PANEL_H - 1.5)
        ctx.line_to(1.5, 1.5)
        ctx.line_to(PANEL_W - 1.5, 1.5)
        ctx.set_source_rgba(*rgbf((250, 250, 250), 0.10))
        ctx.stroke()

        # A thin accent line just under the title rail's edge.
        ctx.rectangle(1, HEADER_BOTTOM + 1, PANEL_W - 2, 1)
        ctx.set_source_rgba(*rgbf(accent, 0.55))
        ctx.fill()

        # One screw in each corner, in the rails.
        for (x, y), slot in zip(((11, 22), (PANEL_W - 12, 22),
                                 (11, 186), (PANEL_W - 12, 186)),
                                (20, 75, 140, 110)):
            draw_screw(ctx, x, y, slot)

        # Power pocket: slightly darker, shadow along the top and left edge.
        x0, y0, x1, y1 = POCKET
        rr = 6.0
        ctx.new_sub_path()
        ctx.arc(x1 - rr, y0 + rr, rr, -math.pi / 2, 0)
        ctx.arc(x1 - rr, y1 - rr, rr, 0, math.pi / 2)
        ctx.arc(x0 + rr, y1 - rr, rr, math.pi / 2, math.pi)
        ctx.arc(x0 + rr, y0 + rr, rr, math.pi, 3 * math.pi / 2)
        ctx.close_path()
        path = ctx.copy_path()
        ctx.set_source_rgba(0, 0, 0, 0.22)
        ctx.fill()
        ctx.append_path(path)
        ctx.set_line_width(1.0)
        ctx.set_source_rgba(0, 0, 0, 0.55)
        ctx.stroke()
        ctx.save()
        ctx.translate(0.8, 1.0)
        ctx.append_path(path)
        ctx.restore()
        ctx.set_source_rgba(*rgbf((250, 250, 250), 0.07))
        ctx.stroke()

        cx, cy = switch_centre(product)
        draw_switch_base(ctx, cx, cy, accent)
        draw_graph(ctx, product["sketch"], accent)

    img = with_cairo(img, frame_and_hardware)

    # Title band: product name, effect name, vendor.
    name_font = font("bold", 27)
    draw_text(img, 28, 8, product["name"], name_font, accent, tracking=3,
              shadow=TEXT_SHADOW)
    name_bb = text_size(product["name"], name_font, 3)
    effect_font = font("regular", 15)
    # Put the effect name on the name's baseline.
    eff_bb = effect_font.getbbox(product["effect"])
    base_y = 8 + name_bb[3]
    draw_text(img, 28 + name_bb[2] + 14, base_y - eff_bb[3],
              product["effect"], effect_font, TEXT_LIGHT, shadow=TEXT_SHADOW)

    vendor_font = font("bold", 15)
    v_bb = text_size(VENDOR, vendor_font, 1.5)
    vx = PANEL_W - 28 - v_bb[2]
    vy = 22 - iround((v_bb[1] + v_bb[3]) / 2.0)
    draw_text(img, vx, vy, VENDOR, vendor_font, TEXT_LIGHT, tracking=1.5,
              shadow=TEXT_SHADOW)
    img = with_cairo(img, lambda ctx: draw_logo(ctx, vx - 17, 22, 8.5, accent))

    # Knob scales and captions.
    caption_font = font("regular", 11)
    for (bx, by), caption in zip(knob_boxes(product), product["captions"]):
        img = draw_scale(img, bx, by)
        draw_text_centred(img, bx + KNOB_SIZE / 2.0, 151, caption,
                          caption_font, TEXT_LIGHT, shadow=TEXT_SHADOW)

    # Power labels.
    sx, sy, sw, sh = product["switch"]
    label_font = font("bold", 9)
    cx = sx + sw / 2.0
    draw_text_centred(img, cx, sy - 9, "ON", label_font, accent, tracking=1,
                      shadow=TEXT_SHADOW)
    draw_text_centred(img, cx, sy + sh + 9, "POWER", label_font, TEXT_LIGHT,
                      tracking=1, shadow=TEXT_SHADOW)

    # Sanity check: nothing product specific may have been drawn into a
    # knob box, otherwise the well we paste would hide it (or the knob
    # images would).  The box must match the unquantised well; one level
    # of rounding noise is tolerated.
    for bx, by in knob_boxes(product):
        box = img.crop((bx, by, bx + KNOB_SIZE, by + KNOB_SIZE))
        diff = ImageChops.difference(box, well).convert("L")
        worst = max(i for i, n in enumerate(diff.histogram()) if n)
        assert worst <= 1, ("%s: panel decoration reaches into the knob box "
                             "at x=%d (difference %d)"
                             % (product["id"], bx, worst))
        img.paste(well_q, (bx, by))
    return img


# ---------------------------------------------------------------------------
# Power switch
# ---------------------------------------------------------------------------

def render_switch(bg, lever_up):
    """One switch image: the bat lever drawn over the panel pixels bg."""
    w, h = bg.size
    cx, cy = w / 2.0, h / 2.0
    # Leave the outer two pixels alone (seam check): the ball (radius 3.9)
    # and its shadow (up to 2.2 px lower) must stay inside that frame.
    reach = cy - 2.0 - 3.9 - 2.4
    direction = -1.0 if lever_up else 1.0
    tip_y = cy + direction * reach

    def lever_path(ctx, dx=0.0, dy=0.0):
        base_w, tip_w = 3.0, 2.0
        ctx.move_to(cx - base_w + dx, cy + dy)
        ctx.line_to(cx - tip_w + dx, tip_y + dy)
        ctx.line_to(cx + tip_w + dx, tip_y + dy)
        ctx.line_to(cx + base_w + dx, cy + dy)
        ctx.close_path()

    def paint(ctx):
        # Cast shadow, down and right, a few soft layers.
        for off, alpha in ((2.2, 0.18), (1.6, 0.22), (1.0, 0.25)):
            lever_path(ctx, off * 0.6, off)
            ctx.set_source_rgba(0, 0, 0, alpha)
            ctx.fill()
            ctx.arc(cx + off * 0.6, tip_y + off, 4.0, 0, 2 * math.pi)
            ctx.fill()

        # Shaft: cylinder shading across its width.
        lever_path(ctx)
        shaft = cairo.LinearGradient(cx - 3, 0, cx + 3, 0)
        shaft.add_color_stop_rgb(0.0, *rgbf((70, 71, 76)))
        shaft.add_color_stop_rgb(0.35, *rgbf((236, 236, 238)))
        shaft.add_color_stop_rgb(0.6, *rgbf((160, 161, 166)))
        shaft.add_color_stop_rgb(1.0, *rgbf((48, 49, 53)))
        ctx.set_source(shaft)
        ctx.fill()

        # Ball end with a highlight towards the light.
        ball = cairo.RadialGradient(cx - 1.3, tip_y - 1.4, 0.3, cx, tip_y, 4.0)
        ball.add_color_stop_rgb(0.0, *rgbf((246, 246, 246)))
        ball.add_color_stop_rgb(0.45, *rgbf((170, 171, 176)))
        ball.add_color_stop_rgb(1.0, *rgbf((44, 45, 49)))
        ctx.arc(cx, tip_y, 3.9, 0, 2 * math.pi)
        ctx.set_source(ball)
        ctx.fill()

        # Collar where the lever leaves the bushing.
        ctx.arc(cx, cy, 2.9, 0, 2 * math.pi)
        collar = cairo.LinearGradient(cx - 3, cy - 3, cx + 3, cy + 3)
        collar.add_color_stop_rgb(0.0, *rgbf((220, 220, 224)))
        collar.add_color_stop_rgb(1.0, *rgbf((70, 71, 76)))
        ctx.set_source(collar)
        ctx.fill()

    return with_cairo(bg, paint)


# ---------------------------------------------------------------------------
# Quantisation
# ---------------------------------------------------------------------------

class Indexed(object):
    """An 8-bit image: up to 256 RGB palette entries and one index per pixel."""

    def __init__(self, size, palette, indices):
        self.size = size
        self.palette = palette          # list of (r, g, b)
        self.indices = indices          # bytes, row-major, top row first

    def to_rgb(self):
        img = Image.frombytes("P", self.size, self.indices)
        flat = []
        for c in self.palette:
            flat.extend(c)
        img.putpalette(flat + [0] * (768 - len(flat)))
        return img.convert("RGB")


def _distance(a, b):
    # Weighted RGB distance, green counting most, like the eye.
    dr, dg, db = a[0] - b[0], a[1] - b[1], a[2] - b[2]
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db


def quantise(img, fixed=(), adaptive_source=None, colours=256):
    """Map img (RGB) to at most `colours` palette entries without dithering.

    `fixed` colours are always in the palette, so pixels of exactly those
    colours come out unchanged; that is what keeps shared regions identical
    between images that otherwise have different palettes.  The remaining
    entries come from a median cut of `adaptive_source` (default img), which
    callers use to keep already fixed regions from wasting entries.

    The pixel mapping is our own exact nearest-colour search; Pillow's
    palette conversion works on a coarse colour cache and would not
    reproduce fixed colours exactly."""
    fixed = sorted(set(tuple(c) for c in fixed))
    if len(fixed) > colours:
        raise ValueError("%d fixed colours exceed the palette" % len(fixed))
    palette = list(fixed)
    room = colours - len(palette)
    src = adaptive_source if adaptive_source is not None else img
    if room > 0:
        src = with_colour_swatch(src)
        seen = set(palette)

        def adaptive_colours(count):
            q = src.quantize(colors=count, method=Image.Quantize.MEDIANCUT,
                             dither=Image.Dither.NONE)
            flat = q.getpalette()
            found = []
            for i in sorted(set(q.getdata())):
                c = clamp_rgb(flat[3 * i:3 * i + 3])
                if c not in seen and c not in found:
                    found.append(c)
            return found

        # Some median-cut colours coincide with fixed ones; ask for more
        # until the palette is full (or the cut cannot give more).
        request = room
        adaptive = adaptive_colours(request)
        while len(adaptive) < room and request < 256:
            request = min(256, request + room - len(adaptive))
            more = adaptive_colours(request)
            if len(more) <= len(adaptive):
                break
            adaptive = more[:room]
        # Sort for a tidy, stable palette (dark to light).
        adaptive.sort(key=lambda c: (c[0] * 2 + c[1] * 4 + c[2] * 3, c))
        palette.extend(adaptive)

    # Nearest palette entry for every distinct colour of the image.
    lookup = {}
    for _, c in img.getcolors(maxcolors=img.size[0] * img.size[1]):
        best, best_d = 0, None
        for i, p in enumerate(palette):
            d = _distance(c, p)
            if best_d is None or d < best_d:
                best, best_d = i, d
                if d == 0:
                    break
        lookup[c] = best

    data = img.tobytes()
    out = bytearray(len(data) // 3)
    for j in range(len(out)):
        out[j] = lookup[(data[3 * j], data[3 * j + 1], data[3 * j + 2])]
    return Indexed(img.size, palette, bytes(out))


def with_colour_swatch(img, repeat=8):
    """img with a strip of all its distinct colours appended below.

    Median cut weighs colours by pixel count, so the few tinted edge pixels
    of coloured lettering lose out against large flat areas and come out
    visibly off.  Giving every distinct colour a few extra pixels keeps them
    in the running without changing which colours are common."""
    colours = colours_of(img)
    w = img.size[0]
    data = [c for c in colours for _ in range(repeat)]
    rows = (len(data) + w - 1) // w
    data += [data[0]] * (rows * w - len(data))
    swatch = Image.new("RGB", (w, rows))
    swatch.putdata(data)
    out = Image.new("RGB", (w, img.size[1] + rows))
    out.paste(img, (0, 0))
    out.paste(swatch, (0, img.size[1]))
    return out


def colours_of(img):
    return [c for _, c in img.getcolors(maxcolors=img.size[0] * img.size[1])]


def blank_where_equal(img, ref, fill):
    """Copy of img with every pixel that equals ref painted with fill.

    Used to hide fixed-palette regions from the median cut."""
    same = ImageChops.difference(img, ref).convert("L").point(
        lambda v: 255 if v == 0 else 0)
    out = img.copy()
    out.paste(fill, mask=same)
    return out


# ---------------------------------------------------------------------------
# BMP output and checks
# ---------------------------------------------------------------------------

def write_bmp(path, image):
    """Write an Indexed image as an 8-bit uncompressed bottom-up BMP.

    The palette is always written with 256 entries (unused ones black) so
    that readers which ignore biClrUsed still find the pixels right after
    a full table."""
    w, h = image.size
    stride = (w + 3) & ~3
    palette = list(image.palette) + [(0, 0, 0)] * (256 - len(image.palette))
    pal_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0)
                         for (r, g, b) in palette)
    pixels = bytearray()
    pad = b"\0" * (stride - w)
    for y in range(h - 1, -1, -1):
        pixels += image.indices[y * w:(y + 1) * w] + pad
    offset = 14 + 40 + len(pal_bytes)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0,
                              offset)
    info_header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels),
                              2835, 2835, 256, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(file_header + info_header + pal_bytes + bytes(pixels))


def check_bmp(path, width, height):
    """Re-read a written file, assert its format and return it as RGB."""
    with open(path, "rb") as f:
        data = f.read()
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    (hsize, w, h, planes, bpp, compression, image_size, _, _, clr_used,
     _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    stride = (w + 3) & ~3
    entries = clr_used or 256
    problems = []
    if magic != b"BM":
        problems.append("not a BMP")
    if size != len(data):
        problems.append("file size field %d != %d" % (size, len(data)))
    if hsize != 40:
        problems.append("info header is %d bytes, not 40" % hsize)
    if (w, h) != (width, height):
        problems.append("size %dx%d, expected %dx%d" % (w, h, width, height))
    if planes != 1 or bpp != 8:
        problems.append("planes %d / %d bpp, expected 1 / 8" % (planes, bpp))
    if compression != 0:
        problems.append("compression %d, expected 0 (BI_RGB)" % compression)
    if entries > 256:
        problems.append("%d palette entries" % entries)
    if offset != 14 + 40 + 4 * entries:
        problems.append("pixel offset %d does not follow the palette" % offset)
    if image_size != stride * h or len(data) != offset + stride * h:
        problems.append("pixel data size is wrong")
    palette = [struct.unpack_from("<BBBB", data, 54 + 4 * i)[2::-1]
               for i in range(entries)]
    if (255, 255, 255) in palette:
        problems.append("palette contains pure white")
    if problems:
        raise AssertionError("%s: %s" % (path, "; ".join(problems)))
    # Decode with Pillow as an independent reader.
    with Image.open(path) as im:
        assert im.format == "BMP" and im.mode == "P" and im.size == (w, h), path
        rgb = im.convert("RGB")
    assert (255, 255, 255) not in colours_of(rgb), path + ": white pixels"
    return rgb


def frame_equal(a, b, border):
    """True if the outer `border` pixel frame of two same-size images match."""
    w, h = a.size
    for box in ((0, 0, w, border), (0, h - border, w, h),
                (0, 0, border, h), (w - border, 0, w, h)):
        if ImageChops.difference(a.crop(box), b.crop(box)).getbbox() is not None:
            return False
    return True


def changed_outside_radius(img, ref, radius):
    """Number of pixels that differ from ref further than radius from the
    centre of the image."""
    w, h = img.size
    cx, cy = w / 2.0, h / 2.0
    diff = ImageChops.difference(img, ref).convert("L")
    px = diff.load()
    count = 0
    for y in range(h):
        for x in range(w):
            if px[x, y] and math.hypot(x + 0.5 - cx, y + 0.5 - cy) > radius:
                count += 1
    return count


def verify_outputs(out_dir, well_q):
    """Re-read every file and assert format, seams and switch polarity."""
    strip = check_bmp(os.path.join(out_dir, "common", "knob-strip.bmp"),
                      KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES)
    frames = [strip.crop((0, k * KNOB_SIZE, KNOB_SIZE, (k + 1) * KNOB_SIZE))
              for k in range(KNOB_FRAMES)]
    for k, fr in enumerate(frames):
        assert frame_equal(fr, well_q, SEAM_FRAME), \
            "knob image %d: outer frame differs from the knob well" % k
        stray = changed_outside_radius(fr, well_q, R_SHADOW_MAX + 0.5)
        assert stray == 0, \
            "knob image %d: %d well pixels changed outside the knob" % (k, stray)
    # The pointer really turns: image 0, 49 and 98 must all differ.
    assert frames[0].tobytes() != frames[49].tobytes() != frames[98].tobytes()

    for product in PRODUCTS:
        pid = product["id"]
        panel = check_bmp(os.path.join(out_dir, pid, "panel.bmp"),
                          PANEL_W, PANEL_H)
        for bx, by in knob_boxes(product):
            box = panel.crop((bx, by, bx + KNOB_SIZE, by + KNOB_SIZE))
            assert ImageChops.difference(box, well_q).getbbox() is None, \
                "%s: knob box at x=%d is not the shared knob well" % (pid, bx)
            for k, fr in enumerate(frames):
                assert frame_equal(box, fr, SEAM_FRAME), \
                    "%s: knob box at x=%d / image %d seam" % (pid, bx, k)

        sx, sy, sw, sh = product["switch"]
        strip_sw = check_bmp(os.path.join(out_dir, pid, "switch.bmp"),
                             sw, 2 * sh)
        under = panel.crop((sx, sy, sx + sw, sy + sh))
        halves = [strip_sw.crop((0, 0, sw, sh)),
                  strip_sw.crop((0, sh, sw, 2 * sh))]
        for i, half in enumerate(halves):
            assert frame_equal(half, under, 2), \
                "%s: switch image %d does not blend into the panel" % (pid, i)
        assert halves[0].tobytes() != halves[1].tobytes(), pid

        # Polarity: the lever is where the image differs most from the bare
        # panel.  Compare the changed pixels in the top and bottom thirds.
        def lever_is_up(half):
            diff = ImageChops.difference(half, under).convert("L").load()
            top = sum(1 for y in range(sh // 3) for x in range(sw) if diff[x, y])
            bottom = sum(1 for y in range(sh - sh // 3, sh) for x in range(sw)
                         if diff[x, y])
            return top > bottom

        want_up = product["value0_lever_up"]
        assert lever_is_up(halves[0]) == want_up, pid + ": value 0 polarity"
        assert lever_is_up(halves[1]) == (not want_up), pid + ": value 1 polarity"


# ---------------------------------------------------------------------------
# Previews
# ---------------------------------------------------------------------------

def write_previews(preview_dir, out_dir):
    """PNG composites of each panel as the editor would draw it, read back
    from the written BMP files, plus a contact sheet of the filmstrip."""
    os.makedirs(preview_dir, exist_ok=True)
    with Image.open(os.path.join(out_dir, "common", "knob-strip.bmp")) as im:
        strip = im.convert("RGB")

    def frame(value):
        k = iround(value * (KNOB_FRAMES - 1))
        return strip.crop((0, k * KNOB_SIZE, KNOB_SIZE, (k + 1) * KNOB_SIZE))

    for product in PRODUCTS:
        pid = product["id"]
        with Image.open(os.path.join(out_dir, pid, "panel.bmp")) as im:
            panel = im.convert("RGB")
        with Image.open(os.path.join(out_dir, pid, "switch.bmp")) as im:
            switch = im.convert("RGB")
        for (bx, by), value in zip(knob_boxes(product),
                                   product["preview_values"]):
            panel.paste(frame(value), (bx, by))
        sx, sy, sw, sh = product["switch"]
        # Show the switch in its "on" position (lever up).
        half = 0 if product["value0_lever_up"] else 1
        panel.paste(switch.crop((0, half * sh, sw, (half + 1) * sh)), (sx, sy))
        panel.save(os.path.join(preview_dir, pid + ".png"))
        panel.resize((PANEL_W * 2, PANEL_H * 2), Image.NEAREST).save(
            os.path.join(preview_dir, pid + "-2x.png"))
        both = Image.new("RGB", (sw * 2 + 6, sh), (0, 0, 0))
        both.paste(switch.crop((0, 0, sw, sh)), (0, 0))
        both.paste(switch.crop((0, sh, sw, 2 * sh)), (sw + 6, 0))
        both.resize((both.size[0] * 4, sh * 4), Image.NEAREST).save(
            os.path.join(preview_dir, pid + "-switch-4x.png"))

    # Contact sheet: every 7th image, 3x enlarged.
    ks = list(range(0, KNOB_FRAMES, 7)) + [KNOB_FRAMES - 1]
    sheet = Image.new("RGB", (KNOB_SIZE * len(ks), KNOB_SIZE))
    for i, k in enumerate(ks):
        sheet.paste(strip.crop((0, k * KNOB_SIZE, KNOB_SIZE,
                                (k + 1) * KNOB_SIZE)), (i * KNOB_SIZE, 0))
    sheet.save(os.path.join(preview_dir, "knob-sheet.png"))
    strip.crop((0, 49 * KNOB_SIZE, KNOB_SIZE, 50 * KNOB_SIZE)).resize(
        (KNOB_SIZE * 5, KNOB_SIZE * 5), Image.NEAREST).save(
        os.path.join(preview_dir, "knob-49-5x.png"))


# ---------------------------------------------------------------------------
# Main
# ---------------------------------------------------------------------------

def main():
    repo = os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(repo, "resources"),
                        help="resource directory to write (default: %(default)s)")
    parser.add_argument("--preview", metavar="DIR",
                        help="also write PNG previews into DIR")
    args = parser.parse_args()
    out_dir = args.out

    # 1. The shared knob well, quantised once.  The plain plate colours are
    #    kept exact so the panels can carry them unchanged around the boxes.
    plate_colours = sorted(set(plate_rows()))
    well = render_knob_well()
    well_ix = quantise(well, fixed=[c for c in plate_colours
                                    if c in set(colours_of(well))],
                       colours=WELL_COLOURS)
    well_q = well_ix.to_rgb()
    well_palette = colours_of(well_q)

    # 2. Filmstrip: knob bodies over the quantised well, one palette for all
    #    99 images that contains every well colour.
    face = render_cap_face()
    strip = Image.new("RGB", (KNOB_SIZE, KNOB_SIZE * KNOB_FRAMES))
    well_tiled = Image.new("RGB", strip.size)
    for k in range(KNOB_FRAMES):
        strip.paste(render_knob_frame(well_q, face, k), (0, k * KNOB_SIZE))
        well_tiled.paste(well_q, (0, k * KNOB_SIZE))
    strip_ix = quantise(strip, fixed=well_palette,
                        adaptive_source=blank_where_equal(
                            strip, well_tiled, well_palette[0]))
    write_bmp(os.path.join(out_dir, "common", "knob-strip.bmp"), strip_ix)

    for product in PRODUCTS:
        pid = product["id"]
        # 3. Panel, with the well pasted into the boxes; well and plate
        #    colours are fixed palette entries.
        panel = render_panel(product, well, well_q)
        boxes_hidden = panel.copy()
        for bx, by in knob_boxes(product):
            boxes_hidden.paste(plate_colours[0],
                               (bx, by, bx + KNOB_SIZE, by + KNOB_SIZE))
        panel_ix = quantise(panel, fixed=set(well_palette) | set(plate_colours),
                            adaptive_source=boxes_hidden)
        write_bmp(os.path.join(out_dir, pid, "panel.bmp"), panel_ix)
        panel_q = panel_ix.to_rgb()

        # 4. Switch: both lever positions over the quantised panel pixels.
        sx, sy, sw, sh = product["switch"]
        under = panel_q.crop((sx, sy, sx + sw, sy + sh))
        up_first = product["value0_lever_up"]
        images = [render_switch(under, up_first),
                  render_switch(under, not up_first)]
        sw_img = Image.new("RGB", (sw, 2 * sh))
        sw_img.paste(images[0], (0, 0))
        sw_img.paste(images[1], (0, sh))
        under_both = Image.new("RGB", sw_img.size)
        under_both.paste(under, (0, 0))
        under_both.paste(under, (0, sh))
        under_colours = colours_of(under)
        sw_ix = quantise(sw_img, fixed=under_colours,
                         adaptive_source=blank_where_equal(
                             sw_img, under_both, under_colours[0]))
        write_bmp(os.path.join(out_dir, pid, "switch.bmp"), sw_ix)

    verify_outputs(out_dir, well_q)
    print("wrote and verified artwork in %s" % out_dir)

    if args.preview:
        write_previews(args.preview, out_dir)
        print("previews in %s" % args.preview)


if __name__ == "__main__":
    main()
