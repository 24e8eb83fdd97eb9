# SPDX-License-Identifier: MIT
"""The site as a static host serves it, on 127.0.0.1: the folder of the site, and beside it, under
/scripts/, the test scripts (a script must come from the page's own origin). Nothing else is served.

Usage: serve.py SITE SCRIPTS PORT"""
import functools
import http.server
import os
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, site, scripts, **kwargs):
        self.scripts = scripts
        super().__init__(*args, directory=site, **kwargs)

    def translate_path(self, path):
        # The parent's translation keeps a path inside its folder; the scripts get a folder of their own.
        head = path.split("?", 1)[0].split("#", 1)[0]
        if head.startswith("/scripts/"):
            inner = http.server.SimpleHTTPRequestHandler.translate_path(self, head[len("/scripts"):])
            return os.path.join(self.scripts, os.path.relpath(inner, self.directory))
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def main():
    site, scripts, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    handler = functools.partial(SiteHandler, site=os.path.realpath(site), scripts=os.path.realpath(scripts))
    # The worker's script must come as JavaScript, and the manifest as what it is.
    handler.extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".js": "text/javascript", ".wasm": "application/wasm",
                              ".webmanifest": "application/manifest+json"}
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
