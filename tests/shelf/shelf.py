#!/usr/bin/env python3
"""The shelf of broken data sets.

Each case applies ONE fault to a copy of the demo data (a tree of links to the
generated files, with the damaged files written in place of their links) and
runs the game headless through the replay harness for 2,000 frames with a key
script that plays. A case passes when the harness finishes the run with exit
status 0 (or stops with a clear message and a non-zero status where the case
allows it), no sanitizer report appears, and the trace shows what the player
is meant to see (the game reaches play, or goes back to the title with a
message naming the area file).

    shelf.py --list
    shelf.py --replay BIN --demo DIR --work DIR --case NAME --run RUN
    shelf.py --replay BIN --demo DIR --work DIR --all        (every case, serially)
    shelf.py --describe                                      (the table for the docs)

RUN is "title" (from the title with keys/title.keys) or "start-S-A" (--start
S:A straight into play with keys/start.keys).
"""
import argparse
import time
import os
import random
import resource
import re
import shutil
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FRAMES = 2000
RUN_TIMEOUT = 90  # seconds: a run that takes longer counts as a hang
CRLF = "\r\n"

SCENE_TITLE, SCENE_PLAY, SCENE_AREA_OUT = 1, 10, 23

# ---------------------------------------------------------------------------
# The data-set copy and the file operations that damage it.


def link_tree(demo, dest):
    """A copy of the demo data made of symbolic links; damaged files are
    written as real files in place of their links."""
    if os.path.exists(dest):
        shutil.rmtree(dest)
    for root, dirs, files in os.walk(demo):
        rel = os.path.relpath(root, demo)
        os.makedirs(os.path.join(dest, rel), exist_ok=True)
        for f in files:
            os.symlink(os.path.join(os.path.abspath(root), f), os.path.join(dest, rel, f))


def read(data, rel):
    with open(os.path.join(data, rel), "rb") as f:
        return f.read()


def write(data, rel, content):
    path = os.path.join(data, rel)
    if os.path.lexists(path):
        os.unlink(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content if isinstance(content, bytes) else content.encode("latin-1"))


def remove(rel):
    def apply(data):
        os.unlink(os.path.join(data, rel))
    return apply


def replace(rel, content):
    def apply(data):
        write(data, rel, content)
    return apply


def cut(rel, keep):
    """Keeps the first `keep` bytes (an int, or a function of the bytes)."""
    def apply(data):
        b = read(data, rel)
        n = keep(b) if callable(keep) else keep
        write(data, rel, b[:n])
    return apply


def lf_only(rel):
    def apply(data):
        write(data, rel, read(data, rel).replace(b"\r\n", b"\n"))
    return apply


def random_bytes(rel, size, seed):
    def apply(data):
        write(data, rel, random.Random(seed).randbytes(size))
    return apply


def edit_text(rel, fn):
    def apply(data):
        write(data, rel, fn(read(data, rel).decode("latin-1")).encode("latin-1"))
    return apply


def both(*ops):
    def apply(data):
        for op in ops:
            op(data)
    return apply


# ---------------------------------------------------------------------------
# Area files: parsed into the value part and the four sections so that a case
# can change one thing and write the file back with CR LF.


class Area:
    def __init__(self, text):
        lines = text.split(CRLF)
        tokens_needed = None
        values = []
        i = 0
        while tokens_needed is None or len(values) < tokens_needed:
            values += [int(t) for t in lines[i].split()]
            i += 1
            if len(values) >= 5 and tokens_needed is None:
                w, h, gate = values[0], values[1], values[4]
                tokens_needed = 5 + (2 if gate == 1 else 0) + 2 + w * h
        w, h, gate = values[0], values[1], values[4]
        head = 5 + (2 if gate == 1 else 0)
        self.start = values[2:4]
        self.gate = values[4:head]
        self.background = values[head:head + 2]
        self.size = [w, h]
        cells = values[head + 2:]
        self.grid = [cells[r * w:(r + 1) * w] for r in range(h)]
        self.sections = []
        for _ in range(4):
            count = lines[i]
            n = int(count.strip() or 0)
            self.sections.append([count, lines[i + 1:i + 1 + max(n, 0)]])
            i += 1 + max(n, 0)

    def value_part(self):
        out = ["%d %d" % tuple(self.size), "%d %d" % tuple(self.start),
               " ".join(str(v) for v in self.gate), "%d %d" % tuple(self.background)]
        out += [" ".join("%2d" % v for v in row) for row in self.grid]
        return out

    def text(self):
        out = self.value_part()
        for count, lines in self.sections:
            out.append(count)
            out += lines
        return CRLF.join(out) + CRLF

    # Section helpers: 0 placements, 1 objects, 2 checkpoints, 3 doors.
    def set_section(self, k, lines, count=None):
        self.sections[k] = [str(len(lines)) if count is None else str(count), lines]


