# Checks the chart files and the symbol pictures of the factory data with
# Python's own modules and Pillow; prints one line per fault, nothing when sound.
# Arguments: factory data folder, folder for the review pictures.
import io, re, sqlite3, struct, sys, zlib
from collections import deque
from PIL import Image

data, review = sys.argv[1], sys.argv[2]
faults = []
fail = faults.append

# The hit test's colour table: row n is 1n above and 3(9-n) below, rows 9-16 are 2n and 4(9-n).
COLOURS = [(0, 0, 255), (255, 0, 255), (255, 255, 128), (0, 255, 128), (128, 255, 255), (128, 128, 255),
           (255, 0, 128), (255, 128, 64), (0, 255, 255), (0, 255, 0), (255, 255, 0), (255, 0, 0),
           (192, 192, 192), (128, 128, 128), (128, 0, 0), (128, 128, 0)]
UPPER = list(range(11, 19)) + list(range(21, 29))
LOWER = list(range(38, 30, -1)) + list(range(48, 40, -1))
ARCH = list(range(18, 10, -1)) + list(range(21, 29)) + list(range(38, 30, -1)) + list(range(41, 49))
TRANSPARENT = (255, 0, 255)

def connection(name):
    c = sqlite3.connect(data + '/NeueGzsDb/' + name)
    for coll in ('QCI', 'QCS'):
        c.create_collation(coll, lambda a, b: (a > b) - (a < b))
    return c

def picture_tooth(z):
    return z - 10 if z // 10 == 2 else z + 10 if z // 10 == 3 else z

for name in ('gzsdefault.BMP', 'Hinter.bmp'):
    raw = open(data + '/' + name, 'rb').read()
    w, h = struct.unpack('<ii', raw[18:26])
    bits = struct.unpack('<H', raw[28:30])[0]
    if (raw[:2], w, h, bits) != (b'BM', 350, 717, 24):
        fail('%s: %dx%d, %d bits' % (name, w, h, bits))

mask = Image.open(data + '/Hinter.bmp').convert('RGB')
W, H = mask.size
px = mask.load()
counts = {}
for y in range(H):
    for x in range(W):
        counts[px[x, y]] = counts.get(px[x, y], 0) + 1
background = max(counts, key=counts.get)
if background in COLOURS:
    fail('mask background %s is a tooth colour' % (background,))
for c in counts:
    if c != background and c not in COLOURS:
        fail('mask holds the foreign colour %s' % (c,))

def areas(colour, rows):
    seen, n = set(), 0
    for y in rows:
        for x in range(W):
            if px[x, y] == colour and (x, y) not in seen:
                n += 1
                todo = deque([(x, y)])
                seen.add((x, y))
                while todo:
                    a, b = todo.popleft()
                    for p in ((a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1)):
                        if 0 <= p[0] < W and p[1] in rows and p not in seen and px[p] == colour:
                            seen.add(p)
                            todo.append(p)
    return n

