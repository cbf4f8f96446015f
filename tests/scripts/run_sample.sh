#!/usr/bin/env bash
# scripts/run-sample.sh with stand-ins for the build and the menu, in a
# copy of the checkout: its scratch copy of the sample disk is removed when
# nothing was extracted or printed into it (the terminal too small, say),
# and kept, saying where, when something was; the menu's status is its own.
#   run_sample.sh SOURCE-DIR [CASE...]
# The cases: small extract print print-elsewhere (all of them by default),
# and noexec, which tests/scripts/noexec.sh runs with TORVANEL_NOEXEC_DIR,
# a directory mounted noexec, for run-sample.sh's TMPDIR: the copy goes
# into build/ and the script says so.
set -u
source=$1
shift
cases=("$@")
[ "${#cases[@]}" -eq 0 ] && cases=(small extract print print-elsewhere)
work=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-run-sample.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The checkout as run-sample.sh sees it: the script, the sample disk, and a
# build tree whose menu is a stand-in that does what $MENU says; cmake does
# nothing.
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/examples" "$repo/build/src/app" "$repo/build/src/tools" "$work/bin" \
  "$work/tmp"
cp "$source/scripts/run-sample.sh" "$repo/scripts/"
cp -R "$source/examples/disk" "$repo/examples/disk"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
cat >"$repo/build/src/app/torvanel-menu" <<'EOF'
#!/bin/sh
case $MENU in
  small) echo "torvanel-menu: the terminal is 40 x 10; the menu needs at least 80 x 25" >&2; exit 2 ;;
  extract | noexec) mkdir -p drives/c/glyphs && echo extracted >drives/c/glyphs/GLYPHS.EXE ;;
  print | print-elsewhere) echo "order form" >>"$TORVANEL_PRINTER" ;;
esac
exit 0
EOF
printf '#!/bin/sh\nexit 0\n' >"$repo/build/src/tools/torvanel-command"
chmod +x "$work/bin/cmake" "$repo/build/src/app/torvanel-menu" "$repo/build/src/tools/torvanel-command"

for case in "${cases[@]}"; do
  scratch_parent=$work/tmp
  [ "$case" = noexec ] && scratch_parent=${TORVANEL_NOEXEC_DIR:?the directory mounted noexec}
  printer=
  [ "$case" = print-elsewhere ] && printer=$work/printed.txt
  before=$(ls -A "$scratch_parent" "$repo/build" | sort)
  env -u TORVANEL_PRINTER MENU="$case" TMPDIR="$scratch_parent" PATH="$work/bin:$PATH" \
    ${printer:+TORVANEL_PRINTER="$printer"} bash "$repo/scripts/run-sample.sh" >"$work/out" 2>&1 </dev/null
  status=$?
  made=$(comm -13 <(echo "$before") <(ls -A "$scratch_parent" "$repo/build" | sort) | grep 'torvanel-disk\.')
  said=$(cat "$work/out")
  case $case in
    small | print-elsewhere)
      want=0
      [ "$case" = small ] && want=2
      [ "$status" -eq "$want" ] || fail "$case: status $status, not $want: $said"
      [ -z "$made" ] || fail "$case: the scratch copy $made is left behind: $said"
      grep -q '^Nothing was extracted or printed: the scratch copy .* is removed\.$' <<<"$said" ||
        fail "$case: run-sample.sh does not say that it removed the copy: $said"
      ;;
    extract | print | noexec)
      [ "$status" -eq 0 ] || fail "$case: status $status: $said"
      [ -n "$made" ] || fail "$case: the scratch copy is gone: $said"
      scratch=$(find "$scratch_parent" "$repo/build" -maxdepth 1 -name 'torvanel-disk.*' | head -n 1)
      grep -qF "The scratch copy $scratch is kept" <<<"$said" ||
        fail "$case: run-sample.sh does not say where it keeps the copy ($scratch): $said"
      [ "$case" != print ] || [ -s "$scratch/PRINTER.TXT" ] || fail "print: no PRINTER.TXT in the copy"
      if [ "$case" = noexec ]; then
        [ "$(dirname "$scratch")" = "$repo/build" ] ||
          fail "noexec: the copy is in $(dirname "$scratch"), not in build/, though $scratch_parent is noexec"
        grep -qF "=== $scratch_parent does not let programs run (it is mounted noexec): the scratch copy goes into build/" \
          <<<"$said" || fail "noexec: run-sample.sh does not say why the copy is in build/: $said"
      else
        [ "$(dirname "$scratch")" = "$scratch_parent" ] || fail "$case: the copy is not in TMPDIR: $scratch"
      fi
      rm -rf -- "$scratch"
      ;;
    *) fail "no case $case" ;;
  esac
done

if [ "$failures" -ne 0 ]; then
  echo "FAIL: $failures problems with scripts/run-sample.sh"
  exit 1
fi
echo "PASS: scripts/run-sample.sh (${cases[*]})"
