#!/usr/bin/env python3
"""Draws the program's own artwork: the icon MAIN, the 24x24 tool-bar bitmaps ADD, EDIT,
DEL, COPY and TEXT, the button bitmaps SEL, OK16 and NO16, the payment-order blank PLT (plt.png,
drawn with Pillow and the Liberation fonts), the about window's 48x48 picture ICO (a PNG) and the
hand pointer MINIGUI_FINGER of its web link (a cursor with its hot spot at the fingertip, 6, 0).
Writes main.ico, *.bmp, plt.png, about.png and finger.cur beside this script; the build uses the
files as they are committed (only windres is needed). Run again after changing the drawing."""
import struct
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = (255, 0, 255)  # transparent colour of the tool-bar bitmaps (their top-left pixel)


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dx in range(width):
                for dy in range(width):
                    self.set(int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2, c)


def page(c, x0, y0, x1, y1, lines=True):
    c.rect(x0, y0, x1, y1, (255, 255, 255))
    c.frame(x0, y0, x1, y1, (70, 90, 120))
    if lines:
        for y in range(y0 + 4, y1 - 2, 3):
            c.line(x0 + 3, y, x1 - 3, y, (150, 170, 200))


def bitmap_add():
    c = Canvas(24, 24, KEY)
    page(c, 3, 1, 17, 21)
    c.rect(13, 11, 16, 22, (20, 140, 40))
    c.rect(9, 15, 20, 18, (20, 140, 40))
    c.rect(14, 12, 15, 21, (90, 210, 100))
    c.rect(10, 16, 19, 17, (90, 210, 100))
    return c


def bitmap_edit():
    c = Canvas(24, 24, KEY)
    page(c, 3, 1, 17, 21)
    c.line(20, 6, 9, 17, (200, 140, 20), 3)   # pencil body
    c.line(21, 5, 20, 6, (220, 90, 90), 3)    # eraser
    c.line(8, 18, 7, 19, (40, 40, 40), 2)     # tip
    return c


def bitmap_del():
    c = Canvas(24, 24, KEY)
    page(c, 3, 1, 17, 21)
    c.line(8, 8, 20, 20, (200, 20, 20), 3)
    c.line(20, 8, 8, 20, (200, 20, 20), 3)
    return c


def bitmap_copy():
    c = Canvas(24, 24, KEY)
    page(c, 2, 1, 14, 16)
    page(c, 8, 6, 20, 22)
    return c


def bitmap_text():
    c = Canvas(24, 24, KEY)
    page(c, 4, 1, 19, 22, lines=False)
    for y in range(5, 20, 3):
        c.line(7, y, 16 if y % 2 else 13, y, (40, 60, 110))
    return c


def bitmap_sel():
    # A small pointing hand-like arrow: "choose from the book".
    c = Canvas(16, 10, KEY)
    for i in range(5):
        c.line(1 + i, 5 - i, 1 + i, 4 + i, (30, 80, 160))
    c.rect(6, 3, 14, 6, (30, 80, 160))
    c.rect(7, 4, 13, 5, (110, 160, 230))
    return c


def bitmap_ok16():
    c = Canvas(16, 16, KEY)
    c.line(2, 8, 6, 12, (20, 140, 40), 3)
    c.line(6, 12, 13, 3, (20, 140, 40), 3)
    return c


def bitmap_no16():
    c = Canvas(16, 16, KEY)
    c.line(3, 3, 12, 12, (200, 20, 20), 3)
    c.line(12, 3, 3, 12, (200, 20, 20), 3)
    return c


PLT_GROUND = (209, 225, 247)
PLT_INK = (5, 10, 35)
FONTS = '/usr/share/fonts/truetype/liberation/'


