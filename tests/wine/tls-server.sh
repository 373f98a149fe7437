#!/usr/bin/env bash
# The HTTPS stand-in for the cloud OCR service (tests/ocr/fake_ocr_server.py) for tests that
# run under Wine, which reach it on 127.0.0.1: a certificate authority and a server
# certificate for the name "localhost" only, made afresh, and the server detached from the
# test.
#   tls-server.sh start DIR   DIR/ca.pem (the authority), DIR/other-ca.pem, DIR/port
#   tls-server.sh stop DIR    ends the server, removes DIR
set -euo pipefail
action=${1:?usage: tls-server.sh start|stop DIR}
dir=${2:?usage: tls-server.sh start|stop DIR}
here=$(cd "$(dirname "$0")" && pwd)

stop() {
    [ -s "$dir/server.pid" ] && kill "$(cat "$dir/server.pid")" 2>/dev/null
    rm -rf "$dir"
}

start() {
    stop || true
    mkdir -p "$dir"
    cd "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key \
        -out ca.pem -days 2 -subj "/CN=customer-notes test authority" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        2>/dev/null
    # An authority that signed nothing here: trusting it must not trust the server.
    openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca.key -out other-ca.pem -days 2 \
        -subj "/CN=customer-notes other authority" -addext basicConstraints=critical,CA:TRUE \
        2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout server.key \
        -out server.csr -subj "/CN=localhost" 2>/dev/null
    printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n' >server.ext
    openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
        -extfile server.ext -out server.pem 2>/dev/null
    setsid python3 "$here/../ocr/fake_ocr_server.py" --cert server.pem --key server.key \
        --log requests.jsonl --token test-token --scenario ok </dev/null >port.out 2>server.log &
    echo $! >server.pid
    for _ in $(seq 200); do
        [ -s port.out ] && break
        sleep 0.05
    done
    if [ ! -s port.out ]; then
        echo "tls-server: the server did not start" >&2
        cat server.log >&2
        exit 1
    fi
    head -n1 port.out >port
    echo "tls-server: listening on 127.0.0.1:$(cat port)"
}

case $action in
start) start ;;
stop) stop ;;
*)
    echo "usage: tls-server.sh start|stop DIR" >&2
    exit 2
    ;;
esac
