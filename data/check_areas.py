#!/usr/bin/env python3
"""Checks the authored stage data under data/Stage.

Reads the four tables and every area file the way the game reads them (CR LF
lines, "//" comments, the area's value part read number by number, the four
counted sections of its line part) and checks the values against each other
and against the rules of play:

  * line endings, line lengths, entry formats and value ranges;
  * tile ids known to map.txt, enemy types known to enemy.txt, object types
    known to object.txt, bullet numbers present in the built-in bullet table;
  * maps at least 18 x 14; section counts equal to their lines;
  * start cell, door, gate and checkpoints standing on a solid top with room
    for the player's body (the body covers the cell of its centre and the cell
    above), no decoration sitting on a floor tile;
  * stage objects land on a floor inside the map, colliding enemies do not
    start inside a solid tile;
  * stages 1 to 3: every area but the last has a door and no gate, the last a
    gate and no door; stage 4 area 1 exists;
  * a coarse walk-and-jump search that the door or gate can be reached from the
    start cell (walk, drop, and jumps of up to 3 tiles up / 4 columns across).

Usage: python3 data/check_areas.py [DIR]   (DIR defaults to data/Stage next to
this script). Exit status 0 when every check passes.
"""
import os
import re
import sys
from collections import deque

TILE = 36
BULLET_RADIUS = {0: 7, 1: 2, 2: 15, 3: 2, 4: 2, 5: 3, 6: 32, 12: 32, 13: 32, 14: 16, 15: 12,
                 16: 16, 17: 1, 18: 1, 23: 16, 24: 32, 26: 128, 27: 32, 28: 32, 30: 16, 38: 1,
                 39: 4, 40: 35, 41: 32, 42: 32, 44: 8, 46: 8, 53: 10, 55: 12, 66: 2, 70: 4,
                 71: 0, 72: 0, 73: 5, 74: 10, 75: 10, 86: 2}
for n in range(7, 12):
    BULLET_RADIUS[n] = 10
for n in range(19, 23):
    BULLET_RADIUS[n] = 0
for n in range(31, 38):
    BULLET_RADIUS[n] = 7
for n in range(60, 64):
    BULLET_RADIUS[n] = 2
for n in range(80, 84):
    BULLET_RADIUS[n] = 8

# frames each animated enemy type needs
ANIMATION_FRAMES = {1: 5, 5: 2, 7: 3, 9: 3, 8: 4}

errors = []
notes = []


def err(where, msg):
    errors.append(f'{where}: {msg}')


def crlf_lines(path, cap):
    """Splits a file into lines ending in CR LF; reports stray CR / LF."""
    data = open(path, 'rb').read()
    name = os.path.basename(path)
    if not data.endswith(b'\r\n'):
        err(name, 'last line does not end with CR LF')
    parts = data.split(b'\r\n')
    if parts and parts[-1] == b'':
        parts = parts[:-1]
    lines = []
    for i, p in enumerate(parts, 1):
        if b'\r' in p or b'\n' in p:
            err(name, f'line {i}: lone CR or LF')
        if len(p) > cap:
            err(name, f'line {i}: {len(p)} bytes, more than {cap}')
        lines.append(p.decode('ascii'))
    return data, lines


def table_entries(path, nvalues):
    """Entry lines of a comma table: skips empty and // lines, parses nvalues ints."""
    _, lines = crlf_lines(path, 255)
    out = []
    pat = re.compile(r'^\s*-?\d+' + r',\s*-?\d+' * (nvalues - 1) + r'\s*$')
    for i, line in enumerate(lines, 1):
        if line == '' or line.startswith('//') or line.startswith('\n'):
            continue
        if not pat.match(line):
            err(os.path.basename(path), f'line {i}: not {nvalues} comma-separated integers: {line!r}')
            continue
        out.append((i, [int(v) for v in line.split(',')]))
    return out, lines


