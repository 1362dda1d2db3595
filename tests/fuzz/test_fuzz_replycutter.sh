#!/usr/bin/env bash
# The reporting service's reply cutter under libFuzzer for a minute.
source "$(dirname "$0")/fuzz_run.sh"
# Qt is built for position-independent code; the cutter needs only its core.
fuzz_build replycutter -fPIC $(pkg-config --cflags Qt6Core libcjson) \
  "$here/fuzz_replycutter.cpp" "$root/network/replycutter.cpp" $(pkg-config --libs Qt6Core libcjson)

# Seeds: read seed, then what a client sends.
seed acks      '\x11GET /back/ HTTP/1.1\r\n\r\nGET /heart/ HTTP/1.1\r\n\r\nGET /reline/ HTTP/1.1\r\n\r\n'
seed answer    '\x22HTTP/1.1 200 OK\r\nSessionId: 14\r\n\r\n{"result": [{"name": "\xe7\x93\xb6"}]}GET /back/\r\n\r\n'
seed escapes   '\x33HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\n["a\\"]}", {"b": "\\\\"}]GET /heart/\r\n\r\n'
seed badjson   '\x44HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\n{bad json}\r\n\r\nmore'
seed plain     '\x55HTTP/1.1 200 OK\r\nSessionId: 17\r\n\r\nplain\r\n\r\n{}'
fuzz_run -dict="$here/replycutter.dict"
