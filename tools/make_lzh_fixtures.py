#!/usr/bin/env python3
"""Writes the small LZH archives the extraction tests read, or the large one
the extraction benchmark reads.

Run from anywhere:
  python3 tools/make_lzh_fixtures.py               the test archives, into tests/fixtures/lzh
  python3 tools/make_lzh_fixtures.py --bench OUT   a ~20 MiB -lh5- archive of pieces
  python3 tools/make_lzh_fixtures.py --piece OUT   a typical piece, ~20 KB
  python3 tools/make_lzh_fixtures.py --large DIR [--size BYTES] [--stored]
      archives that take long enough to be cancelled midway, with twins in
      DIR/lhasa/: large.lzh, a -lh5- member of BYTES zeros (1 GiB) between
      two small ones; many.lzh, 20,000 stored members of 256 bytes; with
      --stored also stored.lzh, the large member stored (-lh0-), BYTES long
"""

import argparse
import math
import os
import random
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "site"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lzh  # noqa: E402
from make_hostile_archives import compress_zeros_lh5  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "lzh")

NOTES = "cdefgab"
COMMENTS = ["; 前奏", "; 第一主題", "; サビ", "; 間奏", "; 転調", "; 終結部", "; 表拍と裏拍"]


def _motif(rnd: random.Random) -> str:
    out = []
    for _ in range(rnd.randint(3, 10)):
        r = rnd.random()
        if r < 0.1:
            out.append(rnd.choice("<>"))
        elif r < 0.15:
            out.append(f"l{rnd.choice([4, 8, 16])}")
        elif r < 0.2:
            out.append(f"v{rnd.randint(8, 15)}")
        elif r < 0.27:
            out.append("r" + rnd.choice(["", "4", "8", "16"]))
        else:
            out.append(rnd.choice(NOTES) + rnd.choice(["", "", "+", "-"])
                       + rnd.choice(["", "", "4", "8", "16", "8.", "2"]))
    return "".join(out)


def mml_text(rnd: random.Random, size: int, title: str) -> bytes:
    """About size bytes of Shift_JIS MML: motifs reused across the channels, as pieces are."""
    motifs = [_motif(rnd) for _ in range(rnd.randint(12, 40))]
    lines = [f"; {title}", f"#title {title}", "#composer 作曲者不明", "#tempo 120", ""]
    total = sum(len(line) + 2 for line in lines)
    while total < size:
        channel = rnd.choice("ABCDEFGH")
        if rnd.random() < 0.05:
            line = rnd.choice(COMMENTS)
        elif rnd.random() < 0.2:
            body = " ".join(rnd.choice(motifs) for _ in range(rnd.randint(1, 3)))
            line = f"{channel} [{body}]{rnd.randint(2, 4)}"
        else:
            line = f"{channel} " + " ".join(rnd.choice(motifs) for _ in range(rnd.randint(2, 6)))
            if rnd.random() < 0.1:
                motifs[rnd.randrange(len(motifs))] = _motif(rnd)
        lines.append(line)
        total += len(line.encode("cp932")) + 2
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def pcm_data(rnd: random.Random, size: int) -> bytes:
    """About size bytes of 8-bit sound: tones of a few periods each, with noise."""
    out = bytearray()
    while len(out) < size:
        period = rnd.randint(20, 200)
        amplitude = rnd.randint(20, 100)
        cycle = bytes(128 + int(amplitude * math.sin(2 * math.pi * i / period)) for i in range(period))
        tone = cycle * rnd.randint(10, 60)
        noise = rnd.randbytes(len(tone))
        out += bytes((s + (n & 3)) & 0xFF for s, n in zip(tone, noise))
    return bytes(out[:size])


def write(name: str, data: bytes, out: str = OUT) -> None:
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


# The extraction reads an archive through libarchive when it can and through
# liblhasa otherwise; a -lz4- member first sends an archive to liblhasa, so
# each archive here has a twin in lhasa/ that starts with this member.
ROUTE = lzh.entry(b"route.txt", b"through liblhasa", level=2, method=b"-lz4-")


