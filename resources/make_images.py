#!/usr/bin/env python3
"""Draws the program's main icon (Vorlane.ico: 32 x 32, 16 colours), the logo shown in the main
window (Logo.bmp: 90 x 30, 8 bits per pixel, 256-entry palette, uncompressed) and the simulated editor's
icon and the recorder's (edsim.ico and jedrec.ico, in the main icon's format).

Both pictures show the tool's product: a face pushed out along an axis into a prism. Run it after
changing a picture and commit its outputs; `--check` only verifies that the committed files are current.
"""

import struct
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The standard 16-colour palette, in the order that 4-bit bitmaps number it.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, OLIVE, NAVY, GRAY, RED, YELLOW, BLUE, WHITE = 0, 1, 3, 4, 8, 9, 11, 12, 15


def inside(polygon, x, y):
    """Whether the centre of pixel (x, y) lies inside the polygon (even-odd rule)."""
    px, py = x + 0.5, y + 0.5
    result = False
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def prism_faces(left, top, size, depth):
    """The three visible faces of a cube-like prism: front square, top and right side, with corners."""
    right, bottom = left + size, top + size
    front = [(left, top), (right, top), (right, bottom), (left, bottom)]
    upper = [(left, top), (left + depth, top - depth), (right + depth, top - depth), (right, top)]
    side = [(right, top), (right + depth, top - depth), (right + depth, bottom - depth), (right, bottom)]
    return front, upper, side


def paint_prism(pixels, width, height, faces, colours, outline):
    for polygon, colour in zip(faces, colours):
        for y in range(height):
            for x in range(width):
                if inside(polygon, x, y):
                    pixels[y][x] = colour
    # A one-pixel outline where a painted pixel meets an unpainted one or another face.
    painted = [[any(inside(p, x, y) for p in faces) for x in range(width)] for y in range(height)]
    face_of = [[next((i for i, p in enumerate(faces) if inside(p, x, y)), -1) for x in range(width)]
               for y in range(height)]
    for y in range(height):
        for x in range(width):
            if not painted[y][x]:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                off = not (0 <= nx < width and 0 <= ny < height) or not painted[ny][nx]
                seam = not off and face_of[ny][nx] > face_of[y][x]
                if off or seam:
                    pixels[y][x] = outline
                    break


ICON_SIZE = 32


