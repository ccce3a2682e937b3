#!/usr/bin/env bash
# Makes the throw-away TLS material the network tests use: a test authority the tests trust,
# a server certificate it signed for 127.0.0.1 and localhost, and a second authority and server
# certificate that nobody trusts. Nothing here protects anything; run again to renew.
set -euo pipefail
cd "$(dirname "$0")"
days=36500
make_authority() { # NAME
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1-ca.key" -out "$1-ca.pem" -days $days \
        -subj "/CN=Lorebook $1 test authority" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
make_server() { # NAME
    openssl req -newkey rsa:2048 -nodes -keyout "$1-server.key" -out "$1-server.csr" \
        -subj "/CN=127.0.0.1" 2>/dev/null
    printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$1.ext"
    openssl x509 -req -in "$1-server.csr" -CA "$1-ca.pem" -CAkey "$1-ca.key" -CAcreateserial \
        -out "$1-server.pem" -days $days -extfile "$1.ext" 2>/dev/null
    rm -f "$1-server.csr" "$1.ext" "$1-ca.srl" "$1-ca.key"
}
make_authority trusted && make_server trusted
make_authority untrusted && make_server untrusted
