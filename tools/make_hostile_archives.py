#!/usr/bin/env python3
"""Writes the hostile LZH archives the hostile-input tests extract.

  python3 tools/make_hostile_archives.py OUT SANDBOX
  python3 tools/make_hostile_archives.py --huge OUT

OUT receives the archives, and OUT/lhasa/ twins of them that are read
through liblhasa. Names that try to leave the destination aim at
SANDBOX (absolute names) and at the folder holding it, under names that start
with SANDBOX's own name, so a test can see any file that got out. With
--huge, only the small archives whose headers announce more than an
extraction may write (also the archive fuzz target's regression inputs).
"""

import argparse
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "site"))
import lzh  # noqa: E402

FOUR_GIB = 0xFFFFFFFF  # the largest size a 32-bit header field can claim


def claim_packed(member: bytes, packed_size: int) -> bytes:
    """A level 2 member whose header claims packed_size bytes of data, its header CRC made right."""
    head_size = int.from_bytes(member[0:2], "little")
    head = bytearray(member[:head_size])
    head[7:11] = packed_size.to_bytes(4, "little")
    head[27:29] = b"\x00\x00"
    head[27:29] = lzh.crc16(bytes(head)).to_bytes(2, "little")
    return bytes(head) + member[head_size:]


def level3_huge_extended_header() -> bytes:
    head = bytearray()
    head += (4).to_bytes(2, "little")           # level 3: the size field is 4 bytes wide
    head += b"-lh0-"
    head += (10).to_bytes(4, "little")          # packed size
    head += (10).to_bytes(4, "little")          # original size
    head += bytes(4)                            # time
    head += bytes([0x20, 3])                    # attribute, level
    head += bytes(2)                            # CRC
    head += b"U"                                # creator
    head += (0xFFFFFFF0).to_bytes(4, "little")  # header size
    head += (0xFFFFFF00).to_bytes(4, "little")  # first extended header size
    return bytes(head) + b"\x01" + b"a" * 20


# -lh5- for long runs of zeros: after a first block of one literal 0 and one
# match, every block holds matches of 256 bytes at distance 1 with
# one-symbol tables, whose codes take no bits at all. A block of n codes is
# 52 bits however large n is, which is how an archive of a few KB announces
# and holds hundreds of MB.
_MATCH_256 = 256 + 256 - 3  # the C code of a match of 256 bytes


def _one_symbol_block(count: int, c_symbol: int) -> str:
    """A block of count codes, all c_symbol, position 0 (distance 1): one-symbol T, C and P tables."""
    return format(count, "016b") + "00000" + "00000" + "0" * 9 + format(c_symbol, "09b") + "0000" + "0000"