for half, rows in (('upper', range(0, H // 2 + 1)), ('lower', range(H // 2 + 1, H))):
    for c in COLOURS:
        if areas(c, rows) != 1:
            fail('%s half: colour %s forms %d areas' % (half, c, areas(c, rows)))
for y in range(H // 2 - 20, H // 2 + 21):
    if any(px[x, y] != background for x in range(W)):
        fail('tooth pixel in the band at row %d' % y)
        break

rec = open(data + '/gzsdefault.REC', 'rb').read()
if len(rec) != 1152:
    fail('layout file has %d bytes' % len(rec))
records = [struct.unpack('<6h', rec[i:i + 12]) for i in range(0, len(rec), 12)]
teeth = {r[1]: r for r in records[:32]}
if [r[1] for r in records[:32]] != ARCH or [r[0] for r in records] != [1] * 32 + [2] * 32 + [3] * 32:
    fail('layout records out of slot order')
def rect(r):  # (left, top, width, height)
    return (r[2], r[3], r[5], r[4])
for a, b in [(t, t + 10) for t in range(11, 19)] + [(t, t - 10) for t in range(41, 49)]:
    l, t, w, h = rect(teeth[a])
    if rect(teeth[b]) != (350 - l - w, t, w, h):
        fail('%d does not mirror %d' % (b, a))

listing = open(data + '/Katalog.txt', encoding='utf-8').read()
for m in re.finditer(r'^(\d+) \| (\d+) \| (-?\d+),(-?\d+) (\d+)x(\d+) \| [^|]+ \| (\d+),(\d+) \|', listing, re.M):
    zahn, l, t, w, h, cx, cy = map(int, m.groups()[1:])
    if not (l <= cx < l + w and t <= cy < t + h):
        fail('crown centre of %d outside its rectangle' % zahn)
    c = px[cx, cy]
    got = (UPPER if cy <= H // 2 else LOWER)[COLOURS.index(c)] if c in COLOURS else None
    if got != zahn:
        fail('mask at the crown centre of %d gives %s' % (zahn, got))

def picture(blob):
    return Image.open(io.BytesIO(zlib.decompress(blob))).convert('RGB')

drawas = dict(connection('GZSJUMSYM.DB').execute('select LinkDraufsicht, min(DrawAs) from data group by LinkDraufsicht'))
drawas[-1] = drawas[-2] = 3
pictures = {}
for nummer, zahn, blob in connection('GZSSYMBOLE.DB').execute('select JumSym, Zahn, Symbol from data'):
    p = picture(blob)
    pictures[(nummer, zahn)] = p
    if p.getpixel((0, p.height - 1)) != TRANSPARENT:
        fail('picture %d/%d: bottom-left pixel is not the transparent colour' % (nummer, zahn))
    kind = drawas.get(nummer)
    l, t, w, h = rect(teeth[zahn])
    want = {1: (12, 12), 2: (350, 358), 5: (175, 358)}.get(kind, (w, h))
    if kind == 1:
        model = records[32 + ARCH.index(zahn)]
        want = (model[5], model[4])
    if p.size != want:
        fail('picture %d/%d is %s, wants %s' % (nummer, zahn, p.size, want))

ini = open(data + '/DefPos.ini', encoding='cp1252').read()
offsets = {int(k): int(v) for k, v in re.findall(r'^dX(\d+)=(-?\d+)', ini, re.M)}
offsets_y = {int(k): int(v) for k, v in re.findall(r'^dY(\d+)=(-?\d+)', ini, re.M)}
for slot in range(1, 33):
    s = slot - 16 if slot > 16 else slot
    p = pictures[(-1, picture_tooth(ARCH[slot - 1]))]
    x, y = offsets[s], offsets_y[s]
    if not (0 <= x < p.width and 0 <= y < p.height) or p.getpixel((x, y)) == TRANSPARENT:
        fail('defect offset of slot %d misses tooth %d' % (slot, ARCH[slot - 1]))

# Pictures for review: the chart, the mask, and plain teeth with a few symbols
# at their rectangles, the transparent colour honoured.
chart = Image.open(data + '/gzsdefault.BMP').convert('RGB')
chart.save(review + '/factory_chart.png')
mask.save(review + '/factory_mask.png')
composite = Image.new('RGB', (350, 717), (238, 236, 232))
shown = {16: 101, 15: 202, 14: 202, 13: 102, 12: 321, 11: 111, 46: 121, 45: 211, 44: 401, 43: 340, 42: -2}
for zahn in ARCH:
    pt = picture_tooth(zahn)
    p = pictures.get((shown.get(pt, -1), pt), pictures[(-1, pt)])
    if pt != zahn:
        p = p.transpose(Image.FLIP_LEFT_RIGHT)
    keep = Image.frombytes('L', p.size, bytes(0 if c == TRANSPARENT else 255 for c in p.getdata()))
    l, t, w, h = rect(teeth[zahn])
    composite.paste(p, (l, t), keep)
composite.save(review + '/factory_symbols.png')
print('\n'.join(faults))
