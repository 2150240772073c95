#!/usr/bin/python3
"""Names from inside the files, checked against the files' own tools.

Real files are made and tagged by the tools people use (ffmpeg, exiv2, mid3v2, id3v2, metaflac,
vorbiscomment, mutagen, qpdf) and each token of tavrix-cli -x is compared with what the matching
reader tool reports (exiv2 -Pt, ffprobe, mid3v2 -l, metaflac, vorbiscomment -l, pdfinfo,
sha256sum, md5sum, xxhsum). Then: files without the value, cut and random files (skipped with a
reason, never a crash), empty files with each hash, a real run, and Ctrl-C while a large file is
hashed.

Usage: content_tools_test.py TAVRIX_CLI. Exit 77 (skipped) when a tool that makes the files is
missing, unless CI is set: there scripts/test.sh installs them, and a missing one is a failure.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLI = os.path.abspath(sys.argv[1])
TOOLS = ["ffmpeg", "ffprobe", "exiv2", "mid3v2", "id3v2", "metaflac", "vorbiscomment", "qpdf",
         "pdfinfo", "sha256sum", "md5sum", "xxhsum"]
failures = []


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def tool(args):
    r = run(args)
    if r.returncode != 0:
        raise SystemExit(f"{args[0]} failed: {' '.join(args)}\n{r.stderr}")
    return r.stdout


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: tavrix-cli gave {got!r}, expected {want!r}")


def fit(value):
    """A value as it may stand in a name: '/' and control characters (C0, DEL, C1) become '_'."""
    return re.sub(r"[/\x00-\x1f\x7f-\x9f]", "_", value)


def planned(folder, name, pattern, *more):
    """The new name a dry run gives the entry name, or None; and the run's stderr."""
    r = run([CLI, "-n", "-x", *more, folder, name, pattern])
    if r.returncode not in (0, 3):
        failures.append(f"{name} {pattern!r}: exit {r.returncode}: {r.stderr[-2000:]}")
    for line in r.stdout.splitlines():
        if line.startswith(os.path.join(folder, name) + " -> "):
            return line.split(" -> ", 1)[1], r.stderr
    return None, r.stderr


# --- the files, made by their own tools -------------------------------------------------------

def ffmpeg(out, *args):
    tool(["ffmpeg", "-v", "error", "-y", *args, out])


def make_photos(d):
    ffmpeg(f"{d}/blank.jpg", "-f", "lavfi", "-i", "color=c=red:s=32x24", "-frames:v", "1")
    photos = {
        "cam.jpg": ["set Exif.Image.Make Canon", "set Exif.Image.Model Canon EOS 5D Mark IV",
                    "set Exif.Photo.LensModel EF24-70mm f/2.8L II USM",
                    "set Exif.Photo.ISOSpeedRatings 800", "set Exif.Photo.FNumber 28/10",
                    "set Exif.Photo.ExposureTime 1/200", "set Exif.Photo.FocalLength 50/1",
                    "set Exif.Photo.DateTimeOriginal 2023:08:14 18:30:05",
                    "set Xmp.dc.title lang=x-default Pont Neuf à l'aube",
                    "set Iptc.Application2.City Zürich"],
        "nikon.jpg": ["set Exif.Image.Model NIKON D90", "set Exif.Photo.ISOSpeedRatings 200",
                      "set Xmp.dc.title lang=de-DE Brücke im Nebel"],
        "languages.jpg": ["set Xmp.dc.title lang=de-DE Deutsch",
                          "set Xmp.dc.title lang=x-default Default",
                          "set Xmp.dc.title lang=fr-FR Français"],
    }
    for name, commands in photos.items():
        shutil.copy(f"{d}/blank.jpg", f"{d}/{name}")
        tool(["exiv2", *[f"-M{c}" for c in commands], f"{d}/{name}"])


def exiv2_prints(path, key):
    out = run(["exiv2", "-q", "-Pt", "-K", key, path]).stdout.rstrip("\n")
    # A text in several languages ('lang="x-default" Quai, lang="de-DE" Kai'): the default
    # one, else the first, without its language.
    texts = re.split(r', (?=lang=")', out)
    chosen = next((t for t in texts if t.startswith('lang="x-default" ')), texts[0])
    return re.sub(r'^lang="[^"]*" ', "", chosen)


