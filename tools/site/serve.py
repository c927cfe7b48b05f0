#!/usr/bin/env python3
"""A local copy of the catalogue site, for the tests, the benchmarks and the demo.

It serves, on 127.0.0.1, from generated data:
  /db/database.cgi?did=data2&tid=list2&word=2&print=50&equal3=<genre code>;p=<page>
      the listing pages of a genre, 50 rows a page, in Shift_JIS
  /dlrank/dlranklog.cgi?dl=<number>
      the download-ranking answer: 302 with an HTML body linking to the archive;
      it sets a cookie, and any request that sends a cookie gets 400
  /archives/<file>
      the piece's LZH archive: a .mus score and a Shift_JIS .txt

Usage: serve.py [--port N] [--genre-rows R0,...,R11] [--delay-ms MS] [--method M] [--fault SUBSTRING=KIND]...
  --port 0 picks a free port; the first line printed is "PORT <n>".
  --fault makes every request whose path and query contain SUBSTRING fail as KIND:
      404, 500       that status, with a short HTML body
      close          headers and half the body, then the connection is closed
      slow           the body in 512-byte pieces, 50 ms apart
      stall          the headers, then nothing until the client gives up
      drip           the headers, then the body one byte every --drip-ms (2000)
      moved          301 Moved Permanently to the same path on https://elsewhere.invalid
      nolink         (ranking) a 302 whose body holds no link
      wronglink      (ranking) a 302 linking to another piece's archive
      huge           a body announced as 3 GB, of which 64 KiB come
      welcome        200 with a page of the server's own, no listing in it
  --method M: the method of the pieces' archives' members: lh0 (the
      default), lh5, or LArc's lzs and lz4, as old archives have them.
  --big-archive NUMBER=PATH: the ranking answer for NUMBER links to the archive
      file at PATH (served as /archives/<its name>), for the fetch benchmark.
  --host H: the address to listen on, 127.0.0.1 by default; ::1 for IPv6.
  --warm: make every piece's archive before answering, so that the first
      pass over the listing costs what every later one does (benchmarks).
  The server stops by itself after --max-seconds (default 3600).
"""

import argparse
import os
import random
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lzh  # noqa: E402
from listing_html import Row, encode_page, page_lines, row_lines  # noqa: E402

GENRES = ["Popular", "Classical", "Movie", "Television", "Animation", "Chorus",
          "Wind", "Disney", "Folk", "Game", "Christmas", "Other"]
# The genre codes the listing expects: a full-width capital letter in Shift_JIS.
GENRE_CODES = ["%82%6F", "%82%62", "%82%72", "%82%73", "%82%60", "%82%74",
               "%82%76", "%82%63", "%82%65", "%82%66", "%82%77", "%82%6E"]
# Every genre a different size: one empty, several with more than one page.
DEFAULT_ROWS = [120, 75, 50, 30, 160, 0, 20, 49, 51, 100, 5, 60]
ROWS_PER_PAGE = 50
METHOD = b"-lh0-"  # of the archives' members (--method)

KANJI = "春夏秋冬花月雪風雨空海山川森星光音楽歌曲夢愛心君僕道旅時代物語交響組"
KANA = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"
KATAKANA = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"


class Piece:
    def __init__(self, number: int, genre: int, rnd: random.Random):
        self.number = number
        self.genre = genre
        self.star = rnd.choice(["★", "☆", "\u3000"])
        self.title = "".join(rnd.choice(KANJI) for _ in range(rnd.randint(2, 5))) + \
            "".join(rnd.choice(KANA) for _ in range(rnd.randint(0, 4)))
        self.author = "".join(rnd.choice(KATAKANA) for _ in range(rnd.randint(3, 6)))
        self.date = f"{rnd.randint(1997, 2009)}/{rnd.randint(1, 12)}/{rnd.randint(1, 28)}"
        self.time = f"{rnd.randint(0, 9)}:{rnd.randint(0, 59):02d}"
        self.member = str(rnd.randint(1, 16))
        self.file = f"m{number:05d}.lzh"
        self._archive = None

    def archive(self) -> bytes:
        if self._archive is None:
            stem = self.file[:-4]
            score = (f"; {self.title} / {self.author}\r\n#title {self.title}\r\n"
                     f"A t120 o4 l8 cdefgab>c<\r\nB t120 o3 l4 c e g e\r\n").encode("shift_jis")
            text = f"{self.title}\r\n作曲: {self.author}\r\n演奏時間 {self.time}\r\n".encode("shift_jis")
            self._archive = lzh.archive([
                lzh.entry(f"{stem}.mus".encode(), score, level=1, method=METHOD),
                lzh.entry("説明.txt".encode("shift_jis"), text, level=2, method=METHOD),
            ])
        return self._archive


