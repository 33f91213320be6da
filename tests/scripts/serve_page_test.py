#!/usr/bin/env python3
"""The page's server serves the site's own files and nothing else, refuses bad paths briefly, and moves on from a
taken port.   Usage: serve_page_test.py SERVER_SCRIPT"""
import os
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVER = ""
SECRET = b"the player's private notes"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def raw_request(port, request_bytes, host="127.0.0.1"):
    """The status code and the whole answer to the bytes sent as they are, or (None, b"") without an answer."""
    with socket.create_connection((host, port), timeout=10) as connection:
        connection.sendall(request_bytes)
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
    status = answer.split(b" ", 2)[1] if answer.startswith(b"HTTP/") else None
    return (int(status) if status else None), answer


def get(port, path):
    return raw_request(port, b"GET " + path + b" HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")


def read_whole(file):
    """What a file holds from its beginning, read without moving its offset."""
    size = os.fstat(file.fileno()).st_size
    return os.pread(file.fileno(), size, 0) if size else b""


class Server:
    """The server under test on a site folder, with its output kept."""

    def __init__(self, site, port):
        self.output = tempfile.TemporaryFile()
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([sys.executable, SERVER, "--port", str(port), site],
                                        stdout=self.output, stderr=self.errors)
        self.port = None
        for _ in range(100):
            said = self.said()
            if "http://127.0.0.1:" in said:
                self.port = int(said.split("http://127.0.0.1:")[1].split("/")[0])
                break
            if self.process.poll() is not None:
                break
            time.sleep(0.05)

    # The server writes through the same open files, at their shared offset: they are read where they begin without
    # moving it, or a write of the server's could land over what it wrote before.
    def said(self):
        return read_whole(self.output).decode()

    def logged(self):
        return read_whole(self.errors).decode(errors="replace")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.output.close()
        self.errors.close()


class PageServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        root = cls.work.name
        with open(os.path.join(root, "secret.txt"), "wb") as file:
            file.write(SECRET)
        site = os.path.join(root, "site")
        os.makedirs(os.path.join(site, "sub"))
        files = {"index.html": b"<!doctype html><title>page</title>", "page.js": b"// js", "page.css": b"p{}",
                 "gravola.wasm": b"\0asm", "gravola.data": b"data", "sub/kept.txt": b"kept"}
        for name, content in files.items():
            with open(os.path.join(site, name), "wb") as file:
                file.write(content)
        os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "link-out.txt"))
        os.symlink(root, os.path.join(site, "folder-out"))
        os.symlink("page.js", os.path.join(site, "link-in.js"))
        os.mkfifo(os.path.join(site, "fifo.js"))
        cls.server = Server(site, free_port())
        assert cls.server.port, "the server did not start: " + cls.server.logged()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.work.cleanup()

    def test_the_sites_files_are_served_with_their_types(self):
        cases = [
            (b"/", 200, b"text/html", b"<!doctype html><title>page</title>"),
            (b"/index.html", 200, b"text/html", b"<!doctype html><title>page</title>"),
            (b"/page.js", 200, b"text/javascript", b"// js"),
            (b"/page.css", 200, b"text/css", b"p{}"),
            (b"/gravola.wasm", 200, b"application/wasm", b"\0asm"),
            (b"/gravola.data?v=1", 200, b"application/octet-stream", b"data"),
            (b"/link-in.js", 200, b"text/javascript", b"// js"),  # a link that stays inside the site
            (b"/sub/kept.txt", 200, b"text/plain", b"kept"),
        ]
        for path, expected_status, expected_type, expected_body in cases:
            status, answer = get(self.server.port, path)
            head, _, body = answer.partition(b"\r\n\r\n")
            self.assertEqual(status, expected_status, f"{path}: expected {expected_status}, got {answer[:200]!r}")
            self.assertIn(b"content-type: " + expected_type, head.lower(), f"{path}: got {head!r}")
            self.assertEqual(body, expected_body, f"{path}: expected {expected_body!r}, got {body[:100]!r}")

    def test_nothing_but_the_sites_own_files_is_served(self):
        # path | expected status; none may show the secret or a listing
        cases = [
            (b"/link-out.txt", 404),  # a link inside leading out
            (b"/folder-out/secret.txt", 404),
            (b"/sub/", 404),  # a folder without index.html: no listing
            (b"/sub", 404),
            (b"/fifo.js", 404),  # never waited on
            (b"/../secret.txt", 400),
            (b"/%2e%2e/secret.txt", 400),
            (b"/%2E%2E%2Fsecret.txt", 400),
            (b"/..%2fsecret.txt", 400),
            (b"/sub/..%2F..%2Fsecret.txt", 400),
            (b"/sub/%2e%2e/%2e%2e/secret.txt", 400),
            (b"/%252e%252e/secret.txt", 404),  # decoded once, it names no file
            (b"/..%5csecret.txt", 400),
            (b"//" + os.path.join(self.work.name, "secret.txt").encode(), 404),
            (b"/%00", 400),
            (b"/page.js%00.html", 400),
            (b"/%ff%fe", 400),
            (b"http://127.0.0.1/../secret.txt", 400),
        ]
        for path, expected_status in cases:
            status, answer = get(self.server.port, path)
            self.assertEqual(status, expected_status, f"{path}: expected {expected_status}, got {answer[:200]!r}")
            self.assertNotIn(SECRET, answer, path)
            self.assertNotIn(b"kept.txt", answer, f"{path}: a listing was served")
            self.assertLess(len(answer), 400, f"{path}: the error is not short: {answer!r}")

    def test_a_bad_request_gets_a_short_error_and_no_traceback(self):
        cases = [
            b"GARBAGE\r\n\r\n",
            b"GET /%00 HTTP/1.1\r\nHost: x\r\n\r\n",
            b"GET / HTTP/9.9\r\n\r\n",
            b"POST /index.html HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc",
            b"GET /\x1b[2J HTTP/1.0\r\n\r\n",
            b"GET " + b"/a" * 40000 + b" HTTP/1.0\r\n\r\n",
        ]
        for request in cases:
            status, answer = raw_request(self.server.port, request)
            self.assertIsNotNone(status, f"{request[:40]!r}: no answer")
            self.assertGreaterEqual(status, 400, f"{request[:40]!r}: got {answer[:200]!r}")
            self.assertLess(len(answer), 400, f"{request[:40]!r}: the error is not short: {answer[:400]!r}")
        # A client that goes away mid-request is no fault of the server's either.
        with socket.create_connection(("127.0.0.1", self.server.port)) as connection:
            connection.sendall(b"GET /index.html HTTP/1.1\r\n")
        time.sleep(0.2)
        logged = self.server.logged()
        self.assertNotIn("Traceback", logged)
        self.assertNotIn("\x1b", logged, "a control byte of the request reached the terminal")
        self.assertEqual(self.server.process.poll(), None, "the server ended")

    def test_it_listens_on_127_0_0_1_only(self):
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.2", self.server.port), timeout=5).close()


