#!/usr/bin/env python3
"""serve-page.py: serves the page's site folder on 127.0.0.1 for `play.sh --web`, and nothing but its own files.

    python3 scripts/serve-page.py [--port PORT] [--open] SITE_FOLDER

Only regular files inside the folder are served, a link leading out of it never; a folder gets its index.html or
nothing (no listings); a path that cannot be decoded, or holds a NUL byte or a `..` part in any encoding, is refused
with a short error. When the port is taken the next free one above it is used, and said. --open starts the desktop's
browser on the address once the server listens.
"""
import argparse
import errno
import http.server
import os
import socket
import stat
import subprocess
import sys
import threading
import urllib.parse

ADDRESS = "127.0.0.1"
PORTS_TRIED = 20
# The site's kinds of file; WebAssembly must have its own type for the browser to compile it while it loads.
CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}

# Requests are answered on threads of their own: each line of the log is written whole, under this lock.
log_lock = threading.Lock()


def log_line(text):
    with log_lock:
        sys.stderr.write(text + "\n")
        sys.stderr.flush()


class BadPath(Exception):
    """The request's path cannot name a file of the site."""


def site_parts(raw_path):
    """The parts of a request's path, decoded once; BadPath for one that is not well formed."""
    path = urllib.parse.urlsplit(raw_path).path
    try:
        decoded = urllib.parse.unquote_to_bytes(path).decode("utf-8")
    except UnicodeDecodeError:
        raise BadPath("the path is not UTF-8")
    if "\0" in decoded or "\\" in decoded:
        raise BadPath("the path holds a NUL byte or a backslash")
    parts = [part for part in decoded.split("/") if part not in ("", ".")]
    if ".." in parts:
        raise BadPath("the path leads out of the site")
    return parts, decoded.endswith("/") or not parts


class SiteHandler(http.server.BaseHTTPRequestHandler):
    server_version = "gravola-page"
    sys_version = ""
    # A request line the parser cannot read still gets a status line, which HTTP/0.9 would leave out.
    default_request_version = "HTTP/1.0"
    site = ""  # the site folder, resolved, set before serving

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        try:
            parts, is_folder = site_parts(self.path)
        except BadPath as reason:
            self.refuse(400, str(reason), with_body)
            return
        if is_folder:
            parts.append("index.html")
        opened = self.open_site_file(parts)
        if opened is None:
            self.refuse(404, "no such file in the site", with_body)
            return
        with opened as file:
            size = os.fstat(file.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", CONTENT_TYPES.get(os.path.splitext(parts[-1])[1], "application/octet-stream"))
            self.send_header("Content-Length", str(size))
            # Every start reads the page as just built.
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if with_body:
                while chunk := file.read(1 << 16):
                    self.wfile.write(chunk)

    def open_site_file(self, parts):
        """The regular file the parts name inside the site, links resolved, or None; a FIFO is never waited on."""
        target = os.path.realpath(os.path.join(self.site, *parts))
        if os.path.commonpath([self.site, target]) != self.site:
            return None
        try:
            descriptor = os.open(target, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
        except OSError:
            return None
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            os.close(descriptor)
            return None
        os.set_blocking(descriptor, True)
        return os.fdopen(descriptor, "rb")

    # The request line is the client's: control bytes in it reach the terminal only as escapes.
    def log_message(self, format, *args):
        message = format % args
        printable = "".join(c if c.isprintable() else f"\\x{ord(c):02x}" for c in message)
        log_line(f"{self.address_string()} - {printable}")

    def refuse(self, code, reason, with_body):
        body = f"{code} {reason}\n".encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    # The standard error page, for what the request parser refuses, is kept short and plain as well.
    def send_error(self, code, message=None, explain=None):
        self.close_connection = True
        try:
            self.refuse(code, message or self.responses.get(code, ("error",))[0], self.command != "HEAD")
        except OSError:
            pass


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # A page asks for its files all at once, and a browser opens several connections for them: the standard five
    # waiting connections made the sixth wait a second for its retry.
    request_queue_size = 128

    # A connection the browser drops, or any other fault in one request, is one line, never a traceback.
    def handle_error(self, request, client_address):
        fault = sys.exc_info()[1]
        log_line(f"serve-page: a request from {client_address[0]} failed: {fault!r}")


def listen(first_port):
    """A server on the first free port from first_port up; exits with one line when none is free."""
    for port in range(first_port, min(first_port + PORTS_TRIED, 65536)):
        try:
            return SiteServer((ADDRESS, port), SiteHandler)
        except OSError as fault:
            if fault.errno != errno.EADDRINUSE:
                sys.exit(f"serve-page: cannot listen on {ADDRESS}:{port}: {fault.strerror}")
    sys.exit(f"serve-page: the ports {first_port} to {first_port + PORTS_TRIED - 1} of {ADDRESS} are all taken")


def main():
    parser = argparse.ArgumentParser(description="Serves the page's site folder on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8731)
    parser.add_argument("--open", action="store_true", help="start the desktop's browser on the address")
    parser.add_argument("site")
    arguments = parser.parse_args()
    if not 1 <= arguments.port <= 65535:
        sys.exit(f"serve-page: no such port {arguments.port}")
    SiteHandler.site = os.path.realpath(arguments.site)
    if not os.path.isfile(os.path.join(SiteHandler.site, "index.html")):
        sys.exit(f"serve-page: {arguments.site} holds no index.html")
    server = listen(arguments.port)
    port = server.server_address[1]
    address = f"http://{ADDRESS}:{port}/"
    if port != arguments.port:
        print(f"== Port {arguments.port} is taken; the browser keeps a record of its own for each address")
    print(f"== Serving Gravola at {address} (Ctrl+C ends it); the browser keeps the best score for this address",
          flush=True)
    if arguments.open:
        try:
            subprocess.Popen(["xdg-open", address], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError:
            pass
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
