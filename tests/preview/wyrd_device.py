"""A companion device of the live-preview link on loopback, for the tests.

Usage: wyrd_device.py. Listens on 127.0.0.1 and prints its port, then takes any number of
connections. Every frame it receives (16-byte header: eight reserved bytes, then the payload
length as unsigned 64-bit little-endian) is read as a keyed archive with plistlib, resolved to
plain values and printed as one JSON line {"conn": n, "message": value}; connections print
{"conn": n, "event": "open"} and {"conn": n, "event": "closed"}. Commands come as JSON lines on
standard input: {"conn": n, "send": value} frames and sends the value as a keyed archive
({"raw": hex} sends those payload bytes as they are), {"conn": n, "close": true} closes that
connection, {"quit": true} ends the program. Bytecode prints as {"$class": "INKBytecode",
"data": hex}, a size value as {"$size": "{w, h}"}, the null object as null.
"""
import json
import plistlib
import socket
import struct
import sys
import threading

lock = threading.Lock()
connections = {}


def emit(record):
    with lock:
        print(json.dumps(record), flush=True)


def resolve(objects, ref, depth=0):
    if depth > 100:
        raise ValueError("too deep")
    obj = objects[ref.data] if isinstance(ref, plistlib.UID) else ref
    if isinstance(obj, plistlib.UID):
        return resolve(objects, obj, depth + 1)
    if obj == "$null":
        return None
    if not isinstance(obj, dict):
        return obj
    cls = objects[obj["$class"].data]["$classname"]
    if cls in ("NSDictionary", "NSMutableDictionary"):
        keys = [resolve(objects, k, depth + 1) for k in obj["NS.keys"]]
        values = [resolve(objects, v, depth + 1) for v in obj["NS.objects"]]
        return dict(zip(keys, values))
    if cls in ("NSArray", "NSMutableArray"):
        return [resolve(objects, v, depth + 1) for v in obj["NS.objects"]]
    if cls in ("NSString", "NSMutableString"):
        return obj["NS.string"]
    if cls == "NSNull":
        return None
    if cls == "NSValue":
        return {"$size": resolve(objects, obj["NS.sizeval"], depth + 1)}
    if cls == "INKBytecode":
        return {"$class": "INKBytecode", "data": resolve(objects, obj["data"], depth + 1).hex()}
    return {"$class": cls}


def decode(payload):
    archive = plistlib.loads(payload)
    return resolve(archive["$objects"], archive["$top"]["root"])


def archive(value):
    """A keyed archive of plain values: strings, numbers, booleans, lists and dictionaries."""
    objects = ["$null"]
    classes = {}

    def class_uid(name, supers):
        if name not in classes:
            objects.append({"$classname": name, "$classes": [name] + supers})
            classes[name] = plistlib.UID(len(objects) - 1)
        return classes[name]

    def add(v):
        if isinstance(v, (bool, int, float)):
            return v
        index = len(objects)
        objects.append(None)
        if isinstance(v, str):
            objects[index] = v
        elif isinstance(v, list):
            objects[index] = {"NS.objects": [ref(x) for x in v], "$class": class_uid("NSArray", ["NSObject"])}
        elif isinstance(v, dict):
            objects[index] = {"NS.keys": [ref(k) for k in v], "NS.objects": [ref(x) for x in v.values()],
                              "$class": class_uid("NSDictionary", ["NSObject"])}
        else:
            raise TypeError(type(v))
        return plistlib.UID(index)

    def ref(v):
        r = add(v)
        if isinstance(r, plistlib.UID):
            return r
        objects.append(r)   # numbers as objects of their own, as the platform writes them
        return plistlib.UID(len(objects) - 1)

    root = ref(value)
    return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": root},
                           "$objects": objects}, fmt=plistlib.FMT_BINARY)


def read_frames(number, conn):
    buffer = b""
    while True:
        try:
            data = conn.recv(65536)
        except OSError:
            data = b""
        if not data:
            break
        buffer += data
        while len(buffer) >= 16:
            length = struct.unpack("<Q", buffer[8:16])[0]
            if len(buffer) < 16 + length:
                break
            payload, buffer = buffer[16:16 + length], buffer[16 + length:]
            try:
                emit({"conn": number, "message": decode(payload)})
            except Exception as error:   # a frame this reader cannot follow
                emit({"conn": number, "undecodable": str(error)})
    emit({"conn": number, "event": "closed"})


def accept(server):
    number = 0
    while True:
        try:
            conn, _ = server.accept()
        except OSError:
            return
        number += 1
        with lock:
            connections[number] = conn
        emit({"conn": number, "event": "open"})
        threading.Thread(target=read_frames, args=(number, conn), daemon=True).start()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    threading.Thread(target=accept, args=(server,), daemon=True).start()

    for line in sys.stdin:
        if not line.strip():
            continue
        command = json.loads(line)
        if command.get("quit"):
            break
        with lock:
            conn = connections.get(command.get("conn"))
        if conn is None:
            continue
        if "send" in command:
            value = command["send"]
            payload = bytes.fromhex(value["raw"]) if isinstance(value, dict) and "raw" in value else archive(value)
            conn.sendall(struct.pack("<8sQ", b"\0" * 8, len(payload)) + payload)
        if command.get("close"):
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
    server.close()


if __name__ == "__main__":
    main()
