#!/usr/bin/env python3
"""Writes what the local site serves, from its own generator, as a reference
the tests judge the program by without going through the program's code.

Usage: reference.py OUT_DIR [--genre-rows R0,...,R11] [--method M]
  OUT_DIR/archives/<file>  each piece's LZH archive, byte for byte as served
  OUT_DIR/pieces.tsv       one line a piece, as its listing row shows it:
      number, genre, star, title, author, date, time, members, size, file
      (UTF-8, tab-separated, no header)
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--genre-rows", default=",".join(map(str, serve.DEFAULT_ROWS)))
    parser.add_argument("--method", default="lh0", choices=["lh0", "lh5", "lzs", "lz4"])
    args = parser.parse_args()
    serve.METHOD = f"-{args.method}-".encode()
    rows = [int(x) for x in args.genre_rows.split(",")]
    site = serve.Site(rows)

    os.makedirs(os.path.join(args.out, "archives"), exist_ok=True)
    with open(os.path.join(args.out, "pieces.tsv"), "w", encoding="utf-8", newline="\n") as table:
        for number in sorted(site.by_number, reverse=True):
            piece = site.by_number[number]
            archive = piece.archive()
            with open(os.path.join(args.out, "archives", piece.file), "wb") as f:
                f.write(archive)
            fields = [str(number), serve.GENRES[piece.genre], piece.star, piece.title, piece.author, piece.date,
                      piece.time, piece.member, str(len(archive)), piece.file]
            table.write("\t".join(fields) + "\n")


if __name__ == "__main__":
    main()