class Site:
    def __init__(self, genre_rows: list[int]):
        rnd = random.Random(1998)
        total = sum(genre_rows)
        self.genres: list[list[Piece]] = []
        self.by_number: dict[int, Piece] = {}
        number = total
        for genre, count in enumerate(genre_rows):
            pieces = []
            for _ in range(count):
                piece = Piece(number, genre, rnd)
                pieces.append(piece)
                self.by_number[number] = piece
                number -= 1
            self.genres.append(pieces)
        self.by_file = {p.file: p for p in self.by_number.values()}

    def listing(self, base: str, genre: int, page: int) -> bytes:
        pieces = self.genres[genre]
        shown = pieces[page * ROWS_PER_PAGE:(page + 1) * ROWS_PER_PAGE]
        rows = [row_lines(Row(p.star, p.title, p.author, p.date, p.time, p.member,
                              f"{len(p.archive()):,}", f"{base}dlrank/dlranklog.cgi?dl={p.number}", p.file))
                for p in shown]
        more = (page + 1) * ROWS_PER_PAGE < len(pieces)
        next_link = (f"{base}db/database.cgi?did=data2&tid=list2&word=2&print=50"
                     f"&equal3={GENRE_CODES[genre]};p={page + 1}") if more else None
        return encode_page(page_lines(GENRES[genre], rows, next_link))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as a real server offers
    disable_nagle_algorithm = True  # headers and body leave at once, as from a real server
    site: Site
    big: dict[int, str] = {}
    faults: list[tuple[str, str]] = []
    delay = 0.0
    drip = 2.0

    def log_message(self, *args):  # quiet
        pass

    def fault(self) -> str | None:
        for substring, kind in self.faults:
            if substring in self.path:
                return kind
        return None

    def send(self, status: int, body: bytes, content_type: str = "text/html; charset=Shift_JIS",
             extra: dict | None = None, kind: str | None = None):
        if kind == "huge":
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(3 * 1000 ** 3))
            self.end_headers()
            self.wfile.write(bytes(65536))
            self.close_connection = True
            return
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        self.end_headers()
        if kind == "close":
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif kind == "slow":
            for i in range(0, len(body), 512):
                self.wfile.write(body[i:i + 512])
                self.wfile.flush()
                time.sleep(0.05)
        elif kind == "drip":
            # Never silent long, never done: a byte now and then.
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(self.drip)
        elif kind == "stall":
            self.wfile.flush()
            deadline = time.time() + 120
            while time.time() < deadline:
                time.sleep(0.1)
            self.close_connection = True
        else:
            self.wfile.write(body)

    def do_GET(self):
        if self.delay:
            time.sleep(self.delay)
        if self.headers.get("Cookie") is not None:
            # The ranking CGI sets a cookie, as the real one does; a client
            # that keeps it and sends it back is told so here.
            self.send(400, b"<HTML><BODY>no cookie expected</BODY></HTML>")
            return
        kind = self.fault()
        if kind in ("404", "500"):
            self.send(int(kind), f"<HTML><BODY>{kind}</BODY></HTML>".encode())
            return
        if kind == "welcome":
            self.send(200, b"<html><body>Welcome</body></html>")
            return
        if kind == "moved":
            location = f"https://elsewhere.invalid{self.path}"
            self.send(301, f'<HTML><BODY><a href="{location}">moved</a></BODY></HTML>'.encode(),
                      extra={"Location": location})
            return
        base = f"http://{self.headers.get('Host', '127.0.0.1')}/"
        path, _, query = self.path.partition("?")
        if path == "/db/database.cgi":
            params = dict(part.split("=", 1) for part in query.replace(";", "&").split("&") if "=" in part)
            # Compared decoded: clients may write "%6F" as "o", which is the same.
            codes = [urllib.parse.unquote_to_bytes(c) for c in GENRE_CODES]
            try:
                genre = codes.index(urllib.parse.unquote_to_bytes(params.get("equal3", "")))
                page = int(params.get("p", "0"))
            except ValueError:
                self.send(404, b"<HTML><BODY>no such listing</BODY></HTML>")
                return
            self.send(200, self.site.listing(base, genre, page), kind=kind)
        elif path == "/dlrank/dlranklog.cgi":
            params = urllib.parse.parse_qs(query)
            number = int(params.get("dl", ["0"])[0] or 0)
            if number in self.big:
                location = f"{base}archives/{os.path.basename(self.big[number])}"
                self.send(302, f'<HTML><BODY><a href="{location}">here</a></BODY></HTML>'.encode(),
                          extra={"Location": location})
                return
            piece = self.site.by_number.get(number)
            if piece is None:
                self.send(404, b"<HTML><BODY>no such piece</BODY></HTML>")
                return
            target = piece.file
            if kind == "wronglink":
                target = next(p.file for p in self.site.by_number.values() if p.file != piece.file)
            location = f"{base}archives/{target}"
            body = (f'<HTML><HEAD><TITLE>302 Found</TITLE></HEAD><BODY>The document has moved '
                    f'<a href="{location}">here</a>.</BODY></HTML>').encode()
            if kind == "nolink":
                body = b"<HTML><BODY>The document has moved.</BODY></HTML>"
            self.send(302, body, extra={"Location": location, "Set-Cookie": f"dlrank={number}; Path=/"}, kind=kind)
        elif path.startswith("/archives/"):
            name = urllib.parse.unquote(path[len("/archives/"):])
            for big in self.big.values():
                if os.path.basename(big) == name:
                    with open(big, "rb") as f:
                        self.send(200, f.read(), content_type="application/octet-stream", kind=kind)
                    return
            piece = self.site.by_file.get(urllib.parse.unquote(path[len("/archives/"):]))
            if piece is None:
                self.send(404, b"<HTML><BODY>no such archive</BODY></HTML>")
                return
            self.send(200, piece.archive(), content_type="application/octet-stream", kind=kind)
        else:
            self.send(404, b"<HTML><BODY>not found</BODY></HTML>")


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that hang up (a cancelled download) are not errors here.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=8642)
    parser.add_argument("--genre-rows", default=",".join(map(str, DEFAULT_ROWS)))
    parser.add_argument("--delay-ms", type=float, default=0)
    parser.add_argument("--fault", action="append", default=[])
    parser.add_argument("--max-seconds", type=float, default=3600)
    parser.add_argument("--big-archive", action="append", default=[])
    parser.add_argument("--method", default="lh0", choices=["lh0", "lh5", "lzs", "lz4"])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--drip-ms", type=float, default=2000)
    parser.add_argument("--warm", action="store_true")
    args = parser.parse_args()
    global METHOD
    METHOD = f"-{args.method}-".encode()

    rows = [int(x) for x in args.genre_rows.split(",")]
    if len(rows) != 12:
        parser.error("--genre-rows needs 12 numbers")
    Handler.site = Site(rows)
    if args.warm:
        for piece in Handler.site.by_number.values():
            piece.archive()
    Handler.delay = args.delay_ms / 1000
    Handler.drip = args.drip_ms / 1000
    Handler.faults = [tuple(f.rsplit("=", 1)) for f in args.fault]
    Handler.big = {int(n): p for n, p in (b.split("=", 1) for b in args.big_archive)}

    if ":" in args.host:
        Server.address_family = socket.AF_INET6
    server = Server((args.host, args.port), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    threading.Timer(args.max_seconds, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
