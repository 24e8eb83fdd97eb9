#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Czech catalogue (po/cs.po) as the program's and the page's data, and the page's messages for xgettext.

Usage:
  make_texts.py cpp PO OUT.cpp [PLACE...]
                                  the table of texts::CzechCatalogue: every translated message of src/,
                                  or only of the files and folders PLACE names (the page's build)
  make_texts.py js PO OUT.js      the page's table (PageTexts): every translated message of web/ but those
                                  of web/later/
  make_texts.py later PO OUT.js   the table of the parts the page loads after its first frame (LaterTexts):
                                  every translated message of web/later/
  make_texts.py html HTML OUT.pot the texts of HTML's elements marked data-t, as a template xgettext joins

A message counts for the program when one of its references is under src/, for the page when one is under
web/, so that each download carries only its own. Fuzzy and untranslated entries are left out: the message
then shows as written, in English.
"""
import html.parser
import json
import sys


def unquote(text):
    """A PO string's contents, its escapes read."""
    out = []
    i = 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r"}
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(escapes.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_po(path):
    """The entries of a PO file, each {msgid, msgstr, refs, fuzzy}; the header and obsolete entries left out.
    Entries are separated by blank lines, as msgmerge and xgettext write them."""
    with open(path, encoding="utf-8") as po:
        blocks = po.read().split("\n\n")
    entries = []
    for block in blocks:
        entry = {"msgid": "", "msgstr": "", "refs": [], "fuzzy": False}
        field = None
        for line in block.strip().splitlines():
            line = line.strip()
            if line.startswith("#~"):
                field = None
            elif line.startswith("#:"):
                entry["refs"].extend(line[2:].split())
            elif line.startswith("#,"):
                entry["fuzzy"] = entry["fuzzy"] or "fuzzy" in line
            elif line.startswith("#"):
                pass
            elif line.startswith("msgid "):
                field = "msgid"
                entry["msgid"] = unquote(line[7:-1])
            elif line.startswith("msgstr "):
                field = "msgstr"
                entry["msgstr"] = unquote(line[8:-1])
            elif line.startswith('"') and field:
                entry[field] += unquote(line[1:-1])
            else:
                sys.exit(f"{path}: cannot read: {line}")
        if entry["msgid"]:
            entries.append(entry)
    return entries


def translated(path, *places):
    found = {}
    for e in read_po(path):
        if e["fuzzy"] or not e["msgstr"]:
            continue
        if any(ref.startswith(place) for ref in e["refs"] for place in places):
            found[e["msgid"]] = e["msgstr"]
    return found


def cpp_string(text):
    """A C++ string literal for text, its bytes as UTF-8."""
    out = ['"']
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif 32 <= byte < 127:
            out.append(c)
        else:
            out.append('\\%03o' % byte)
    out.append('"')
    return "".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def write_cpp(po, out, *places):
    table = translated(po, *(places or ("src/",)))
    # Sorted by the UTF-8 bytes, as the lookup's binary search compares std::string_view.
    ids = sorted(table, key=lambda m: m.encode("utf-8"))
    lines = [
        "// Written by the build from po/cs.po (cmake/make_texts.py): change the catalogue, not this.",
        '#include "texts/catalogue.hpp"',
        "",
        "#include <array>",
        "",
        "namespace texts {",
        "",
        "namespace {",
        "",
        "using namespace std::string_view_literals;",
        "",
        f"constexpr std::array<Translation, {len(ids)}> Czech{{{{",
    ]
    for m in ids:
        lines.append(f"    {{{cpp_string(m)}sv, {cpp_string(table[m])}sv}},")
    lines += ["}};", "", "}  // namespace", "",
              "std::span<const Translation> CzechCatalogue() {", "    return Czech;", "}", "",
              "}  // namespace texts", ""]
    write_if_changed(out, "\n".join(lines))


def write_js(po, out, name="PageTexts", places=("web/index.html", "web/page/")):
    # The first visit carries only the texts of the page's first parts: the later parts bring their own.
    table = translated(po, *places)
    text = ("// Written by the build from po/cs.po (cmake/make_texts.py): the page's Czech, by its English.\n"
            "const " + name + " = { cs: " + json.dumps(table, ensure_ascii=False, sort_keys=True,
                                                       separators=(",", ":")) + " };\n")
    write_if_changed(out, text)


def write_later_js(po, out):
    write_js(po, out, "LaterTexts", ("web/later/",))


class MarkedTexts(html.parser.HTMLParser):
    """The texts of the elements marked data-t, and of the attributes data-t-ATTR names, with their lines."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []
        self.open = []

    def handle_starttag(self, tag, attrs):
        names = dict(attrs)
        for name, value in attrs:
            if name.startswith("data-t-") and name[7:] in names:
                self.found.append((names[name[7:]], self.getpos()[0]))
        if "data-t" in names:
            self.open.append([tag, "", self.getpos()[0]])

    def handle_data(self, data):
        if self.open:
            self.open[-1][1] += data

    def handle_endtag(self, tag):
        if self.open and self.open[-1][0] == tag:
            _, text, line = self.open.pop()
            self.found.append((" ".join(text.split()), line))


def po_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def write_html_pot(page, out):
    parser = MarkedTexts()
    with open(page, encoding="utf-8") as f:
        parser.feed(f.read())
    page_path = page.replace("\\", "/")
    name = page_path if page_path.startswith("web/") else "web/" + page_path.split("/web/")[-1]
    seen = {}
    for text, line in parser.found:
        seen.setdefault(text, []).append(f"{name}:{line}")
    lines = ['msgid ""', 'msgstr ""', '"Content-Type: text/plain; charset=UTF-8\\n"', ""]
    for text, refs in seen.items():
        lines += ["#: " + " ".join(refs), "msgid " + po_string(text), 'msgstr ""', ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main(argv):
    if len(argv) < 4 or argv[1] not in ("cpp", "js", "later", "html") or (len(argv) > 4 and argv[1] != "cpp"):
        sys.exit(__doc__)
    {"cpp": write_cpp, "js": write_js, "later": write_later_js, "html": write_html_pot}[argv[1]](*argv[2:])


if __name__ == "__main__":
    main(sys.argv)
