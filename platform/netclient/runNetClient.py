#!/usr/bin/env python3
# Local network client stand-in: connects to the monitor's reporting service
# on the loopback interface, acknowledges every frame, beats every 20 s,
# answers the product and reminder requests, reads the shared live frames and
# logs what it sees to ./cnt_net/netclient.log. Python 3.4, standard library.
import ctypes
import ctypes.util
import json
import os
import socket
import sqlite3
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
LOG = os.path.join(HERE, "netclient.log")
PARENT = os.getppid()
PORT = 8890
try:
    PORT = int(os.environ.get("MOULD_NET_PORT", "8890"))
except ValueError:
    PORT = 8890

ACK = b"GET /back/ HTTP/1.1\r\n\r\n"
HEART = b"GET /heart/ HTTP/1.1\r\n\r\n"


def log(text):
    with open(LOG, "a") as f:
        f.write("%s %s\n" % (time.strftime("%Y-%m-%d %H:%M:%S"), text))


def parent_gone():
    return os.getppid() != PARENT


def make_sysconf():
    path = os.path.join(HERE, "sysconf.db")
    if os.path.exists(path):
        return
    db = sqlite3.connect(path)
    db.execute(u"create table info_sysconf (\u4fe1\u606f\u540d\u79f0 text, \u503c text)")
    rows = [(u"serverip_info", u"192.168.0.100"), (u"serverip_file", u"192.168.0.100"),
            (u"serverport_info", u"8080"), (u"serverport_file", u"8081")]
    db.executemany(u"insert into info_sysconf values (?, ?)", rows)
    db.commit()
    db.close()


class SemBuf(ctypes.Structure):
    _fields_ = [("sem_num", ctypes.c_ushort), ("sem_op", ctypes.c_short), ("sem_flg", ctypes.c_short)]


class TimeSpec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


SEM_UNDO = 0x1000
libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
libc.shmdt.argtypes = [ctypes.c_void_p]
libc.semtimedop.argtypes = [ctypes.c_int, ctypes.POINTER(SemBuf), ctypes.c_size_t, ctypes.POINTER(TimeSpec)]
libc.semop.argtypes = [ctypes.c_int, ctypes.POINTER(SemBuf), ctypes.c_size_t]


class Share(object):
    def __init__(self, info):
        self.info = info
        self.addr = None
        self.frames = 0
        self.ymean = 0.0
        self.next = 0.0
        addr = libc.shmat(int(info["shmid"]), None, 0o10000)  # SHM_RDONLY
        if addr not in (None, ctypes.c_void_p(-1).value):
            self.addr = addr

    def read(self):
        if self.addr is None or int(self.info["semid"]) < 0:
            return
        op = SemBuf(0, -1, SEM_UNDO)
        ts = TimeSpec(0, 20 * 1000000)
        if libc.semtimedop(int(self.info["semid"]), ctypes.byref(op), 1, ctypes.byref(ts)) != 0:
            return
        try:
            w = int(self.info["width"])
            h = int(self.info["height"])
            y = ctypes.string_at(self.addr, w * h)
        finally:
            op = SemBuf(0, 1, SEM_UNDO)
            libc.semop(int(self.info["semid"]), ctypes.byref(op), 1)
        step = max(1, len(y) // 4096)
        sample = y[::step]
        self.ymean = float(sum(bytearray(sample))) / max(1, len(sample))
        self.frames += 1

    def close(self):
        if self.addr is not None:
            libc.shmdt(self.addr)
            self.addr = None


def cut_frames(buf):
    """Returns (frames, rest); a frame is (type, body bytes)."""
    frames = []
    while True:
        end = buf.find(b":..!")
        if end < 0:
            break
        head = buf[:end].split(b":")
        if len(head) != 2:
            buf = buf[end + 4:]
            continue
        try:
            kind = int(head[0])
            length = int(head[1])
        except ValueError:
            buf = buf[end + 4:]
            continue
        if len(buf) < end + 4 + length:
            break
        frames.append((kind, buf[end + 4:end + 4 + length]))
        buf = buf[end + 4 + length:]
    return frames, buf


def answer(kind):
    name = "products.json" if kind == 14 else "reminders.json"
    try:
        with open(os.path.join(HERE, "netclient", name), "rb") as f:
            body = f.read()
    except IOError:
        body = b'{"result": []}'
    return b"HTTP/1.1 200 OK\r\nSessionId: " + str(kind).encode() + b"\r\n\r\n" + body


def serve(sock):
    buf = b""
    shares = []
    last_heart = time.time()
    last_count = time.time()
    sock.settimeout(0.01)
    while not parent_gone():
        now = time.time()
        try:
            data = sock.recv(65536)
            if not data:
                log("connection closed by the service")
                break
            buf += data
        except socket.timeout:
            pass
        frames, buf = cut_frames(buf)
        for kind, body in frames:
            log("frame %d %d bytes" % (kind, len(body)))
            sock.sendall(ACK)
            if kind in (14, 17):
                sock.sendall(answer(kind))
                log("reply SessionId %d" % kind)
            if kind == 9:
                for s in shares:
                    s.close()
                shares = []
                try:
                    for info in json.loads(body.decode("utf-8"))["memoryinfo"]:
                        shares.append(Share(info))
                        log("share %d: %dx%d %d fps" % (info["cameraid"], info["width"], info["height"], info["fps"]))
                except (ValueError, KeyError, TypeError):
                    log("bad share announcement")
        if now - last_heart >= 20:
            sock.sendall(HEART)
            log("heart")
            last_heart = now
        for s in shares:
            fps = max(1, int(s.info.get("fps", 5)))
            if now >= s.next:
                s.read()
                s.next = now + 1.0 / fps
        if now - last_count >= 1:
            for s in shares:
                log("share %d: %d frames, Y mean %.1f" % (s.info["cameraid"], s.frames, s.ymean))
                s.frames = 0
            last_count = now
    for s in shares:
        s.close()


def main():
    make_sysconf()
    log("started, port %d" % PORT)
    while not parent_gone():
        try:
            sock = socket.create_connection(("127.0.0.1", PORT), 2)
        except (OSError, socket.error):
            time.sleep(1)
            continue
        log("connected")
        try:
            serve(sock)
        except (OSError, socket.error) as e:
            log("connection lost: %s" % e)
        sock.close()
        time.sleep(1)
    log("parent gone, ending")
    return 0


if __name__ == "__main__":
    sys.exit(main())
