#!/usr/bin/env bash
# A private PostgreSQL 15 server for the team store's tests: its own cluster in a temporary
# folder, TLS with a certificate authority made here, a free port on 127.0.0.1, and the
# team made by scripts/team-setup.sql with three agents.
#   pg-server.sh start DIR    DIR/env then holds CN_TEAM_* settings, DIR/ca.crt the authority
#   pg-server.sh halt DIR     stops the server, keeping its data (an unreachable server)
#   pg-server.sh resume DIR   starts it again on the same port
#   pg-server.sh stop DIR     stops it and removes everything
set -uo pipefail
action=${1:?usage: pg-server.sh start|halt|resume|stop DIR}
dir=${2:?usage: pg-server.sh start|halt|resume|stop DIR}
repo=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
[ -x "$bin/initdb" ] || { echo "pg-server: PostgreSQL server programs are not installed" >&2; exit 1; }

# The server refuses to run as root; root runs it as the postgres user.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
cluster() { cat "$dir/cluster" 2>/dev/null; }

stop() {
    local c
    c=$(cluster)
    [ -n "$c" ] && [ -d "$c/data" ] && as_server "$bin/pg_ctl" -D "$c/data" -m immediate stop >/dev/null 2>&1
    [ -n "$c" ] && rm -rf "$c"
    rm -rf "$dir"
}

start() {
    stop
    mkdir -p "$dir"
    local c port
    c=$(mktemp -d /tmp/cn-team-pg.XXXXXX)
    chmod 755 "$c"
    echo "$c" >"$dir/cluster"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    echo "$port" >"$dir/port"
    # A certificate authority and a server certificate for localhost and 127.0.0.1.
    (cd "$c" &&
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=cn-team-test-ca \
            -keyout ca.key -out ca.crt 2>/dev/null &&
        openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout server.key \
            -out server.csr 2>/dev/null &&
        printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >san.ext &&
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile san.ext -out server.crt 2>/dev/null) || { echo "pg-server: openssl failed" >&2; exit 1; }
    cp "$c/ca.crt" "$dir/ca.crt"
    mkdir "$c/data"
    [ "$(id -u)" -eq 0 ] && chown -R postgres "$c"
    chmod 600 "$c/server.key"
    as_server "$bin/initdb" -D "$c/data" -U team_admin -A trust -E UTF8 --locale=C.UTF-8 \
        >"$c/initdb.log" 2>&1 || { cat "$c/initdb.log" >&2; exit 1; }
    cat >>"$c/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$c'
ssl = on
ssl_cert_file = '$c/server.crt'
ssl_key_file = '$c/server.key'
max_connections = 250
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    cat >"$c/data/pg_hba.conf" <<HBA
local all all trust
hostssl all all 127.0.0.1/32 scram-sha-256
HBA
    resume || exit 1
    local admin=(psql -X -q -h "$c" -p "$port" -U team_admin -v ON_ERROR_STOP=1)
    as_server "${admin[@]}" -d postgres -v team_db=customer_notes -v team_role=customer_notes_team \
        -f "$repo/scripts/team-setup.sql" >"$c/setup.log" 2>&1 || { cat "$c/setup.log" >&2; exit 1; }
    for agent in a b c; do
        as_server "${admin[@]}" -d postgres -c \
            "CREATE ROLE agent_$agent LOGIN PASSWORD 'pw-$agent' IN ROLE customer_notes_team" \
            >>"$c/setup.log" 2>&1 || { cat "$c/setup.log" >&2; exit 1; }
    done
    cat >"$dir/env" <<ENV
CN_TEAM_HOST=127.0.0.1
CN_TEAM_PORT=$port
CN_TEAM_DATABASE=customer_notes
CN_TEAM_CA_FILE=$dir/ca.crt
CN_TEAM_ADMIN_SOCKET=$c
ENV
}

resume() {
    local c
    c=$(cluster)
    as_server "$bin/pg_ctl" -D "$c/data" -l "$c/server.log" -w -t 30 start >/dev/null ||
        { echo "pg-server: the server did not start" >&2; cat "$c/server.log" >&2; return 1; }
}

halt() {
    as_server "$bin/pg_ctl" -D "$(cluster)/data" -m fast -w stop >/dev/null
}

case $action in
start) start ;;
halt) halt ;;
resume) resume ;;
stop) stop ;;
*) echo "usage: pg-server.sh start|halt|resume|stop DIR" >&2; exit 2 ;;
esac
