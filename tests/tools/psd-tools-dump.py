#!/usr/bin/python3
"""Prints psd-tools' reading of a Photoshop file in the layer dump's format (qm-psd-dump):
the document size, each layer's record fields, channels with the MD5 of their decoded bytes,
and the keys of its additional information (their values are compared elsewhere).

Usage: psd-tools-dump.py file.psd
"""
import hashlib
import struct
import sys

from psd_tools.psd import PSD
from psd_tools.psd import descriptor as descriptor_module
from psd_tools.psd.descriptor import TYPES as descriptor_types
from psd_tools.constants import Compression, Tag

# Compressions the reader decodes: all of them.
DECODED = {Compression.RAW: 0, Compression.RLE: 1, Compression.ZIP: 2, Compression.ZIP_WITH_PREDICTION: 3}


def key_text(key):
    value = key.value if hasattr(key, "value") else key
    return value.decode("latin-1") if isinstance(value, bytes) else str(value)


def main(path):
    with open(path, "rb") as f:
        psd = PSD.read(f)
    out = ["size %d %d" % (psd.header.width, psd.header.height)]
    info = psd.layer_and_mask_information.layer_info
    records = info.layer_records if info and info.layer_records else []
    channels = info.channel_image_data if info and info.channel_image_data else []
    for index, record in enumerate(records):
        out.append("layer %d" % index)
        name = record.name or "Unnamed layer"
        unicode_name = record.tagged_blocks.get_data(Tag.UNICODE_LAYER_NAME)
        if unicode_name:
            name = unicode_name.rstrip("\0")
        out.append("  name '%s'" % name)
        out.append("  rect %d %d %d %d" % (record.top, record.left, record.bottom, record.right))
        out.append("  blend '%s'" % record.blend_mode.value.decode("latin-1"))
        out.append("  opacity %d" % record.opacity)
        out.append("  clipping %d" % int(record.clipping.value))
        out.append("  flags %d" % record.flags._flags if hasattr(record.flags, "_flags") else
                   "  flags %d" % flags_byte(record.flags))
        width, height = record.right - record.left, record.bottom - record.top
        mask = record.mask_data
        for channel_info, data in zip(record.channel_info, channels[index]):
            cid = int(channel_info.id.value if hasattr(channel_info.id, "value") else channel_info.id)
            compression = int(data.compression.value)
            if channel_info.length <= 2:
                digest = "none"
            elif data.compression in DECODED:
                if cid == -2 and mask:
                    w, h = mask.right - mask.left, mask.bottom - mask.top
                elif cid == -3 and mask and mask.real_flags is not None:
                    w, h = mask.real_right - mask.real_left, mask.real_bottom - mask.real_top
                else:
                    w, h = width, height
                decoded = data.get_data(w, h, psd.header.depth, psd.header.version)
                if data.compression == Compression.RAW:
                    decoded = data.data
                digest = hashlib.md5(decoded).hexdigest()
            else:
                digest = "none"
            out.append("  channel %d %d %s" % (cid, compression, digest))
        seen = []
        for key in record.tagged_blocks.keys():
            text = key_text(key)
            if text == "vsms":
                text = "vmsk"
            if text in KNOWN and text not in seen:
                seen.append(text)
        blocks = {key_text(k): b for k, b in record.tagged_blocks.items()}
        blocks.setdefault("vmsk", blocks.get("vsms"))
        for text in seen:
            out.append("  info '%s'" % text)
            out.append("    " + info_value(text, blocks[text].data, 4, record, psd.header).rstrip("\n"))
    blocks = psd.layer_and_mask_information.tagged_blocks
    patterns = blocks.get_data(Tag.PATTERNS1) if blocks else None
    for pattern in patterns or []:
        planes = [c.get_data() for c in pattern.data.channels if c.is_written and c.depth == 8]
        top, left, bottom, right = pattern.data.rectangle
        width, height = right - left, bottom - top
        if len(planes) in (3, 4) and width and height:
            pixels = bytes(b for i in range(width * height) for b in (p[i] for p in planes))
            out.append("pattern '%s' %d %d %s" % (pattern.pattern_id, width, height, hashlib.md5(pixels).hexdigest()))
    print("\n".join(out))


def number(value):
    return "%.6g" % value


def string(value):
    return "'%s'" % value.rstrip("\0")


def ident(value):
    value = getattr(value, "value", value)
    return value.decode("latin-1") if isinstance(value, bytes) else str(value)