def compress_zeros_lh5(size: int, codes_per_block: int = 0xFFFF) -> bytes:
    """-lh5- data that decodes to size zero bytes (size >= 2)."""
    # The window starts filled with blanks: the first byte must be a literal.
    bits = [lzh._block([0, _MATCH_256], [0])]
    left = size - 1 - 256
    full, rest = divmod(left, 256)
    while full:
        count = min(full, codes_per_block)
        bits.append(_one_symbol_block(count, _MATCH_256))
        full -= count
    if rest >= 3:
        bits.append(_one_symbol_block(1, 256 + rest - 3))
    elif rest:
        bits.append(_one_symbol_block(rest, 0))  # literal zeros
    text = "".join(bits)
    text += "0" * (-len(text) % 8)
    return int(text, 2).to_bytes(len(text) // 8, "big")


def level2_with_sizes(name: bytes, packed: bytes, size: int, os_id: bytes = b"A", crc: int = 0) -> bytes:
    """A level 2 member whose sizes also stand in the 64-bit size header (0x42),
    as MorphOS LHA writes them: the 32-bit original size holds the size's low
    32 bits, and the extended headers come name, sizes, header CRC."""
    exts = [b"\x01" + name, b"\x42" + struct.pack("<QQ", len(packed), size), b"\x00\x00\x00"]
    chain = b""
    for i, e in enumerate(exts):
        chain += e + struct.pack("<H", len(exts[i + 1]) + 2 if i + 1 < len(exts) else 0)
    head = bytearray(struct.pack("<H", 26 + len(chain)) + b"-lh5-"
                     + struct.pack("<IIIBBH", len(packed), size & 0xFFFFFFFF, 1751742248, 0, 2, crc)
                     + os_id + struct.pack("<H", len(exts[0]) + 2) + chain)
    crc_at = len(head) - 4  # the CRC header's data, before the final next-size field
    head[crc_at:crc_at + 2] = lzh.crc16(bytes(head)).to_bytes(2, "little")
    return bytes(head) + packed


def huge_zeros() -> dict[str, bytes]:
    """Small archives whose headers announce more than an extraction may write."""
    a = {}
    # As MorphOS LHA writes a file of 4.7 GB of zeros: 23 KB, 423,624,704
    # bytes in the 32-bit size, the whole size in the 0x42 header.
    morphos_size = 4_718_592_000
    a["morphos_huge.lzh"] = lzh.archive([
        level2_with_sizes(b"zero.bin", compress_zeros_lh5(morphos_size, 5000), morphos_size),
    ])
    a["zeros_400mb.lzh"] = lzh.archive([
        lzh.entry(b"zero.bin", b"", level=2, method=b"-lh5-", packed=compress_zeros_lh5(400_000_000),
                  size=400_000_000, crc=0),
        lzh.entry(b"after.txt", b"after", level=2),
    ])
    a["announces_300mb_holds_1kb.lzh"] = lzh.archive([
        lzh.entry(b"big.bin", b"", level=1, packed=b"k" * 1024, size=300_000_000, crc=lzh.crc16(b"k" * 1024)),
        lzh.entry(b"after.txt", b"after", level=1),
    ])
    # 1 GiB of zeros behind a header that says 1 KB; its CRC is not that of
    # 1 KB of zeros (0), so liblhasa, which stops at the size given, fails
    # it too.
    a["announces_1kb_decodes_1gib.lzh"] = lzh.archive([
        lzh.entry(b"small.bin", b"", level=2, method=b"-lh5-", packed=compress_zeros_lh5(1 << 30), size=1024,
                  crc=1),
        lzh.entry(b"after.txt", b"after", level=2),
    ])
    # Each member under the bound, together four times over it.
    quarter = 250 << 20
    a["many_under_bound.lzh"] = lzh.archive(
        [lzh.entry(b"part%d.bin" % i, b"", level=2, method=b"-lh5-", packed=compress_zeros_lh5(quarter),
                   size=quarter, crc=0, folder=b"big") for i in range(4)]
        + [lzh.entry(b"after.txt", b"after", level=2)])
    return a


def archives(sandbox: bytes) -> dict[str, bytes]:
    token = os.path.basename(sandbox)
    outside = os.path.dirname(sandbox)
    climb = b"../" * 24  # more levels than any temporary folder has
    a = {}

    a["dotdot.lzh"] = lzh.archive([
        lzh.entry(b"up2.txt", b"up2", level=2, folder=b"../.."),
        lzh.entry(b"../up1.txt", b"up1", level=1),
        lzh.entry(b"up3.txt", b"up3", level=1, folder=b"../../.."),
        lzh.entry(token + b"-climb.txt", b"climb", level=2, folder=climb + outside.lstrip(b"/")),
        lzh.entry(b"..", b"dotdot", level=2, folder=b"sub"),
    ])

    a["absolute.lzh"] = lzh.archive([
        lzh.entry(sandbox + b"/abs0.txt", b"abs0", level=0),
        lzh.entry(sandbox + b"/abs1.txt", b"abs1", level=1),
        lzh.entry(b"abs2.txt", b"abs2", level=2, folder=sandbox),
        lzh.entry(outside + b"/" + token + b"-abs3.txt", b"abs3", level=2),
    ])

    a["backslash.lzh"] = lzh.archive([
        lzh.entry(b"..\\..\\bs0.txt", b"bs0", level=0),
        lzh.entry(b"..\\..\\bs1.txt", b"bs1", level=1),
        lzh.entry(b"..\\..\\bs2.txt", b"bs2", level=2),
        lzh.entry(b"C:\\Windows\\bs3.txt", b"bs3", level=2),
        lzh.entry(b"\\\\server\\share\\bs4.txt", b"bs4", level=1),
        lzh.entry(b"..\\..", b"dotdot", level=0),
    ])

    # LHa for UNIX writes a symbolic link as "name|target" with a link mode;
    # LHA has no hard-link record, so the nearest is that form with a file mode.
    a["links.lzh"] = lzh.archive([
        lzh.entry(b"sym0|" + sandbox + b"/target.txt", b"", level=0, mode=0o120777),
        lzh.entry(b"sym1|../../target.txt", b"", level=1, mode=0o120777),
        lzh.entry(b"sym2|/etc/passwd", b"", level=2, mode=0o120777),
        lzh.entry(b"sym3|" + sandbox, b"", level=2, mode=0o120777, folder=b"dir"),
        lzh.entry(b"hard.txt|" + sandbox + b"/hardtarget.txt", b"hard", level=2, mode=0o100644),
        lzh.entry(b"real.txt", b"real", level=2),
    ])

    # Replaces a link planted in the destination under its name.
    a["over_link.lzh"] = lzh.archive([lzh.entry(b"planted.txt", b"new", level=2)])

    # libarchive's LHA reader knows files, folders (-lhd-) and links only:
    # any other UNIX mode arrives as a plain file.
    a["devices.lzh"] = lzh.archive([
        lzh.entry(b"chr0", b"c", level=0, mode=0o020644),
        lzh.entry(b"chr1", b"c", level=1, mode=0o020644),
        lzh.entry(b"blk", b"b", level=2, mode=0o060644),
        lzh.entry(b"fifo", b"f", level=2, mode=0o010644),
        lzh.entry(b"sock", b"s", level=1, mode=0o140755),
        lzh.entry(b"dir", b"d", level=2, mode=0o040755),
        lzh.entry(b"", b"", level=2, method=b"-lhd-", folder=b"realdir", mode=0o040755),
        lzh.entry(b"ok.txt", b"ok", level=2, mode=0o100644),
    ])

    a["many.lzh"] = lzh.archive(
        [lzh.entry(b"f%05d.txt" % i, b"%d" % i, level=2) for i in range(10_000)])

    a["long_name.lzh"] = lzh.archive([
        lzh.entry(b"n" * 996 + b".txt", b"long", level=2),
        lzh.entry(b"short.txt", b"short", level=2, folder=b"d" * 1000),
        lzh.entry(b"ok.txt", b"ok", level=2),
    ])

    # The header claims 4 GiB; the file holds a few KiB.
    a["claim_4gib_packed.lzh"] = lzh.archive([
        claim_packed(lzh.entry(b"big.bin", b"", level=2, packed=b"x" * 4096, size=FOUR_GIB), FOUR_GIB),
    ])
    a["claim_4gib_size.lzh"] = lzh.archive([
        lzh.entry(b"big.bin", b"", level=1, packed=b"x" * 4096, size=FOUR_GIB),
        lzh.entry(b"after.txt", b"after", level=1),
    ])
    a["claim_4gib_lh5.lzh"] = lzh.archive([
        lzh.entry(b"big.bin", b"", level=2, method=b"-lh5-", packed=lzh.compress_lh5(b"x" * 100_000),
                  size=FOUR_GIB),
        lzh.entry(b"after.txt", b"after", level=2),
    ])

    # 64 MiB of real output from 300 KB, still short of the claim.
    a["claim_4gib_expands.lzh"] = lzh.archive([
        lzh.entry(b"big.bin", b"", level=2, method=b"-lh5-", packed=lzh.compress_lh5(bytes(64 << 20)),
                  size=FOUR_GIB),
        lzh.entry(b"after.txt", b"after", level=2),
    ])

    # A level 3 header whose first extended header claims nearly 4 GiB:
    # libarchive reserves that much address space before it finds the file
    # short (a few MiB become resident).
    a["claim_4gib_header.lzh"] = level3_huge_extended_header()

    # Expands past the extraction limit (256 MiB): 300 MiB from about 1.4 MB.
    hundred = lzh.compress_lh5(bytes(100 << 20))
    a["expands_past_limit.lzh"] = lzh.archive([
        lzh.entry(name, b"", level=2, method=b"-lh5-", packed=hundred, size=100 << 20)
        for name in (b"a.bin", b"b.bin", b"c.bin")
    ])

    # 512 KiB of one letter on one line, in 2 KB: a text that Qt would take
    # many seconds to lay out if the file pane showed it whole.
    a["long_line.lzh"] = lzh.archive([
        lzh.entry(b"long.txt", b"A" * (512 << 10), level=2, method=b"-lh5-"),
    ])

    # A level 1 header that goes on for 13 MB: a chain of 200 extended
    # headers of 64 KiB each. liblhasa would read it all into one block,
    # growing it by copying.
    name = b"chain.txt"
    chain_size = 200 * 65535
    base = (b"-lh0-" + struct.pack("<IIIBB", chain_size, 0, 0, 0x20, 1) + bytes([len(name)]) + name
            + struct.pack("<H", 0) + b"U" + struct.pack("<H", 65535))
    chain = b"".join(b"\x7e" + bytes(65535 - 3) + struct.pack("<H", 65535 if i < 199 else 0) for i in range(200))
    a["header_chain.lzh"] = bytes([len(base), sum(base) & 0xFF]) + base + chain + b"\x00"

    a["empty_file.lzh"] = b""
    a["end_mark_only.lzh"] = lzh.archive([])

    a["zero_length.lzh"] = lzh.archive([
        lzh.entry(b"e0.txt", b"", level=0),
        lzh.entry(b"e1.txt", b"", level=1),
        lzh.entry(b"e2.txt", b"", level=2),
        lzh.entry(b"e5.txt", b"", level=2, method=b"-lh5-"),
    ])
    a.update(huge_zeros())
    return a


# Extraction reads an archive through libarchive when it can, through
# liblhasa otherwise: a first member of method -lz4- sends each twin in
# OUT/lhasa/ to liblhasa.
ROUTE = lzh.entry(b"route.txt", b"through liblhasa", level=2, method=b"-lz4-")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--huge", action="store_true", help="only the archives that announce too much")
    parser.add_argument("out")
    parser.add_argument("sandbox", nargs="?")
    args = parser.parse_args()
    if not args.huge and args.sandbox is None:
        parser.error("SANDBOX is needed for the whole set")
    os.makedirs(os.path.join(args.out, "lhasa"), exist_ok=True)
    chosen = huge_zeros() if args.huge else archives(os.path.abspath(args.sandbox).encode())
    for name, data in chosen.items():
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        if len(data) > 1:  # not the empty ones
            with open(os.path.join(args.out, "lhasa", name), "wb") as f:
                f.write(ROUTE + data)


if __name__ == "__main__":
    main()
