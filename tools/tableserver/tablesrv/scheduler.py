"""One thread that runs callbacks after a delay (the table's timers)."""

import heapq
import itertools
import threading
import time


class Timer:
    __slots__ = ("when", "fn", "args", "cancelled")

    def __init__(self, when, fn, args):
        self.when, self.fn, self.args, self.cancelled = when, fn, args, False

    def cancel(self):
        self.cancelled = True


class Scheduler:
    def __init__(self, on_error=None):
        self._heap = []
        self._seq = itertools.count()
        self._cond = threading.Condition()
        self._stopping = False
        self._on_error = on_error
        self._thread = threading.Thread(target=self._loop, daemon=True)
        self._thread.start()

    @staticmethod
    def now():
        return time.monotonic()

    def call_later(self, delay_s, fn, *args):
        t = Timer(time.monotonic() + max(0.0, delay_s), fn, args)
        with self._cond:
            heapq.heappush(self._heap, (t.when, next(self._seq), t))
            self._cond.notify()
        return t

    def _loop(self):
        while True:
            with self._cond:
                while not self._stopping and (not self._heap or self._heap[0][0] > time.monotonic()):
                    wait = self._heap[0][0] - time.monotonic() if self._heap else None
                    self._cond.wait(wait)
                if self._stopping:
                    return
                _, _, t = heapq.heappop(self._heap)
            if t.cancelled:
                continue
            try:
                t.fn(*t.args)
            except Exception as e:          # keep the timers running; report
                if self._on_error:
                    self._on_error(e)

    def stop(self):
        with self._cond:
            self._stopping = True
            self._cond.notify()
        if self._thread is not threading.current_thread():
            self._thread.join(2.0)
