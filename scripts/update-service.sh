#!/usr/bin/env bash
# A stand-in for the maker's update service: nginx on local ports, from a
# private folder, with a throw-away certificate authority and Basic
# authentication.
#
#   scripts/update-service.sh start <dir> [--build-dir DIR] [--port N] [--user NAME] [--password TEXT]
#   scripts/update-service.sh stop <dir>
#
# The password may also come from the environment (ZVO_SERVICE_PASSWORD), so
# it does not show in the process list; it is never printed.
#
# start writes into <dir>:
#   nginx.conf, site.conf, nginx.pid, logs/, tmp/   the server and its state
#   ca.pem (the authority to trust), server.pem, server.key
#   htpasswd                                          hashed credentials
#   www/index.xml, www/files/*.zvo                    what is served
#   service.ini (mode 0600)  [Service] Url, User, Password, CaCertificates
#   service.env              the lines printed on stdout, for `source`
# and prints (nothing secret):
#   base https://127.0.0.1:PORT/api/firmware/     index (GET), files/<name>
#   other https://127.0.0.2:PORT2/                another origin: /files/ (auth), /public/ (no auth)
#   http http://127.0.0.1:PORT3/api/firmware/     the same as base over plain http
#   ca <dir>/ca.pem
#   ini <dir>/service.ini
#   www <dir>/www
#   user NAME
#
# Under base, next to the files:
#   redirect/same/<file>        302 to base/files/<file>
#   redirect/plainhttp/<file>   302 to the plain http listener's files/<file>
#   redirect/other/<file>       302 to other/files/<file> (asks for credentials)
#   redirect/otherpublic/<file> 302 to other/public/<file>
#   redirect/loop/<file>        302 to itself
#   redirect/file/<file>        302 to file:///etc/passwd
#   status/300/<file>           300 Multiple Choices with about 2300 bytes of HTML
#   status/206/<file>           206 Partial Content: the first 1024 bytes of files/<file>
#   status/short/<file>         200 with the whole Content-Length of files/<file>, but the
#                               connection ends after about 4 KiB
# Everything under /api/firmware/ (redirects included) needs the credentials.
#
# Logs: logs/main.log ("METHOD URI STATUS auth=yes|no" for the main server),
# logs/http.log (the same for the plain http listener), logs/other-host.log
# ("URI auth=yes|no" for the other origin), logs/error.log. Whether an
# Authorization header came is logged, never the header.
set -euo pipefail

script_dir=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$script_dir/.." && pwd)

die() {
  echo "update-service: $*" >&2
  exit 1
}

usage() {
  cat >&2 <<'EOF'
usage: update-service.sh start <dir> [--build-dir DIR] [--port N] [--user NAME] [--password TEXT]
       update-service.sh stop <dir>
EOF
  exit 2
}

absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$(pwd)" "$1" ;;
  esac
}

# True when something accepts connections on host:port.
answers() {
  (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null
}

# A port on host that nothing listens on now, below the usual range of
# outgoing ports (a start that still collides tries other ports).
free_port() {
  local host=$1 port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 12000))
    if ! answers "$host" "$port"; then
      printf '%s\n' "$port"
      return 0
    fi
  done
  die "found no free port on $host"
}

