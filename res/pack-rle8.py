#!/usr/bin/env python3
"""Rewrites an 8-bit palette BMP (plain or run-length encoded) as the
smallest run-length encoding of the same pixels: the palette holds only the
colours the picture uses, and each row is split into runs and literal
stretches by a shortest-path search instead of a greedy scan. Windows
decodes it to the same pixels.

    pack-rle8.py FROM TO
"""
import struct
import sys

RLE8 = 1
MAX_RUN = 255
MIN_LITERAL = 3  # shorter literal stretches would read as escape codes


def read_rows(data):
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<IiiHHIIiiII", data, 14)
    width, height, bits, compression, used = (header[1], header[2], header[4],
                                              header[5], header[9])
    if bits != 8 or height <= 0:
        sys.exit("pack-rle8: not a bottom-up 8-bit palette BMP")
    palette_start = 14 + header[0]
    colours = used or 256
    palette = [data[palette_start + 4 * i:palette_start + 4 * i + 4]
               for i in range(colours)]
    pixels = data[offset:]
    if compression == 0:
        stride = (width + 3) & ~3
        rows = [list(pixels[y * stride:y * stride + width])
                for y in range(height)]
    elif compression == RLE8:
        rows, row, at = [], [], 0
        while at + 1 < len(pixels):
            count, value = pixels[at], pixels[at + 1]
            at += 2
            if count:
                row += [value] * count
            elif value == 0:
                rows.append(row[:width])
                row = []
            elif value == 1:
                if row:
                    rows.append(row[:width])
                break
            elif value == 2:
                sys.exit("pack-rle8: position jumps are not supported")
            else:
                row += list(pixels[at:at + value])
                at += value + (value & 1)
    else:
        sys.exit("pack-rle8: unknown compression %d" % compression)
    if len(rows) != height or any(len(r) != width for r in rows):
        sys.exit("pack-rle8: the pixel data does not fill the picture")
    return width, height, header, palette, rows


def encode_row(row):
    """The cheapest split of one row into runs and literal stretches."""
    n = len(row)
    same = [1] * n  # how many equal pixels start at each position
    for i in range(n - 2, -1, -1):
        if row[i] == row[i + 1]:
            same[i] = same[i + 1] + 1
    cost = [0] * (n + 1)
    step = [None] * (n + 1)
    for i in range(n - 1, -1, -1):
        best, choice = None, None
        for length in range(1, min(same[i], MAX_RUN) + 1):
            c = 2 + cost[i + length]
            if best is None or c < best:
                best, choice = c, (True, length)
        for length in range(MIN_LITERAL, min(MAX_RUN, n - i) + 1):
            c = 2 + length + (length & 1) + cost[i + length]
            if c < best:
                best, choice = c, (False, length)
        cost[i], step[i] = best, choice
    out, i = bytearray(), 0
    while i < n:
        run, length = step[i]
        if run:
            out += bytes((length, row[i]))
        else:
            out += bytes((0, length)) + bytes(row[i:i + length])
            if length & 1:
                out.append(0)
        i += length
    return out


def main():
    source, target = sys.argv[1], sys.argv[2]
    data = open(source, "rb").read()
    width, height, header, palette, rows = read_rows(data)
    used = sorted({p for row in rows for p in row})
    index = {old: new for new, old in enumerate(used)}
    body = bytearray()
    for row in rows:
        body += encode_row([index[p] for p in row]) + b"\0\0"
    body[-2:] = b"\0\1"  # the last end of line is the end of the picture
    colours = b"".join(palette[p] for p in used)
    offset = 14 + 40 + len(colours)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, RLE8,
                       len(body), header[7], header[8], len(used), 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    open(target, "wb").write(head + info + colours + body)


if __name__ == "__main__":
    main()