# Type codes by psd-tools' descriptor classes.
CODES = {}
for code, kls in descriptor_types.items():
    CODES.setdefault(kls, code.value.decode("latin-1"))


def spaces(count):
    return " " * count


def descriptor_text(d, indent):
    text = "Descriptor '%s' '%s'\n" % (ident(d.classID), d.name.rstrip("\0"))
    for key in d:
        text += spaces(indent + 2) + "'%s': " % ident(key) + item_text(d[key], indent + 2)
    return text


def fields(code, entries, indent):
    """An item of several content values, one line each."""
    text = code + "\n"
    for key, value in entries:
        text += spaces(indent + 2) + key + ": " + value + "\n"
    return text


def item_text(v, indent):
    code = CODES.get(type(v), "????")
    if isinstance(v, descriptor_module.Descriptor):
        return code + " " + descriptor_text(v, indent)
    if isinstance(v, descriptor_module.UnitFloat):
        return fields(code, [("unitFloatType", "'%s'" % ident(v.unit)), ("unitFloatValue", number(v.value))], indent)
    if isinstance(v, descriptor_module.Double):
        return code + " " + number(v.value) + "\n"
    if isinstance(v, descriptor_module.String):
        return code + " " + string(v.value) + "\n"
    if isinstance(v, descriptor_module.Enumerated):
        return fields(code, [("enumType", "'%s'" % ident(v.typeID)), ("enumValue", "'%s'" % ident(v.enum))], indent)
    if isinstance(v, descriptor_module.Bool):
        return code + " " + ("true" if v.value else "false") + "\n"
    if isinstance(v, descriptor_module.Integer):
        return code + " " + str(v.value) + "\n"
    if isinstance(v, descriptor_module.Reference):
        return code + " reference\n"
    if isinstance(v, descriptor_module.List):
        text = code + " list %d\n" % len(v)
        for entry in v:
            text += spaces(indent + 2) + item_text(entry, indent + 2)
        return text
    if isinstance(v, descriptor_module.Alias):
        return code + "\n"
    if isinstance(v, descriptor_module.RawData):
        value = v.value if isinstance(v.value, bytes) else v.value.tobytes()
        return code + " bytes %d\n" % len(value)
    if isinstance(v, descriptor_module.Class):
        return fields(code, [("className", string(v.name)), ("classID", "'%s'" % ident(v.classID))], indent)
    return code + "\n"


def color_text(c):
    if int(getattr(c.id, "value", c.id)) != 0:
        return "color 0 0 0"
    return "color " + " ".join("%.4g" % (v / 65535) for v in c.values[:3])


def dictionary(entries, indent):
    text = "dictionary\n"
    for key, value in entries:
        text += spaces(indent + 2) + "'%s': " % key + value
    return text


def path_elements(path):
    count = 0
    for subpath in path:
        if not hasattr(subpath, "operation"):
            continue
        knots = len(subpath)
        if not knots:
            continue
        closed = type(subpath).__name__ == "ClosedPath"
        count += 1 + (knots - 1) + (2 if closed else 0)
    return count