# True while pid runs (a zombie waiting for its parent to reap it counts as
# gone).
alive() {
  kill -0 "$1" 2>/dev/null || return 1
  ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

# The pid of the nginx master started from <dir>, if it still runs.
running_pid() {
  local dir=$1 pid
  [ -f "$dir/nginx.pid" ] || return 1
  pid=$(tr -dc '0-9' <"$dir/nginx.pid")
  [ -n "$pid" ] || return 1
  alive "$pid" || return 1
  # A pid that was reused by something else is left alone.
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$dir/nginx.conf" || return 1
  printf '%s\n' "$pid"
}

stop_service() {
  local dir=$1 pid
  if ! pid=$(running_pid "$dir"); then
    rm -f "$dir/nginx.pid"
    return 0
  fi
  kill -QUIT "$pid" 2>/dev/null || true
  for i in $(seq 1 100); do
    alive "$pid" || break
    [ "$i" = 50 ] && kill -TERM "$pid" 2>/dev/null || true
    sleep 0.05
  done
  if alive "$pid"; then
    kill -KILL "$pid" 2>/dev/null || true
    sleep 0.1
  fi
  rm -f "$dir/nginx.pid"
}

# Value for a QSettings INI file: quoted, with \ and " escaped.
ini_value() {
  local v=${1//\\/\\\\}
  v=${v//\"/\\\"}
  printf '"%s"' "$v"
}

make_certificates() {
  local dir=$1
  local work="$dir/tmp/pki"
  rm -rf "$work"
  mkdir -p "$work"
  openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 -days 30 \
    -subj "/CN=zvoTonwerk update service test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/ca.key" -out "$dir/ca.pem" 2>"$work/log" || { cat "$work/log" >&2; die "openssl could not make the authority"; }
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -sha256 \
    -subj "/CN=localhost" -keyout "$dir/server.key" -out "$work/server.csr" 2>"$work/log" \
    || { cat "$work/log" >&2; die "openssl could not make the server key"; }
  cat >"$work/server.ext" <<'EOF'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:127.0.0.2
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid,issuer
EOF
  openssl x509 -req -in "$work/server.csr" -CA "$dir/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -CAserial "$work/ca.srl" -days 30 -sha256 -extfile "$work/server.ext" -out "$dir/server.pem" 2>"$work/log" \
    || { cat "$work/log" >&2; die "openssl could not sign the server certificate"; }
  # The authority only ever signs this one certificate.
  rm -rf "$work"
  chmod 600 "$dir/server.key"
}

make_content() {
  local dir=$1 build=$2 base=$3
  local sim="$build/sim/zvo-module-sim"
  local tool="$build/tools/dataset/zvo_datasettool"
  local builtin="$build/myBin/dataset/tonwerklistofcars_174.zvo"
  local files="$dir/www/files"
  [ -x "$sim" ] || die "no module emulator at $sim (build first: scripts/build.sh)"
  [ -x "$tool" ] || die "no dataset tool at $tool (build first: scripts/build.sh)"
  [ -f "$builtin" ] || die "no built-in car list at $builtin (build first: scripts/build.sh)"
  mkdir -p "$files"

  local log="$dir/logs/content.log"
  QT_QPA_PLATFORM=offscreen "$sim" --make-firmware "$files/68924.zvo" --article 64358 \
    --fw-version 4.61 --fw-date 2017-01-10 >"$log" 2>&1 || { cat "$log" >&2; die "the emulator made no firmware file"; }
  QT_QPA_PLATFORM=offscreen "$sim" --make-firmware "$files/61795.zvo" --article 64358-1 \
    --fw-version 4.61 --fw-date 2017-01-10 >"$log" 2>&1 || { cat "$log" >&2; die "the emulator made no firmware file"; }

  # The built-in list, one dataset version up.
  "$tool" decode "$builtin" >"$dir/tmp/list.json" 2>"$log" || { cat "$log" >&2; die "cannot decode $builtin"; }
  sed -i -E 's/("DatasetVersion"[[:space:]]*:[[:space:]]*)174([^0-9]|$)/\1175\2/' "$dir/tmp/list.json"
  "$tool" encode "$dir/tmp/list.json" "$files/tonwerklistofcars_175.zvo" --expect-version 175 >"$log" 2>&1 \
    || { cat "$log" >&2; die "cannot encode the car list"; }
  rm -f "$dir/tmp/list.json" "$log"

  local sum68 sum61 sumList
  sum68=$(sha256sum "$files/68924.zvo" | cut -d' ' -f1)
  sum61=$(sha256sum "$files/61795.zvo" | cut -d' ' -f1)
  sumList=$(sha256sum "$files/tonwerklistofcars_175.zvo" | cut -d' ' -f1)
  cat >"$dir/www/index.xml" <<EOF
<?xml version="1.0"?>
<updates>
  <model id="68924" version="4.61" url="${base}files/68924.zvo" sha256="$sum68"/>
  <model id="61795" version="4.61" url="${base}files/61795.zvo" sha256="$sum61"/>
  <model id="tonwerklistofcars" version="1.75" url="${base}files/tonwerklistofcars_175.zvo" sha256="$sumList"/>
</updates>
EOF
}

# The page of the 300 answer: about 2300 bytes of HTML, as a web server's
# "choose one" page would be.
status_page() {
  printf '%s' "<!DOCTYPE html><html><head><title>300 Multiple Choices</title></head><body><h1>Multiple Choices</h1><ul>"
  local i
  for i in $(seq 1 40); do
    printf '%s' "<li><a href='/mirror$i/'>mirror $i</a></li>"
  done
  printf '%s' "</ul></body></html>"
}

write_config() {
  local dir=$1 port=$2 port2=$3 port3=$4
  local user_line=""
  [ "$(id -u)" = 0 ] && user_line="user root;"

  # What the main server and the plain http listener both serve.
  cat >"$dir/site.conf" <<EOF
root $dir/www;
auth_basic "zvoTonwerk update service";
auth_basic_user_file $dir/htpasswd;

location / {
    return 404;
}
location = /api/firmware/ {
    default_type application/xml;
    try_files /index.xml =404;
}
location /api/firmware/ {
    alias $dir/www/;
}
# Redirects answer only once the credentials are accepted: the access check
# runs before try_files hands over to the named location.
location ~ ^/api/firmware/redirect/same/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_same;
}
location @redirect_same {
    return 302 https://127.0.0.1:$port/api/firmware/files/\$zvo_file;
}
location ~ ^/api/firmware/redirect/plainhttp/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_plainhttp;
}
location @redirect_plainhttp {
    return 302 http://127.0.0.1:$port3/api/firmware/files/\$zvo_file;
}
location ~ ^/api/firmware/redirect/other/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_other;
}
location @redirect_other {
    return 302 https://127.0.0.2:$port2/files/\$zvo_file;
}
location ~ ^/api/firmware/redirect/otherpublic/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_otherpublic;
}
location @redirect_otherpublic {
    return 302 https://127.0.0.2:$port2/public/\$zvo_file;
}
location ~ ^/api/firmware/redirect/loop/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_loop;
}
location @redirect_loop {
    return 302 https://127.0.0.1:$port/api/firmware/redirect/loop/\$zvo_file;
}
location ~ ^/api/firmware/redirect/file/(?<zvo_file>[^/]+)\$ {
    try_files /.none @redirect_file;
}
location @redirect_file {
    return 302 file:///etc/passwd;
}
# Answers that are not the file: another status with a page, a part of the
# file, a body that ends before its Content-Length.
location ~ ^/api/firmware/status/300/(?<zvo_file>[^/]+)\$ {
    try_files /.none @status_300;
}
location @status_300 {
    default_type text/html;
    return 300 "$(status_page)";
}
location ~ ^/api/firmware/status/206/(?<zvo_file>[^/]+)\$ {
    try_files /.none @status_206;
}
location @status_206 {
    proxy_set_header Range "bytes=0-1023";
    proxy_pass http://127.0.0.1:$port3/api/firmware/files/\$zvo_file;
}
location /api/firmware/slow/ {
    alias $dir/www/files/;
    limit_rate_after 4k;
    limit_rate 1;
}
location ~ ^/api/firmware/status/short/(?<zvo_file>[^/]+)\$ {
    try_files /.none @status_short;
}
location @status_short {
    proxy_buffering off;
    proxy_read_timeout 300ms;
    proxy_pass http://127.0.0.1:$port3/api/firmware/slow/\$zvo_file;
}
EOF

  cat >"$dir/nginx.conf" <<EOF
