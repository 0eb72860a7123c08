#!/usr/bin/env bash
# Builds the Torvane Pro setup file with makensis from installer/kelvo.nsi.
#
#   make-setup.sh --version 1.0.0 --kelvo Kelvo.exe --manual "Kelvo Manual.html" --out SETUP.exe
#                 [--makensis PATH] [--sign] [--out-dir DIR]
#
# The build writes <build>/make-setup, which calls this with the build's files; later options
# replace earlier ones, so "<build>/make-setup --sign --out OTHER.exe" works too. --out-dir DIR
# writes DIR/TorvanePro-Setup-<version>.exe.
#
# --sign: a signed copy of Kelvo.exe is packed, the uninstaller and the setup file are signed as
# makensis writes them, and the signatures are verified, with the certificate and key named by
# KELVO_SIGN_CERT and KELVO_SIGN_KEY (see tools/lib/sign). Without it nothing is signed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

makensis=makensis
version="" kelvo="" manual="" out="" out_dir="" sign_requested=false
while (($#)); do
  case "$1" in
    --version) version=$2; shift 2 ;;
    --kelvo) kelvo=$2; shift 2 ;;
    --manual) manual=$2; shift 2 ;;
    --out) out=$2; out_dir=""; shift 2 ;;
    --out-dir) out_dir=$2; shift 2 ;;
    --makensis) makensis=$2; shift 2 ;;
    --sign) sign_requested=true; shift ;;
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

if [[ -n "$out_dir" ]]; then
  mkdir -p "$out_dir"
  out="$out_dir/TorvanePro-Setup-$version.exe"
fi
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
stage="$out.stage"
rm -rf "$stage" "$out"
mkdir -p "$stage"
trap 'rm -rf "$stage"' EXIT
cp "$kelvo" "$stage/Kelvo.exe"

sign=()
if $sign_requested; then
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
