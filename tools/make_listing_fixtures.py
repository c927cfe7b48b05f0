#!/usr/bin/env python3
"""Writes the small Shift_JIS listing pages the parser tests read.

Run from the repository root: python3 tools/make_listing_fixtures.py
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "site"))
from listing_html import Row, encode_page, page_lines, row_lines  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "fixtures", "listing")
LINK = "../../dlrank/dlranklog.cgi?dl="


def write(name: str, data: bytes) -> None:
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main() -> None:
    os.makedirs(OUT, exist_ok=True)

    # Three ordinary rows and a link to the next page.
    rows = [
        Row("★", "春の歌", "アンナ", "2008/1/5", "3:45", "4", "12,345", LINK + "7", "spring.lzh"),
        Row("\u3000ＮＥＷ", "Ｇ線上のアリア", "バッハ", "08/12/31", "12:05", "12", "1234567", LINK + "1234",
            "aria.lzh"),
        Row("", "Plain & Simple", "Bob", "1999/10/10", "0:59", "1", "987", LINK + "99999", "plain.lzh"),
    ]
    write("basic.html", encode_page(page_lines("Classical", [row_lines(r) for r in rows], "?p=1")))

    # The row reader's odd corners, one row each, in page order.
    base = Row("☆", "T", "A", "2001/2/3", "1:00", "2", "100", LINK + "5", "ok.lzh")
    missing_size = [line for line in row_lines(base) if 'align="right"' not in line]
    end_on_file_line = row_lines(base)[:-2] + ["      late.lzh</A></P></TD></TR>"]
    lower_case = [line.replace('<TR class="l3">', '<tr CLASS="l3odd">') for line in row_lines(base)]
    eight_blanks = [line.replace("      ok.lzh", "        blank.lzh") for line in row_lines(base)]
    two_files = row_lines(base)[:-1] + ["      second.lzh</A></P>", "</TR>"]
    no_equals = [line.replace(LINK + "5", "nolink.html") for line in row_lines(base)]
    other_class = [line.replace('class="l3"', 'class="l2"') for line in row_lines(base)]
    lines = page_lines("Edges", [missing_size, end_on_file_line, lower_case, eight_blanks, two_files,
                                 no_equals, other_class], None)
    # "NEXT" inside the table only: no next page.
    lines.insert(lines.index("</TABLE>"), "<!-- NEXT -->")
    write("edges.html", encode_page(lines, newline="\n"))

    # A bad date in the second row: the first row's record stays.
    bad = [Row("★", "Good", "A", "2001/2/3", "1:00", "2", "100", LINK + "1", "good.lzh"),
           Row("★", "Bad", "A", "2001-2-3", "1:00", "2", "100", LINK + "2", "bad.lzh"),
           Row("★", "After", "A", "2001/2/3", "1:00", "2", "100", LINK + "3", "after.lzh")]
    write("bad_date.html", encode_page(page_lines("Bad", [row_lines(r) for r in bad], "?p=1")))

    # The table never closes: rows count, but no next page.
    unclosed = page_lines("Unclosed", [row_lines(base)], "?p=1")
    unclosed.remove("</TABLE>")
    write("unclosed.html", encode_page(unclosed, newline="\r"))

    # A full page of fifty rows, as the site serves them.
    titles = ["春の歌", "Ｇ線上のアリア", "カノン", "Moonlight Sonata", "交響曲第９番"]
    authors = ["アンナ", "バッハ", "パッヘルベル", "Ludwig", "ベートーヴェン"]
    fifty = [Row("★" if i % 3 == 0 else ("☆" if i % 3 == 1 else "\u3000"),
                 f"{titles[i % 5]} {i}", authors[i % 5], f"20{i % 20:02d}/{i % 12 + 1}/{i % 28 + 1}",
                 f"{i % 10}:{i % 60:02d}", str(i % 16 + 1), f"{(i * 7919) % 100000:,}", LINK + str(5000 - i),
                 f"m{5000 - i:05d}.lzh") for i in range(50)]
    write("fifty.html", encode_page(page_lines("Popular", [row_lines(r) for r in fifty], "?p=2")))

    # No listing table at all.
    write("no_table.html", encode_page(["<HTML><BODY>", "No data. NEXT", "</BODY></HTML>"]))


if __name__ == "__main__":
    main()