# Written by scripts/update-service.sh; rewritten at every start.
$user_line
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/logs/error.log warn;

events {
    worker_connections 64;
}

http {
    types {
        application/xml xml;
        application/octet-stream zvo;
        text/plain txt;
    }
    default_type application/octet-stream;
    sendfile on;
    keepalive_timeout 15;
    server_tokens off;

    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;

    map \$http_authorization \$auth_flag {
        "" no;
        default yes;
    }
    log_format zvo_main '\$request_method \$request_uri \$status auth=\$auth_flag';
    log_format zvo_other '\$request_uri auth=\$auth_flag';
    access_log $dir/logs/main.log zvo_main;

    ssl_certificate $dir/server.pem;
    ssl_certificate_key $dir/server.key;
    ssl_protocols TLSv1.2 TLSv1.3;

    # The service.
    server {
        listen 127.0.0.1:$port ssl;
        server_name localhost 127.0.0.1;
        access_log $dir/logs/main.log zvo_main;
        include $dir/site.conf;
    }

    # The same over plain http.
    server {
        listen 127.0.0.1:$port3;
        server_name localhost 127.0.0.1;
        access_log $dir/logs/http.log zvo_main;
        include $dir/site.conf;
    }

    # Another origin: asks for credentials like the service does, except
    # under /public/.
    server {
        listen 127.0.0.2:$port2 ssl;
        server_name 127.0.0.2;
        access_log $dir/logs/other-host.log zvo_other;
        root $dir/www;
        auth_basic "zvoTonwerk other host";
        auth_basic_user_file $dir/htpasswd;
        location / {
            return 404;
        }
        location /files/ {
            alias $dir/www/files/;
        }
        location /public/ {
            auth_basic off;
            alias $dir/www/files/;
        }
    }
}
EOF
}

