#!/usr/bin/env python3
"""How long the main thread of a running process keeps its event loop waiting.

    bench/main_thread_runs.py PID SECONDS [THRESHOLD_MS]

Watches the process's main thread for SECONDS and prints one line: its CPU time, the longest
stall and run, and how many of each were longer than THRESHOLD_MS (16: one frame).

A stall is the time from the thread's leaving its event loop's wait to its coming back to it:
an event handled, however long it runs or waits for the X server, a lock or the disk inside. The
thread is in its event loop's wait when it sleeps in poll() on more than one descriptor or with
a timeout (libxcb waits for a reply in poll() on the X connection alone, with none). A run is the
CPU time the thread gathers while its count of voluntary context switches stays the same: the
work between two waits of any kind. Being preempted by another process ends neither and adds to
neither: the time the thread waits for a CPU (schedstat's second field) is left out of a stall. The thread is sampled about every half millisecond, so
both are known to about a millisecond, and two events handled back to back with less than that
between them count as one stall.

With STALL_LOG=FILE in the environment, appends to FILE each stall over THRESHOLD_MS as its
start and end (CLOCK_MONOTONIC seconds, the clock of `perf record -k mono`) and its length.

bench/tab-switch imports Watcher to measure each click.
"""
import os
import sys
import time

POLL, PPOLL = 7, 271  # x86-64 system call numbers


class Watcher:
    def __init__(self, pid):
        self.task = f"/proc/{pid}/task/{pid}"

    def sched(self):
        """Nanoseconds on a CPU, and waiting for one (runnable, preempted)."""
        with open(f"{self.task}/schedstat") as f:
            fields = f.read().split()
        return int(fields[0]), int(fields[1])

    def run_time(self):
        return self.sched()[0]

    def waits(self):
        with open(f"{self.task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches"):
                    return int(line.split()[1])
        return 0

    def in_event_loop(self):
        with open(f"{self.task}/syscall") as f:
            fields = f.read().split()
        if len(fields) < 4 or not fields[0].isdigit() or int(fields[0]) not in (POLL, PPOLL):
            return False
        descriptors, timeout = int(fields[2], 16), int(fields[3], 16)
        # poll() takes an int timeout (-1: none), ppoll() a pointer to one (null: none).
        none = timeout == 0 if int(fields[0]) == PPOLL else timeout in (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF)
        return not (descriptors == 1 and none)

    def watch(self, seconds, action=None):
        """Samples from just before `action` (when given) is called until `seconds` after it;
        returns the CPU time, the stalls and the runs, in milliseconds."""
        start, queued = self.sched()
        run_start, last_waits, run = start, self.waits(), 0
        # A stall's length leaves out the time the thread waited for a CPU (other processes').
        stall_start = None if self.in_event_loop() else (time.monotonic(), queued)
        # The action must not wait for what it starts: the thread is watched meanwhile.
        if action:
            action()
        end = time.monotonic() + seconds
        runs, stalls = [], []
        self.intervals = []  # (start, end) of each stall, CLOCK_MONOTONIC seconds
        while time.monotonic() < end:
            (now, queued), w, idle, t = self.sched(), self.waits(), self.in_event_loop(), time.monotonic()
            if w != last_waits:
                if run:
                    runs.append(run)
                run_start, last_waits, run = now, w, 0
            else:
                run = now - run_start
            if idle and stall_start is not None:
                stalls.append((t - stall_start[0]) * 1e9 - (queued - stall_start[1]))
                self.intervals.append((stall_start[0], t, stalls[-1]))
                stall_start = None
            elif not idle and stall_start is None:
                stall_start = (t, queued)
            time.sleep(0.0005)
        if run:
            runs.append(run)
        if stall_start is not None:
            t, (_, queued) = time.monotonic(), self.sched()
            stalls.append((t - stall_start[0]) * 1e9 - (queued - stall_start[1]))
            self.intervals.append((stall_start[0], t, stalls[-1]))
        ms = lambda values: sorted((v / 1e6 for v in values), reverse=True)
        return (self.run_time() - start) / 1e6, ms(stalls), ms(runs)


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    threshold = float(sys.argv[3]) if len(sys.argv) > 3 else 16.0
    watcher = Watcher(pid)
    try:
        cpu, stalls, runs = watcher.watch(seconds)
    except FileNotFoundError:
        print("main thread: the process ended")
        return 1
    if os.environ.get("STALL_LOG"):
        # The stalls over the threshold, in CLOCK_MONOTONIC seconds (perf script -k mono's clock).
        with open(os.environ["STALL_LOG"], "a") as f:
            for start, end, length in watcher.intervals:
                if length / 1e6 > threshold:
                    f.write(f"{start:.6f} {end:.6f} {length / 1e6:.1f}\n")
    top = lambda values: ", ".join(f"{v:.1f}" for v in values[:5]) or "none"
    over = lambda values: len([v for v in values if v > threshold])
    print(f"main thread: {cpu:.0f} ms of CPU in {seconds:g} s; "
          f"longest stall {stalls[0] if stalls else 0:.1f} ms, {over(stalls)} over {threshold:g} ms (longest five: {top(stalls)}); "
          f"longest run {runs[0] if runs else 0:.1f} ms, {over(runs)} over {threshold:g} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