def effect_entries(key, e):
    b = lambda v: "true\n" if v else "false\n"
    n = lambda v: "%d\n" % v
    blend = lambda m: "'%s'\n" % ident(m)
    col = lambda c: color_text(c) + "\n"
    if key in ("dsdw", "isdw"):
        out = [("size", n(51 if e.version == 2 else 41)), ("version", n(e.version)), ("blurValue", n(e.blur)),
               ("intensity", n(e.intensity)), ("angle", n(e.angle)), ("distance", n(e.distance)),
               ("color", col(e.color)), ("blendModeKey", blend(e.blend_mode)), ("isEnabled", b(e.enabled)),
               ("isAngleInAllEffects", b(e.use_global_angle)), ("isOpacityAsAPercent", b(e.opacity))]
        if e.version == 2:
            out.append(("nativeColor", col(e.native_color)))
        return out
    if key in ("oglw", "iglw"):
        inner = key == "iglw"
        out = [("size", n((43 if inner else 42) if e.version == 2 else 32)), ("version", n(e.version)),
               ("blurValue", n(e.blur)), ("intensity", n(e.intensity)), ("color", col(e.color)),
               ("blendModeKey", blend(e.blend_mode)), ("isEnabled", b(e.enabled)),
               ("isOpacityAsAPercent", b(e.opacity))]
        if e.version == 2:
            if inner:
                out.append(("isInverted", b(e.invert)))
            out.append(("nativeColor", col(e.native_color)))
        return out
    if key == "bevl":
        out = [("size", n(78 if e.version == 2 else 58)), ("version", n(e.version)), ("angle", n(e.angle)),
               ("strength", n(e.depth)), ("blurValue", n(e.blur)),
               ("highlighBlendModeKey", blend(e.highlight_blend_mode)),
               ("shadowBlendModeKey", blend(e.shadow_blend_mode)), ("highlightColor", col(e.highlight_color)),
               ("shadowColor", col(e.shadow_color)), ("bevelStyle", n(e.bevel_style)),
               ("isHighlightOpacityAsAPercent", b(e.highlight_opacity)),
               ("isShadowOpacityAsAPercent", b(e.shadow_opacity)), ("isEnabled", b(e.enabled)),
               ("isAngleInAllEffects", b(e.use_global_angle)), ("upOrDown", b(e.direction))]
        if e.version == 2:
            out += [("realHighlightColor", col(e.real_highlight_color)), ("realShadowColor", col(e.real_shadow_color))]
        return out
    return [("size", n(34)), ("version", n(e.version)), ("blendModeKey", blend(e.blend_mode)),
            ("colorSpace", col(e.color)), ("opacity", n(e.opacity)), ("isEnabled", b(e.enabled)),
            ("nativeColorSpace", col(e.native_color))]


def info_value(key, data, indent, record, header):
    """The value the reader stores under the key, in the dump's words."""
    if key in ("SoCo", "GdFl", "PtFl", "vstk", "lfx2", "vscg"):
        return descriptor_text(data, indent)
    if key == "luni":
        return string(getattr(data, "value", data)) + "\n"
    if key == "iOpa":
        return number(struct.unpack("f", struct.pack("f", data.value / 255))[0]) + "\n"
    if key in ("lyid", "lspf", "lclr", "lyvr"):
        return "%d\n" % getattr(data, "value", data)
    if key == "fxrp":
        return "list 2\n" + "".join(spaces(indent + 2) + number(v) + "\n" for v in data)
    if key in ("lsct", "lsdk"):
        entries = [("type", "%d\n" % int(data.kind.value))]
        if data.blend_mode is not None and data.sub_type is None:
            entries.append(("blendModeKey", "'%s'\n" % ident(data.blend_mode)))
        return dictionary(entries, indent)
    if key == "vmsk":
        return dictionary([("version", "%d\n" % data.version), ("flags", "%d\n" % data.flags),
                           ("path", "path of %d elements\n" % path_elements(data.path))], indent)
    if key == "TySh":
        t = data.transform
        entries = [("version", "%d\n" % data.version)]
        entries += [(k, number(v) + "\n") for k, v in zip(("xx", "xy", "yx", "yy", "tx", "ty"), t)]
        entries += [("textVersion", "%d\n" % data.text_version), ("textData", descriptor_text(data.text_data, indent + 2)),
                    ("warpVersion", "%d\n" % data.warp_version), ("warpData", descriptor_text(data.warp, indent + 2))]
        entries += [(k, "%d\n" % getattr(data, k)) for k in ("left", "top", "right", "bottom")]
        return dictionary(entries, indent)
    if key == "SoLd":
        return descriptor_text(data.data, indent)
    if key == "lrFX":
        entries = []
        for effect_key, effect in data.items():
            name = ident(effect_key)
            name = name[4:] if name.startswith("8BIM") else name
            if name == "cmnS":
                continue
            entries.append((name, dictionary(effect_entries(name, effect), indent + 2)))
        return dictionary(entries, indent)
    return "?\n"


def flags_byte(flags):
    return (flags.transparency_protected * 1 | (not flags.visible) * 2 | flags.obsolete * 4 |
            flags.photoshop_v5_later * 8 | flags.pixel_data_irrelevant * 16 | getattr(flags, "undocumented_1", 0) * 32)


# The keys the reader understands, in the order it stores them (file order).
KNOWN = {"SoCo", "PtFl", "GdFl", "luni", "iOpa", "lnsr", "lyid", "clbl", "infx", "knko", "lspf", "lclr", "shmd",
         "fxrp", "vmsk", "TySh", "lfx2", "lyvr", "lsct", "lsdk", "lrFX", "SoLd", "vscg", "vstk"}

if __name__ == "__main__":
    main(sys.argv[1])