def edit_area(rel, fn):
    def apply(data):
        a = Area(read(data, rel).decode("latin-1"))
        fn(a)
        write(data, rel, a.text())
    return apply


def placement(spawn=3, removal=2, hp=50, x=300, y=414, rot=0, type_=1, move=0, p1=0,
              p2=100, p3=90, p4=0, speed=0, shot=0, bullet=0, shot_speed=0, angle=0,
              interval=0, spin=0):
    v = [spawn, removal, hp, x, y, rot, type_, move, p1, p2, p3, p4, speed, shot, bullet,
         shot_speed, angle, interval, 0, 0, spin]
    return " ".join(str(n) for n in v)


I32_MAX, I32_MIN = 2147483647, -2147483648

# ---------------------------------------------------------------------------
# Pictures and sounds.


def png_chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload +
            struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))


def png_claiming(width, height, rows_given=1):
    """A PNG whose header claims width x height (8-bit RGBA) but whose image
    data holds only a few rows."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    raw = (b"\x00" + b"\x00" * (4 * width)) * rows_given
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def png_bomb(side):
    """A valid, fully transparent side x side RGBA PNG: a few hundred kB that
    decode to side * side * 4 bytes."""
    ihdr = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    z = zlib.compressobj(9)
    row = b"\x00" * (1 + 4 * side)
    parts = [z.compress(row) for _ in range(side)]
    parts.append(z.flush())
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
            png_chunk(b"IDAT", b"".join(parts)) + png_chunk(b"IEND", b""))


def wav_claiming(data_bytes):
    """A WAV header that claims far more sample data than follows."""
    fmt = struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", data_bytes) + b"\x00" * 64
    return b"RIFF" + struct.pack("<I", 0xFFFFFFF0) + body


def config(*values):
    return "".join("%s\r\n" % v for v in values)


# ---------------------------------------------------------------------------
# The cases. Each: name, one fault, the runs, what the player sees, and what
# the test checks ("play": exit 0 and play is reached; "title": exit 0, back
# to the title with a message naming the area file; "any": exit 0, or a clear
# message with a non-zero exit).

S11 = "Stage/stage11.txt"
S12 = "Stage/stage12.txt"
TITLE, START11, START12, START41 = "title", "start-1-1", "start-1-2", "start-4-1"


def door_at_start(a):
    # The door of area 1-1 moved onto the start cell (a setup, not a fault),
    # so that the scripts, which hold Up at the start, go through it.
    a.set_section(3, ["90 396"])


def placements_near_start(lines):
    def fn(a):
        a.set_section(0, lines)
    return fn


def many(n, fmt):
    return [fmt(i) for i in range(n)]


CASES = []


def case(name, fault, sees, apply, runs=(TITLE, START11), expect="play", message=None):
    CASES.append(dict(name=name, fault=fault, sees=sees, apply=apply, runs=runs, expect=expect,
                      message=message))


# --- the four tables --------------------------------------------------------
for table, start in (("map", START11), ("enemy", START11), ("boss", START41),
                     ("object", START11)):
    rel = "Stage/%s.txt" % table
    case("table-%s-missing" % table, "%s deleted" % rel,
         {"map": "no tile is solid or drawn: the player falls out of the map and misses, again and again",
          "enemy": "no enemy type: enemies, the needle and the bomb have no picture and no box; play goes on",
          "boss": "no boss poses: the boss has no picture and no box; the stage runs",
          "object": "objects have no picture and no box; play goes on"}[table],
         remove(rel), runs=(TITLE, start))
    case("table-%s-empty" % table, "%s is 0 bytes" % rel, "as with the file missing",
         replace(rel, b""), runs=(TITLE, start))
    case("table-%s-lf" % table, "%s with LF line endings" % rel,
         "the file reads as one long line cut every 255 bytes; starting with a comment, it defines nothing",
         lf_only(rel), runs=(TITLE, start))
    case("table-%s-binary" % table, "%s is 4 KiB of random bytes" % rel,
         "nothing useful is defined; play goes on", random_bytes(rel, 4096, 7), runs=(TITLE, start))

case("table-map-out-of-range", "Stage/map.txt ids 0, 51, -1, 2147483647, 99999999999, attributes at the int limits",
     "the bad lines are ignored; the good tiles stay as they are; a tile with extreme side attributes acts by odd/even",
     edit_text("Stage/map.txt", lambda t: t + CRLF.join([
         "0,1,1,1,1", "51,1,1,1,1", "-1,1,1,1,1", "2147483647,1,1,1,1", "99999999999,1,1,1,1",
         "-2147483648,1,1,1,1", "2,2147483647,-2147483648,2147483647,-2147483647",
         "1,-3,-1,99999999999,-99999999999"]) + CRLF))
case("table-map-long-line", "Stage/map.txt with a 5,000-byte line",
     "the line is cut every 255 bytes; the pieces define nothing useful",
     edit_text("Stage/map.txt", lambda t: "1,1,1,1,1" + " " * 4000 + "9" * 1000 + CRLF + t))
case("table-enemy-out-of-range", "Stage/enemy.txt type ids 70, -1, 2147483647, frame counts 6, -1, 2147483647",
     "the bad type lines are ignored; frame counts are held to 0..5",
     edit_text("Stage/enemy.txt", lambda t: t + CRLF.join([
         "70,14,-14,-16,14,16,0,2,5", "-1,14,-14,-16,14,16,0,2,5", "2147483647,14,0,0,1,1,0,2,5",
         "1,14,-14,-16,14,16,0,2,2147483647", "7,14,-16,-14,16,14,0,3,-1",
         "5,12,-14,-12,14,12,0,2,6"]) + CRLF))
case("table-enemy-extreme", "Stage/enemy.txt: sprout and beetle radius, box and weight at the int limits",
     "huge enemies that touch everything; no overflow",
     edit_text("Stage/enemy.txt", lambda t: t + CRLF.join([
         "1,2147483647,-2147483648,-2147483648,2147483647,2147483647,0,2147483647,5",
         "7,-2147483648,2147483647,2147483647,-2147483648,-2147483648,0,-2147483648,3",
         "2,2147483647,-2147483648,-2147483648,2147483647,2147483647,0,2147483647,0",
         "10,2147483647,-2147483648,-2147483648,2147483647,2147483647,0,-2147483648,4"]) + CRLF))
case("table-boss-out-of-range", "Stage/boss.txt with pose count 2147483647 and boss number -1",
     "the poses beyond the table are read and dropped; the boss pictures are missing",
     replace("Stage/boss.txt", config("-1,2147483647", "-60,-160,60,8", "-56,-150,60,8")),
     runs=(TITLE, START41))
case("table-boss-many-poses", "Stage/boss.txt with 300 poses (room for 162)",
     "poses 162 and up are dropped; the boss uses poses 0 and 1",
     replace("Stage/boss.txt", config("1,300", *(["-60,-160,60,8"] * 300))), runs=(TITLE, START41))
case("table-boss-extreme-box", "Stage/boss.txt pose boxes at the int limits",
     "a boss box that covers everything; no overflow",
     replace("Stage/boss.txt", config("1,2", "-2147483648,-2147483648,2147483647,2147483647",
                                      "2147483647,2147483647,-2147483648,-2147483648")),
     runs=(TITLE, START41))
case("table-object-out-of-range", "Stage/object.txt types 50, -1, 2147483647 and boxes at the int limits",
     "the bad type lines are ignored; the crate with a huge box is solid everywhere",
     edit_text("Stage/object.txt", lambda t: t + CRLF.join([
         "50,-18,-18,18,18", "-1,-18,-18,18,18", "2147483647,-1,-1,1,1",
         "0,-2147483648,-2147483648,2147483647,2147483647"]) + CRLF))

# --- area files -------------------------------------------------------------
NO_AREA = "the title comes back and stderr names the area file that is missing or unusable"
case("area-next-missing", "stage12.txt deleted; the door of 1-1 moved to the start cell so the scripts reach it",
     "after the door's fade-out: " + NO_AREA, both(remove(S12), edit_area(S11, door_at_start)),
     runs=(TITLE, START11, START12), expect="title", message="stage12.txt")
case("area-first-missing", "stage11.txt deleted", "after the prologue: " + NO_AREA,
     remove(S11), expect="title", message="stage11.txt")
case("area-empty", "stage11.txt is 0 bytes", "after the prologue: " + NO_AREA,
     replace(S11, b""), expect="title", message="stage11.txt")
case("area-truncated-header", "stage11.txt cut after its map size and half the start cell",
     "an empty map: the player falls out and misses, again and again",
     cut(S11, lambda b: b.index(b"\r\n") + 4), expect="any")
case("area-truncated-mid-grid", "stage11.txt cut in the middle of grid row 12 (inside a number)",
     "the rows read so far; the rest of the map is empty, no enemies, objects, checkpoints or door",
     cut(S11, lambda b: b.index(b"\r\n 1  1  1") + 40))
case("area-truncated-mid-section", "stage11.txt cut inside the second placement line",
     "the map and the first enemy; no objects, checkpoints or door",
     cut(S11, lambda b: b.index(b"\r\n2 2 50 1026") + 12))
case("area-lf", "stage11.txt with LF line endings",
     "the map reads (values skip LF); the sections read as 1,023-byte pieces: counts from the wrong text",
     lf_only(S11))
case("area-cr-only", "stage11.txt with CR line endings",
     "the map reads; the sections do not",
     edit_text(S11, lambda t: t.replace(CRLF, "\r")))
case("area-counts-above-capacity", "stage11.txt: 300 placements, 100 objects, 40 checkpoints, 20 doors",
     "the first 200 placements, 70 objects and 10 checkpoints; the last door wins",
     edit_area(S11, lambda a: (
         a.set_section(0, many(300, lambda i: placement(spawn=1 + i % 3, x=200 + 7 * i, y=300))),
         a.set_section(1, many(100, lambda i: "0 %d 100" % (100 + 20 * i))),
         a.set_section(2, many(40, lambda i: "%d 414" % (100 + 50 * i))),
         a.set_section(3, many(20, lambda i: "%d 396" % (300 + 80 * i))))))
case("area-count-beyond-file", "stage11.txt: placement count 2147483647 with the four placement lines",
     "the reader runs to the end of the file: the later sections' lines become placements or fill nothing",
     edit_area(S11, lambda a: a.sections[0].__setitem__(0, "2147483647")))
case("area-counts-huge-text", "stage11.txt: count lines 99999999999, 1e9, 000000000000000000005, ' 4 trailing'",
     "atoi of the counts; the reader stops at the end of the file",
     edit_area(S11, lambda a: (a.sections[0].__setitem__(0, "99999999999"),
                               a.sections[1].__setitem__(0, "1e9"),
                               a.sections[2].__setitem__(0, "000000000000000000005"),
                               a.sections[3].__setitem__(0, " 4 trailing"))))
case("area-counts-negative", "stage11.txt: counts -5, -2147483648, -1, -99999999999",
     "a negative count reads no lines; the lines that follow are read as the next count lines",
     edit_area(S11, lambda a: (a.sections[0].__setitem__(0, "-5"),
                               a.sections[1].__setitem__(0, "-2147483648"),
                               a.sections[2].__setitem__(0, "-1"),
                               a.sections[3].__setitem__(0, "-99999999999"))))
case("area-tiles-out-of-range", "stage11.txt grid values 51, 99, -1, 2147483647, -2147483648 on the floor row",
     "those cells are empty: holes in the floor",
     edit_area(S11, lambda a: a.grid[12].__setitem__(slice(3, 8), [51, 99, -1, I32_MAX, I32_MIN])))
case("area-ids-out-of-range", "stage11.txt placements with enemy types 70, -1, 0 (no entry), 14 (no entry), "
     "bullet numbers 100, -5, 25 (no picture); objects of types 50, -1, 7 (no entry)",
     "the bad entries are ignored; types without a table entry spawn invisible, box-less enemies",
     edit_area(S11, lambda a: (
         a.set_section(0, [placement(type_=70), placement(type_=-1), placement(type_=0, x=250),
                           placement(type_=14, x=350), placement(type_=I32_MAX),
                           placement(type_=8, x=400, shot=1, bullet=100, interval=30),
                           placement(type_=8, x=420, shot=1, bullet=-5, interval=30),
                           placement(type_=8, x=440, y=300, shot=1, bullet=25, shot_speed=300,
                                     angle=666, interval=20),
                           placement(type_=1, move=99, shot=99, x=460),
                           placement(type_=1, move=-1, shot=-7, x=480)]),
         a.set_section(1, ["50 300 100", "-1 300 100", "7 300 100", "2147483647 0 0"]))))
case("area-enemy-values-extreme", "stage11.txt placements near the start with hp, positions, speeds, angles, "
     "intervals and spin at the int limits, interval 0 and 1",
     "odd enemies near the start (some far away, some firing every frame); no overflow, no division by zero",
     edit_area(S11, lambda a: a.set_section(0, [
         placement(hp=0), placement(hp=-1, x=320), placement(hp=I32_MAX, x=340),
         placement(x=I32_MAX, y=I32_MAX), placement(x=I32_MIN, y=I32_MIN),
         placement(rot=I32_MAX, spin=I32_MAX, x=360), placement(rot=I32_MIN, spin=I32_MIN, x=380),
         placement(type_=8, x=400, y=300, move=0, p2=I32_MAX, p3=I32_MAX, shot=1, bullet=0,
                   shot_speed=I32_MAX, angle=I32_MAX, interval=1),
         placement(type_=8, x=420, y=300, move=1, p1=I32_MIN, p2=I32_MIN, p3=I32_MAX, p4=I32_MAX,
                   speed=I32_MAX, shot=1, bullet=7, shot_speed=I32_MIN, angle=666, interval=0),
         placement(type_=3, x=440, y=300, move=2, p1=0, p2=0, p3=0, p4=0, speed=I32_MIN, shot=2,
                   bullet=31, shot_speed=300, angle=I32_MIN, interval=-1),
         placement(type_=5, x=460, y=250, move=3, p2=I32_MIN, p3=I32_MIN, shot=3, bullet=9,
                   interval=I32_MAX),
         placement(spawn=I32_MAX, removal=I32_MIN, x=480), placement(spawn=2, removal=0, x=500),
     ])))
case("area-start-far-right", "stage11.txt start cell (100000, 10), outside the map",
     "the player starts outside the map, falls and misses, again and again",
     edit_area(S11, lambda a: a.__setattr__("start", [100000, 10])))
case("area-start-extreme", "stage11.txt start cell (2147483647, -2147483648)",
     "the player starts far outside the map and misses", 
     edit_area(S11, lambda a: a.__setattr__("start", [I32_MAX, I32_MIN])))
case("area-start-negative", "stage11.txt start cell (-5, -5)",
     "the player starts left of and above the map",
     edit_area(S11, lambda a: a.__setattr__("start", [-5, -5])))
case("area-gate-extreme", "stage11.txt with a gate at cell (2147483647, -2147483648)",
     "a gate nobody can reach; play goes on",
     edit_area(S11, lambda a: a.__setattr__("gate", [1, I32_MAX, I32_MIN])))
case("area-gate-at-start", "stage11.txt with a gate on the start cell, on stage 1",
     "the stage is cleared at once; stage 2 begins",
     edit_area(S11, lambda a: a.__setattr__("gate", [1, 2, 10])))
case("area-gate-flag-odd", "stage11.txt gate flag 7 (not 1)", "no gate; the area reads as usual",
     edit_area(S11, lambda a: a.__setattr__("gate", [7])))
case("area-positions-extreme", "stage11.txt objects, checkpoints and the door at the int limits",
     "nothing reachable; play goes on",
     edit_area(S11, lambda a: (
         a.set_section(1, ["0 2147483647 2147483647", "0 -2147483648 -2147483648", "1 90 -2147483648"]),
         a.set_section(2, ["2147483647 2147483647", "-2147483648 -2147483648"]),
         a.set_section(3, ["2147483647 -2147483648", "-2147483648 2147483647"]))))
case("area-angles-extreme", "stage11.txt enemies that never leave, turned and shooting every frame at "
     "angles at the int limits (rotation, shot types 2 and 4 at 2147483647 and -2147483648)",
     "turned enemies firing bullets and beams in odd directions; no overflow",
     edit_area(S11, lambda a: a.set_section(0, [
         placement(removal=0, rot=I32_MAX, x=300), placement(removal=0, rot=I32_MIN, x=330),
         placement(type_=8, removal=0, x=400, y=300, shot=2, bullet=0, shot_speed=300,
                   angle=I32_MAX, interval=1),
         placement(type_=8, removal=0, x=430, y=300, shot=2, bullet=1, shot_speed=300,
                   angle=I32_MIN, interval=1),
         placement(type_=8, removal=0, x=460, y=300, shot=4, bullet=2, shot_speed=300,
                   angle=I32_MAX, interval=1),
     ])))
case("area-background-extreme", "stage11.txt background size 2147483647 x -2147483648",
     "the background is drawn stretched (or not at all); play goes on",
     edit_area(S11, lambda a: a.__setattr__("background", [I32_MAX, I32_MIN])))
case("area-background-zero", "stage11.txt background size 0 x 0", "no background; play goes on",
     edit_area(S11, lambda a: a.__setattr__("background", [0, 0])))


def resize(w, h, grid=None):
    def fn(a):
        a.size = [w, h]
        a.grid = grid if grid is not None else []
    return fn


def value_part_only(w, h, start=(2, 10)):
    """An area file holding only the map size and the start (the grid and the
    sections are missing)."""
    return "%d %d\r\n%d %d\r\n0\r\n1024 512\r\n" % (w, h, start[0], start[1])


case("area-map-huge", "stage11.txt map size 100000 x 100000",
     "after the prologue: " + NO_AREA, replace(S11, value_part_only(100000, 100000)),
     expect="title", message="stage11.txt")
case("area-map-int-max", "stage11.txt map size 2147483647 x 2147483647",
     "after the prologue: " + NO_AREA, replace(S11, value_part_only(I32_MAX, I32_MAX)),
     expect="title", message="stage11.txt")
case("area-map-overflowing-product", "stage11.txt map size 65536 x 65536 (the cell count is 2^32)",
     "after the prologue: " + NO_AREA, replace(S11, value_part_only(65536, 65536)),
     expect="title", message="stage11.txt")
case("area-map-long-strip", "stage11.txt map size 4000000 x 1 (no grid values)",
     "an empty map: the player falls out and misses, again and again",
     replace(S11, value_part_only(4000000, 1)), expect="any")
case("area-map-tall-strip", "stage11.txt map size 1 x 4000000 (no grid values)",
     "an empty map: the player falls out and misses, again and again",
     replace(S11, value_part_only(1, 4000000)), expect="any")
case("area-map-zero", "stage11.txt map size 0 x 15", "after the prologue: " + NO_AREA,
     replace(S11, value_part_only(0, 15)), expect="title", message="stage11.txt")
case("area-map-negative", "stage11.txt map size -60 x 15", "after the prologue: " + NO_AREA,
     replace(S11, value_part_only(-60, 15)), expect="title", message="stage11.txt")
case("area-map-smaller-than-view", "stage11.txt map 5 x 3 cells (the view is 18 x 14), a floor on row 2",
     "a tiny room in the top-left corner; the player drops through the padding below and misses",
     edit_area(S11, lambda a: (resize(5, 3, [[0] * 5, [0] * 5, [1] * 5])(a),
                               a.__setattr__("start", [1, 0]), a.__setattr__("gate", [0]),
                               [a.set_section(k, []) for k in range(4)])))
case("area-text", "stage11.txt is prose, not numbers", "after the prologue: " + NO_AREA,
     replace(S11, "This is not an area file.\r\nIt has words.\r\n"), expect="title",
     message="stage11.txt")
case("area-binary", "stage11.txt is 8 KiB of random bytes", "after the prologue: " + NO_AREA,
     random_bytes(S11, 8192, 11), expect="title", message="stage11.txt")
case("area-tabs", "stage11.txt with tabs between the grid values",
     "reading stops at the first tab: the map is cut there and the sections read from the wrong place",
     edit_text(S11, lambda t: t.replace("  0  0", "\t0\t0")), expect="any")
case("area-long-line", "stage11.txt placement line of 5,000 bytes",
     "the line is cut into 1,023-byte pieces, each read as a line of the section",
     edit_area(S11, lambda a: a.sections[0][1].__setitem__(0, a.sections[0][1][0] + " " * 3000 + "7" * 2000)))
case("area-nul-bytes", "stage11.txt with NUL bytes in the sections",
     "lines end at the NUL for the parser; play goes on",
     edit_text(S11, lambda t: t.replace("1 1 50 450", "1\0 1 50 450").replace("918 414", "\0\0\0")))

# --- pictures -----------------------------------------------------------------
for rel, what in (("Image/player_stand1.png", "the player's standing picture"),
                  ("Image/BG1_1.png", "the background of area 1-1"),
                  ("Image/map01.png", "the grass tile"),
                  ("Image/Black.png", "the black used by every fade"),
                  ("Image/title1.png", "the title picture")):
    slug = os.path.splitext(os.path.basename(rel))[0].lower().replace("_", "-")
    case("png-not-png-%s" % slug, "%s (%s) is text" % (rel, what),
         "%s is missing from the screen; everything else as usual" % what,
         replace(rel, "This is not a PNG.\r\n"))
case("png-truncated-bg", "Image/BG1_1.png cut to half its bytes", "no background in area 1-1",
     cut("Image/BG1_1.png", lambda b: len(b) // 2))
case("png-truncated-header", "Image/player_run1.png cut to 30 bytes (inside the header)",
     "that running picture is missing", cut("Image/player_run1.png", 30))
case("png-empty", "Image/Unit01.PNG is 0 bytes", "the sprout has no picture",
     replace("Image/Unit01.PNG", b""))
case("png-huge-header", "Image/BG1_1.png claims 16384 x 16384 pixels, holds one row",
     "no background in area 1-1", replace("Image/BG1_1.png", png_claiming(16384, 16384)))
case("png-oversized-header", "Image/BG1_1.png claims 100000 x 100000 pixels",
     "no background in area 1-1", replace("Image/BG1_1.png", png_claiming(100000, 100000, 0)))
case("png-bomb", "Image/BG1_1.png a valid 16384 x 16384 transparent PNG of about 1 MB",
     "no background, or a huge one; the game must not take gigabytes for it",
     lambda data: write(data, "Image/BG1_1.png", png_bomb(16384)))
case("png-zero-size", "Image/BG1_1.png claims 0 x 0 pixels", "no background in area 1-1",
     replace("Image/BG1_1.png", png_claiming(0, 0, 0)))

# --- sounds -------------------------------------------------------------------
case("ogg-truncated-title", "Sound/title.ogg cut to half its bytes",
     "the title music plays its first half and loops back (or is silent)",
     cut("Sound/title.ogg", lambda b: len(b) // 2))
case("ogg-truncated-stage", "Sound/stage01.ogg cut to 4,096 bytes (inside the headers)",
     "stage 1 is silent", cut("Sound/stage01.ogg", 4096))
case("ogg-truncated-tiny", "Sound/prologue.ogg cut to 100 bytes", "the prologue is silent",
     cut("Sound/prologue.ogg", 100))
case("ogg-not-ogg", "Sound/stage01.ogg is text", "stage 1 is silent",
     replace("Sound/stage01.ogg", "This is not an Ogg file.\r\n"))
case("ogg-empty", "Sound/title.ogg is 0 bytes", "the title is silent", replace("Sound/title.ogg", b""))
case("mp3-not-mp3", "Sound/se/jump.mp3 is text", "jumps are silent",
     replace("Sound/se/jump.mp3", "This is not an MP3 file.\r\n"))
case("mp3-truncated", "Sound/se/kettei.mp3 cut to half its bytes", "the confirm sound is shorter",
     cut("Sound/se/kettei.mp3", lambda b: len(b) // 2))
case("wav-truncated", "Sound/se/hair.wav cut to 30 bytes (inside the header)", "the sword is silent",
     cut("Sound/se/hair.wav", 30))
case("wav-lying-header", "Sound/se/hair.wav claims 4 GiB of samples, holds 64 bytes",
     "the sword is silent or a click", replace("Sound/se/hair.wav", wav_claiming(0xFFFFFFF0)))

# --- config.cfg -----------------------------------------------------------------
case("config-text", "config.cfg of words", "every slot reads 0: silent, retry at the checkpoint",
     replace("config.cfg", config("hello", "world", "volume", "loud", "five", "5x", "x5", "", "retry")))
case("config-int-max", "config.cfg every line 2147483647",
     "full volume; an unknown retry mode retries at the checkpoint", replace("config.cfg", config(*["2147483647"] * 9)))
case("config-int-min", "config.cfg every line -2147483648",
     "full volume; an unknown retry mode retries at the checkpoint", replace("config.cfg", config(*["-2147483648"] * 9)))
case("config-overflow", "config.cfg every line 99999999999 (beyond 32 bits)",
     "whatever atoi gives, held to the volume range; play goes on", replace("config.cfg", config(*["99999999999"] * 9)))
case("config-overflow-negative", "config.cfg every line -99999999999",
     "whatever atoi gives, held to the volume range; play goes on",
     replace("config.cfg", config(*["-99999999999"] * 9)))
case("config-retry-first-area", "config.cfg with retry mode 1 (valid; for comparison with the extremes)",
     "a miss restarts the stage's first area", replace("config.cfg", config(30, 31, 32, 33, 5, 5, 1, 0, 1)))
case("config-empty", "config.cfg is 0 bytes", "the defaults", replace("config.cfg", b""))
case("config-lf", "config.cfg with LF line endings", "the first slot reads 30; the rest take their defaults",
     replace("config.cfg", "30\n31\n32\n33\n10\n10\n1\n0\n1\n"))
case("config-short", "config.cfg of two lines", "the missing slots take their defaults",
     replace("config.cfg", config(30, 31)))
case("config-long-line", "config.cfg with a 10,000-digit first line", "the line is cut at 255 bytes; play goes on",
     replace("config.cfg", "9" * 10000 + "\r\n" + config(31, 32, 33, 5, 5, 1, 0, 0)))
case("config-binary", "config.cfg is 1 KiB of random bytes", "whatever atoi reads; play goes on",
     random_bytes("config.cfg", 1024, 3))
case("config-folder", "config.cfg is a folder", "the defaults",
     lambda data: os.mkdir(os.path.join(data, "config.cfg")))


# ---------------------------------------------------------------------------
# Running a case.

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "ERROR: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer")


def read_trace(path):
    rows = []
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
    return rows


def run_case(c, run, replay, demo, work, rss_limit_mb):
    base = os.path.join(work, "%s.%s" % (c["name"], run))
    data = os.path.join(base, "data")
    link_tree(demo, data)
    c["apply"](data)
    keys = os.path.join(HERE, "keys", "title.keys" if run == TITLE else "start.keys")
    trace = os.path.join(base, "trace.tsv")
    cmd = [replay, "--data", data, "--frames", str(FRAMES), "--keys", keys, "--trace", trace]
    if run != TITLE:
        _, s, a = run.split("-")
        cmd += ["--start", "%s:%s" % (s, a)]
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    print("$ " + " ".join(cmd))
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, errors="replace", env=env,
                           timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return ["hang: the run did not finish within %d s" % RUN_TIMEOUT]
    problems = []
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print("peak RSS of the run: %.0f MB (limit %d MB)" % (peak_mb, rss_limit_mb))
    if rss_limit_mb and peak_mb > rss_limit_mb:
        problems.append("peak RSS %.0f MB, over the %d MB limit" % (peak_mb, rss_limit_mb))
    err = p.stderr
    if err:
        print("stderr:\n" + err[-6000:])
    if any(m in err for m in SANITIZER_MARKS):
        problems.append("sanitizer report on stderr")
    if p.returncode < 0 or p.returncode >= 128:
        problems.append("killed by signal / crashed (status %d)" % p.returncode)
    elif p.returncode != 0:
        if c["expect"] != "any" or not err.strip():
            problems.append("exit status %d" % p.returncode)
    rows = read_trace(trace)
    if p.returncode == 0 and len(rows) != FRAMES:
        problems.append("the trace holds %d frames, not %d" % (len(rows), FRAMES))
    scenes = [int(r["scene"]) for r in rows if r.get("scene", "").lstrip("-").isdigit()]
    if p.returncode == 0 and c["expect"] == "play":
        if SCENE_PLAY not in scenes:
            problems.append("play was never reached")
        if "missing or cannot be used" in err:
            problems.append("an area file was refused: " + err.strip().splitlines()[-1])
    if p.returncode == 0 and c["expect"] == "title":
        if c["message"] and c["message"] not in err:
            problems.append("no message naming %s on stderr" % c["message"])
        # Back at the title after the area start that failed, and not in play
        # in an area that does not exist.
        first_play = scenes.index(SCENE_PLAY) if SCENE_PLAY in scenes else None
        if run == START11 and c["name"] != "area-next-missing" or run == START12:
            if not scenes or scenes[0] != SCENE_TITLE:
                problems.append("--start into the unusable area did not begin at the title")
        elif SCENE_TITLE not in scenes[first_play or 0:] and SCENE_TITLE not in scenes:
            problems.append("the title never came back")
        if c["name"] == "area-next-missing" and run != START12:
            if SCENE_AREA_OUT not in scenes:
                problems.append("the door was never entered")
            elif SCENE_TITLE not in scenes[scenes.index(SCENE_AREA_OUT):]:
                problems.append("the title did not come back after the door")
            if any(r["area"] == "2" and int(r["scene"]) == SCENE_PLAY for r in rows):
                problems.append("play went on in area 2")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--describe", action="store_true")
    ap.add_argument("--replay")
    ap.add_argument("--demo")
    ap.add_argument("--work")
    ap.add_argument("--case")
    ap.add_argument("--run")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--rss-limit-mb", type=int, default=300,
                    help="the harness's peak RSS may not pass this (0: no limit)")
    ap.add_argument("--keep", action="store_true", help="keep the damaged data set after a pass")
    args = ap.parse_args()
    names = [c["name"] for c in CASES]
    assert len(names) == len(set(names)), "duplicate case names"
    if args.list:
        for c in CASES:
            for r in c["runs"]:
                print("%s.%s" % (c["name"], r))
        return 0
    if args.describe:
        print("| case | fault | runs | what the player sees |")
        print("|---|---|---|---|")
        for c in CASES:
            print("| %s | %s | %s | %s |" % (c["name"], c["fault"], ", ".join(c["runs"]), c["sees"]))
        return 0
    if not (args.replay and args.demo and args.work):
        ap.error("--replay, --demo and --work are needed")
    if not os.path.isdir(args.demo):
        print("no demo data at %s (build the demo_data target)" % args.demo)
        return 2
    todo = []
    if args.all:
        todo = [(c, r) for c in CASES for r in c["runs"]]
    else:
        matches = [c for c in CASES if c["name"] == args.case]
        if not matches or args.run not in matches[0]["runs"]:
            print("no case %s with run %s" % (args.case, args.run))
            return 2
        todo = [(matches[0], args.run)]
    failed = 0
    for c, r in todo:
        began = time.monotonic()
        problems = run_case(c, r, args.replay, args.demo, args.work, args.rss_limit_mb)
        label = "%s.%s" % (c["name"], r)
        took = "(%.1f s)" % (time.monotonic() - began)
        if problems:
            failed += 1
            print("FAIL %s %s: %s" % (label, took, "; ".join(problems)))
        else:
            print("ok   %s %s" % (label, took))
            if not args.keep:
                shutil.rmtree(os.path.join(args.work, label), ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