def write_both(name: str, members: list[bytes], cut=None, out: str = OUT) -> None:
    """name from members, and its twin that starts with ROUTE; cut(data, skip)
    shortens an archive, skip being the bytes before the members it is to cut."""
    for folder, head in (("", b""), ("lhasa", ROUTE)):
        data = lzh.archive([head] + members if head else members)
        if cut is not None:
            data = cut(data, len(head))
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        write(os.path.join(folder, name), data, out)


def with_os(member: bytes, level: int, os_id: bytes) -> bytes:
    """member (level 0, 1 or 2, as lzh.entry writes it) as another port
    writes it: OS id os_id; a level 0 header gets it as MorphOS LHA does,
    after the CRC with an extended size of 0. Its checksum or CRC made right."""
    if level == 2:
        head_size = int.from_bytes(member[0:2], "little")
        head = bytearray(member[:head_size])
        head[23:24] = os_id
        head[27:29] = b"\x00\x00"
        head[27:29] = lzh.crc16(bytes(head)).to_bytes(2, "little")
        return bytes(head) + member[head_size:]
    rest = bytearray(member[2:2 + member[0]])
    if level == 0:
        rest += os_id + b"\x00\x00"
    else:
        rest[22 + rest[19]:23 + rest[19]] = os_id  # after the method, sizes, name and CRC
    return bytes([len(rest), sum(rest) & 0xFF]) + bytes(rest) + member[2 + member[0]:]


def nameless_folder(method: bytes) -> bytes:
    """A level 0 member without a name and with the MS-DOS folder attribute,
    as Amiga LHA 1.22 writes folders (liblhasa 0.3.1 stops at one)."""
    member = bytearray(lzh.entry(b"", b"", level=0, method=method))
    member[2 + 17] = 0x10  # the attribute, after the method, the sizes and the time
    member[1] = sum(member[2:2 + member[0]]) & 0xFF
    return bytes(member)


def amiga(member: bytes, level: int) -> bytes:
    """member (level 0 or 1) as Amiga LhA 1.22 writes it: the attribute byte
    holds the Amiga protection bits (none set here, so not the 0x20 that
    libarchive looks for at level 1) and the OS id is 'A'."""
    bare = bytearray(member)
    bare[2 + 17] = 0x00
    return with_os(bytes(bare), level, b"A")


def amiga_folder(path: bytes, level: int) -> bytes:
    """An empty folder as Amiga LhA 1.22 writes one: a -lh0- member of size 0
    whose path names no file. Level 1 keeps the path in its folder header and
    leaves the name empty; level 0 has only the name, which ends in "\"."""
    if level == 1:
        return amiga(lzh.entry(b"", b"", level=1, folder=path), 1)
    return amiga(lzh.entry(path.replace(b"/", b"\\") + b"\\", b"", level=0), 0)


