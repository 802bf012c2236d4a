#!/usr/bin/env python3
"""Writes a document whose library holds a chain of variables: v0 = 1, v1 = v0 + 1, ...,
each expression naming the one before it, the worst case of opening a document with many
variables. The rest of the document comes from a template document (by default the fuzzer's
new, empty one).

    bench/variables-chain.py [--count 10000] [--template doc.qmvd] out.qmvd
"""

import argparse
import os
import plistlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def chain_document(template, count):
    """The bytes of the template document with its variables replaced by a chain of `count`."""
    with open(template, "rb") as source:
        archive = plistlib.load(source)
    objects = archive["$objects"]

    def add(value):
        objects.append(value)
        return plistlib.UID(len(objects) - 1)

    def class_of(name, *ancestors):
        return add({"$classes": [name, *ancestors, "NSObject"], "$classname": name})

    variable_class = class_of("QMVariable", "QMLibraryItem")
    constant_class = class_of("QMValueProviderConstant", "QMValueProvider")
    expression_class = class_of("QMValueProviderExpression", "QMValueProvider")
    array_class = class_of("NSArray")
    variables = []
    for i in range(count):
        name = add("v%d" % i)
        if i == 0:
            provider = add({"limit": plistlib.UID(0), "isBeingLimited": False, "type": 2, "value": add(1.0),
                            "$class": constant_class})
            kind = 0
        else:
            provider = add({"limit": plistlib.UID(0), "isBeingLimited": False, "expressionNode": plistlib.UID(0),
                            "expression": add("v%d + 1" % (i - 1)), "type": 0, "value": plistlib.UID(0),
                            "$class": expression_class})
            kind = 13
        variables.append(add({"name": name, "usage": 1, "kind": kind, "valueProvider": provider,
                              "$class": variable_class}))
    library = objects[archive["$top"]["library"].data]
    library["variables"] = add({"NS.objects": variables, "$class": array_class})
    return plistlib.dumps(archive, fmt=plistlib.FMT_BINARY, sort_keys=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--template", default=os.path.join(ROOT, "fuzz", "corpus", "document_file", "new.qmvd"))
    parser.add_argument("out")
    args = parser.parse_args()
    with open(args.out, "wb") as out:
        out.write(chain_document(args.template, args.count))


if __name__ == "__main__":
    main()
