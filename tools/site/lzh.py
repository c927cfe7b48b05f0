"""Writes LZH archives of stored (-lh0-) entries with level 0, 1 or 2 headers.

Enough of the format for the local copy of the site and for test fixtures:
the data is stored, not compressed; names are raw bytes (Shift_JIS on the
site), folders use the separator each header level defines.
"""

import struct
import time

_CRC_TABLE = []
for _n in range(256):
    _c = _n
    for _ in range(8):
        _c = (_c >> 1) ^ 0xA001 if _c & 1 else _c >> 1
    _CRC_TABLE.append(_c)


def crc16(data: bytes, crc: int = 0) -> int:
    """The CRC-16 of LHA (the ARC polynomial, reflected, starting at 0)."""
    for b in data:
        crc = (crc >> 8) ^ _CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


def _dos_time(t: float) -> int:
    lt = time.gmtime(t)
    date = ((lt.tm_year - 1980) << 9) | (lt.tm_mon << 5) | lt.tm_mday
    clock = (lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec // 2)
    return (date << 16) | clock


def _ext(kind: int, data: bytes) -> bytes:
    """One extended header without its trailing next-size field."""
    return bytes([kind]) + data


def _chain(exts: list[bytes]) -> bytes:
    """Extended headers, each followed by the size of the next (0 ends)."""
    out = b""
    sizes = [len(e) + 2 for e in exts[1:]] + [0]
    for e, nxt in zip(exts, sizes):
        out += e + struct.pack("<H", nxt)
    return out


def entry(name: bytes, data: bytes, level: int = 0, method: bytes = b"-lh0-",
          packed: bytes | None = None, mtime: float = 1230768000.0, crc: int | None = None,
          folder: bytes = b"") -> bytes:
    """One archive member: header and data.

    name: the file name; folder: its folder ("a/b"), written as the level
    defines. packed replaces the stored data (to make damaged entries); crc
    replaces the data's CRC.
    """
    body = data if packed is None else packed
    file_crc = crc16(data) if crc is None else crc
    if level == 0:
        path = (folder.replace(b"/", b"\\") + b"\\" if folder else b"") + name
        rest = (method + struct.pack("<IIIBBB", len(body), len(data), _dos_time(mtime), 0x20, 0, len(path))
                + path + struct.pack("<H", file_crc))
        return bytes([len(rest), sum(rest) & 0xFF]) + rest + body
    if level == 1:
        exts = []
        if folder:
            exts.append(_ext(0x02, folder.replace(b"/", b"\xff") + b"\xff"))
        chain = _chain(exts)
        first = len(exts[0]) + 2 if exts else 0
        rest = (method + struct.pack("<IIIBBB", len(body) + len(chain), len(data), _dos_time(mtime), 0x20, 1,
                                     len(name))
                + name + struct.pack("<H", file_crc) + b"U" + struct.pack("<H", first))
        return bytes([len(rest), sum(rest) & 0xFF]) + rest + chain + body
    if level == 2:
        exts = [_ext(0x00, b"\x00\x00"), _ext(0x01, name)]
        if folder:
            exts.append(_ext(0x02, folder.replace(b"/", b"\xff") + b"\xff"))
        chain = _chain(exts)
        size = 26 + len(chain)
        pad = b""
        if size & 0xFF == 0:  # a first byte of 0 would read as the end of the archive
            pad = b"\x00"
            size += 1
        head = bytearray(struct.pack("<H", size) + method
                         + struct.pack("<IIIBBHB", len(body), len(data), int(mtime), 0x20, 2, file_crc, ord("U"))
                         + struct.pack("<H", len(exts[0]) + 2) + chain + pad)
        header_crc = crc16(bytes(head))
        head[27:29] = struct.pack("<H", header_crc)  # the common header's CRC field
        return bytes(head) + body
    raise ValueError(f"header level {level}")


def archive(entries: list[bytes]) -> bytes:
    """Members followed by the end-of-archive byte."""
    return b"".join(entries) + b"\x00"
