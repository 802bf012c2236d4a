#!/usr/bin/python3
"""Writes the Photoshop fixtures of tests/data/psd that exercise additional layer information,
through psd-tools' low-level writer: fill layers ("SoCo", "GdFl", "PtFl"), vector masks, "lfx2",
"vstk", "vscg", "TySh" with engine data, "SoLd", "lrFX", document patterns ("Patt"), 36-byte
mask data with a user mask channel, and RLE and ZIP channels; and text layers whose pixels and
rectangles FreeType (through Pillow) draws from the fonts the engine data names.

Each block's content is assembled here as the format lays it out, parsed by psd-tools into its
own objects and written back by psd-tools with the rest of the document, so psd-tools accepts
every block that the reader is compared on. The document of gradient and pattern fills and
overlays is drawn so that psd-tools' composite can judge their import.

Usage: make-psd-fixtures.py OUTPUT_DIR
"""
import os
import struct
import sys

from psd_tools.constants import BlendMode, ChannelID, Clipping, ColorMode, Compression, Tag
from psd_tools.psd import PSD
from psd_tools.psd.color_mode_data import ColorModeData
from psd_tools.psd.header import FileHeader
from psd_tools.psd.image_data import ImageData
from psd_tools.psd.image_resources import ImageResources
from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                          LayerAndMaskInformation, LayerFlags, LayerInfo, LayerRecord,
                                          LayerRecords, MaskData, MaskFlags, GlobalLayerMaskInfo)
from psd_tools.psd.tagged_blocks import TYPES, TaggedBlock, TaggedBlocks

WIDTH, HEIGHT = 24, 16


def u8(v): return struct.pack(">B", v)
def u16(v): return struct.pack(">H", v)
def u32(v): return struct.pack(">I", v)
def i32(v): return struct.pack(">i", v)
def f64(v): return struct.pack(">d", v)


def unicode(text, nul=True):
    if nul:
        text += "\0"
    return u32(len(text)) + b"".join(u16(ord(c)) for c in text)


def ident(key):
    key = key.encode("ascii") if isinstance(key, str) else key
    return u32(0) + key if len(key) == 4 else u32(len(key)) + key


def descriptor(class_id, items, name=""):
    """A descriptor: items are (key, type code, content bytes)."""
    out = unicode(name, nul=bool(name)) + ident(class_id) + u32(len(items))
    for key, code, content in items:
        out += ident(key) + code + content
    return out


def doub(v): return (b"doub", f64(v))
def long_(v): return (b"long", i32(v))
def bool_(v): return (b"bool", u8(1 if v else 0))
def text(t): return (b"TEXT", unicode(t))
def enum(t, v): return (b"enum", ident(t) + ident(v))
def untf(unit, v): return (b"UntF", unit + f64(v))
def objc(class_id, items): return (b"Objc", descriptor(class_id, items))
def vlls(*entries): return (b"VlLs", u32(len(entries)) + b"".join(code + content for code, content in entries))
def item(key, typed): return (key, typed[0], typed[1])


def rgb(r, g, b):
    return objc("RGBC", [item("Rd  ", doub(r)), item("Grn ", doub(g)), item("Bl  ", doub(b))])


def fixed(v):
    return i32(int(round(v * (1 << 24))))


def path_records(knots):
    """A fill rule record, then one closed subpath of the knots (vertical, horizontal fractions)."""
    out = u16(6) + b"\0" * 24
    out += u16(0) + u16(len(knots)) + b"\0" * 22
    for v, h in knots:
        out += u16(1) + (fixed(v) + fixed(h)) * 3
    return out


def color_record(r, g, b):
    return u16(0) + u16(r) + u16(g) + u16(b) + u16(0)


