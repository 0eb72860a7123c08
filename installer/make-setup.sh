#!/usr/bin/env bash
# Builds the Torvane Pro setup file with makensis from installer/kelvo.nsi.
#
#   make-setup.sh --version 1.0.0 --kelvo Kelvo.exe --manual "Kelvo Manual.html" --out SETUP.exe
#                 [--makensis PATH]
#
# Signing: when KELVO_SIGN_CERT and KELVO_SIGN_KEY are set (see tools/lib/sign), a signed copy of
# Kelvo.exe is packed, the uninstaller and the setup file are signed as makensis writes them, and
# the signatures of both are verified. Without them the setup and its contents are unsigned.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

makensis=makensis
version="" kelvo="" manual="" out=""
while (($#)); do
  case "$1" in
    --version) version=$2; shift 2 ;;
    --kelvo) kelvo=$2; shift 2 ;;
    --manual) manual=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --makensis) makensis=$2; shift 2 ;;
    *) echo "make-setup: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -n "$version" && -f "$kelvo" && -f "$manual" && -n "$out" ]] || {
  echo "usage: make-setup.sh --version V --kelvo EXE --manual HTML --out SETUP.exe" >&2
  exit 2
}
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "make-setup: version '$version' is not MAJOR.MINOR.PATCH" >&2
  exit 2
}

out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
stage="$out.stage"
rm -rf "$stage" "$out"
mkdir -p "$stage"
trap 'rm -rf "$stage"' EXIT
cp "$kelvo" "$stage/Kelvo.exe"

sign=()
if [[ -n "${KELVO_SIGN_CERT:-}" || -n "${KELVO_SIGN_KEY:-}" ]]; then
  "$root/tools/lib/sign" "$stage/Kelvo.exe"
  "$root/tools/lib/sign" --verify "$stage/Kelvo.exe"
  sign=("-DSIGN_COMMAND=$root/tools/lib/sign")
fi

"$makensis" -V2 -WX -NOCD \
  "-DVERSION=$version" "-DVERSION4=$version.0" \
  "-DKELVO_EXE=$stage/Kelvo.exe" "-DMANUAL=$manual" "-DOUTFILE=$out" \
  "-DICON=$root/app/kelvo.ico" "-DWIZARD=$here/artwork/wizard.bmp" \
  "${sign[@]}" "$here/kelvo.nsi"

if ((${#sign[@]})); then
  "$root/tools/lib/sign" --verify "$out"
  echo "make-setup: $out (signed)"
else
  echo "make-setup: $out (unsigned)"
fi