def old_archivers() -> None:
    """Archives of old archivers that the lhasa tool reads; the tests check
    the program against the tool on each."""
    # A drive or an Amiga volume before the name.
    write_both("drive_names.lzh", [
        lzh.entry(b"C:foo.txt", b"drive, level 0\r\n", level=0),
        lzh.entry(b"A:bar.txt", b"drive, level 1\r\n", level=1),
        lzh.entry(b"Work:baz.mml", b"A cdefgab\r\n" * 40, level=2, method=b"-lh5-"),
        lzh.entry(b"DH0:tunes/deep.mus", b"volume and folder\r\n", level=0),
    ])

    # MorphOS LHA keeps a file's comment in the name, after a NUL.
    comment = b"\x00This is a comment on the file."
    write_both("comments.lzh", [
        with_os(lzh.entry(b"meta0.txt" + comment, b"level 0\r\n", level=0), 0, b"A"),
        with_os(lzh.entry(b"meta1.txt" + comment, b"level 1\r\n", level=1), 1, b"A"),
        with_os(lzh.entry(b"meta2.mml" + comment, b"A efg\r\n" * 30, level=2, method=b"-lh5-"), 2, b"A"),
        with_os(lzh.entry(b"meta3.txt" + comment, b"MS-DOS\r\n", level=1), 1, b"M"),
        lzh.entry(b"meta4.txt" + comment, b"UNIX\r\n", level=2),
    ])

    # Folders as nameless level 0 members, after the files in them.
    write_both("amiga_folders.lzh", [
        lzh.entry(b"sub\\a.txt", b"in a folder\r\n", level=0),
        lzh.entry(b"sub\\deep\\b.mml", b"A gab\r\n" * 30, level=0, method=b"-lh5-"),
        lzh.entry(b"top.txt", b"at the top\r\n", level=0),
        nameless_folder(b"-lh0-"),
        nameless_folder(b"-lhd-"),
    ])

    # Amiga LhA 1.22's empty folders, -lh0- members without a file name,
    # after the files (the lhasa tool, on liblhasa 0.3.1, stops at the
    # first). Level 1 headers, which libarchive does not read.
    write_both("amiga_lh0_folders.lzh", [
        amiga(lzh.entry(b"00_File.txt", b"in MainDir\r\n", level=1, folder=b"MainDir"), 1),
        amiga(lzh.entry(b"File01.mml", b"A cdefgab\r\n" * 40, level=1, method=b"-lh5-",
                        folder=b"MainDir/01_Dir"), 1),
        amiga(lzh.entry(b"04_File.txt", b"after the folders\r\n", level=1, folder=b"MainDir"), 1),
        amiga_folder(b"MainDir/02_EmptyDir", 1),
        amiga_folder(b"MainDir/03_Dir/Empty", 1),
    ])
    # Level 0 headers, which libarchive reads: the folders among the files.
    write_both("amiga_lh0_folders_level0.lzh", [
        amiga(lzh.entry(b"MainDir\\00_File.txt", b"in MainDir\r\n", level=0), 0),
        amiga_folder(b"MainDir/02_EmptyDir", 0),
        amiga(lzh.entry(b"MainDir\\01_Dir\\File01.mml", b"A cdefgab\r\n" * 40, level=0, method=b"-lh5-"), 0),
        amiga_folder(b"MainDir/03_Dir/Empty", 0),
        amiga(lzh.entry(b"MainDir\\04_File.txt", b"after the folders\r\n", level=0), 0),
    ])