def legacy_effects():
    out = u16(0) + u16(7) + b"8BIMcmnS" + u32(7) + u32(0) + u8(1) + u16(0)
    for key in (b"dsdw", b"isdw"):
        out += b"8BIM" + key + u32(51) + u32(2) + i32(5) + i32(75) + i32(120) + i32(4)
        out += color_record(0, 0, 0) + b"8BIMmul " + u8(1) + u8(1) + u8(191) + color_record(0, 0, 0)
    out += b"8BIMoglw" + u32(42) + u32(2) + i32(5) + i32(0) + color_record(65535, 65535, 0)
    out += b"8BIMscrn" + u8(1) + u8(191) + color_record(65535, 65535, 0)
    out += b"8BIMiglw" + u32(43) + u32(2) + i32(5) + i32(0) + color_record(65535, 65535, 0)
    out += b"8BIMscrn" + u8(1) + u8(191) + u8(0) + color_record(65535, 65535, 0)
    out += b"8BIMbevl" + u32(78) + u32(2) + i32(120) + i32(5) + i32(5) + b"8BIMscrn" + b"8BIMmul "
    out += color_record(65535, 65535, 65535) + color_record(0, 0, 0) + u8(1) + u8(191) + u8(191) + u8(1) + u8(1)
    out += u8(0) + color_record(65535, 65535, 65535) + color_record(0, 0, 0)
    out += b"8BIMsofi" + u32(34) + u32(2) + b"8BIMnorm" + color_record(0, 32768, 65535) + u8(255) + u8(1)
    out += color_record(0, 32768, 65535)
    return out


def pattern(identifier, width, height):
    """One RGB pattern of three PackBits planes."""
    planes = b""
    for value in (200, 100, 50):
        rows = [u8(256 - (width - 1)) + u8(value)] * height
        data = b"".join(u16(len(r)) for r in rows) + b"".join(rows)
        planes += u16(0) + u16(1) + u32(23 + len(data)) + u32(8) + i32(0) + i32(0) + i32(height) + i32(width)
        planes += u16(8) + u8(1) + data
    vma = u32(3) + u32(16 + 4 + len(planes)) + i32(0) + i32(0) + i32(height) + i32(width) + u32(1) + planes
    body = u32(1) + u32(3) + u16(height) + u16(width) + unicode("Stripes") + u8(len(identifier))
    body += identifier.encode("ascii") + vma
    return u32(len(body)) + body


def varied_pattern(identifier, width, height):
    """One RGB pattern whose pixels differ, in literal PackBits rows, so that its phase shows."""
    planes = b""
    for channel in range(3):
        rows = [u8(width - 1) + bytes((40 * channel + 50 * x + 90 * y) % 256 for x in range(width))
                for y in range(height)]
        data = b"".join(u16(len(r)) for r in rows) + b"".join(rows)
        planes += u16(0) + u16(1) + u32(23 + len(data)) + u32(8) + i32(0) + i32(0) + i32(height) + i32(width)
        planes += u16(8) + u8(1) + data
    vma = u32(3) + u32(16 + 4 + len(planes)) + i32(0) + i32(0) + i32(height) + i32(width) + u32(1) + planes
    body = u32(1) + u32(3) + u16(height) + u16(width) + unicode("Checks") + u8(len(identifier))
    body += identifier.encode("ascii") + vma
    return u32(len(body)) + body


def block(key, content):
    """A tagged block as psd-tools reads it, to be written back by psd-tools."""
    tag = Tag(key.encode("ascii"))
    kls = TYPES.get(tag)
    data = kls.frombytes(content) if kls else content
    return TaggedBlock(key=tag, data=data)


def channels_for(width, height, compression, values, alpha=None, user_mask=None):
    infos, datas = [], []
    planes = [(ChannelID.CHANNEL_0, values[0]), (ChannelID.CHANNEL_1, values[1]), (ChannelID.CHANNEL_2, values[2])]
    if alpha is not None:
        planes.insert(0, (ChannelID.TRANSPARENCY_MASK, alpha))
    for cid, value in planes:
        pixels = bytes((value + 7 * i) % 256 for i in range(width * height))
        channel = ChannelData(compression=compression)
        channel.set_data(pixels, width, height, 8)
        infos.append(ChannelInfo(id=cid, length=channel._length))
        datas.append(channel)
    if user_mask is not None:
        mw, mh, value = user_mask
        channel = ChannelData(compression=Compression.RLE)
        channel.set_data(bytes([value] * (mw * mh)), mw, mh, 8)
        infos.append(ChannelInfo(id=ChannelID.USER_LAYER_MASK, length=channel._length))
        datas.append(channel)
    return infos, ChannelDataList(datas)


