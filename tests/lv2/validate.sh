#!/bin/sh
# The bundle's description files against every schema of the LV2 package:
# sord_validate's exit status does not tell errors apart, so its report is
# read: "Found 0 errors" and no error or warning line.
# Usage: validate.sh BUNDLE.lv2
set -eu
. "$(dirname "$0")/../hosts/real/lib.sh"
command -v sord_validate > /dev/null || host_missing sord_validate sordi
# lv2-dev may be installed for several architectures (the files are the same).
schemas=$(dpkg-query -L "lv2-dev:$(dpkg --print-architecture)" 2> /dev/null |
    grep -E '^/usr/lib/lv2/[^/]+\.lv2/[^/]+\.ttl$' || true)
[ -n "$schemas" ] || host_missing "the LV2 schemas" lv2-dev
# shellcheck disable=SC2086
report=$(sord_validate -l $schemas "$1"/*.ttl 2>&1 || true)
echo "$report"
echo "$report" | grep -q '^Found 0 errors among' || fail "sord_validate found errors"
if echo "$report" | grep -qiE '(^|[^a-z])(error|warning)s?:'; then
    fail "sord_validate reported the lines above"
fi