def load_tables(d):
    tiles, enemies, objects, poses = {}, {}, {}, []
    for i, v in table_entries(os.path.join(d, 'map.txt'), 5)[0]:
        if not 1 <= v[0] <= 50:
            err('map.txt', f'line {i}: tile id {v[0]} outside 1-50')
        tiles[v[0]] = v[1:]
    for i, v in table_entries(os.path.join(d, 'enemy.txt'), 9)[0]:
        t = v[0]
        if not 0 <= t <= 69:
            err('enemy.txt', f'line {i}: type {t} outside 0-69')
        if not 0 <= v[8] <= 5 or (v[8] > 0 and t > 19):
            err('enemy.txt', f'line {i}: frame count {v[8]} not allowed for type {t}')
        enemies[t] = {'radius': v[1], 'box': v[2:6], 'weight': v[7], 'frames': v[8]}
    for i, v in table_entries(os.path.join(d, 'object.txt'), 5)[0]:
        if not 0 <= v[0] <= 49:
            err('object.txt', f'line {i}: type {v[0]} outside 0-49')
        objects[v[0]] = v[1:]
    # boss: boss line, then exactly P pose lines with no skip rule
    _, lines = crlf_lines(os.path.join(d, 'boss.txt'), 255)
    i = 0
    bosses = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line == '' or line.startswith('//'):
            continue
        m = re.match(r'^\s*(-?\d+),\s*(-?\d+)\s*$', line)
        if not m:
            err('boss.txt', f'line {i}: not a boss line: {line!r}')
            continue
        bosses += 1
        count = int(m.group(2))
        poses = []
        for k in range(count):
            if i >= len(lines) or not re.match(r'^\s*-?\d+(,\s*-?\d+){3}\s*$', lines[i]):
                err('boss.txt', f'pose {k} of boss {m.group(1)} missing or malformed')
                break
            poses.append([int(v) for v in lines[i].split(',')])
            i += 1
    if bosses != 1:
        err('boss.txt', f'{bosses} boss lines, expected 1')
    if len(poses) < 2:
        err('boss.txt', 'the boss needs poses 0 and 1')

    for t in (2, 10, 12):
        if t not in enemies:
            err('enemy.txt', f'type {t} missing')
    if 10 in enemies and enemies[10]['frames'] not in (4, 5):
        err('enemy.txt', 'type 10 (bomb) needs 4 or 5 explosion frames')
    for t, n in ANIMATION_FRAMES.items():
        if t in enemies and enemies[t]['frames'] < n:
            err('enemy.txt', f'animated type {t} needs {n} frames, has {enemies[t]["frames"]}')
    return tiles, enemies, objects, poses


class Area:
    pass


def read_area(path):
    """Reads an area file as the game does. Returns an Area or None."""
    name = os.path.basename(path)
    data, _ = crlf_lines(path, 1023)
    pos = 0

    def number():
        nonlocal pos
        while pos < len(data) and data[pos:pos + 1] in (b' ', b'\r', b'\n'):
            pos += 1
        m = re.compile(rb'-?\d+').match(data, pos)
        if not m:
            snippet = data[pos:pos + 10]
            raise ValueError(f'expected a number at byte {pos}: {snippet!r}')
        pos = m.end()
        return int(m.group())

    a = Area()
    a.name = name
    try:
        a.w, a.h, a.sc, a.sr, flag = (number() for _ in range(5))
        a.gate = (number(), number()) if flag == 1 else None
        a.bw, a.bh = number(), number()
        a.grid = [[number() for _ in range(a.w)] for _ in range(a.h)]
    except ValueError as e:
        err(name, str(e))
        return None
    # line part: the rest of the last grid line, then the sections
    rest = data[pos:].split(b'\r\n')
    if rest and rest[-1] == b'':
        rest = rest[:-1]
    if rest and rest[0].strip():
        err(name, f'text after the last tile id: {rest[0]!r}')
    lines = [r.decode('ascii') for r in rest[1:]]
    li = 0
    sections = []
    for sec, nvals in (('placements', 21), ('objects', 3), ('checkpoints', 2), ('doors', 2)):
        if li >= len(lines):
            err(name, f'{sec}: count line missing')
            sections.append([])
            continue
        m = re.match(r'^\s*([+-]?\d+)', lines[li])
        count = int(m.group(1)) if m else 0
        if not m:
            err(name, f'{sec}: count line {lines[li]!r} is not a number')
        li += 1
        entries = []
        for k in range(max(count, 0)):
            if li >= len(lines):
                err(name, f'{sec}: count {count} but only {k} lines follow')
                break
            line = lines[li]
            li += 1
            if line.startswith('//'):
                continue
            vals = line.split()
            if len(vals) != nvals or not all(re.fullmatch(r'-?\d+', v) for v in vals):
                err(name, f'{sec}: line {line!r} is not {nvals} integers (a blank or stray line in the section?)')
                continue
            entries.append([int(v) for v in vals])
        sections.append(entries)
    if li != len(lines):
        err(name, f'{len(lines) - li} lines after the door section')
    a.placements, a.objects, a.checkpoints, a.doors = sections
    return a