def layer(name, rect, blocks, compression=Compression.RLE, values=(10, 20, 30), alpha=255, blend=BlendMode.NORMAL,
          opacity=255, clipping=Clipping.BASE, visible=True, mask=None):
    top, left, bottom, right = rect
    user_mask = None
    mask_data = None
    if mask:
        mtop, mleft, mbottom, mright = mask
        mask_data = MaskData(top=mtop, left=mleft, bottom=mbottom, right=mright, background_color=255,
                             flags=MaskFlags(), real_flags=MaskFlags(), real_background_color=0,
                             real_top=mtop, real_left=mleft, real_bottom=mbottom, real_right=mright)
        user_mask = (mright - mleft, mbottom - mtop, 128)
    infos, data = channels_for(right - left, bottom - top, compression, values, alpha, user_mask)
    tagged = TaggedBlocks()
    for key, content in blocks:
        tagged[Tag(key.encode("ascii"))] = block(key, content)
    record = LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos, blend_mode=blend,
                         opacity=opacity, clipping=clipping, flags=LayerFlags(visible=visible),
                         mask_data=mask_data, name=name, tagged_blocks=tagged)
    return record, data


def gradient_descriptor(style, colours, transparencies, angle=0, name="Custom"):
    """A gradient fill or overlay's items: colour stops (r, g, b, location) and transparency stops
    (percent, location), every midpoint at 50 %."""
    clrs = [objc("Clrt", [item("Clr ", rgb(*c[:3])), item("Type", enum("Clry", "UsrS")), item("Lctn", long_(c[3])),
                          item("Mdpn", long_(50))]) for c in colours]
    trns = [objc("TrnS", [item("Opct", untf(b"#Prc", t[0])), item("Lctn", long_(t[1])), item("Mdpn", long_(50))])
            for t in transparencies]
    return [
        item("Angl", untf(b"#Ang", angle)), item("Type", enum("GrdT", style)), item("Algn", bool_(True)),
        item("Scl ", untf(b"#Prc", 100)),
        item("Grad", objc("Grdn", [item("Nm  ", text(name)), item("GrdF", enum("GrdF", "CstS")),
                                   item("Intr", doub(4096)), item("Clrs", vlls(*clrs)), item("Trns", vlls(*trns))])),
    ]


def flat_layer(name, rect, blocks, colour):
    """A layer of one opaque colour in PackBits planes, small however large it is."""
    top, left, bottom, right = rect
    record, _ = layer(name, rect, blocks)
    infos, datas = [], []
    for cid, value in ((ChannelID.TRANSPARENCY_MASK, 255), (ChannelID.CHANNEL_0, colour[0]),
                       (ChannelID.CHANNEL_1, colour[1]), (ChannelID.CHANNEL_2, colour[2])):
        channel = ChannelData(compression=Compression.RLE)
        channel.set_data(bytes([value] * ((right - left) * (bottom - top))), right - left, bottom - top, 8)
        infos.append(ChannelInfo(id=cid, length=channel._length))
        datas.append(channel)
    record.channel_info = infos
    return record, ChannelDataList(datas)