class LoadTest(unittest.TestCase):
    """A page's burst of requests, and players who leave in the middle of a download."""

    def setUp(self):
        self.site = tempfile.TemporaryDirectory()
        with open(os.path.join(self.site.name, "index.html"), "wb") as file:
            file.write(b"<!doctype html>")
        with open(os.path.join(self.site.name, "gravola.wasm"), "wb") as file:
            file.write(os.urandom(2 << 20))
        self.server = Server(self.site.name, free_port())
        assert self.server.port, "the server did not start: " + self.server.logged()

    def tearDown(self):
        self.server.stop()
        self.site.cleanup()

    def test_a_burst_of_connections_waits_for_no_retry(self):
        # Stopped, the server accepts none: the connections the system completes meanwhile are what it lets wait.
        burst = 64
        os.kill(self.server.process.pid, signal.SIGSTOP)
        sockets = []
        try:
            for _ in range(burst):
                connection = socket.socket()
                connection.setblocking(False)
                connection.connect_ex(("127.0.0.1", self.server.port))
                sockets.append(connection)
            deadline = time.monotonic() + 0.5
            pending = list(sockets)
            while pending and time.monotonic() < deadline:
                _, writable, _ = select.select([], pending, [], 0.05)
                pending = [connection for connection in pending if connection not in writable]
            established = sum(1 for connection in sockets
                              if connection not in pending
                              and connection.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0)
        finally:
            os.kill(self.server.process.pid, signal.SIGCONT)
            for connection in sockets:
                connection.close()
        self.assertEqual(established, burst, "connections left to retry a second later")

    def test_each_request_is_one_whole_line_of_the_log(self):
        def download(leave_early):
            with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as connection:
                connection.sendall(b"GET /gravola.wasm HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
                if leave_early:  # gone in the middle, with a reset: the server's write fails
                    connection.recv(100)
                    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    return
                while connection.recv(1 << 16):
                    pass

        for _ in range(10):
            threads = [threading.Thread(target=download, args=(i % 2 == 0,)) for i in range(20)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        time.sleep(0.5)
        line = re.compile(r'127\.0\.0\.1 - "GET /gravola\.wasm HTTP/1\.0" 200 -'
                          r'|serve-page: a request from 127\.0\.0\.1 failed: \w+\(.*\)')
        lines = self.server.logged().split("\n")
        self.assertEqual(lines.pop(), "", "the log does not end with a whole line")
        self.assertEqual(len(lines), 200 + sum(1 for text in lines if "failed" in text))
        for text in lines:
            self.assertTrue(line.fullmatch(text), f"lines run together: {text!r}")


class TakenPortTest(unittest.TestCase):
    def test_a_taken_port_means_the_next_free_one_said_with_its_address(self):
        with tempfile.TemporaryDirectory() as site:
            with open(os.path.join(site, "index.html"), "wb") as file:
                file.write(b"<!doctype html>")
            taken = socket.socket()
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            server = Server(site, port)
            try:
                self.assertIsNotNone(server.port, f"no address said: {server.said()!r} {server.logged()!r}")
                self.assertGreater(server.port, port)
                self.assertIn(f"Port {port} is taken", server.said())
                status, _ = get(server.port, b"/")
                self.assertEqual(status, 200)
                self.assertNotIn("Traceback", server.logged())
            finally:
                server.stop()
                taken.close()


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main(verbosity=2)
