#!/bin/sh
# The native host is started by the browsers for every extension connection: it must load nothing
# beyond Qt Core and the C and C++ runtimes (and the sanitizers' runtimes, when the second argument is
# "sanitized").
set -eu
runtimes='libQt6Core\.so|libstdc\+\+\.so|libgcc_s\.so|libc\.so|libm\.so|ld-linux'
if [ "${2:-}" = sanitized ]; then
  runtimes="$runtimes|libasan\.so|libubsan\.so"
fi
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no dependencies read from $1" >&2; exit 1; }
unexpected=$(echo "$needed" | grep -vE "^($runtimes)" || true)
if [ -n "$unexpected" ]; then
  echo "unexpected dependencies of $1:" >&2
  echo "$unexpected" >&2
  exit 1
fi