def blank_plt():
    """The upper part of a bank payment-order form, 745 x 433, in 16 colours: rules and captions
    in dark blue on light blue. Coordinates are the picture's own pixels."""
    from PIL import Image, ImageDraw, ImageFont
    img = Image.new('RGB', (745, 433), PLT_GROUND)
    d = ImageDraw.Draw(img)

    def hline(y, x0, x1, thick=1):
        d.rectangle((x0, y, x1, y + thick - 1), fill=PLT_INK)

    def vline(x, y0, y1, thick=1):
        d.rectangle((x, y0, x + thick - 1, y1), fill=PLT_INK)

    def dashed(y, x0, x1):
        for x in range(x0, x1 + 1, 6):
            d.rectangle((x, y, min(x + 3, x1), y), fill=PLT_INK)

    def text(x, y, s, font):
        # The text's ink starts at its top-left corner x, y.
        left, top, _, _ = d.textbbox((0, 0), s, font=font)
        d.text((x - left, y - top), s, font=font, fill=PLT_INK)

    for y in (45, 168, 339):
        hline(y, 10, 738, 2)
    hline(268, 437, 738, 2)
    for x in (437, 499):
        vline(x, 45, 340, 2)
    for x in (572, 656):
        vline(x, 268, 340)
    hline(81, 437, 738)
    hline(112, 10, 500)
    for y in (139, 198):
        hline(y, 437, 500)
    hline(227, 10, 500)
    hline(228, 10, 438)
    for y in (294, 318):
        hline(y, 437, 500)
        hline(y, 572, 656)
    dashed(64, 10, 437)
    dashed(251, 10, 437)
    vline(218, 46, 64)
    vline(218, 228, 251)

    title = ImageFont.truetype(FONTS + 'LiberationSans-Bold.ttf', 15)
    small = ImageFont.truetype(FONTS + 'LiberationSans-Regular.ttf', 11)
    text(22, 21, 'ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №', title)
    for x, y, s in ((27, 49, 'ИНН'), (228, 49, 'КПП'), (450, 58, 'Сумма'), (453, 92, 'Сч.№'),
                    (23, 99, 'Плательщик'), (455, 114, 'БИК'), (453, 148, 'Сч.№'),
                    (23, 155, 'Банк плательщика'), (457, 172, 'БИК'), (453, 207, 'Сч.№'),
                    (23, 214, 'Банк получателя'), (27, 231, 'ИНН'), (228, 231, 'КПП'),
                    (453, 243, 'Сч.№'), (447, 276, 'Вид.оп.'), (583, 276, 'Срок.плат.'),
                    (450, 301, 'Наз.пл'), (584, 301, 'Очер.плат'), (23, 326, 'Получатель'),
                    (459, 326, 'Код'), (588, 326, 'Рез.поле')):
        text(x, y, s, small)

    # Sixteen colours: the ground, the ink and the shades between them that smoothed text needs.
    palette = []
    for i in range(16):
        palette += [round(PLT_GROUND[k] + (PLT_INK[k] - PLT_GROUND[k]) * i / 15) for k in range(3)]
    pal = Image.new('P', (1, 1))
    pal.putpalette(palette)
    return img.quantize(palette=pal, dither=Image.Dither.NONE)


