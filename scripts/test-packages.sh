#!/usr/bin/env bash
# The one list of the Debian packages that the tests and the project's
# scripts need, with what each is for; and the one place that installs them.
#
#   scripts/test-packages.sh [--install] [GROUP...]
#   scripts/test-packages.sh --help
#
# Without --install it prints the packages that are missing for the groups
# given (the test command's groups when none are), one a line with what it
# is for, and exits 1 when some are missing, 0 when none are. With
# --install, run as root, it installs the missing ones with apt-get (the
# package lists are brought up to date only when the first try fails);
# run as another user, it says what to install and exits 1.
#
# A package counts as present when what the tests use of it is there: the
# command named in the list, or the file (a path), or the font (font:NAME,
# underscores for spaces). Tools that came another way serve as well.
#
# Groups: the test command (scripts/test.sh) needs all of tools, e2e, xterm,
# packaging, pix, memory, fuzz, format, windows, windows-tests and wine;
# scripts/build-windows.sh needs windows (and windows-tests when it builds
# the tests); scripts/bench.sh bench; scripts/screenshots.sh e2e, screenshots and pix.
# An unknown group or option is refused with the usage (status 2).
set -uo pipefail

test_groups=(tools e2e xterm packaging pix memory fuzz format windows windows-tests wine)

# One package a line: the package, its group, what shows it is present,
# and what it is for. Adding a package is adding a line.
list() {
  cat <<'EOF'
cmake                      tools         cmake                                  configures and builds every tree
g++                        tools         g++                                    the C++20 compiler of the normal and sanitizer builds
libgtest-dev               tools         /usr/include/gtest/gtest.h             GoogleTest, for the unit tests
libncurses-dev             tools         /usr/include/term.h                    the terminfo library (libtinfo) the program reads the terminal's description with
python3                    tools         python3                                reads the tests' results (scripts/test-results.py) and the screens
procps                     tools         pgrep                                  ps and pgrep: the end-to-end tests find the program's processes
util-linux                 tools         setpriv                                the tests run as root without the rights that get past file modes
tmux                       e2e           tmux                                   the end-to-end tests run the menu in an 80 x 25 tmux pane
xvfb                       xterm         Xvfb                                   the virtual X server of the tests in xterm
xterm                      xterm         xterm                                  a real terminal emulator for the end-to-end tests
stterm                     xterm         stterm                                 st, a terminal of another family, whose keys differ (its description comes in ncurses-term)
rxvt-unicode               xterm         urxvt                                  rxvt-unicode, whose 16 colours show blink as a bright background
xdotool                    xterm         xdotool                                types on the terminals' keyboards
fontconfig                 xterm         fc-list                                finds xterm's font
fonts-dejavu-core          xterm         font:DejaVu_Sans_Mono                  the font xterm draws the screen in
dpkg-dev                   packaging     dpkg-buildflags                        the distribution's build flags for the Debian package
lintian                    packaging     lintian                                checks the Debian package
groff-base                 packaging     groff                                  checks that the manual pages format without a warning
libansilove-dev            pix           /usr/include/ansilove.h                torvanel-pix to-png draws with it (built where it is found)
valgrind                   memory        valgrind                               the memory session without a leak or an invalid access
clang                      fuzz          clang++                                builds the fuzz targets with libFuzzer
clang-format               format        clang-format                           the check of the C++ files' formatting
g++-mingw-w64-x86-64-posix windows       x86_64-w64-mingw32-g++-posix           cross-builds the Windows programs
googletest                 windows-tests /usr/src/googletest/CMakeLists.txt     GoogleTest's source, cross-built for the Windows tests
wine                       wine          wine                                   runs the Windows tests
wine64                     wine          /usr/lib/wine/wine64                   64-bit Wine, which the Windows programs need
dialog                     bench         dialog                                 what the benchmark compares the menu with
ansilove                   screenshots   ansilove                               draws the captured screens in the PC's font
EOF
}
# Wine's libraries load the packages it recommends (graphics, fonts) at run
# time: the group wine is installed with them, every other without.
with_recommends=" wine "

present() {
  case $1 in
    /*) [ -e "$1" ] ;;
    font:*) command -v fc-list >/dev/null 2>&1 && font=${1#font:} && fc-list "${font//_/ }" family | grep -q . ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

usage() {
  echo "Usage: scripts/test-packages.sh [--install] [GROUP...]"
  echo "Lists the packages missing for the groups given (all that scripts/test.sh needs"
  echo "when none are), or installs them with --install, run as root."
  echo "Groups: $(list | awk '!seen[$2]++ { printf "%s%s", sep, $2; sep = " " }')"
}

install=false
groups=()
for argument in "$@"; do
  case $argument in
    --install) install=true ;;
    --help | -h)
      usage
      exit 0
      ;;
    *)
      known=$(list | awk -v group="$argument" '$2 == group { print "yes"; exit }')
      if [[ $argument != -* && $known == yes ]]; then
        groups+=("$argument")
      else
        kind=group
        [[ $argument == -* ]] && kind=option
        echo "test-packages.sh: unknown $kind '$argument'" >&2
        usage >&2
        exit 2
      fi
      ;;
  esac
done
[ "${#groups[@]}" -eq 0 ] && groups=("${test_groups[@]}")

missing=() plain=() recommended=()
while read -r package group probe why; do
  [[ $package == "" || $package == \#* ]] && continue
  [[ " ${groups[*]} " == *" $group "* ]] || continue
  present "$probe" && continue
  missing+=("$package")
  printf '%-28s %s\n' "$package" "$why"
  if [[ $with_recommends == *" $group "* ]]; then recommended+=("$package"); else plain+=("$package"); fi
done < <(list)
[ "${#missing[@]}" -eq 0 ] && exit 0

if ! $install || [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "=== missing: ${missing[*]}: install them as root (apt-get install ${missing[*]}) and run again"
  exit 1
fi

echo "=== installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install on the machine may hold the package lock for a while.
apt_get=(apt-get -q -y -o DPkg::Lock::Timeout=600)
apt_install() {
  [ "$#" -gt 1 ] || return 0
  "${apt_get[@]}" install "$@" >/dev/null 2>&1 ||
    { "${apt_get[@]}" update >/dev/null && "${apt_get[@]}" install "$@" >/dev/null; }
}
if ! apt_install --no-install-recommends "${plain[@]}" || ! apt_install --install-recommends "${recommended[@]}"; then
  echo "=== could not install ${missing[*]}"
  exit 1
fi
