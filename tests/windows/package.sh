#!/bin/sh
# The Windows build's ZIP, made with cpack -G ZIP: the two programs, the
# README and the licence, and the sample disk in disk/ with the POSIX disk's
# picture, descriptions and archives byte for byte and the batch files in
# their CR LF form.
#   package.sh BUILD-DIR SOURCE-DIR
build=$1
source=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-zip.XXXXXX") || exit 1
trap 'rm -rf -- "$out"' EXIT
if ! (cd "$build" && cpack -G ZIP -B "$out") >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack -G ZIP failed"
  exit 1
fi
exec python3 - "$source" "$out"/*.zip <<'PY'
import sys, zipfile
source, archives = sys.argv[1], sys.argv[2:]
if len(archives) != 1:
    sys.exit("FAIL: cpack made %d ZIP files" % len(archives))
zip_file = zipfile.ZipFile(archives[0])
# Everything sits in one folder named after the package.
names = zip_file.namelist()
top = names[0].split("/")[0]
files = {n[len(top) + 1:]: n for n in names if not n.endswith("/")}
disk = ["SCREEN.PIX"] + ["%d.TXT" % n for n in range(1, 7)] + [
    a + ".TAR" for a in ("TUNDRA", "QV", "GLYPHS", "MARLIN", "BONUS", "GRATIS")]
bats = ["%d.BAT" % n for n in range(1, 7)]
want = {"torvanel-menu.exe", "torvanel-pix.exe", "README.md", "LICENSE"}
want |= {"disk/" + f for f in disk + bats}
problems = []
if set(files) != want:
    problems.append("the ZIP holds %s, not %s" % (sorted(set(files) - want), sorted(want - set(files))))
def same(inside, outside):
    with open(outside, "rb") as f:
        if zip_file.read(files[inside]) != f.read():
            problems.append("%s differs from %s" % (inside, outside))
for f in disk:
    if "disk/" + f in files:
        same("disk/" + f, source + "/examples/disk/" + f)
for f in bats:
    if "disk/" + f in files:
        same("disk/" + f, source + "/examples/disk-windows/" + f)
        text = zip_file.read(files["disk/" + f])
        if text.count(b"\n") != text.count(b"\r\n"):
            problems.append("%s has line ends other than CR LF" % f)
for exe in ("torvanel-menu.exe", "torvanel-pix.exe"):
    if exe in files and not zip_file.read(files[exe]).startswith(b"MZ"):
        problems.append("%s is not a Windows program" % exe)
for p in problems:
    print("FAIL: " + p)
if problems:
    sys.exit(1)
print("PASS: %s holds %d files" % (archives[0].rsplit("/", 1)[-1], len(files)))
PY