start_service() {
  local dir=$1
  shift
  local build="$source_dir/build" port="" user="tonwerk" password="${ZVO_SERVICE_PASSWORD:-tonwerk-update}"
  while [ $# -gt 0 ]; do
    case "$1" in
      --build-dir) [ $# -ge 2 ] || usage; build=$(absolute "$2"); shift 2 ;;
      --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
      --user) [ $# -ge 2 ] || usage; user=$2; shift 2 ;;
      --password) [ $# -ge 2 ] || usage; password=$2; shift 2 ;;
      *) usage ;;
    esac
  done
  if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
    die "--port wants a number 1..65535, not '$port'"
  fi
  case "$user" in
    "" | *:* | *[[:space:]]*) die "--user must be non-empty, without ':' or blanks" ;;
  esac
  [ -n "$password" ] || die "the password must not be empty"
  command -v openssl >/dev/null 2>&1 || die "openssl is missing (scripts/deps.sh installs it)"
  local nginx
  nginx=$(command -v nginx || true)
  [ -n "$nginx" ] || { [ -x /usr/sbin/nginx ] && nginx=/usr/sbin/nginx; } || true
  [ -n "$nginx" ] || die "nginx is missing (scripts/deps.sh installs it)"

  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 700 "$dir"
  stop_service "$dir"
  mkdir -p "$dir/logs" "$dir/tmp" "$dir/www/files"
  rm -f "$dir/logs/"*.log

  make_certificates "$dir"
  local hash
  hash=$(printf '%s\n' "$password" | openssl passwd -6 -stdin) || die "openssl could not hash the password"
  (umask 077 && printf '%s:%s\n' "$user" "$hash" >"$dir/htpasswd")

  local fixed_port=$port port2 port3 attempt started=0
  for attempt in 1 2 3 4 5; do
    [ -n "$fixed_port" ] || port=$(free_port 127.0.0.1)
    port2=$(free_port 127.0.0.2)
    port3=$(free_port 127.0.0.1)
    [ "$port3" != "$port" ] || continue
    write_config "$dir" "$port" "$port2" "$port3"
    make_content "$dir" "$build" "https://127.0.0.1:$port/api/firmware/"
    if "$nginx" -p "$dir/" -c "$dir/nginx.conf" -e "$dir/logs/error.log" 2>"$dir/logs/start.log"; then
      started=1
      break
    fi
    # Someone took a port between the check and the start: try others.
    grep -q "Address already in use" "$dir/logs/start.log" "$dir/logs/error.log" 2>/dev/null || break
    [ -z "$fixed_port" ] || break
  done
  if [ "$started" != 1 ]; then
    cat "$dir/logs/start.log" >&2 2>/dev/null || true
    tail -n 5 "$dir/logs/error.log" >&2 2>/dev/null || true
    die "nginx did not start"
  fi

  local ok=0
  for _ in $(seq 1 200); do
    if running_pid "$dir" >/dev/null && answers 127.0.0.1 "$port" && answers 127.0.0.2 "$port2" \
       && answers 127.0.0.1 "$port3"; then
      ok=1
      break
    fi
    sleep 0.05
  done
  if [ "$ok" != 1 ]; then
    tail -n 5 "$dir/logs/error.log" >&2 2>/dev/null || true
    stop_service "$dir"
    die "nginx does not answer"
  fi

  local base="https://127.0.0.1:$port/api/firmware/"
  local other="https://127.0.0.2:$port2/"
  local http="http://127.0.0.1:$port3/api/firmware/"
  (
    umask 077
    {
      echo "[Service]"
      echo "Url=$(ini_value "$base")"
      echo "User=$(ini_value "$user")"
      echo "Password=$(ini_value "$password")"
      echo "CaCertificates=$(ini_value "$dir/ca.pem")"
    } >"$dir/service.ini.new"
    mv -f "$dir/service.ini.new" "$dir/service.ini"
  )
  {
    printf 'ZVO_SERVICE_BASE=%q\n' "$base"
    printf 'ZVO_SERVICE_OTHER=%q\n' "$other"
    printf 'ZVO_SERVICE_HTTP=%q\n' "$http"
    printf 'ZVO_SERVICE_CA=%q\n' "$dir/ca.pem"
    printf 'ZVO_SERVICE_INI=%q\n' "$dir/service.ini"
    printf 'ZVO_SERVICE_WWW=%q\n' "$dir/www"
    printf 'ZVO_SERVICE_USER=%q\n' "$user"
  } >"$dir/service.env"

  echo "base $base"
  echo "other $other"
  echo "http $http"
  echo "ca $dir/ca.pem"
  echo "ini $dir/service.ini"
  echo "www $dir/www"
  echo "user $user"
}

[ $# -ge 2 ] || usage
command=$1
target=$(absolute "$2")
shift 2
case "$command" in
  start) start_service "$target" "$@" ;;
  stop)
    [ $# -eq 0 ] || usage
    [ -d "$target" ] || exit 0
    stop_service "$(cd "$target" && pwd)"
    ;;
  *) usage ;;
esac