def effects_document():
    """Gradient and pattern fill layers and overlays that psd-tools composites: linear, radial and
    reflected fills at angle 0, a pattern fill, and gradient and pattern overlays on pixel and fill
    layers, each pattern's phase at its layer's corner."""
    def fill(style, colours, transparencies):
        return u32(16) + descriptor("null", gradient_descriptor(style, colours, transparencies))

    def overlays(*effects):
        return u32(0) + u32(16) + descriptor("null", [item("Scl ", untf(b"#Prc", 100)),
                                                      item("masterFXSwitch", bool_(True))] + list(effects))

    gradient_overlay = item("GrFl", objc("GrFl", [item("enab", bool_(True)), item("Md  ", enum("BlnM", "Nrml")),
                                                  item("Opct", untf(b"#Prc", 60))]
                                         + gradient_descriptor("Lnr ", [(255, 255, 255, 0), (0, 0, 0, 4096)],
                                                               [(100, 0), (100, 4096)])))
    half_overlay = item("GrFl", objc("GrFl", [item("enab", bool_(True)), item("Md  ", enum("BlnM", "Nrml")),
                                              item("Opct", untf(b"#Prc", 50))]
                                     + gradient_descriptor("Lnr ", [(255, 0, 0, 0), (0, 255, 0, 4096)],
                                                           [(100, 0), (100, 4096)])))

    def pattern_items(opacity, left, top):
        return [item("enab", bool_(True)), item("Md  ", enum("BlnM", "Nrml")), item("Opct", untf(b"#Prc", opacity)),
                item("Ptrn", objc("Ptrn", [item("Nm  ", text("Checks")),
                                           item("Idnt", text("6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"))])),
                item("Scl ", untf(b"#Prc", 100)), item("Algn", bool_(True)),
                item("phase", objc("Pnt ", [item("Hrzn", doub(left)), item("Vrtc", doub(top))]))]

    solid = descriptor("null", [item("Clr ", rgb(0, 128, 255))])
    records = [
        flat_layer("Back", (0, 0, 64, 128), [], (90, 140, 30)),
        flat_layer("Linear", (4, 8, 24, 56), [("GdFl", fill("Lnr ", [(255, 0, 0, 0), (0, 0, 255, 4096)],
                                                            [(100, 0), (100, 4096)]))], (0, 0, 0)),
        flat_layer("Radial", (28, 4, 60, 60), [("GdFl", fill("Rdl ", [(40, 160, 40, 0), (160, 220, 100, 4096)],
                                                             [(100, 0), (50, 4096)]))], (0, 0, 0)),
        flat_layer("Reflected", (4, 60, 14, 92), [("GdFl", fill("Rflc", [(0, 0, 0, 0), (100, 100, 100, 4096)],
                                                                [(100, 0)]))], (0, 0, 0)),
        flat_layer("Patterned", (16, 60, 28, 92),
                   [("lfx2", overlays(item("patternFill", objc("patternFill", pattern_items(70, 60, 16)))))],
                   (200, 30, 60)),
        flat_layer("Overlaid", (30, 62, 60, 94), [("lfx2", overlays(gradient_overlay))], (20, 200, 120)),
        flat_layer("Covered", (4, 96, 28, 124), [("SoCo", u32(16) + solid), ("lfx2", overlays(half_overlay))], (0, 0, 0)),
        flat_layer("Tiled", (32, 96, 44, 124),
                   [("SoCo", u32(16) + solid),
                    ("lfx2", overlays(item("patternFill", objc("patternFill", pattern_items(70, 96, 32)))))],
                   (0, 0, 0)),
        flat_layer("Pattern fill", (48, 96, 60, 124),
                   [("PtFl", u32(16) + descriptor("null", pattern_items(100, 96, 48)[3:]))], (0, 0, 0)),
    ]
    return records, [(Tag.PATTERNS1, varied_pattern("6a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", 6, 4))]