def fixtures() -> None:
    os.makedirs(OUT, exist_ok=True)
    # More than one 64 KiB block of output, so extraction has to go on past the first.
    tune = mml_text(random.Random(1), 100_000, "表題のない曲")
    write("tune.mml", tune)  # the expected bytes of every tune.mml below

    # The header levels, each with a compressed and a stored member.
    for level in (0, 1, 2):
        members = [lzh.entry(b"tune.mml", tune, level=level, method=b"-lh5-"),
                   lzh.entry(b"readme.txt", f"level {level}\r\n".encode(), level=level)]
        if level == 1:
            members.append(lzh.entry(b"empty.txt", b"", level=level))
        write_both(f"level{level}.lzh", members)
    # Names that matter to callers, as plain copies of an ordinary archive.
    shutil.copyfile(os.path.join(OUT, "level2.lzh"), os.path.join(OUT, "my.tune.lzh"))
    shutil.copyfile(os.path.join(OUT, "level2.lzh"), os.path.join(OUT, "tune"))

    # Shift_JIS names whose second bytes are 0x5C, the DOS separator, or
    # capital letters; all-capital names stay as they are written.
    def sjis(text: str) -> bytes:
        return text.encode("cp932")

    write_both("sjis_names.lzh", [
        lzh.entry(sjis("表.txt"), sjis("表\r\n"), level=0, folder=sjis("譜面")),
        lzh.entry(sjis("ソナタ.mml"), b"A cde\r\n", level=1),
        lzh.entry(sjis("能力表.txt"), sjis("能力\r\n"), level=2, folder=sjis("楽譜"), method=b"-lh5-"),
        lzh.entry(sjis("アク.MML"), b"A efg\r\n", level=0),
        lzh.entry(b"README.TXT", b"capitals\r\n", level=1),
    ])

    # Folders are flattened; of two files with one name the later wins.
    write_both("folders.lzh", [
        lzh.entry(b"", b"", level=2, method=b"-lhd-", folder=b"scores"),
        lzh.entry(b"a.mml", b"A a\r\n", level=2, folder=b"scores"),
        lzh.entry(b"b.mml", b"A b\r\n", level=1, folder=b"scores/deep"),
        lzh.entry(b"old\\c.mml", b"A c\r\n", level=1),
        lzh.entry(b"common.txt", b"first", level=2, folder=b"part1"),
        lzh.entry(b"common.txt", b"second", level=2, folder=b"part2"),
    ])

    # Folders as other archivers write them, each skipped and the files
    # after it extracted: -lhd- with data, or named without a path (which
    # liblhasa refuses); a level 0 name ending in "\\" on a -lh5- member
    # with data; a level 2 name ending in "/". libarchive reads them all.
    write_both("folder_members.lzh", [
        lzh.entry(b"", b"", level=2, method=b"-lhd-", folder=b"scores", packed=b"junk"),
        lzh.entry(b"a.mml", b"A a\r\n", level=2, folder=b"scores"),
        lzh.entry(b"scores", b"", level=2, method=b"-lhd-"),
        lzh.entry(b"misc", b"", level=0, method=b"-lhd-"),
        lzh.entry(b"old\\", b"", level=0, method=b"-lh5-", packed=b"\x00\x00\x00"),
        lzh.entry(b"old\\b.mml", b"A b\r\n", level=0),
        lzh.entry(b"tunes/", b"", level=2),
        lzh.entry(b"c.mml", b"A c\r\n", level=1, folder=b"tunes"),
    ])
    # Folders without a file name in the middle of an archive (libarchive
    # refuses them, liblhasa stops there): Amiga LhA's -lh0- folder, and
    # -lh5- and stored ones with data, at each header level.
    write_both("nameless_folders.lzh", [
        lzh.entry(b"a.txt", b"before\r\n", level=1, folder=b"MainDir"),
        amiga_folder(b"MainDir/EmptyDir", 1),
        lzh.entry(b"b.mml", b"A b\r\n" * 30, level=2, method=b"-lh5-"),
        lzh.entry(b"", b"", level=2, method=b"-lh5-", folder=b"packed", packed=b"\x00\x00\x00"),
        lzh.entry(b"c.txt", b"between\r\n", level=0),
        with_os(lzh.entry(b"", b"", level=1, method=b"-lh5-", folder=b"dos", packed=b"\x00\x00\x00"), 1, b"M"),
        lzh.entry(b"", b"", level=0, packed=b"data"),
        lzh.entry(b"d.txt", b"after\r\n", level=2),
    ])

    # Names reaching out of the destination keep their last part only;
    # names that are no file name are skipped.
    write_both("escape.lzh", [
        lzh.entry(b"evil1.txt", b"1", level=2, folder=b"../.."),
        lzh.entry(b"..\\..\\evil2.txt", b"2", level=0),
        lzh.entry(b"/tmp/orvel-unlha-evil3.txt", b"3", level=1),
        lzh.entry(b"orvel-unlha-evil4.txt", b"4", level=2, folder=b"/tmp"),
        lzh.entry(b"..", b"dotdot", level=2),
        lzh.entry(b".", b"dot", level=2),
        lzh.entry(b"end/", b"slash", level=2),
        lzh.entry(b"bell\x07.txt", b"control", level=1),
        lzh.entry(b"del\x7f.txt", b"delete", level=2),
    ])

    # LHa for UNIX's symbolic links: "name|target" with a link mode.
    write_both("symlink.lzh", [
        lzh.entry(b"link.mus|../../outside.mus", b"", level=2, mode=0o120777),
        lzh.entry(b"passwd|/etc/passwd", b"", level=1, mode=0o120777),
        lzh.entry(b"level0|/etc/passwd", b"", level=0, mode=0o120777),
        lzh.entry(b"real.mus", b"real", level=2),
    ])

    first = lzh.entry(b"first.txt", b"complete", level=2)
    whole = [first, lzh.entry(b"tune.mml", tune, level=2, method=b"-lh5-")]
    write_both("truncated.lzh", whole,
               lambda data, skip: data[:skip + len(first) + (len(data) - skip - len(first)) // 2])
    write_both("truncated_header.lzh", whole, lambda data, skip: data[:skip + len(first) + 15])

    write_both("crc_error.lzh", [
        lzh.entry(b"good.txt", b"good", level=1),
        lzh.entry(b"bad0.txt", b"stored", level=0, crc=0x1234),
        lzh.entry(b"tune.mml", tune, level=2, method=b"-lh5-", crc=lzh.crc16(tune) ^ 1),
        lzh.entry(b"after.txt", b"after", level=2),
    ])

    # Methods that no decoder here knows: -lh2- (not in liblhasa 0.3.1) and
    # one that never was.
    write_both("unsupported.lzh", [
        lzh.entry(b"old.mus", b"0123456789", level=2, method=b"-lh2-", packed=b"junk data"),
        lzh.entry(b"new.mus", b"0123456789", level=0, method=b"-zz9-", packed=b"junk data"),
        lzh.entry(b"ok.txt", b"ok", level=2),
    ])

    # Every method the generator writes, in one archive: LArc's -lzs- and
    # -lz4- next to -lh5- and -lh0-. Only liblhasa reads all of them.
    write("methods.lzh", lzh.archive([
        lzh.entry(b"tune.mml", tune, level=0, method=b"-lzs-"),
        lzh.entry(b"larc.txt", b"LArc stored\r\n", level=1, method=b"-lz4-"),
        lzh.entry(b"lh5.txt", b"LHA compressed, compressed, compressed\r\n", level=2, method=b"-lh5-"),
        lzh.entry(b"lh0.txt", b"LHA stored\r\n", level=2),
    ]))

    # A block count of 0 is invalid -lh5- data, found before any output.
    packed = bytearray(lzh.compress_lh5(tune))
    packed[0:2] = b"\x00\x00"
    write_both("bad_data.lzh", [
        lzh.entry(b"tune.mml", tune, level=2, method=b"-lh5-", packed=bytes(packed)),
        lzh.entry(b"after.txt", b"after", level=2),
    ])

    # Data that decodes with the right CRC but ends before the size the header gives.
    write_both("short_data.lzh", [
        lzh.entry(b"tune.mml", tune, level=1, method=b"-lh5-", size=len(tune) + 1),
        lzh.entry(b"after.txt", b"after", level=1),
    ])

    # A level 0 header whose checksum is wrong: the archive cannot be read on.
    def damage_header(data: bytes, skip: int) -> bytes:
        damaged = bytearray(data)
        damaged[skip + 1] ^= 0xFF
        return bytes(damaged)

    write_both("bad_header.lzh", [lzh.entry(b"first.txt", b"first", level=0),
                                  lzh.entry(b"second.txt", b"second", level=0)], damage_header)

    # A name longer than a file system allows (255 bytes).
    write_both("long_name.lzh", [
        lzh.entry(b"n" * 296 + b".mml", b"long", level=2),
        lzh.entry(b"ok.txt", b"ok", level=2),
    ])

    # Archives that give no file: all they hold is skipped, or fails.
    write("nothing_to_write.lzh", lzh.archive([
        lzh.entry(b"", b"", level=2, method=b"-lhd-", folder=b"scores"),
        lzh.entry(b"link.mus|real.mus", b"", level=2, mode=0o120777),
        lzh.entry(b"..", b"dotdot", level=2),
        lzh.entry(b"C:", b"a drive and no name", level=1),
    ]))
    write("all_failed.lzh", lzh.archive([
        lzh.entry(b"bad.txt", b"stored", level=2, method=b"-lz4-", crc=0x1234),
        lzh.entry(b"new.mus", b"0123456789", level=0, method=b"-zz9-", packed=b"junk data"),
    ]))

    old_archivers()


def bench(path: str, total: int = 20 * 1024 * 1024) -> None:
    """Pieces of MML text and some sound data, about total bytes, all -lh5-."""
    rnd = random.Random(2024)
    members = []
    size = 0
    number = 0
    while size < total:
        number += 1
        if rnd.random() < 0.15:
            data = pcm_data(rnd, rnd.randint(200_000, 800_000))
            name = f"p{number:04d}.pcm"
        else:
            data = mml_text(rnd, rnd.randint(30_000, 300_000), f"曲{number}")
            name = f"p{number:04d}.mml"
        members.append(lzh.entry(name.encode(), data, level=2, method=b"-lh5-", folder=b"pieces"))
        size += len(data)
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(lzh.archive(members))
    os.replace(tmp, path)
    print(f"{path}: {number} files, {size} bytes, {os.path.getsize(path)} bytes packed")


def piece(path: str) -> None:
    """A typical piece, as the site offers them: about 20 KB, -lh5-."""
    rnd = random.Random(7)
    score = mml_text(rnd, 110_000, "典型的な曲")
    readme = "演奏時間 3:45\r\n作曲者不明\r\n".encode("cp932") * 20
    with open(path, "wb") as f:
        f.write(lzh.archive([lzh.entry(b"piece.mus", score, level=1, method=b"-lh5-"),
                             lzh.entry("説明.txt".encode("cp932"), readme, level=2, method=b"-lh5-")]))
    print(f"{path}: {os.path.getsize(path)} bytes packed")


def large(folder: str, size: int, stored: bool) -> None:
    """Archives whose extraction can be cancelled midway: in a member, or
    between members. Zeros keep them quick to make (their CRC is 0)."""
    write_both("large.lzh", [
        lzh.entry(b"first.txt", b"before the large member\r\n", level=2),
        lzh.entry(b"large.bin", b"", level=2, method=b"-lh5-", packed=compress_zeros_lh5(size), size=size, crc=0),
        lzh.entry(b"last.txt", b"after the large member\r\n", level=2),
    ], out=folder)
    if stored:
        # Written in pieces: the header, then the zeros.
        head = bytearray(lzh.entry(b"large.bin", b"", level=2, packed=b"", size=size, crc=0))
        head[7:11] = size.to_bytes(4, "little")
        head[27:29] = b"\x00\x00"
        head[27:29] = lzh.crc16(bytes(head)).to_bytes(2, "little")
        with open(os.path.join(folder, "stored.lzh"), "wb") as f:
            f.write(lzh.entry(b"first.txt", b"before the large member\r\n", level=2) + head)
            zeros = bytes(1 << 20)
            for done in range(0, size, len(zeros)):
                f.write(zeros[:min(len(zeros), size - done)])
            f.write(lzh.archive([lzh.entry(b"last.txt", b"after the large member\r\n", level=2)]))
    block = bytes(256)
    write_both("many.lzh", [lzh.entry(b"m%05d.bin" % i, b"", level=2, packed=block, size=len(block), crc=0)
                            for i in range(20_000)], out=folder)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", metavar="OUT", help="write the benchmark archive to OUT instead")
    parser.add_argument("--piece", metavar="OUT", help="write a typical piece's archive to OUT instead")
    parser.add_argument("--large", metavar="DIR", help="write the archives to cancel into DIR instead")
    parser.add_argument("--size", type=int, default=1 << 30, help="the large member's size (--large)")
    parser.add_argument("--stored", action="store_true", help="also the large member stored (--large)")
    args = parser.parse_args()
    if args.bench:
        bench(args.bench)
    elif args.piece:
        piece(args.piece)
    elif args.large:
        large(args.large, args.size, args.stored)
    else:
        fixtures()


if __name__ == "__main__":
    main()