def make_movies(d):
    clip = ["-f", "lavfi", "-i", "color=c=blue:s=32x24:d=0.2", "-c:v", "mpeg4"]
    ffmpeg(f"{d}/clip.mp4", *clip, "-metadata", "creation_time=2024-07-09T14:03:59Z")
    ffmpeg(f"{d}/clip.mov", *clip, "-metadata", "creation_time=2019-12-31T23:59:58Z")
    ffmpeg(f"{d}/fast.mp4", *clip, "-movflags", "+faststart",
           "-metadata", "creation_time=2001-02-03T04:05:06Z")
    ffmpeg(f"{d}/phone.3gp", *clip, "-metadata", "creation_time=2022-05-06T07:08:09Z")
    ffmpeg(f"{d}/notime.mp4", *clip)


def ffprobe_time(path):
    out = tool(["ffprobe", "-v", "error", "-show_entries", "format_tags=creation_time",
                "-of", "default=nw=1:nk=1", path]).strip()
    m = re.match(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)", out)
    return f"{m[1]}-{m[2]}-{m[3]} {m[4]}{m[5]}{m[6]}" if m else None


SONGS = {  # name: tags, written below by the format's own tool
    "v24.mp3": dict(artist="Björk", album="Homogenic", title="Jóga/Remix", track="3/12",
                    year="1997-09-22", genre="Electronic"),
    "v23.mp3": dict(artist="ABBA", album="Arrival", title="Dancing Queen", track="2/10",
                    year="1976", genre="Pop"),
    "v1.mp3": dict(artist="Elder", album="Vinyl", title="Old Song", track="5", year="1969",
                   genre="Rock"),
    "utf16.mp3": dict(artist="Ярослав", album="Ελληνικά", title="日本語の歌 ♪", track="07",
                      year="2003", genre="Jazz"),
    "both.mp3": dict(artist="Version Two", album="New", title="Two", track="9", year="2020",
                     genre="Pop"),
    "s.flac": dict(artist="Sigur Rós", album="Ágætis byrjun", title="Svefn-g-englar", track="2",
                   year="1999-06-12", genre="Post-rock"),
    # The same FLAC, an ID3v2 tag put before it by an old tagger: its own comments name it.
    "id3.flac": dict(artist="Sigur Rós", album="Ágætis byrjun", title="Svefn-g-englar",
                     track="2", year="1999-06-12", genre="Post-rock"),
    "s.ogg": dict(artist="Mötley Crüe", album="Dr. Feelgood", title="Kickstart/My Heart",
                  track="5/11", year="1989", genre="Hard Rock"),
    "s.opus": dict(artist="Daft Punk", album="Discovery", title="One More Time", track="1",
                   year="2001-03-12", genre="House"),
    "s.m4a": dict(artist="Nina Simone", album="Pastel Blues", title="Sinnerman", track="10/10",
                  year="1965", genre="Jazz"),
}
XIPH = dict(artist="ARTIST", album="ALBUM", title="TITLE", track="TRACKNUMBER", year="DATE",
            genre="GENRE")
ID3 = dict(artist="TPE1", album="TALB", title="TIT2", track="TRCK", year="TDRC", genre="TCON")


