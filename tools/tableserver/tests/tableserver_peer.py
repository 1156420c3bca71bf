"""A game-channel client for the server's tests: greeting, requests as
segment frames, replies and notifications joined and decoded."""

import os
import socket
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from tablesrv import codec, wire  # noqa: E402

IO_TIMEOUT_S = 5.0


def random_key():
    return os.urandom(128)


class Peer:
    def __init__(self, port, key):
        self.key = key
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=IO_TIMEOUT_S)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.msg_counter = 0
        self.seg_counter = 0
        self.cutter = wire.FrameCutter()
        self.assemblers = {wire.KIND_MESSAGE: wire.MessageAssembler(),
                           wire.KIND_REPLY: wire.MessageAssembler()}
        self.frames = []
        self.messages = []
        self.undecodable = []

    def close(self):
        self.sock.close()

    def write(self, data, piece=0):
        if piece:
            for i in range(0, len(data), piece):
                self.sock.sendall(data[i:i + piece])
        else:
            self.sock.sendall(data)

    def greet(self, piece=0):
        self.write(wire.greeting(), piece)

    def _serial(self):
        self.seg_counter += 1
        return self.seg_counter

    def request_frames(self, word, body=b"", reply_wanted=1, max_payload=wire.MAX_PAYLOAD):
        self.msg_counter += 1
        encoded = wire.encode_message(word, body, self.key)
        return self.msg_counter, wire.message_frames(
            wire.KIND_MESSAGE, self.msg_counter, encoded, self._serial, reply_wanted, max_payload)

    def send(self, word, body=b"", reply_wanted=1, piece=0, max_payload=wire.MAX_PAYLOAD):
        msg_id, frames = self.request_frames(word, body, reply_wanted, max_payload)
        self.write(b"".join(frames), piece)
        return msg_id

    def _pump(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("nothing from the server")
        self.sock.settimeout(left)
        data = self.sock.recv(65536)
        if not data:
            raise ConnectionError("closed by the server")
        for f in self.cutter.feed(data):
            self.frames.append(f)
            status, value = self.assemblers[f.kind].add(f)
            if status == "complete":
                msg_id, _, joined = value
                try:
                    word, body, _ = wire.decode_message(joined, self.key)
                except codec.CodecError:
                    self.undecodable.append(msg_id)    # dropped, as the client does
                    continue
                self.messages.append((f.kind, msg_id, word, body))

    def read_frames(self, count, timeout=IO_TIMEOUT_S):
        """The next count frames as they came, whole messages or not."""
        deadline = time.monotonic() + timeout
        start = len(self.frames)
        while len(self.frames) - start < count:
            self._pump(deadline)
        return self.frames[start:start + count]

    def read_message(self, timeout=IO_TIMEOUT_S):
        """(kind, message id, id word, body) of the next whole message."""
        deadline = time.monotonic() + timeout
        while not self.messages:
            self._pump(deadline)
        return self.messages.pop(0)

    def read_raw(self, count, timeout=IO_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        out = b""
        while len(out) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            self.sock.settimeout(left)
            data = self.sock.recv(count - len(out))
            if not data:
                break
            out += data
        return out

    def nothing_within(self, seconds):
        """True when no whole message arrives within seconds (the connection may stay open)."""
        try:
            self.read_message(seconds)
        except TimeoutError:
            return True
        except socket.timeout:
            return True
        return False

    def closed_by_server(self, timeout=IO_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        try:
            while True:
                self._pump(deadline)
        except ConnectionError:
            return True
        except (TimeoutError, socket.timeout):
            return False