def solid(tiles, tid, side):
    """side: 0 top, 1 left, 2 right, 3 bottom"""
    if tid == 0:
        return False
    v = tiles[tid][side]
    return v > 0 and v % 2 == 1


def passable(tiles, tid):
    """A cell the player's body may stand in: empty, decoration or one-way."""
    return tid == 0 or not any(solid(tiles, tid, s) for s in (1, 2, 3))


def cell(a, c, r):
    if 0 <= c < a.w and 0 <= r < a.h:
        return a.grid[r][c]
    return 0


def check_area(a, tiles, enemies, objects):
    n = a.name
    before = len(errors)
    if a.w < 18 or a.h < 14:
        err(n, f'map {a.w}x{a.h} smaller than 18x14')
    if a.bw < 640 or a.bh < 480:
        err(n, f'background size {a.bw}x{a.bh} below 640x480: no background would be drawn')
    for r in range(a.h):
        for c in range(a.w):
            t = a.grid[r][c]
            if t != 0 and t not in tiles:
                err(n, f'cell ({c},{r}): tile id {t} not in map.txt')
    if len(errors) > before:
        return None

    def floor_ok(c, g, what):
        """The player's centre in cell (c, g-1): body cells free, floor at row g."""
        if not (0 <= c < a.w and 1 <= g < a.h):
            err(n, f'{what}: ground cell ({c},{g}) outside the map')
            return False
        ok = True
        for r in (g - 1, g - 2):
            if r >= 0 and not passable(tiles, cell(a, c, r)):
                err(n, f'{what}: body cell ({c},{r}) is solid')
                ok = False
        if not solid(tiles, cell(a, c, g), 0):
            err(n, f'{what}: no solid top under it at ({c},{g})')
            ok = False
        elif tiles[cell(a, c, g)][0] == 3:
            err(n, f'{what}: stands on spikes at ({c},{g})')
            ok = False
        elif cell(a, c, g - 1) != 0:
            err(n, f'{what}: cell ({c},{g - 1}) above its floor is not empty (no floor contact)')
            ok = False
        return ok

    # start: centre at the bottom edge of the start cell, feet 2 px above row sr+2
    floor_ok(a.sc, a.sr + 2, f'start cell ({a.sc},{a.sr})')
    if a.gate:
        floor_ok(a.gate[0], a.gate[1] + 1, f'gate cell {a.gate}')
    for x, y in a.doors:
        c, r = x // TILE, y // TILE
        if x != c * TILE + 18 or y != r * TILE:
            notes.append(f'{n}: door ({x},{y}) not at a cell centre / top edge')
        # player centre on ground row g is at g*36-34; window |dy| <= 36
        g = r + 1
        if abs((g * TILE - 34) - y) > 36:
            err(n, f'door ({x},{y}): standing player out of its window')
        floor_ok(c, g, f'door ({x},{y})')
    for x, y in a.checkpoints:
        c = x // TILE
        g = (y + 18) // TILE         # the floor row the flower stands above
        if abs((g * TILE - 34) - y) > 36 or abs(x - (c * TILE + 18)) > 18:
            err(n, f'checkpoint ({x},{y}): standing player out of its window')
        if y - 16 != g * TILE - 34:
            notes.append(f'{n}: checkpoint ({x},{y}): restart point y {y - 16} is not the standing height {g * TILE - 34}')
        floor_ok(c, g, f'checkpoint ({x},{y})')
    # decorations on floors
    for r in range(1, a.h):
        for c in range(a.w):
            below = a.grid[r][c]
            above = a.grid[r - 1][c]
            if solid(tiles, below, 0) and above != 0 and not solid(tiles, above, 0) \
                    and passable(tiles, above):
                err(n, f'decoration ({c},{r - 1}) sits on the floor tile ({c},{r}): it hides the floor contact')

    # objects: drop each onto the first solid top (or an earlier object)
    resting = []
    for typ, x, y in a.objects:
        if typ not in objects:
            err(n, f'object type {typ} not in object.txt')
            continue
        l, t, rgt, b = objects[typ]
        c0, c1 = (x + l) // TILE, (x + rgt - 1) // TILE
        top = None
        for rr in range(max(0, (y + b) // TILE), a.h):
            if any(solid(tiles, cell(a, cc, rr), 0) and not solid(tiles, cell(a, cc, rr - 1), 0)
                   for cc in range(c0, c1 + 1)):
                top = rr * TILE
                break
        for (ol, ot, orr, ob) in resting:
            if ol < x + rgt and x + l < orr and ot >= y + b and (top is None or ot < top):
                top = ot
        if top is None:
            err(n, f'object {typ} at ({x},{y}) falls out of the map')
            continue
        for cc in range(c0, c1 + 1):
            for rr in range(0, a.h):
                if rr * TILE < top and (rr + 1) * TILE > y + t and not passable(tiles, cell(a, cc, rr)):
                    err(n, f'object {typ} at ({x},{y}) starts in or falls through solid cell ({cc},{rr})')
        resting.append((x + l, top - (b - t), x + rgt, top))
    a.resting = resting

    # placements
    for p in a.placements:
        st, rem, hp, x, y, rot, typ, move = p[:8]
        p1, p2, p3, p4, speed, shot, bullet, sspeed, sangle, interval = p[8:18]
        where = f'placement type {typ} at ({x},{y})'
        if typ not in enemies:
            err(n, f'{where}: type not in enemy.txt')
            continue
        if st not in (1, 2, 3):
            err(n, f'{where}: spawn state {st} never spawns')
        if move not in (0, 1, 2, 3):
            err(n, f'{where}: move type {move}')
        if shot in (1, 2, 4):
            if bullet not in BULLET_RADIUS:
                err(n, f'{where}: bullet number {bullet} has no picture in the built-in table')
            if interval <= 0:
                err(n, f'{where}: shot type {shot} with interval {interval} never fires')
        if hp <= 0:
            err(n, f'{where}: hit points {hp}')
        if not (0 <= x < a.w * TILE and 0 <= y < a.h * TILE):
            err(n, f'{where}: outside the map')
        collides = move == 2 or (move == 0 and p1 != 3)
        falls = move == 2 or (move == 0 and p1 not in (2, 3))
        if collides:
            l, t, rgt, b = enemies[typ]['box']
            for cc in range((x + l) // TILE, (x + rgt - 1) // TILE + 1):
                for rr in range((y + t) // TILE, (y + b - 1) // TILE + 1):
                    if not passable(tiles, cell(a, cc, rr)):
                        err(n, f'{where}: box starts inside solid cell ({cc},{rr})')
        if falls:
            c = x // TILE
            if not any(solid(tiles, cell(a, c, rr), 0) for rr in range((y + 1) // TILE, a.h)):
                err(n, f'{where}: falls out of the map')
    return a


def reachable(a, tiles, target, what):
    """Coarse search over standing spots (column, floor row)."""
    blocked = set()
    tops = set()
    for (l, t, r, b) in getattr(a, 'resting', []):
        if b - t >= TILE and t % TILE == 0:
            for cc in range(l // TILE, (r - 1) // TILE + 1):
                for rr in range(t // TILE, b // TILE):
                    blocked.add((cc, rr))
                tops.add((cc, t // TILE))

    def free(c, r):
        if r < 0:
            return True
        if not (0 <= c < a.w) or r >= a.h:
            return False
        return passable(tiles, cell(a, c, r)) and (c, r) not in blocked

    def floor(c, g):
        if (c, g) in tops:
            return True
        t = cell(a, c, g)
        return 0 <= c < a.w and 0 <= g < a.h and solid(tiles, t, 0) and tiles[t][0] != 3 \
            and (c, g) not in blocked and not (c, g - 1) in blocked

    def spot(c, g):
        return floor(c, g) and free(c, g - 1) and free(c, g - 2)

    def drop(c, g):
        """falls in column c from body at rows g-2..g-1; landing floor row or None"""
        for r in range(g, a.h):
            if not free(c, r):
                if spot(c, r):
                    return r
                return None
        return None

    start = (a.sc, a.sr + 2)
    seen = {start}
    q = deque([start])
    while q:
        c, g = q.popleft()
        if (c, g) == target:
            return True
        nxt = []
        for dc in (-1, 1):
            c2 = c + dc
            if spot(c2, g):
                nxt.append((c2, g))
            elif free(c2, g - 1) and free(c2, g - 2) and free(c2, g):
                r = drop(c2, g)
                if r is not None:
                    nxt.append((c2, r))
        # jumps: rise up to 3 rows, up to 4 columns across (2 when rising 3 rows)
        for dg in range(-3, a.h):
            for dc in range(-4, 5):
                if dc == 0:
                    continue
                if dg == -3 and abs(dc) > 2:
                    continue
                c2, g2 = c + dc, g + dg
                if not spot(c2, g2):
                    continue
                hi = min(g, g2)
                step = 1 if dc > 0 else -1
                ok = all(free(c, r) for r in range(hi - 4, g))
                for cc in range(c + step, c2, step):
                    ok = ok and all(free(cc, r) for r in range(hi - 4, hi))
                ok = ok and all(free(c2, r) for r in range(hi - 4, g2))
                if ok:
                    nxt.append((c2, g2))
        for s in nxt:
            if s not in seen:
                seen.add(s)
                q.append(s)
    err(a.name, f'{what} at floor {target} not reachable from the start by walking and jumping')
    return False


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'Stage')
    tiles, enemies, objects, poses = load_tables(d)
    if errors:
        for e in errors:
            print('ERROR:', e)
        print(f'{len(errors)} error(s) in the tables; area files not checked')
        return 1
    areas = {}
    for f in sorted(os.listdir(d)):
        m = re.fullmatch(r'stage(\d)(\d+)\.txt', f)
        if m:
            a = read_area(os.path.join(d, f))
            if a:
                areas[(int(m.group(1)), int(m.group(2)))] = a
    used = set()
    for key, a in sorted(areas.items()):
        before = len(errors)
        if check_area(a, tiles, enemies, objects) is None:
            continue
        used |= {p[6] for p in a.placements}
        if len(errors) == before:
            if a.doors:
                x, y = a.doors[-1]
                reachable(a, tiles, (x // TILE, y // TILE + 1), 'door')
            if a.gate:
                reachable(a, tiles, (a.gate[0], a.gate[1] + 1), 'gate')
    for s in (1, 2, 3):
        n = 0
        while (s, n + 1) in areas:
            n += 1
        if n < 2:
            err(f'stage {s}', f'{n} areas, expected 2 or more')
        for k in range(1, n + 1):
            a = areas[(s, k)]
            last = k == n
            if last and (not a.gate or a.doors):
                err(a.name, 'last area of the stage needs a gate and no door')
            if not last and (a.gate or not a.doors):
                err(a.name, 'area before the last needs a door and no gate')
        cps = sum(len(areas[(s, k)].checkpoints) for k in range(1, n + 1))
        if cps < 2:
            err(f'stage {s}', f'{cps} checkpoints, expected 2 or more')
    if (4, 1) not in areas:
        err('stage 4', 'stage41.txt missing')
    elif areas[(4, 1)].gate or areas[(4, 1)].doors:
        err('stage41.txt', 'the boss arena has no gate and no door')

    # what the areas use between them
    allp = [p for a in areas.values() for p in a.placements]
    want = {
        'move types 0-3': {0, 1, 2, 3} <= {p[7] for p in allp},
        'shot types 1, 2, 4': {1, 2, 4} <= {p[13] for p in allp},
        'aimed shot (666)': any(p[16] == 666 and p[13] in (2, 4) for p in allp),
        'spawn states 1, 2, 3': {1, 2, 3} <= {p[0] for p in allp},
        'removal modes 1, 2': {1, 2} <= {p[1] for p in allp},
        'radius -1 and 0 types': {-1, 0} <= {enemies[p[6]]['radius'] for p in allp if p[6] in enemies},
        'weight 5+ type': any(enemies.get(p[6], {}).get('weight', 0) >= 5 for p in allp),
        'animated types 1, 5, 7, 8, 9': {1, 5, 7, 8, 9} <= {p[6] for p in allp},
        'falling stage objects': any(a.objects for a in areas.values()),
        'spike sides': any(v == 3 for tid in {t for a in areas.values() for row in a.grid for t in row} if tid
                           for v in tiles[tid]),
    }
    for k, ok in want.items():
        if not ok:
            err('coverage', f'no area uses {k}')

    for k, a in sorted(areas.items()):
        print(f'{a.name}: {a.w}x{a.h}, start ({a.sc},{a.sr}), gate {a.gate}, '
              f'{len(a.placements)} enemies, {len(a.objects)} objects, '
              f'{len(a.checkpoints)} checkpoints, {len(a.doors)} doors')
    for m in notes:
        print('note:', m)
    for e in errors:
        print('ERROR:', e)
    print('OK' if not errors else f'{len(errors)} error(s)')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