def make_songs(d):
    silence = ["-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono", "-t", "0.3"]
    for name in ["raw.mp3"]:
        ffmpeg(f"{d}/{name}", *silence, "-c:a", "libmp3lame", "-id3v2_version", "0")
    ffmpeg(f"{d}/s.flac", *silence, "-c:a", "flac")
    ffmpeg(f"{d}/s.ogg", *silence, "-c:a", "libvorbis")
    ffmpeg(f"{d}/s.opus", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "0.3",
           "-c:a", "libopus")
    ffmpeg(f"{d}/s.m4a", *silence, "-c:a", "aac")
    for name in ["v24.mp3", "v23.mp3", "v1.mp3", "utf16.mp3", "both.mp3", "untagged.mp3"]:
        shutil.copy(f"{d}/raw.mp3", f"{d}/{name}")
    t = SONGS["v24.mp3"]  # ID3v2.4, UTF-8, a date as the year
    tool(["mid3v2", "-a", t["artist"], "-A", t["album"], "-t", t["title"], "-T", t["track"],
          "-y", t["year"], "-g", t["genre"], f"{d}/v24.mp3"])
    t = SONGS["v23.mp3"]  # ID3v2.3 by id3v2, the genre by its number (13: Pop)
    tool(["id3v2", "-2", "-a", t["artist"], "-A", t["album"], "-t", t["title"], "-T", t["track"],
          "-y", t["year"], "-g", "13", f"{d}/v23.mp3"])
    t = SONGS["v1.mp3"]  # ID3v1 only (17: Rock)
    tool(["id3v2", "-1", "-a", t["artist"], "-A", t["album"], "-t", t["title"], "-T", t["track"],
          "-y", t["year"], "-g", "17", f"{d}/v1.mp3"])
    # ID3v1 says one thing, ID3v2 another: the newer tag names the song, as players show it.
    tool(["id3v2", "-1", "-a", "Version One", "-t", "One", f"{d}/both.mp3"])
    t = SONGS["both.mp3"]
    tool(["mid3v2", "-a", t["artist"], "-A", t["album"], "-t", t["title"], "-T", t["track"],
          "-y", t["year"], "-g", t["genre"], f"{d}/both.mp3"])
    for name in ["s.flac", "s.ogg", "s.opus", "s.m4a", "utf16.mp3", "id3.flac"]:
        t = SONGS[name]
        if name == "s.flac":
            tool(["metaflac", "--remove-all-tags",
                  *[f"--set-tag={XIPH[k]}={v}" for k, v in t.items()], f"{d}/{name}"])
        elif name == "s.ogg":
            tool(["vorbiscomment", "-w", *sum([["-t", f"{XIPH[k]}={v}"] for k, v in t.items()],
                                              []), f"{d}/{name}"])
        elif name == "id3.flac":
            shutil.copy(f"{d}/s.flac", f"{d}/{name}")
            other = dict(artist="Old Tagger", album="X", title="Y", track="9", year="1900",
                         genre="Z")
            tool(["/usr/bin/python3", "-c", MUTAGEN, f"{d}/{name}", repr(other)])
        else:  # mutagen, the library behind mid3v2: Opus, M4A, UTF-16 frames
            tool(["/usr/bin/python3", "-c", MUTAGEN, f"{d}/{name}", repr(t)])


MUTAGEN = r"""
import ast, sys
path, t = sys.argv[1], ast.literal_eval(sys.argv[2])
if path.endswith(".opus"):
    from mutagen.oggopus import OggOpus
    f = OggOpus(path)
    for k, v in t.items():
        f[dict(artist="ARTIST", album="ALBUM", title="TITLE", track="TRACKNUMBER", year="DATE",
               genre="GENRE")[k]] = v
    f.save()
elif path.endswith(".m4a"):
    from mutagen.mp4 import MP4
    f = MP4(path)
    n, of = t["track"].split("/")
    f.update({"\xa9ART": t["artist"], "\xa9alb": t["album"], "\xa9nam": t["title"],
              "trkn": [(int(n), int(of))], "\xa9day": t["year"], "\xa9gen": t["genre"]})
    f.save()
else:  # ID3v2.3 in UTF-16 with a byte-order mark (encoding 1), before MP3 or FLAC audio
    import mutagen.id3 as i
    tag = i.ID3()
    for frame, k in [(i.TPE1, "artist"), (i.TALB, "album"), (i.TIT2, "title"), (i.TRCK, "track"),
                     (i.TYER, "year"), (i.TCON, "genre")]:
        tag.add(frame(encoding=1, text=t[k]))
    tag.save(path, v2_version=3)
"""


def song_reports(path):
    """What the format's own tool reports, as {field: text}."""
    name = os.path.basename(path)
    fields = {}
    if name == "v1.mp3":
        out = tool(["id3v2", "-l", path])
        m = re.search(r"Title  : (.*?)\s+Artist: (.*?)\s*\n", out)
        fields["title"], fields["artist"] = m[1], m[2]
        m = re.search(r"Album  : (.*?)\s+Year: (\d+), Genre: (.*?) \(\d+\)", out)
        fields["album"], fields["year"], fields["genre"] = m[1], m[2], m[3]
        fields["track"] = re.search(r"Track: (\d+)", out)[1]
    elif name.endswith(".mp3"):
        for line in tool(["mid3v2", "-l", path]).splitlines():
            frame, _, text = line.partition("=")
            for k, v in ID3.items():
                if frame == v or (k == "year" and frame == "TYER"):
                    fields[k] = text
    elif name.endswith(".flac"):
        for k, v in XIPH.items():
            fields[k] = tool(["metaflac", f"--show-tag={v}", path]).partition("=")[2].strip()
    elif name.endswith(".ogg"):
        for line in tool(["vorbiscomment", "-l", path]).splitlines():
            key, _, text = line.partition("=")
            for k, v in XIPH.items():
                if key.upper() == v:
                    fields[k] = text
    else:  # Opus and M4A: ffprobe
        out = tool(["ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags",
                    "-of", "default=nw=1", path])
        keys = dict(artist="artist", album="album", title="title", track="track", year="date",
                    genre="genre")
        for line in out.splitlines():
            key, _, text = line.partition("=")
            key = key.split(":")[-1].lower()
            for k, v in keys.items():
                if key in (v, "tracknumber" if k == "track" else v):
                    fields[k] = text
    return fields


