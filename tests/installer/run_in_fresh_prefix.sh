#!/usr/bin/env bash
# Runs the installer tests in a fresh copy of the build's Wine prefix, deleted afterwards, so that
# the setup meets a machine it never touched and leaves the build's prefix as it was.
#
#   run_in_fresh_prefix.sh --build BUILD_DIR --setup SETUP.exe PROGRAM.exe [ARGS...]
#   run_in_fresh_prefix.sh --build BUILD_DIR --signed --pki FIXTURES_DIR --version V \
#                          PROGRAM.exe [ARGS...]
#
# With --signed the setup is first made the way tools/release signs one (<build>/make-setup
# --sign, with KELVO_SIGN_CERT and KELVO_SIGN_KEY), with the test certificate "Torvane Software" that the
# trust tests make below their test root, and its signature is verified with osslsigncode. The
# program finds the setup in KELVO_SETUP and, for a signed setup, the test root in
# KELVO_TEST_ROOT (both Windows paths).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

build="" setup="" signed=false pki="" version=""
while [[ "${1:-}" == --* ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --signed) signed=true; shift ;;
    --pki) pki=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    *) echo "run_in_fresh_prefix: unknown option $1" >&2; exit 2 ;;
  esac
done
program=${1:?PROGRAM.exe}
shift
build=$(cd "$build" && pwd)

work=$(mktemp -d "$build/tests/fresh-prefix.XXXXXX")
prefix="$work/prefix"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

if $signed; then
  [[ -f "$pki/pki/torvane.pem" ]] || { echo "no test certificate in $pki/pki" >&2; exit 1; }
  setup="$work/TorvanePro-Setup-$version.exe"
  KELVO_SIGN_CERT="$pki/pki/torvane.pem" KELVO_SIGN_KEY="$pki/pki/torvane.key" \
    KELVO_SIGN_CA="$pki/pki/root.pem" \
    bash "$build/make-setup" --sign --out "$setup"
  osslsigncode verify -CAfile "$pki/pki/root.pem" -in "$setup"
fi
[[ -f "$setup" ]] || { echo "no setup file $setup" >&2; exit 1; }

# The build's prefix is written out once its server has ended; then the copy is consistent.
WINEPREFIX="$build/wineprefix" timeout 60 wineserver -w || true
cp -a "$build/wineprefix" "$prefix"

export WINEPREFIX="$prefix" WINEDEBUG=-all
# A build's prefix in which Kelvo.exe has already run (tools/run, a benchmark, a test that did not
# finish) holds the product's own traces; take them out of the copy so the setup still meets a
# machine the product never touched.
remove_key() { wine reg delete "$@" /f >/dev/null 2>&1 || true; }
remove_key 'HKLM\Software\Torvane Pro'
remove_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v 'Torvane Pro'
remove_key 'HKCU\Software\Microsoft\Windows NT\CurrentVersion\Winlogon' /v Shell
rm -rf "$prefix/drive_c/windows/wlist.dat" "$prefix/drive_c/windows/KVQuarantine"
KELVO_SETUP=$(winepath -w "$setup" 2>/dev/null)
export KELVO_SETUP
if $signed; then
  KELVO_TEST_ROOT=$(winepath -w "$pki/test_root.cer" 2>/dev/null)
  export KELVO_TEST_ROOT
fi
KELVO_WINEPREFIX="$prefix" "$root/tools/wine-run" "$program" "$@"