def blocks_document():
    solid = descriptor("null", [item("Clr ", rgb(255, 0, 127.5))])
    stroke = descriptor("strokeStyle", [
        item("strokeStyleVersion", long_(2)), item("strokeEnabled", bool_(True)), item("fillEnabled", bool_(True)),
        item("strokeStyleLineWidth", untf(b"#Pnt", 3)),
        item("strokeStyleLineJoinType", enum("strokeStyleLineJoinType", "strokeStyleRoundJoin")),
        item("strokeStyleContent", objc("solidColorLayer", [item("Clr ", rgb(0, 0, 255))])),
    ])
    effects = descriptor("null", [
        item("Scl ", untf(b"#Prc", 100)), item("masterFXSwitch", bool_(True)),
        item("SoFi", objc("SoFi", [item("enab", bool_(True)), item("Md  ", enum("BlnM", "Mltp")),
                                   item("Opct", untf(b"#Prc", 80)), item("Clr ", rgb(0, 255, 0))])),
        item("DrSh", objc("DrSh", [item("enab", bool_(False)), item("lagl", untf(b"#Ang", 120)),
                                   item("Dstn", untf(b"#Pxl", 5)), item("blur", untf(b"#Pxl", 3))])),
    ])
    gradient = descriptor("null", [
        item("Angl", untf(b"#Ang", 90)), item("Type", enum("GrdT", "Lnr ")), item("Dthr", bool_(False)),
        item("Grad", objc("Grdn", [
            item("Nm  ", text("Two colours")), item("GrdF", enum("GrdF", "CstS")), item("Intr", doub(4096)),
            item("Clrs", vlls(objc("Clrt", [item("Clr ", rgb(255, 0, 0)), item("Type", enum("Clry", "UsrS")),
                                            item("Lctn", long_(0)), item("Mdpn", long_(50))]),
                              objc("Clrt", [item("Clr ", rgb(0, 0, 255)), item("Type", enum("Clry", "UsrS")),
                                            item("Lctn", long_(4096)), item("Mdpn", long_(50))]))),
            item("Trns", vlls(objc("TrnS", [item("Opct", untf(b"#Prc", 100)), item("Lctn", long_(0)),
                                            item("Mdpn", long_(50))]))),
        ])),
    ])
    pattern_fill = descriptor("null", [
        item("Ptrn", objc("Ptrn", [item("Nm  ", text("Stripes")), item("Idnt", text("pattern-one"))])),
        item("Scl ", untf(b"#Prc", 50)), item("Algn", bool_(True)),
        item("phase", objc("Pnt ", [item("Hrzn", doub(2)), item("Vrtc", doub(3))])),
    ])
    engine = b"\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text (\xfe\xff\x00H\x00i)\n\t\t>>\n\t>>\n>>"
    text_data = descriptor("TxLr", [
        item("Txt ", text("Hi")), item("textGridding", enum("textGridding", "None")),
        item("Ornt", enum("Ornt", "Hrzn")), item("AntA", enum("Annt", "antiAliasSharp")),
        item("EngineData", (b"tdta", u32(len(engine)) + engine)),
    ])
    warp = descriptor("warp", [item("warpStyle", enum("warpStyle", "warpNone")), item("warpValue", doub(0))])
    type_tool = u16(1) + f64(1) + f64(0) + f64(0) + f64(1) + f64(4) + f64(12) + u16(50) + u32(16) + text_data
    type_tool += u16(1) + u32(16) + warp + i32(0) + i32(0) + i32(0) + i32(0)
    placed = descriptor("null", [item("Idnt", text("5d1f0a2e")), item("placed", text("5d1f0a2e")),
                                 item("PgNm", long_(1)), item("totalPages", long_(1))])
    vmask = u32(3) + u32(0) + path_records([(0.25, 0.25), (0.25, 0.75), (0.75, 0.75), (0.75, 0.25)])

    records = [
        layer("Solid", (0, 0, HEIGHT, WIDTH), [
            ("SoCo", u32(16) + solid), ("luni", unicode("Sölid fïll")), ("iOpa", u8(128) + b"\0\0\0"),
            ("lyid", i32(7)), ("vmsk", vmask), ("vstk", u32(16) + stroke), ("vscg", b"SoCo" + u32(16) + solid),
            ("lfx2", u32(0) + u32(16) + effects),
        ], values=(255, 0, 127)),
        layer("Gradient", (2, 2, 10, 12), [("GdFl", u32(16) + gradient), ("lsct", u32(0))],
              blend=BlendMode.MULTIPLY, opacity=200),
        layer("Pattern", (0, 0, 8, 8), [("PtFl", u32(16) + pattern_fill), ("fxrp", f64(1.5) + f64(2.5))],
              clipping=Clipping.NON_BASE),
        layer("Text", (3, 4, 12, 20), [("TySh", type_tool)], compression=Compression.ZIP),
        layer("Placed", (1, 1, 9, 9), [("SoLd", b"soLD" + u32(4) + u32(16) + placed)], visible=False,
              compression=Compression.ZIP_WITH_PREDICTION),
        layer("Legacy effects", (4, 4, 8, 8), [("lrFX", legacy_effects())], compression=Compression.RAW),
        layer("Masked", (2, 3, 14, 21), [("lyid", i32(9))], mask=(4, 5, 10, 15), blend=BlendMode.SCREEN),
    ]
    return records, [(Tag.PATTERNS1, pattern("pattern-one", 6, 4))]


