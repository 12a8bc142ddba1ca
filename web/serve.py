#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1 (the loopback only):

    web/serve.py [--port N] [DIR]      DIR: build-web/www by default

With --port 0 a free port is taken; the first line printed is the address.
Files are sent gzip-compressed to a browser that takes it, as any static
host sends them (the programs and the magazine's files shrink to a third),
and a reload that finds them unchanged gets 304."""

import argparse
import email.utils
import functools
import gzip
import http.server
import os
import threading

# What is worth compressing: everything of the page but its PNG icons.
COMPRESSED = (".html", ".js", ".css", ".wasm", ".data", ".json", ".svg", ".webmanifest")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
                      ".svg": "image/svg+xml"}
    packed = {}  # path -> (modification time, size, gzip bytes)
    packed_lock = threading.Lock()

    def end_headers(self):
        # A reload asks again and gets 304 when nothing changed.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if (not path.endswith(COMPRESSED) or not os.path.isfile(path)
                or "gzip" not in self.headers.get("Accept-Encoding", "")):
            return super().send_head()
        stat = os.stat(path)
        if self._unchanged(stat):
            self.send_response(304)
            self.end_headers()
            return None
        body = self._gzipped(path, stat)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        self.end_headers()
        return _Bytes(body)

    def _unchanged(self, stat):
        since = self.headers.get("If-Modified-Since")
        if not since or self.headers.get("If-None-Match"):
            return False
        try:
            return int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, OverflowError):
            return False

    def _gzipped(self, path, stat):
        with self.packed_lock:
            known = self.packed.get(path)
            if known and known[:2] == (stat.st_mtime, stat.st_size):
                return known[2]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), 6)
        with self.packed_lock:
            self.packed[path] = (stat.st_mtime, stat.st_size, body)
        return body

    def log_message(self, *args):
        pass

    def handle(self):
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass  # a page left before its answer was sent


class _Bytes:
    """The body as the handler copies it out: a file it reads and closes."""

    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("dir", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build-web", "www"))
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=os.path.abspath(args.dir))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
