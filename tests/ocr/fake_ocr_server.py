#!/usr/bin/env python3
"""An HTTPS stand-in for the cloud OCR service on 127.0.0.1.

Answers the token and recognition requests as the scenario says, records every request
it receives (method, path, query, content type, body) as one JSON line in the log file,
and prints its port on the first line of standard output once it listens.
"""
import argparse
import http.server
import json
import ssl
import sys
import threading
import time

TOKEN_PATH = "/oauth/2.0/token"
RECOGNITION_PATH = "/rest/2.0/ocr/v1/general_basic"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--token", required=True)
    parser.add_argument(
        "--scenario",
        required=True,
        choices=["ok", "token401", "token-not-json", "not-json", "status500", "silent",
                 "huge-length", "huge-chunked", "echo"],
    )
    args = parser.parse_args()
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *_):
            pass

        def record(self, body):
            path, _, query = self.path.partition("?")
            entry = {
                "method": self.command,
                "path": path,
                "query": query,
                "content_type": self.headers.get("content-type", ""),
                "body": body.decode("latin-1"),
            }
            with log_lock, open(args.log, "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
            return path

        def answer(self, status, body, content_type="application/json"):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def endless(self, write):
            """Sends blocks until the client gives up."""
            block = b"a" * (1 << 20)
            try:
                while True:
                    write(block)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                self.close_connection = True

        def answer_huge_length(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(1 << 31))
            self.end_headers()
            self.endless(self.wfile.write)

        def answer_huge_chunked(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.endless(lambda block: self.wfile.write(b"%x\r\n%s\r\n" % (len(block), block)))

        def do_GET(self):
            self.record(b"")
            if args.scenario == "token401":
                self.answer(401, '{"error": "invalid_client"}')
            elif args.scenario == "token-not-json":
                self.answer(200, "<html>maintenance</html>", "text/html")
            else:
                self.answer(200, json.dumps({"access_token": args.token, "expires_in": 2592000}))

        def do_POST(self):
            length = int(self.headers.get("content-length", "0"))
            self.record(self.rfile.read(length))
            if args.scenario == "not-json":
                self.answer(200, "<html>busy</html>", "text/html")
            elif args.scenario == "status500":
                self.answer(500, '{"error_code": 282000}')
            elif args.scenario == "silent":
                time.sleep(60)
            elif args.scenario == "huge-length":
                self.answer_huge_length()
            elif args.scenario == "huge-chunked":
                self.answer_huge_chunked()
            elif args.scenario == "echo":
                result = {"words_result_num": 1, "words_result": [{"words": "张伟"}],
                          "error_msg": "seen " + self.path}
                self.answer(200, json.dumps(result, ensure_ascii=False))
            else:
                result = {"log_id": 1, "words_result_num": 1, "words_result": [{"words": "张伟"}]}
                self.answer(200, json.dumps(result, ensure_ascii=False))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
