#!/usr/bin/env bash
# What the end-to-end tests in real terminal emulators need: a virtual X
# server (xvfb), the terminals xterm, st (stterm) and rxvt-unicode, xdotool
# (which types on their keyboards), fontconfig's fc-list and the font
# DejaVu Sans Mono (fonts-dejavu-core). Run as root, it installs what is
# missing with apt-get; otherwise, or when that fails, it says what to
# install and exits non-zero, and those tests then fail, saying what they
# miss. scripts/test.sh calls it.
set -u

missing=()
command -v Xvfb >/dev/null 2>&1 || missing+=(xvfb)
command -v xterm >/dev/null 2>&1 || missing+=(xterm)
command -v stterm >/dev/null 2>&1 || missing+=(stterm)
command -v urxvt >/dev/null 2>&1 || missing+=(rxvt-unicode)
command -v xdotool >/dev/null 2>&1 || missing+=(xdotool)
if ! command -v fc-list >/dev/null 2>&1; then
  missing+=(fontconfig fonts-dejavu-core)
elif ! fc-list 'DejaVu Sans Mono' family | grep -q .; then
  missing+=(fonts-dejavu-core)
fi
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "=== the tests in terminal emulators need ${missing[*]}: install them (apt-get install ${missing[*]})"
  exit 1
fi
echo "=== installing ${missing[*]} (for the tests in terminal emulators)"
export DEBIAN_FRONTEND=noninteractive
# Another install on the machine may hold the package lock for a while.
apt_get=(apt-get -o DPkg::Lock::Timeout=600)
if ! "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 &&
  ! { "${apt_get[@]}" update >/dev/null && "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null; }; then
  echo "=== could not install ${missing[*]}: the tests in terminal emulators will fail"
  exit 1
fi
