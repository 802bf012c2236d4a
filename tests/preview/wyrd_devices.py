"""Many companion devices of the live-preview link on loopback, in one process, for the tests.

Usage: wyrd_devices.py COUNT SILENT. Listens on COUNT ports of 127.0.0.1 and prints them as one
JSON list. Device i (its port's position) answers every "hello" frame with its device
information, named "Device i"; every SILENT-th device (from the
first, none when 0) reads and never answers. When its standard input ends it prints
{"connections": n}, how many connections all devices took, and ends.
"""
import json
import resource
import selectors
import socket
import struct
import sys

from wyrd_device import archive, decode

count = int(sys.argv[1])
silent_every = int(sys.argv[2])

# A listening socket per device, and its connections: more than the usual 1,024 descriptors.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
wanted = 2 * count + 64
if soft < wanted:
    resource.setrlimit(resource.RLIMIT_NOFILE, (wanted if hard == resource.RLIM_INFINITY else min(wanted, hard), hard))

selector = selectors.DefaultSelector()
ports = []
for index in range(count):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    server.setblocking(False)
    selector.register(server, selectors.EVENT_READ, ("listener", index))
    ports.append(server.getsockname()[1])
print(json.dumps(ports), flush=True)
selector.register(sys.stdin, selectors.EVENT_READ, ("input", None))


def info(index):
    return {"userAssignedDeviceName": "Device %d" % index, "modelCode": "iPhone7,2",
            "deviceColorCode": "#3b3b3c", "deviceEnclosureColorCode": "silver"}


buffers = {}
accepted = 0
while True:
    for key, _ in selector.select():
        role, index = key.data
        if role == "input":
            if not sys.stdin.readline():
                print(json.dumps({"connections": accepted}), flush=True)
                sys.exit(0)
        elif role == "listener":
            try:
                conn, _ = key.fileobj.accept()
            except BlockingIOError:
                continue
            conn.setblocking(True)
            accepted += 1
            buffers[conn] = b""
            selector.register(conn, selectors.EVENT_READ, ("connection", index))
        else:
            conn = key.fileobj
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                selector.unregister(conn)
                del buffers[conn]
                conn.close()
                continue
            buffers[conn] += data
            while len(buffers[conn]) >= 16:
                length = struct.unpack("<Q", buffers[conn][8:16])[0]
                if len(buffers[conn]) < 16 + length:
                    break
                payload, buffers[conn] = buffers[conn][16:16 + length], buffers[conn][16 + length:]
                message = decode(payload)
                if silent_every and index % silent_every == 0:
                    continue
                if isinstance(message, dict) and message.get("messageType") == "hello":
                    reply = archive(info(index))
                    conn.sendall(struct.pack("<8sQ", b"\0" * 8, len(reply)) + reply)
