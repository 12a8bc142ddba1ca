#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1 (the loopback only):

    web/serve.py [--port N] [DIR]      DIR: build-web/www by default

With --port 0 a free port is taken; the first line printed is the address."""

import argparse
import functools
import http.server
import os


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        # A reload asks again and gets 304 when nothing changed.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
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
