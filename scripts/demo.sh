#!/usr/bin/env bash
# Runs the demo: installs what is missing and builds (scripts/setup.sh), makes
# a fresh demo root under .demo/, starts the application-server peer and the
# SOAP peers on loopback over one seeded SQLite database, points the
# database's service addresses at the ports they picked, then opens the host
# window with the module embedded. The peers stop when the host exits.
# Usage: [DEMO_DMS=2|3|4|5] scripts/demo.sh [host options...]   (see: vestrel_host --help)
# VESTREL_DEMO_DIR puts the demo elsewhere than .demo/; VESTREL_DEMO_NO_SETUP=1
# runs what VESTREL_BUILD_DIR holds without installing or building first.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESTREL_BUILD_DIR:-$here/build}"

[[ "${VESTREL_DEMO_NO_SETUP:-}" == 1 ]] || "$here/scripts/setup.sh" "$build"
bin="$build/bin"

demo="${VESTREL_DEMO_DIR:-$here/.demo}"
# Saved queries outlive a demo run, as they outlive the program.
consultas="$demo/root/Corvane/Consultas"
kept="$demo-consultas"
rm -rf "$kept"
if [[ -d "$consultas" ]]; then mv "$consultas" "$kept"; fi
rm -rf "$demo"
mkdir -p "$demo/root" "$demo/logs"
if [[ -d "$kept" ]]; then mkdir -p "$demo/root/Corvane" && mv "$kept" "$consultas"; fi
export VESTREL_ROOT="$demo/root"
db="$demo/vestrel.db"

pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

# start_peer NAME COUNT ARGS...: starts bin/NAME, waits for its COUNT
# "PORT n" lines and leaves the ports in PORTS, first line first.
PORTS=()
start_peer() {
  local name="$1" count="$2"; shift 2
  local out="$demo/logs/$name.out"
  "$bin/$name" "$@" >"$out" 2>"$demo/logs/$name.err" &
  local pid=$!
  pids+=("$pid")
  local i
  for ((i = 0; i < 300; i++)); do
    mapfile -t PORTS < <(sed -n 's/^PORT \([0-9]\+\).*/\1/p' "$out")
    if ((${#PORTS[@]} >= count)); then
      echo "$name: port ${PORTS[*]}"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$name did not start; see $demo/logs/$name.err" >&2
      cat "$demo/logs/$name.err" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
  echo "$name printed no port in time" >&2
  exit 1
}

# The application server creates, lays out and seeds the database.
start_peer appserver_peer 1 --port 0 --db "$db" --root "$VESTREL_ROOT"

sql=()
if [[ -x "$bin/store_peer" ]]; then
  start_peer store_peer 1 --port 0 --db "$db"
  sql+=("UPDATE GN_WEBSE SET WES_URLU = replace(WES_URLU, ':61887/', ':${PORTS[0]}/') WHERE TIP_SERV = 'M';")
fi
if [[ -x "$bin/integration_peer" ]]; then
  # The installed document system the integration service reports:
  # 2 DocuWare (default), 3 Orfeo (requisitions tab), 4 SADDA, 5 EnterOnline (event types).
  start_peer integration_peer 2 --port 0 --controller-port 0 --db "$db" --dms "${DEMO_DMS:-2}"
  manager="${PORTS[0]}"; controller="${PORTS[1]:-${PORTS[0]}}"
  sql+=("UPDATE GN_WEBSE SET WES_URLU = replace(replace(WES_URLU, ':52057/', ':$manager/'), ':51124/', ':$controller/') WHERE TIP_SERV = 'G';")
fi
if [[ -x "$bin/translation_peer" ]]; then
  start_peer translation_peer 1 --port 0
  sql+=("UPDATE GN_WEBSE SET WES_URLU = replace(WES_URLU, ':61900/', ':${PORTS[0]}/') WHERE TIP_SERV = 'EML';")
fi
# The mail server of the alert e-mails: STARTTLS with a login, our own CA
# (trusted through VESTREL_SMTP_CA_FILE), a mailbox password made for this
# run. Every message it accepts is shown in .demo/logs/smtp_peer.out; it
# stops with the demo, or by itself after twelve hours.
mailpw="$(openssl rand -hex 12)"
"$here/peers/smtp/make_certs.sh" "$demo/certs"
export VESTREL_SMTP_CA_FILE="$demo/certs/ca.pem"
/usr/bin/python3 "$here/peers/smtp/smtp_peer.py" --dir "$demo/mail" --cert "$demo/certs/server.pem" \
  --key "$demo/certs/server.key" --user admin@corvane.test --password "$mailpw" --lifetime 43200 \
  >"$demo/logs/smtp_peer.out" 2>"$demo/logs/smtp_peer.err" &
pids+=("$!")
for ((i = 0; i < 100; i++)); do
  read -r _ mail_plain mail_starttls mail_implicit < <(grep -m1 '^PORTS ' "$demo/logs/smtp_peer.out" || true) || true
  [[ -n "${mail_starttls:-}" ]] && break
  sleep 0.1
done
if [[ -z "${mail_starttls:-}" ]]; then
  echo "the mail server did not start; see $demo/logs/smtp_peer.err" >&2
  exit 1
fi
echo "smtp_peer: plain $mail_plain, STARTTLS $mail_starttls, TLS $mail_implicit (log: $demo/logs/smtp_peer.out)"
sql+=("UPDATE GN_USUAR SET PAS_MBOX = '$mailpw' WHERE COD_USUA = 'ADMIN';")
version_dir="$(find "$VESTREL_ROOT" -maxdepth 1 -iname corvane -print -quit)"
version_dir="${version_dir:-$VESTREL_ROOT/Corvane}/Version"
mkdir -p "$version_dir"
printf '[CORREO]\r\nSERVIDOR=127.0.0.1\r\nPORT=%s\r\nUSEASSL=S\r\nUSETLS=S\r\nUSEAEXCHANGE=N\r\n' \
  "$mail_starttls" >"$version_dir/Textos.ini"

if ((${#sql[@]})); then
  sqlite3 -cmd '.timeout 5000' "$db" "${sql[@]}"
fi

# The suite's menu leaves its one-time hand-off value for the program it
# starts (read and blanked by the session start, through the parameter library).
(umask 077 && printf 'KVestrel' >"$VESTREL_ROOT/ZluParams.value")

echo "Opening the host window (close it to end the demo)..."
host=("$bin/vestrel_host" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && "${QT_QPA_PLATFORM:-}" != offscreen ]]; then
  if [[ " $* " == *" --quit-after "* ]]; then
    echo "No display: the host window runs invisibly under xvfb-run and closes by itself."
  else
    echo "No display: the host window runs invisibly under xvfb-run, so nothing will appear."
    echo "Stop it with Ctrl-C, or take a picture instead:"
    echo "  scripts/demo.sh --quit-after 6000 --screenshot shot.png"
  fi
  xvfb-run -a "${host[@]}"
else
  "${host[@]}"
fi
