#!/usr/bin/env python3
"""Every link of the Markdown documents under the directories (or the
files) given resolves: a relative link to a file that is there, within the
directory that was given, and a link to a section (#name) to a heading of
the document it names. Links out of the machine (http:, https:, mailto:)
are not followed. Prints each link that does not resolve; status 1 if any.

    doc_links.py DIR-OR-FILE..."""
import os
import re
import sys

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HTML_LINK = re.compile(r"""<(?:a|img)\b[^>]*\b(?:href|src)=["']([^"']+)["']""", re.IGNORECASE)
FENCE = re.compile(r"^\s*(```|~~~)")


def text_lines(path):
    """The document's lines outside code blocks and code spans."""
    inside = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if FENCE.match(line):
                inside = not inside
                continue
            if not inside:
                yield re.sub(r"`[^`]*`", "", line)


def anchors(path):
    """The names of a document's sections, as the usual Markdown renderers
    make them from its headings."""
    names = set()
    seen = {}
    inside = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if FENCE.match(line):
                inside = not inside
                continue
            heading = None if inside else re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not heading:
                continue
            name = re.sub(r"[^\w\- ]", "", heading.group(1).strip().lower()).replace(" ", "-")
            count = seen.get(name, 0)
            seen[name] = count + 1
            names.add(name if count == 0 else "%s-%d" % (name, count))
    return names


def check(document, root):
    problems = []
    for number, line in enumerate(text_lines(document), 1):
        for target in LINK.findall(line) + HTML_LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
                continue
            path, _, section = target.partition("#")
            where = document if not path else os.path.normpath(os.path.join(os.path.dirname(document), path))
            shown = "%s:%d: %s" % (os.path.relpath(document, root), number, target)
            if os.path.relpath(where, root).startswith(".."):
                problems.append(shown + ": leads out of " + root)
            elif not os.path.exists(where):
                problems.append(shown + ": no such file")
            elif section and (not where.endswith(".md") or section not in anchors(where)):
                problems.append(shown + ": no such section")
    return problems


def main(places):
    problems = []
    documents = 0
    for place in places:
        place = os.path.abspath(place)
        if os.path.isdir(place):
            root = place
            found = [os.path.join(d, n) for d, _, names in os.walk(place) for n in sorted(names) if n.endswith(".md")]
        else:
            root = os.path.dirname(place)
            found = [place]
        for document in found:
            documents += 1
            problems += check(document, root)
    for p in problems:
        print("FAIL: " + p)
    if documents == 0:
        print("FAIL: no Markdown document in " + " ".join(places))
        return 1
    if problems:
        return 1
    print("PASS: every link of %d documents resolves" % documents)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
