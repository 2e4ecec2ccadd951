#!/usr/bin/python3
"""Writes one small XML document per encoding, converted from UTF-8 by the
iconv program, and next to each NAME.xml the text the tree reader should
store: NAME.expected, Python's own code page 932 encoding of the text as
iconv reads it back, with U+3013 for characters code page 932 lacks.

Usage: make_encoded_documents.py DIRECTORY
Prints one name per line.
"""
import codecs
import os
import subprocess
import sys

CYRILLIC = "Привет, мир: новости дня"
LATIN = "café, déjà vu, Ærø, naïve"
CASES = [
    # name, encoding declared and converted to, text, byte-order mark
    ("windows-1251", "windows-1251", CYRILLIC),
    ("koi8-r", "KOI8-R", CYRILLIC),
    ("koi8-u", "KOI8-U", "Україна, ґанок"),
    ("ibm866", "IBM866", CYRILLIC),
    ("iso-8859-1", "ISO-8859-1", LATIN),
    ("iso-8859-2", "ISO-8859-2", "Zażółć gęślą jaźń"),
    ("iso-8859-3", "ISO-8859-3", "Ħabib ġobon"),
    ("iso-8859-4", "ISO-8859-4", "Ļaudis ķēde"),
    ("iso-8859-5", "ISO-8859-5", CYRILLIC),
    ("iso-8859-6", "ISO-8859-6", "مرحبا بالعالم"),
    ("iso-8859-7", "ISO-8859-7", "Καλημέρα κόσμε"),
    ("iso-8859-8", "ISO-8859-8", "שלום עולם"),
    ("iso-8859-9", "ISO-8859-9", "İstanbul, ğüşöç"),
    ("iso-8859-10", "ISO-8859-10", "Ŋŧ ðþ"),
    ("iso-8859-11", "ISO-8859-11", "ภาษาไทย"),
    ("iso-8859-13", "ISO-8859-13", "Ąžuolas čia"),
    ("iso-8859-14", "ISO-8859-14", "Ŵŷ ḃḋ"),
    ("iso-8859-15", "ISO-8859-15", "€ " + LATIN),
    ("iso-8859-16", "ISO-8859-16", "Știri țară"),
    ("windows-1250", "windows-1250", "Příliš žluťoučký kůň"),
    ("windows-1252", "windows-1252", "“" + LATIN + "” €"),
    ("windows-1253", "windows-1253", "Καλημέρα"),
    ("windows-1254", "windows-1254", "Türkçe ğ"),
    ("windows-1255", "windows-1255", "שלום"),
    ("windows-1256", "windows-1256", "مرحبا"),
    ("windows-1257", "windows-1257", "Ąžuolas"),
    ("windows-1258", "windows-1258", "Tiếng Việt"),
    ("big5", "Big5", "中文新聞，今天"),
    ("gbk", "GBK", "中文新闻，今天"),
    ("gb2312", "GB2312", "中文新闻"),
    ("gb18030", "GB18030", "中文新闻 ‡"),
    ("euc-kr", "EUC-KR", "한국어 뉴스 漢字"),
    ("tis-620", "TIS-620", "ภาษาไทย"),
    ("utf-16-bom", "UTF-16", CYRILLIC + " 日本語"),
    ("utf-16le-declared", "UTF-16LE", LATIN + " 日本語"),
    ("utf-16be-declared", "UTF-16BE", "かな " + CYRILLIC),
]


def stand_in(error):
    return ("\u3013".encode("cp932"), error.start + 1)


codecs.register_error("geta", stand_in)


def iconv(data, source, target):
    return subprocess.run(["iconv", "-f", source, "-t", target], input=data,
                          check=True, capture_output=True).stdout


def main():
    directory = sys.argv[1]
    for name, encoding, text in CASES:
        document = ('<?xml version="1.0" encoding="%s"?>\n<plimbo><m>%s</m></plimbo>\n'
                    % (encoding, text))
        encoded = iconv(document.encode("utf-8"), "UTF-8", encoding)
        with open(os.path.join(directory, name + ".xml"), "wb") as out:
            out.write(encoded)
        # What the encoding could hold of the text, as iconv reads it back.
        held = iconv(iconv(text.encode("utf-8"), "UTF-8", encoding), encoding, "UTF-8")
        held = held.decode("utf-8").lstrip("\ufeff")
        with open(os.path.join(directory, name + ".expected"), "wb") as out:
            out.write(held.encode("cp932", errors="geta"))
        print(name)


if __name__ == "__main__":
    main()
