#!/usr/bin/env python3
"""Writes a large, realistic "orveldatabase.csv" for benchmarks and demos.

Usage: gen_catalogue.py OUT.csv [RECORDS]   (default 100000 records)

Fields look like the site's: Japanese titles and authors in UTF-8, dates,
padded times, member counts, sizes and numbers, and the writer's quoting
(fields holding blanks, commas or quotes are quoted, quotes doubled).
"""

import random
import sys

GENRES = ["Popular", "Classical", "Movie", "Television", "Animation", "Chorus",
          "Wind", "Disney", "Folk", "Game", "Christmas", "Other"]
KANA = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
KATAKANA = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"
KANJI = "春夏秋冬花月雪風雨空海山川森星光音楽歌曲夢愛心君僕道旅時代物語交響第番協奏組"
LATIN = ["Sonata", "Waltz", "Theme", "March", "Suite", "Nocturne", "Prelude", "Medley"]


def needs_quotes(field: str) -> bool:
    return any(ord(c) <= 0x20 or c in '",' for c in field)


def csv_field(field: str) -> str:
    if not needs_quotes(field):
        return field
    return '"' + field.replace('"', '""') + '"'


def title(rnd: random.Random) -> str:
    kind = rnd.random()
    if kind < 0.5:
        return "".join(rnd.choice(KANJI) for _ in range(rnd.randint(4, 9))) + \
            "".join(rnd.choice(KANA) for _ in range(rnd.randint(2, 8))) + \
            "「" + "".join(rnd.choice(KANJI) for _ in range(rnd.randint(2, 5))) + "」"
    if kind < 0.8:
        return "".join(rnd.choice(KATAKANA) for _ in range(rnd.randint(6, 16))) + \
            f" 第{rnd.randint(1, 9)}番"
    return f"{rnd.choice(LATIN)} No.{rnd.randint(1, 30)} in {rnd.choice(KANJI)} \"{rnd.choice(LATIN)}\""


def author(rnd: random.Random) -> str:
    if rnd.random() < 0.7:
        return "".join(rnd.choice(KANJI) for _ in range(rnd.randint(3, 7)))
    return "".join(rnd.choice(KATAKANA) for _ in range(rnd.randint(4, 9)))


def main() -> None:
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rnd = random.Random(20081225)
    with open(out, "w", encoding="utf-8", newline="") as f:
        for i in range(count):
            number = count - i
            size = rnd.randint(800, 400000)
            fields = [
                "+" if rnd.random() < 0.05 else "",
                rnd.choice(["★", "☆", "  "]),
                title(rnd),
                rnd.choice(GENRES),
                author(rnd),
                f"{rnd.randint(1997, 2009)}/{rnd.randint(1, 12):02d}/{rnd.randint(1, 28):02d}",
                f"{rnd.randint(0, 12)}:{rnd.randint(0, 59):02d}".rjust(6),
                str(rnd.randint(1, 16)).rjust(2),
                f"{size:,}".rjust(8),
                str(number).rjust(4),
                f"m{number:06d}.lzh",
            ]
            f.write(",".join(csv_field(x) for x in fields) + "\r\n")


if __name__ == "__main__":
    main()
