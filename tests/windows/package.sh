#!/bin/sh
# The Windows build's ZIP, made with cpack -G ZIP: one folder laid out as a
# cover disk, the menu beside the sample disk's picture, descriptions,
# archives (byte for byte the POSIX disk's) and batch files (in their CR LF
# form), with the picture tool, the README for Windows and the licence,
# both in CR LF; the README refers to nothing the ZIP does not hold, and
# tells of check-disk. The
# temporary folder is removed whatever the end.
#   package.sh BUILD-DIR SOURCE-DIR
build=$1
source=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/torvanel-zip.XXXXXX") || exit 1
trap 'rm -rf -- "$out"' EXIT
trap 'exit 1' INT TERM HUP
if ! (cd "$build" && cpack -G ZIP -B "$out") >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack -G ZIP failed"
  exit 1
fi
python3 - "$source" "$out"/*.zip <<'PY'
import re, sys, zipfile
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
texts = ["README.txt", "LICENSE.txt"]
want = {"torvanel-menu.exe", "torvanel-pix.exe"} | set(disk) | set(bats) | set(texts)
problems = []
if set(files) != want:
    problems.append("the ZIP holds %s more and %s less than it should"
                    % (sorted(set(files) - want), sorted(want - set(files))))
def read(inside):
    return zip_file.read(files[inside])
def same(inside, outside):
    with open(outside, "rb") as f:
        if read(inside) != f.read():
            problems.append("%s differs from %s" % (inside, outside))
for f in disk:
    if f in files:
        same(f, source + "/examples/disk/" + f)
for f in bats + texts:
    if f not in files:
        continue
    if f in bats:
        same(f, source + "/examples/disk-windows/" + f)
    text = read(f)
    if text.count(b"\n") != text.count(b"\r\n") or text.count(b"\r") != text.count(b"\r\n"):
        problems.append("%s has line ends other than CR LF" % f)
if "LICENSE.txt" in files:
    with open(source + "/LICENSE", "rb") as f:
        if read("LICENSE.txt").replace(b"\r\n", b"\n") != f.read():
            problems.append("LICENSE.txt is not the licence")
if "README.txt" in files:
    readme = read("README.txt").decode("ascii", "replace")
    if "@PROJECT_VERSION@" in readme or top not in readme:
        problems.append("README.txt does not name this package's folder, " + top)
    # The disk author's tool is there for a whole disk too.
    if "check-disk" not in readme:
        problems.append("README.txt does not tell of torvanel-pix.exe check-disk")
    # What a user with only the ZIP cannot follow: links, and the source
    # tree's documents, pictures, pages and scripts.
    for pattern in (r"\]\(", r"https?://", r"\bdocs/", r"\bman\b", r"\.md\b", r"\.png\b", r"scripts/",
                    r"examples/"):
        for found in re.finditer(pattern, readme):
            line = readme[:found.start()].count("\n") + 1
            problems.append("README.txt line %d refers to what the ZIP lacks: %r" % (line, found.group()))
for exe in ("torvanel-menu.exe", "torvanel-pix.exe"):
    if exe in files and not read(exe).startswith(b"MZ"):
        problems.append("%s is not a Windows program" % exe)
for p in problems:
    print("FAIL: " + p)
if problems:
    sys.exit(1)
print("PASS: %s holds %d files in %s/" % (archives[0].rsplit("/", 1)[-1], len(files), top))
PY
