# Checks the planning view's pictures and side-view rows of the factory data
# with Python's own modules and Pillow; prints one line per fault, nothing
# when sound. Arguments: factory data folder, folder for the review pictures.
import io, sqlite3, struct, sys, zlib
from PIL import Image

data, review = sys.argv[1], sys.argv[2]
faults = []
fail = faults.append

W, H = 350, 358  # the chart's width and half its height
TRANSPARENT = (255, 0, 255)  # a symbol picture's key: its bottom-left pixel
OPEN = (0, 222, 0)  # the face overlay's key
VIEWS = ('gzsFront.bmp', 'gzsFrontFace.bmp', 'gzsSeite.bmp', 'gzsSeiteFace.bmp',
         'gzsOK.bmp', 'gzsUK.bmp', 'gzsOKFrei.bmp', 'gzsUKFrei.bmp')
PICTURE_TEETH = list(range(11, 19)) + list(range(41, 49))
WIDTHS = {'F': W // 2, 'R': 300, None: W}

def bmp(folder, name):
    raw = open(folder + '/' + name, 'rb').read()
    w, h = struct.unpack('<ii', raw[18:26])
    bits = struct.unpack('<H', raw[28:30])[0]
    if (raw[:2], w, h, bits) != (b'BM', W, H, 24):
        fail('%s/%s: %s %dx%d, %d bits' % (folder, name, raw[:2], w, h, bits))
    return Image.open(io.BytesIO(raw)).convert('RGB')

def count(img, colour):
    return sum(1 for c in img.getdata() if c == colour)

pictures = {}
for folder in (data, data + '/Daten'):
    for name in VIEWS:
        pictures[(folder, name)] = bmp(folder, name)
        if folder != data and pictures[(folder, name)].tobytes() != pictures[(data, name)].tobytes():
            fail('%s differs between the chart files and the demonstration folder' % name)
view = {name: pictures[(data, name)] for name in VIEWS}

for name in ('gzsFrontFace.bmp', 'gzsSeiteFace.bmp'):
    if count(view[name], OPEN) < 5000:
        fail('%s: the open area of RGB(0, 222, 0) has %d pixels' % (name, count(view[name], OPEN)))
for name in ('gzsFront.bmp', 'gzsSeite.bmp'):
    if count(view[name], OPEN):
        fail('%s holds the overlay key colour' % name)

# The jaw pictures are the halves of the chart picture; without teeth they
# keep its gums and lose the teeth.
chart = Image.open(data + '/gzsdefault.BMP').convert('RGB')
for name, box in (('gzsOK.bmp', (0, 0, W, H)), ('gzsUK.bmp', (0, 717 - H, W, 717))):
    if view[name].tobytes() != chart.crop(box).tobytes():
        fail('%s is not the chart picture\'s %s' % (name, box))
    frei = view[name.replace('.bmp', 'Frei.bmp')]
    differ = sum(1 for a, b in zip(frei.getdata(), view[name].getdata()) if a != b)
    if differ < 20000:
        fail('%s differs from %s in only %d pixels' % (name.replace('.bmp', 'Frei.bmp'), name, differ))

def connection(folder, name):
    c = sqlite3.connect(folder + '/' + name)
    for coll in ('QCI', 'QCS'):
        c.create_collation(coll, lambda a, b: (a > b) - (a < b))
    return c

def symbol(blob):
    if blob[:2] != b'\x78\x01':
        fail('side-view picture not compressed at the fastest level: %r' % blob[:2])
    return Image.open(io.BytesIO(zlib.decompress(blob))).convert('RGB')

def drawn(img):
    w = img.width
    return {(i % w, i // w) for i, c in enumerate(img.getdata()) if c != TRANSPARENT}

for folder in (data + '/NeueGzsDb', data + '/Daten'):
    links = {l for (l,) in connection(folder, 'GZSJUMSYM.DB').execute(
        'select LinkSymbol from data where LinkSymbol is not null and LinkSymbol <> 0')}
    rows = {}
    for link, zahn, code, prio, blob in connection(folder, 'GZSSEISYM.DB').execute(
            'select JumSym, Zahn, Ansicht, Prio, Symbol from data'):
        rows[(link, zahn, code)] = (prio, blob)
    want = {(l, z, c) for l in links | {-1, -2} for z in PICTURE_TEETH for c in ('F', 'R', None)}
    if set(rows) != want:
        fail('%s: side-view rows lack %s, extra %s' % (folder, sorted(want - set(rows), key=str)[:5],
                                                      sorted(set(rows) - want, key=str)[:5]))
    # One priority per key; the tooth itself and its absence lie under
    # every symbol drawn on it, a clasp over the crown it holds.
    prios = {}
    for (link, zahn, code), (prio, blob) in rows.items():
        prios.setdefault(link, set()).add(prio)
    if any(None in p or len(p) != 1 for p in prios.values()):
        fail('%s: side-view keys without one priority: %s' % (folder, {k: p for k, p in prios.items() if len(p) != 1 or None in p}))
    else:
        prio = {k: min(p) for k, p in prios.items()}
        lowest = min(p for k, p in prio.items() if k not in (-1, -2))
        if max(prio[-1], prio[-2]) >= lowest:
            fail('%s: the plain and the absent tooth do not come first' % folder)
        if not prio[101] < prio[401]:
            fail('%s: the clasp is not drawn over the crown' % folder)

rows = {(l, z, c): symbol(b) for l, z, c, b in connection(data + '/NeueGzsDb', 'GZSSEISYM.DB').execute(
    'select JumSym, Zahn, Ansicht, Symbol from data')}
for (link, zahn, code), img in rows.items():
    if img.size != (WIDTHS[code], H):
        fail('side-view picture %d/%d/%s is %s' % (link, zahn, code, img.size))
    if img.getpixel((0, H - 1)) != TRANSPARENT:
        fail('side-view picture %d/%d/%s: bottom-left pixel is not the key' % (link, zahn, code))

# The plain teeth: each drawn, upper ones in the top half, lower ones in the
# bottom half, and no two neighbours of a view overlap.
plain = {(z, c): drawn(rows[(-1, z, c)]) for z in PICTURE_TEETH for c in ('F', 'R')}
for (zahn, code), pixels in plain.items():
    if len(pixels) < 100:
        fail('plain tooth %d/%s has %d pixels' % (zahn, code, len(pixels)))
    elif any((y >= H // 2) == (zahn < 30) for x, y in pixels):
        fail('plain tooth %d/%s reaches into the other jaw\'s half' % (zahn, code))
    neighbour = (zahn + 1, code)
    if zahn % 10 < 8 and pixels & plain[neighbour]:
        fail('plain teeth %d and %d overlap in view %s' % (zahn, zahn + 1, code))

# The view pictures show every tooth exactly where the view draws its plain
# tooth, and an absent tooth's picture hides it.
def placed(zahn, code):
    pt = zahn - 10 if zahn // 10 == 2 else zahn + 10 if zahn // 10 == 3 else zahn
    left = zahn // 10 in (2, 3)
    width = WIDTHS[code]
    x0 = W - width if (code == 'F' and left) or (code == 'R' and not left) else 0
    img = rows[(-1, pt, code)]
    return {(x0 + (width - 1 - x if left else x), y): img.getpixel((x, y)) for x, y in plain[(pt, code)]}

right_view = view['gzsSeite.bmp'].transpose(Image.FLIP_LEFT_RIGHT)
for code, base, teeth in (('F', view['gzsFront.bmp'], [z for z in range(11, 49) if 0 < z % 10 < 9]),
                          ('R', right_view, [z for z in range(11, 49) if 0 < z % 10 < 9 and z // 10 in (1, 4)])):
    for zahn in teeth:
        pixels = placed(zahn, code)
        hidden = sum(1 for p, c in pixels.items() if base.getpixel(p) != c)
        # Neighbours drawn later may stand over a few edge pixels.
        if hidden > len(pixels) // 10:
            fail('view %s: %d of %d pixels of tooth %d differ from its plain picture' % (code, hidden, len(pixels), zahn))
# The jaw views' plain teeth lie on the jaw pictures' teeth, those of the
# left quadrants mirrored across the whole picture.
for zahn in [z for z in range(11, 49) if 0 < z % 10 < 9]:
    pt = zahn - 10 if zahn // 10 == 2 else zahn + 10 if zahn // 10 == 3 else zahn
    img = rows[(-1, pt, None)]
    jaw = view['gzsOK.bmp' if zahn < 30 else 'gzsUK.bmp']
    pixels = drawn(img)
    mirror = zahn // 10 in (2, 3)
    hidden = sum(1 for x, y in pixels if jaw.getpixel((W - 1 - x if mirror else x, y)) != img.getpixel((x, y)))
    # The chart's incisors overlap their neighbours across the midline.
    if not pixels or hidden > len(pixels) // 4:
        fail('jaw view: %d of %d pixels of tooth %d differ from the jaw picture' % (hidden, len(pixels), zahn))
for zahn in PICTURE_TEETH:
    for code in ('F', 'R'):
        if plain[(zahn, code)] - drawn(rows[(-2, zahn, code)]):
            fail('the absent tooth %d/%s leaves %d pixels of the tooth' %
                 (zahn, code, len(plain[(zahn, code)] - drawn(rows[(-2, zahn, code)]))))

# A symbol lies on its own tooth: a crown covers part of the plain tooth.
for zahn in PICTURE_TEETH:
    for code in ('F', 'R'):
        if not drawn(rows[(101, zahn, code)]) & plain[(zahn, code)]:
            fail('the crown of %d/%s misses its tooth' % (zahn, code))

def key(img):
    return Image.frombytes('L', img.size, bytes(0 if c == TRANSPARENT else 255 for c in img.getdata()))

def compose(base, code, teeth, face):
    # As the view draws: quadrants 2 and 3 mirrored, the left half of the
    # mouth right-aligned in the front view, the right side in the right view.
    out = base.copy()
    for zahn, link in teeth:
        pt = zahn - 10 if zahn // 10 == 2 else zahn + 10 if zahn // 10 == 3 else zahn
        img = rows[(link, pt, code)]
        left = zahn // 10 in (2, 3)
        if left:
            img = img.transpose(Image.FLIP_LEFT_RIGHT)
        x = W - img.width if (code == 'F' and left) or (code == 'R' and not left) else 0
        out.paste(img, (x, 0), key(img))
    if face is not None:
        out.paste(face, (0, 0), Image.frombytes('L', face.size, bytes(0 if c == OPEN else 255 for c in face.getdata())))
    return out

# The front teeth show through the face's open area.
front = compose(view['gzsFront.bmp'], 'F', [(z, -1) for z in range(11, 49) if z % 10 in range(1, 9)],
                view['gzsFrontFace.bmp'])
for zahn in (11, 21, 31, 41):
    pt = zahn - 10 if zahn // 10 == 2 else zahn + 10 if zahn // 10 == 3 else zahn
    xs = [x for x, y in plain[(pt, 'F')]]
    ys = [y for x, y in plain[(pt, 'F')]]
    cx, cy = sum(xs) // len(xs), sum(ys) // len(ys)
    if zahn // 10 in (2, 3):
        cx = W - 1 - cx
    if view['gzsFrontFace.bmp'].getpixel((cx, cy)) != OPEN:
        fail('the face covers the crown of %d at %d,%d' % (zahn, cx, cy))

plan = [(z, -1) for z in [18, 17, 16, 15, 14, 13, 12, 11, 28, 27, 26, 25, 24, 23, 22, 21,
                          38, 37, 35, 34, 33, 32, 31, 48, 47, 46, 45, 44, 43, 42, 41]] + \
       [(14, 101), (15, 201), (16, 101), (21, 102), (36, -2), (44, 401), (46, 111), (17, 320)]
plan.sort(key=lambda t: 0 if t[1] in (-1, -2) else 1)
compose(view['gzsFront.bmp'], 'F', plan, None).save(review + '/factory_view_front.png')
front.save(review + '/factory_view_front_face.png')
right = view['gzsSeite.bmp'].transpose(Image.FLIP_LEFT_RIGHT)
right_face = view['gzsSeiteFace.bmp'].transpose(Image.FLIP_LEFT_RIGHT)
side = [(z, l) for z, l in plan if z // 10 in (1, 4)]
compose(right, 'R', side, right_face).save(review + '/factory_view_right_face.png')
compose(right, 'R', side, None).save(review + '/factory_view_right.png')
print('\n'.join(faults))