def engine_string(text):
    """A string of engine data: UTF-16 big-endian after a byte-order mark, with the bytes that
    would end or escape it escaped."""
    data = b"\xfe\xff" + text.encode("utf-16-be")
    return b"(" + data.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def engine_data(text, fonts, font, size, leading, justification, color, box=None):
    """Engine data as the format's text engine lays it out, with the keys in their usual order."""
    shape = b"/BoxBounds [ 0.0 0.0 %.1f %.1f ]" % box if box else b"/PointBase [ 0.0 0.0 ]"
    names = b" ".join(b"<< /Name %s /Script 0 /FontType 1 >>" % engine_string(f) for f in fonts)
    return (b"\n\n<<\n\t/EngineDict\n\t<<\n\t\t/Editor\n\t\t<<\n\t\t\t/Text " + engine_string(text + "\r") +
            b"\n\t\t>>\n\t\t/ParagraphRun\n\t\t<<\n\t\t\t/RunArray [ << /ParagraphSheet << /DefaultStyleSheet 0"
            b" /Properties << /Justification %d /FirstLineIndent 0.0 >> >> >> ]\n\t\t>>" % justification +
            b"\n\t\t/StyleRun\n\t\t<<\n\t\t\t/RunArray [ << /StyleSheet << /StyleSheetData << /Font %d"
            b" /FontSize %.1f /FauxBold false /AutoLeading false /Leading %.2f /FillColor << /Type 1"
            b" /Values [ 1.0 %.5f %.5f %.5f ] >> >> >> >> ]\n\t\t>>" % ((font, size, leading) + color) +
            b"\n\t\t/Rendered\n\t\t<<\n\t\t\t/Shapes << /Children [ << /ShapeType %d /Cookie << /Photoshop <<"
            b" /ShapeType %d %s >> >> >> ] >>\n\t\t>>" % (1 if box else 0, 1 if box else 0, shape) +
            b"\n\t>>\n\t/ResourceDict\n\t<<\n\t\t/FontSet [ " + names + b" ]\n\t>>\n>>")