def make_documents(d):
    def lit(s):
        return b"(" + s.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"

    def utf16(s):
        return b"<" + (b"\xfe\xff" + s.encode("utf-16-be")).hex().upper().encode() + b">"

    def doc(name, info, pages):
        objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
                b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % (4 + i) for i in range(pages))
                + b"] /Count %d >>" % pages, b"<<" + info + b" >>"]
        objs += [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"] * pages
        out, offsets = b"%PDF-1.4\n", []
        for n, o in enumerate(objs):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % (n + 1) + o + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
        out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
        out += b"trailer\n<< /Size %d /Root 1 0 R /Info 3 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(objs) + 1, xref)
        with open(f"{d}/{name}", "wb") as f:
            f.write(out)

    doc("plain.pdf", b" /Title " + lit(b"Annual Report (2024)") + b" /Author " + lit(b"Jane Roe"),
        3)
    doc("utf16.pdf", b" /Title " + utf16("Überblick – 日本 / Teil 2") + b" /Author " +
        utf16("Zoë Ørsted"), 7)
    # PDFDocEncoding: 0x8d 0x8e curly quotes, 0x84 an em dash, 0x95 "Ł", 0x92 the trade mark.
    doc("docenc.pdf", b" /Title " + lit(b"\x8dQ1\x8e \x84 \x95\xf3d\x92") + b" /Author " +
        lit(b"Caf\xe9 \x80 Team"), 2)
    # UTF-16 with a C1 control character: a control character, whatever PDFDocEncoding has there.
    doc("control.pdf", b" /Title " + utf16("日本\u0095x") + b" /Author " + lit(b"x"), 1)
    doc("notitle.pdf", b" /Author " + lit(b"Nobody"), 12)
    tool(["qpdf", "--object-streams=generate", f"{d}/utf16.pdf", f"{d}/objstm.pdf"])
    tool(["qpdf", "--linearize", f"{d}/plain.pdf", f"{d}/linear.pdf"])
    tool(["qpdf", "--encrypt", "", "owner", "256", "--", f"{d}/plain.pdf", f"{d}/open.pdf"])
    tool(["qpdf", "--encrypt", "user", "owner", "256", "--", f"{d}/plain.pdf", f"{d}/locked.pdf"])


def pdfinfo(path):
    r = run(["pdfinfo", "-enc", "UTF-8", path])
    return {k.lower(): v.strip() for k, _, v in (line.partition(":") for line in
                                                  r.stdout.splitlines())}


# --- the checks -------------------------------------------------------------------------------

def check_photos(d):
    make_photos(d)
    keys = ["Exif.Image.Model", "Exif.Image.Make", "Exif.Photo.LensModel",
            "Exif.Photo.ISOSpeedRatings", "Exif.Photo.FNumber", "Exif.Photo.ExposureTime",
            "Exif.Photo.FocalLength", "Xmp.dc.title", "Iptc.Application2.City"]
    for name in ["cam.jpg", "nikon.jpg", "languages.jpg"]:
        for key in keys:
            want = exiv2_prints(f"{d}/{name}", key)
            got, err = planned(d, name, "{exif:%s}.jpg" % key)
            if want:
                check(f"{name} {{exif:{key}}}", got, fit(want) + ".jpg")
            else:  # the photo has no such tag: skipped, with the tag named
                check(f"{name} {{exif:{key}}}", got, None)
                if f"it has no such metadata tag ({key})" not in err:
                    failures.append(f"{name} {{exif:{key}}}: no reason given: {err}")
    got, _ = planned(d, "cam.jpg", "{date:%Y-%m-%d %H%M%S}.jpg")
    check("cam.jpg {date}", got, "2023-08-14 183005.jpg")
    # An unknown key is no tag either; the photo without one is skipped, never half named.
    got, err = planned(d, "cam.jpg", "{exif:Exif.Photo.NoSuchTag}_{exif:Exif.Image.Model}.jpg")
    check("cam.jpg unknown key", got, None)
    # In the order of a value: ISO 200 before 800 (natural order, not the text's).
    r = run([CLI, "-n", "-x", "--sort", "exif:Exif.Photo.ISOSpeedRatings", d, "*.jpg", "{#}.jpg"])
    order = dict(re.findall(r"/(\w+)\.jpg -> (\d)\.jpg", r.stdout))
    check("--sort exif:Exif.Photo.ISOSpeedRatings", order,
          {"nikon": "1", "cam": "2", "blank": "3", "languages": "4"})


def check_movies(d):
    make_movies(d)
    for name in ["clip.mp4", "clip.mov", "fast.mp4", "phone.3gp", "notime.mp4"]:
        want = ffprobe_time(f"{d}/{name}")
        ext = name.rsplit(".", 1)[1]
        got, err = planned(d, name, "{date:%Y-%m-%d %H%M%S}.{ext}")
        check(f"{name} {{date}}", got, f"{want}.{ext}" if want else None)
        if not want and "it has no capture date" not in err:
            failures.append(f"{name}: no reason given: {err}")


def check_songs(d):
    make_songs(d)
    for name in SONGS:
        reported = song_reports(f"{d}/{name}")
        made = SONGS[name]
        for field in ["artist", "album", "title", "genre"]:
            # The tool's report is what the user knows; it must be what was written.
            if reported.get(field) != made[field]:
                failures.append(f"{name}: the tool reports {field} {reported.get(field)!r}, "
                                f"{made[field]!r} was written")
            got, _ = planned(d, name, "{tag:%s}" % field)
            check(f"{name} {{tag:{field}}}", got, fit(reported.get(field, "")))
        # "3/12": track 3 (of 12); "07": 7. A year from a date ("1997-09-22").
        track = int(reported["track"].split("/")[0])
        check(f"{name} {{tag:track}}", planned(d, name, "{tag:track}")[0], str(track))
        check(f"{name} {{tag:track:2}}", planned(d, name, "{tag:track:2}")[0], f"{track:02d}")
        check(f"{name} {{tag:track:3}}", planned(d, name, "{tag:track:3}")[0], f"{track:03d}")
        check(f"{name} {{tag:year}}", planned(d, name, "{tag:year}")[0], reported["year"][:4])
    for field, reason in [("artist", "it has no artist tag"), ("album", "it has no album tag"),
                          ("title", "it has no title tag"), ("track", "it has no track number"),
                          ("year", "it has no year tag"), ("genre", "it has no genre tag")]:
        got, err = planned(d, "untagged.mp3", "{tag:%s}.mp3" % field)
        check(f"untagged.mp3 {{tag:{field}}}", got, None)
        if f"untagged.mp3: {reason}" not in err:
            failures.append(f"untagged.mp3 {{tag:{field}}}: not {reason!r}: {err}")
    # A vinyl side's track ("A1", "B2/6"): as the tag holds it, without its total, never padded.
    sides = f"{d}/sides"
    os.makedirs(sides)
    shutil.copy(f"{d}/raw.mp3", f"{sides}/a.mp3")
    tool(["mid3v2", "-T", "A1", f"{sides}/a.mp3"])
    shutil.copy(f"{d}/s.ogg", f"{sides}/b.ogg")
    tool(["vorbiscomment", "-w", "-t", "TRACKNUMBER=B2/6", f"{sides}/b.ogg"])
    for name in ["a.mp3", "b.ogg"]:
        want = song_reports(f"{sides}/{name}")["track"].split("/")[0]
        check(f"sides/{name} {{tag:track:2}}", planned(sides, name, "{tag:track:2}")[0], want)
    r = run([CLI, "-n", "-x", "--sort", "tag:track", d, "*.*", "{#:2}.{ext}"])
    order = [name for name, _ in sorted(re.findall(r"/([^/]+) -> (\d\d)\.", r.stdout),
                                         key=lambda p: p[1])]
    # The songs without a track number (raw.mp3, untagged.mp3) come last.
    check("--sort tag:track: the untagged last", sorted(order[len(SONGS):]),
          ["raw.mp3", "untagged.mp3"])
    tracks = [int(song_reports(f"{d}/{n}")["track"].split("/")[0]) for n in order[:len(SONGS)]]
    check("--sort tag:track", tracks, sorted(tracks))


def check_documents(d):
    make_documents(d)
    names = ["plain.pdf", "utf16.pdf", "docenc.pdf", "control.pdf", "notitle.pdf", "objstm.pdf", "linear.pdf",
             "open.pdf", "locked.pdf"]
    for name in names:
        info = pdfinfo(f"{d}/{name}")
        for field in ["title", "author", "pages"]:
            got, err = planned(d, name, "{pdf:%s}.pdf" % field)
            want = info.get(field)
            check(f"{name} {{pdf:{field}}}", got, fit(want) + ".pdf" if want else None)
            if name == "locked.pdf":  # pdfinfo: "Incorrect password"
                if f"{name}: it is a document locked by a password" not in err:
                    failures.append(f"{name} {{pdf:{field}}}: not said to be locked: {err}")
            elif not want and "it has no document" not in err and "no document whose" not in err:
                failures.append(f"{name} {{pdf:{field}}}: no reason given: {err}")
    check("docenc.pdf as pdfinfo shows it", pdfinfo(f"{d}/docenc.pdf").get("title"),
          "\u201cQ1\u201d \u2014 \u0141\u00f3d\u2122")


def check_hashes(d):
    contents = {"hello.txt": b"hello", "empty.bin": b"", "lines.txt": b"a\nb\n",
                "random.bin": random.Random(46).randbytes(3 * 1024 * 1024 + 5)}
    for name, content in contents.items():
        with open(f"{d}/{name}", "wb") as f:
            f.write(content)
    for name in contents:
        want = {"sha256": tool(["sha256sum", f"{d}/{name}"]).split()[0],
                "md5": tool(["md5sum", f"{d}/{name}"]).split()[0],
                "xxh64": tool(["xxhsum", "-H64", f"{d}/{name}"]).split()[0]}
        for algo, hexdigest in want.items():
            check(f"{name} {{hash:{algo}}}", planned(d, name, "{hash:%s}" % algo)[0], hexdigest)
            for n in [1, 8, len(hexdigest)]:
                check(f"{name} {{hash:{algo}:{n}}}",
                      planned(d, name, "{hash:%s:%d}_{$0}" % (algo, n))[0],
                      f"{hexdigest[:n]}_{name}")
    check("{size}", planned(d, "random.bin", "{size}.{ext}")[0],
          f"{os.path.getsize(d + '/random.bin')}.bin")


def check_real_run(d):
    """The renames themselves, the content untouched, with several tokens in one pattern."""
    make_songs(d)
    before = {tool(["sha256sum", f"{d}/{n}"]).split()[0]: n for n in os.listdir(d)}
    r = run([CLI, "-x", d, "*.*", "{tag:track:2} {tag:artist} - {tag:title} ({hash:md5:6}).{ext}"])
    if r.returncode not in (0, 3):
        failures.append(f"real run: exit {r.returncode}: {r.stderr}")
    after = {tool(["sha256sum", f"{d}/{n}"]).split()[0]: n for n in os.listdir(d)}
    check("real run: every content still there", sorted(after), sorted(before))
    for digest, new in after.items():
        old = before.get(digest)
        if old in ("raw.mp3", "untagged.mp3"):
            check(f"real run: {old} kept its name", new, old)
            continue
        t = SONGS[old]
        md5 = tool(["md5sum", f"{d}/{new}"]).split()[0]
        want = (f"{int(t['track'].split('/')[0]):02d} {fit(t['artist'])} - {fit(t['title'])} "
                f"({md5[:6]}).{old.rsplit('.', 1)[1]}")
        check(f"real run: {old}", new, want)


def spoilt(path):
    """Cut copies of a file and one overwritten with noise from a point on."""
    with open(path, "rb") as f:
        data = f.read()
    rng = random.Random(len(data))
    cuts = sorted({0, 1, 3, 4, 10, 12, 30, 64, 100, 200, 500, len(data) // 3, len(data) // 2,
                   len(data) - 128, len(data) - 1})
    out = {f"cut{n}": data[:n] for n in cuts if 0 <= n < len(data)}
    for at in [10, 64, len(data) // 2]:
        out[f"noise{at}"] = data[:at] + rng.randbytes(max(0, len(data) - at))
    out["random"] = rng.randbytes(4096)
    return out


def check_damaged(d, made):
    """Every token on cut and random copies of every made file: an answer, never a crash."""
    tokens = ["{exif:Exif.Image.Model}", "{date}", "{tag:artist}{tag:track:2}{tag:year}",
              "{pdf:title}{pdf:pages}", "{hash:sha256:8}"]
    os.makedirs(f"{d}/bad")
    for src in made:
        base = os.path.basename(src).replace(".", "_")
        for label, content in spoilt(src).items():
            with open(f"{d}/bad/{base}.{label}", "wb") as f:
                f.write(content)
    for token in tokens:
        r = run([CLI, "-n", "-x", f"{d}/bad", "*", token + "_{$1}"], timeout=120)
        if r.returncode not in (0, 3) or "ERROR: AddressSanitizer" in r.stderr or \
                "runtime error:" in r.stderr:
            failures.append(f"damaged files, {token}: exit {r.returncode}: {r.stderr[-3000:]}")
        for line in r.stderr.splitlines():
            if line.startswith("skipped: ") and line.count(": ") < 2:
                failures.append(f"damaged files, {token}: a skip without a reason: {line}")


def check_stop_while_hashing(d):
    """Ctrl-C while a large file is hashed (for the name, or for the order) stops within that
    file; nothing is renamed."""
    os.makedirs(f"{d}/big")
    with open(f"{d}/big/huge.iso", "wb") as f:
        f.truncate(64 << 30)  # sparse: reading it costs no disk, hashing it minutes
    with open(f"{d}/big/small.txt", "w") as f:
        f.write("x")
    for args in [["*", "{hash:sha256:8}_{$1}"], ["--sort", "hash:md5", "*", "{#}_{$1}"]]:
        what = f"Ctrl-C while hashing ({' '.join(args)})"
        p = subprocess.Popen([CLI, "-x", f"{d}/big", *args], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        read = 0
        deadline = time.monotonic() + 60
        while read < (64 << 20) and time.monotonic() < deadline and p.poll() is None:
            time.sleep(0.02)
            with open(f"/proc/{p.pid}/io") as io:
                read = int(re.search(r"rchar: (\d+)", io.read())[1])
        sent = time.monotonic()
        p.send_signal(signal.SIGINT)
        try:
            out, err = p.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
            failures.append(f"{what}: still running 30 s later")
        took = time.monotonic() - sent
        if took > 2:
            failures.append(f"{what}: the run took {took:.1f} s to stop")
        check(f"{what}: exit", p.returncode, 130)
        if "Stopped by Ctrl-C." not in err:
            failures.append(f"{what}: not said: {err}")
        check(f"{what}: names kept", sorted(os.listdir(f"{d}/big")), ["huge.iso", "small.txt"])


def main():
    missing = [t for t in TOOLS if shutil.which(t) is None]
    try:
        import importlib.util
        if importlib.util.find_spec("mutagen") is None and not os.path.exists(
                "/usr/lib/python3/dist-packages/mutagen"):
            missing.append("python3-mutagen")
    except ImportError:
        missing.append("python3-mutagen")
    if missing:
        print(f"SKIPPED: tools that make the test files are missing: {' '.join(missing)} "
              "(bash scripts/deps.sh exiv2 ffmpeg flac vorbis-tools python3-mutagen id3v2 "
              "poppler-utils qpdf xxhash)", file=sys.stderr)
        return 1 if os.environ.get("CI") else 77
    with tempfile.TemporaryDirectory(prefix="tavrix-tools-") as top:
        for part in [check_photos, check_movies, check_songs, check_documents, check_hashes,
                     check_real_run, check_stop_while_hashing]:
            os.makedirs(f"{top}/{part.__name__}")
            part(f"{top}/{part.__name__}")
        made = [os.path.join(dp, f) for part in ["check_photos", "check_movies", "check_songs",
                                                 "check_documents"]
                for dp, _, fs in os.walk(f"{top}/{part}") for f in fs]
        os.makedirs(f"{top}/damaged")
        check_damaged(f"{top}/damaged", made)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
