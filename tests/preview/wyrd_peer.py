"""A peer of the live-preview link on loopback, framing by hand with socket and struct.

Usage: wyrd_peer.py PLAN OUT. Listens on 127.0.0.1, prints its port, accepts one connection,
sends the plan's frames (each: payload hex, optional reserved hex and declared length), in
pieces of `chunk` bytes when given (`pieceDelay` seconds apart), `repeat` times over (printing
"sent N" after each time when `progress` is set), then reads what the link sends (slowly when `readDelay`
is given) until the link closes or `expect` bytes came, and writes them to OUT. With `expect`
it then holds the connection until the link closes it, unless `hold` is false. With
`resetWhenTold` it reads nothing and resets the connection once a line comes on its input.
"""
import json
import socket
import struct
import sys
import time

plan = json.load(open(sys.argv[1]))
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
if plan.get("receiveBuffer"):
    server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, plan["receiveBuffer"])
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(60)
print(server.getsockname()[1], flush=True)
conn, _ = server.accept()
conn.settimeout(60)
conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

stream = b""
for frame in plan.get("frames", []):
    payload = bytes.fromhex(frame["payload"])
    reserved = bytes.fromhex(frame.get("reserved", "00" * 8))
    length = int(frame.get("length", len(payload)))
    stream += struct.pack("<8sQ", reserved, length) + payload
chunk = plan.get("chunk") or max(len(stream), 1)
for sent in range(plan.get("repeat", 1)):
    for start in range(0, len(stream), chunk):
        conn.sendall(stream[start:start + chunk])
        if chunk < len(stream):
            time.sleep(plan.get("pieceDelay", 0.002))
    if plan.get("progress"):
        print("sent", sent + 1, flush=True)

if plan.get("resetWhenTold"):
    sys.stdin.readline()
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()
    open(sys.argv[2], "wb").close()
    print("reset", flush=True)
    sys.exit(0)

received = b""
expect = plan.get("expect", 0)
while not expect or len(received) < expect:
    try:
        data = conn.recv(plan.get("readSize", 65536))
    except (socket.timeout, ConnectionResetError):
        break
    if not data:
        print("closed", flush=True)
        break
    received += data
    if plan.get("readDelay"):
        time.sleep(plan["readDelay"])
open(sys.argv[2], "wb").write(received)
if expect and plan.get("hold", True):
    conn.recv(1)  # hold the connection until the link closes it