def text_layer(name, origin, content, fonts, font, file, size, justification, color, box=None):
    """A text layer whose pixels Pillow draws: lines a leading apart from the first baseline at
    origin, aligned in the box (or at the origin); the layer's rectangle is their ink."""
    from PIL import Image, ImageDraw, ImageFont
    from fontTools.ttLib import TTFont
    face = ImageFont.truetype(file, size)
    # Lines a font's ascent and descent apart, as the text engine's automatic leading sets them.
    font_file = TTFont(file)
    leading = round(size * (font_file["hhea"].ascent - font_file["hhea"].descent) / font_file["head"].unitsPerEm, 2)
    lines = content.split("\r")
    canvas = Image.new("RGBA", (TEXT_WIDTH, TEXT_HEIGHT), (0, 0, 0, 0))
    draw = ImageDraw.Draw(canvas)
    fill = tuple(round(c * 255) for c in color) + (255,)
    x0, y0 = origin
    for index, line in enumerate(lines):
        width = draw.textlength(line, font=face)
        x = x0
        if box and justification == 2:
            x = x0 + (box[0] - width) / 2
        elif box and justification == 1:
            x = x0 + box[0] - width
        draw.text((x, y0 + index * leading), line, font=face, fill=fill, anchor="ls")
    left, top, right, bottom = canvas.getchannel("A").getbbox()
    pixels = canvas.crop((left, top, right, bottom))
    engine = engine_data(content, fonts, font, size, leading, justification, color, box)
    text_data = descriptor("TxLr", [
        item("Txt ", (b"TEXT", unicode(content.replace("\r", "\x03")))),
        item("textGridding", enum("textGridding", "None")), item("Ornt", enum("Ornt", "Hrzn")),
        item("AntA", enum("Annt", "antiAliasSharp")), item("EngineData", (b"tdta", u32(len(engine)) + engine)),
    ])
    warp = descriptor("warp", [item("warpStyle", enum("warpStyle", "warpNone")), item("warpValue", doub(0))])
    type_tool = u16(1) + f64(1) + f64(0) + f64(0) + f64(1) + f64(x0) + f64(y0) + u16(50) + u32(16) + text_data
    type_tool += u16(1) + u32(16) + warp + i32(left) + i32(top) + i32(right) + i32(bottom)
    record, _ = layer(name, (top, left, bottom, right), [("TySh", type_tool)])
    infos, datas = [], []
    for cid, band in ((ChannelID.TRANSPARENCY_MASK, "A"), (ChannelID.CHANNEL_0, "R"), (ChannelID.CHANNEL_1, "G"),
                      (ChannelID.CHANNEL_2, "B")):
        channel = ChannelData(compression=Compression.RLE)
        channel.set_data(pixels.getchannel(band).tobytes(), right - left, bottom - top, 8)
        infos.append(ChannelInfo(id=cid, length=channel._length))
        datas.append(channel)
    record.channel_info = infos
    return record, ChannelDataList(datas)


TEXT_WIDTH, TEXT_HEIGHT = 240, 120


def text_document():
    dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
    fonts = ["AdobeInvisFont", "DejaVuSans", "LiberationSans"]
    return [
        text_layer("Point text", (12, 34), "Quillmark", fonts, 1, dejavu, 24, 0, (0.2, 0.4, 0.6)),
        text_layer("Box text", (20, 62), "Hello\rwide world", fonts, 2, liberation, 18, 2, (0.8, 0.1, 0.1),
                   box=(200, 50)),
    ]


def write(path, records, document_blocks=(), size=(WIDTH, HEIGHT), compression=Compression.RAW):
    header = FileHeader(version=1, channels=3, height=size[1], width=size[0], depth=8, color_mode=ColorMode.RGB)
    layer_records = LayerRecords([r for r, _ in records])
    channel_data = ChannelImageData([d for _, d in records])
    layer_info = LayerInfo(layer_count=len(records), layer_records=layer_records, channel_image_data=channel_data)
    tagged = TaggedBlocks()
    for tag, content in document_blocks:
        tagged[tag] = TaggedBlock(key=tag, data=TYPES.get(tag).frombytes(content))
    info = LayerAndMaskInformation(layer_info=layer_info, global_layer_mask_info=GlobalLayerMaskInfo(),
                                   tagged_blocks=tagged)
    psd = PSD(header=header, color_mode_data=ColorModeData(), image_resources=ImageResources(),
              layer_and_mask_information=info, image_data=ImageData.new(header, compression=compression))
    with open(path, "wb") as f:
        psd.write(f)


def main(out):
    os.makedirs(out, exist_ok=True)
    records, blocks = effects_document()
    write(os.path.join(out, "psd-tools-effects.psd"), records, blocks, size=(128, 64), compression=Compression.RLE)
    records, blocks = blocks_document()
    write(os.path.join(out, "psd-tools-blocks.psd"), records, blocks)
    write(os.path.join(out, "psd-tools-text.psd"), text_document(), size=(TEXT_WIDTH, TEXT_HEIGHT),
          compression=Compression.RLE)


if __name__ == "__main__":
    main(sys.argv[1])
