"""Writes a PNG again with its pixels deflated at the highest level, keeping only its header, pixels and end.

    deflate_png.py IN.png OUT.png

The end-to-end driver stores its screenshots uncompressed; the copy the repository keeps is deflated.
"""

import struct
import sys
import zlib


def chunks(data):
    """The (kind, body) of each chunk of a PNG file's bytes, after its signature."""
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def deflated(data):
    found = list(chunks(data))
    header = dict(found)[b"IHDR"]
    pixels = zlib.decompress(b"".join(body for kind, body in found if kind == b"IDAT"))
    return data[:8] + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main(source, target):
    with open(source, "rb") as picture:
        data = picture.read()
    with open(target, "wb") as out:
        out.write(deflated(data))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