def icon_main(size):
    c = Canvas(size, size, None)  # None: transparent
    s = size / 32.0

    def r(v):
        return int(round(v * s))

    # A bank form: a page with a blue title band, ruled lines and a green seal.
    c.rect(r(4), r(1), r(26), r(30), (255, 255, 255))
    c.frame(r(4), r(1), r(26), r(30), (40, 60, 100))
    c.rect(r(5), r(2), r(25), r(7), (30, 80, 160))
    for y in (11, 15, 19):
        c.line(r(7), r(y), r(23), r(y), (120, 140, 180))
    cx, cy, rad = r(22), r(24), r(6)
    for y in range(size):
        for x in range(size):
            if (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad:
                c.set(x, y, (30, 140, 60))
    c.line(cx - rad // 2, cy, cx + rad // 2, cy, (255, 255, 255), max(1, r(2)))
    c.line(cx, cy - rad // 2, cx, cy + rad // 2, (255, 255, 255), max(1, r(2)))
    return c


def bmp_bytes(c):
    row = c.w * 3
    pad = (4 - row % 4) % 4
    data = b''
    for y in range(c.h - 1, -1, -1):
        for x in range(c.w):
            r, g, b = c.px[y][x]
            data += bytes((b, g, r))
        data += b'\0' * pad
    header = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header, data


def write_bmp(c, name):
    header, data = bmp_bytes(c)
    fh = struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(data), 0, 0, 14 + len(header))
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(fh + header + data)


def ico_image(c):
    # 32-bit BGRA DIB with the AND mask, height doubled as icons store it.
    data = b''
    for y in range(c.h - 1, -1, -1):
        for x in range(c.w):
            p = c.px[y][x]
            data += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    mask_row = ((c.w + 31) // 32) * 4
    mask = b''
    for y in range(c.h - 1, -1, -1):
        bits = 0
        row = bytearray(mask_row)
        for x in range(c.w):
            if c.px[y][x] is None:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    header = struct.pack('<IiiHHIIiiII', 40, c.w, c.h * 2, 1, 32, 0, len(data) + len(mask), 0, 0, 0, 0)
    return header + data + mask


def write_ico(images, name):
    blobs = [ico_image(c) for c in images]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, b in zip(images, blobs):
        out += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 0, 0, 1, 32, len(b), offset)
        offset += len(b)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(out + b''.join(blobs))


def picture_about():
    # The about window's picture: a payment-order form with a blue title band and ruled lines,
    # a gold coin with a rouble sign in front of it, on a transparent ground.
    c = Canvas(48, 48, None)
    c.rect(6, 2, 33, 41, (255, 255, 255))
    c.frame(6, 2, 33, 41, (40, 60, 100))
    c.rect(7, 3, 32, 9, (30, 80, 160))
    for y in (14, 19, 24, 29, 34):
        c.line(10, y, 29, y, (120, 140, 180))
    cx, cy, rad = 33, 33, 12
    for y in range(48):
        for x in range(48):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= rad * rad:
                c.set(x, y, (150, 110, 10) if d > (rad - 2) ** 2 else (235, 190, 40))
    ink = (120, 80, 0)
    c.rect(30, 26, 31, 41, ink)          # stem of the rouble sign
    c.rect(32, 26, 35, 27, ink)          # bowl: top
    c.rect(36, 27, 37, 31, ink)          # bowl: right
    c.rect(32, 31, 35, 32, ink)          # bowl: bottom
    c.rect(27, 35, 35, 36, ink)          # cross bar
    return c


def write_png(c, name):
    raw = b''
    for y in range(c.h):
        raw += b'\0'
        for x in range(c.w):
            p = c.px[y][x]
            raw += bytes((0, 0, 0, 0)) if p is None else bytes((p[0], p[1], p[2], 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', c.w, c.h, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(png)


HAND = [  # the pointer's shape: '#' outline, '.' white inside; the fingertip is at column 6, row 0
    "     ##",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    "    #..#..#..#.#",
    " ## #..#..#..#..#",
    "#..##........#..#",
    "#...#...........#",
    " #..#...........#",
    "  #.............#",
    "  #.............#",
    "   #............#",
    "   #...........#",
    "    #..........#",
    "    #.........#",
    "     #........#",
    "     #........#",
    "     ##########",
]


def cursor_finger():
    c = Canvas(32, 32, None)
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row):
            if ch == '#':
                c.set(x, y, (0, 0, 0))
            elif ch == '.':
                c.set(x, y, (255, 255, 255))
    return c


def write_cur(c, hot_x, hot_y, name):
    blob = ico_image(c)
    out = struct.pack('<HHH', 0, 2, 1)  # type 2: a cursor
    out += struct.pack('<BBBBHHII', c.w % 256, c.h % 256, 0, 0, hot_x, hot_y, len(blob), 6 + 16)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(out + blob)


if __name__ == '__main__':
    write_bmp(bitmap_add(), 'add.bmp')
    write_bmp(bitmap_edit(), 'edit.bmp')
    write_bmp(bitmap_del(), 'del.bmp')
    write_bmp(bitmap_copy(), 'copy.bmp')
    write_bmp(bitmap_text(), 'text.bmp')
    write_bmp(bitmap_sel(), 'sel.bmp')
    write_bmp(bitmap_ok16(), 'ok16.bmp')
    write_bmp(bitmap_no16(), 'no16.bmp')
    blank_plt().save(os.path.join(HERE, 'plt.png'), bits=4, optimize=True)
    write_ico([icon_main(16), icon_main(32), icon_main(48)], 'main.ico')
    write_png(picture_about(), 'about.png')
    write_cur(cursor_finger(), 6, 0, 'finger.cur')