def rounded_tile(background):
    """An icon-sized tile of one colour and the mask of its corners, rounded with radius 4 and left
    transparent."""
    size, radius = ICON_SIZE, 4
    pixels = [[background] * size for _ in range(size)]
    transparent = [[False] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            dx = x - min(max(x, radius), size - 1 - radius)
            dy = y - min(max(y, radius), size - 1 - radius)
            if dx * dx + dy * dy > radius * radius:
                transparent[y][x] = True
    return pixels, transparent


def make_icon():
    size = ICON_SIZE
    pixels, transparent = rounded_tile(MAROON)
    # The source face in grey, the prism pushed out of it in yellow.
    faces = prism_faces(left=6, top=13, size=13, depth=7)
    paint_prism(pixels, size, size, faces, (YELLOW, WHITE, OLIVE), BLACK)
    for x in range(4, 28):  # the plane the face was pushed from
        if not transparent[27][x]:
            pixels[27][x] = GRAY
            pixels[28][x] = RED
    return encode_icon(pixels, transparent)


def make_editor_icon():
    """edsim's icon: a level seen from above, rooms outlined on a dark plan, one room made in this
    session filled in the highlight colour."""
    pixels, transparent = rounded_tile(BLUE)
    for y in range(4, 28, 4):  # the plan's grid
        for x in range(2, 30):
            pixels[y][x] = NAVY
            pixels[x][y] = NAVY
    rooms = [((5, 5), (15, 15)), ((15, 5), (27, 15)), ((5, 15), (15, 27))]
    new_room = ((15, 15), (27, 27))
    (left, top), (right, bottom) = new_room
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            pixels[y][x] = YELLOW
    for (left, top), (right, bottom) in rooms + [new_room]:
        for x in range(left, right + 1):
            pixels[top][x] = pixels[bottom][x] = WHITE
        for y in range(top, bottom + 1):
            pixels[y][left] = pixels[y][right] = WHITE
    return encode_icon(pixels, transparent)


def make_recorder_icon():
    """jedrec's icon: a tape of calls between two reels, with a red recording light."""
    pixels, transparent = rounded_tile(GRAY)
    for y in range(7, 25):  # the cassette's body
        for x in range(3, 29):
            pixels[y][x] = BLACK if y in (7, 24) or x in (3, 28) else WHITE
    for cx in (10, 21):  # the reels
        for y in range(11, 20):
            for x in range(cx - 4, cx + 5):
                if (x - cx) ** 2 + (y - 15) ** 2 <= 16:
                    pixels[y][x] = NAVY
    for x in range(10, 22):  # the tape running between them
        pixels[19][x] = BLACK
    for y in range(3, 6):  # the light
        for x in range(24, 28):
            pixels[y][x] = RED
    return encode_icon(pixels, transparent)


def encode_icon(pixels, transparent):
    """An .ico file of one 32 x 32 image, 4 bits per pixel in the standard palette, with its AND mask."""
    size = ICON_SIZE
    rows = []
    for y in reversed(range(size)):  # bottom-up
        row = bytearray()
        for x in range(0, size, 2):
            hi = BLACK if transparent[y][x] else pixels[y][x]
            lo = BLACK if transparent[y][x + 1] else pixels[y][x + 1]
            row.append(hi << 4 | lo)
        rows.append(bytes(row))
    xor = b"".join(rows)
    mask = bytearray()
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            bits = bits << 1 | (1 if transparent[y][x] else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in VGA16)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + xor + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


# A 5 x 7 pixel font for the letters the logo needs.
FONT = {
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "N": ["X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X", "X...X"],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
}


def make_logo():
    width, height = 90, 30
    # Palette: 0-63 a maroon ramp (0 is the window's maroon), 64-127 a yellow-to-orange ramp for the letters,
    # 128 black, 129 white, the rest grey steps so that every entry is a defined colour.
    palette = []
    for i in range(64):
        palette.append((128 - i // 2, 0, 0))
    for i in range(64):
        palette.append((255, 255 - i * 2, 0))
    palette.append((0, 0, 0))
    palette.append((255, 255, 255))
    while len(palette) < 256:
        g = (len(palette) - 130) * 2
        palette.append((g, g, g))
    BG, INK, SHADOW, LIGHT = 0, 64, 128, 129

    # The window's own maroon, so that the logo stands on the window without a visible edge.
    pixels = [[BG] * width for _ in range(height)]

    # The prism glyph on the left.
    glyph = [[None] * 26 for _ in range(26)]
    faces = prism_faces(left=2, top=9, size=12, depth=7)
    paint_prism(glyph, 26, 26, faces, (INK + 8, LIGHT, INK + 40), SHADOW)
    for y in range(26):
        for x in range(26):
            if glyph[y][x] is not None:
                pixels[y + 2][x + 1] = glyph[y][x]

    # The name in tall letters (each font pixel two pixels high), centred right of the glyph, with a
    # drop shadow.
    text = "VORLANE"
    top, span = 8, len(text) * 6 - 1
    left = 28 + (width - 28 - span) // 2
    for n, letter in enumerate(text):
        for gy, line in enumerate(FONT[letter]):
            for gx, cell in enumerate(line):
                if cell != "X":
                    continue
                for sy in range(2):
                    x, y = left + n * 6 + gx, top + gy * 2 + sy
                    pixels[y + 1][x + 1] = SHADOW
                    pixels[y][x] = INK + gy * 5 + sy * 2
    for x in range(left, left + span):  # underline
        pixels[top + 17][x] = INK + 40

    stride = (width + 3) // 4 * 4
    body = b"".join(bytes(pixels[y]) + b"\0" * (stride - width) for y in reversed(range(height)))
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(body), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(colours)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    return file_header + info + colours + body


def check_formats(outputs):
    """The formats the program's resources promise, read back from the bytes."""
    for name in ("Vorlane.ico", "edsim.ico", "jedrec.ico"):
        icon = outputs[name]
        assert struct.unpack_from("<HHH", icon, 0) == (0, 1, 1), name + ": one icon image"
        width, height, colours = struct.unpack_from("<BBB", icon, 6)
        assert (width, height, colours) == (32, 32, 16), name + ": 32 x 32, 16 colours"
        assert struct.unpack_from("<HH", icon, 10) == (1, 4), name + ": 4 bits per pixel"
    logo = outputs["Logo.bmp"]
    assert logo[:2] == b"BM"
    size, w, h, planes, bits, compression = struct.unpack_from("<IiiHHI", logo, 14)
    assert (size, w, h, planes, bits, compression) == (40, 90, 30, 1, 8, 0), "logo 90 x 30, 8 bpp, BI_RGB"
    assert struct.unpack_from("<I", logo, 14 + 32)[0] == 256, "logo palette of 256 entries"


def main():
    outputs = {"Vorlane.ico": make_icon(), "edsim.ico": make_editor_icon(), "jedrec.ico": make_recorder_icon(),
               "Logo.bmp": make_logo()}
    if "--check" in sys.argv[1:]:
        check_formats(outputs)
        stale = [name for name, data in outputs.items()
                 if not (HERE / name).exists() or (HERE / name).read_bytes() != data]
        if stale:
            print("out of date, run make_images.py: " + ", ".join(stale))
            return 1
        return 0
    for name, data in outputs.items():
        (HERE / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
