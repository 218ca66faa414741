#!/usr/bin/env python3
"""Whether the machine's CPUs ran through each long stall of the main thread.

    bench/cpu_gaps.py PERF_DATA STALLS [TID]

PERF_DATA is `perf record -a -k mono -e cpu-clock -F 500` over the span (every CPU sampled
every 2 ms, idle or not), STALLS the stall log of bench/main_thread_runs.py (STALL_LOG: start,
end on CLOCK_MONOTONIC, length in ms). For each stall, prints the longest time any CPU gave no
sample inside it and which CPU; with TID (the main thread's id as perf saw it), only the CPUs
that thread was sampled on around the stall count (a CPU idle in tickless sleep gives few
samples too). On a virtual machine whose host holds a virtual CPU back, that
CPU gives no sample at all, not even idle, for the time it is held: a gap about as long as the
stall says the thread sat on a CPU that did not run (steal time the guest may not report), not
that the application worked or waited that long.
"""
import subprocess
import sys


def main():
    data, stalls_file = sys.argv[1], sys.argv[2]
    tid = sys.argv[3] if len(sys.argv) > 3 else None
    stalls = []
    with open(stalls_file) as f:
        for line in f:
            start, end, length = line.split()
            stalls.append((float(start), float(end), float(length)))
    if not stalls:
        return 0
    out = subprocess.run(["perf", "script", "-i", data, "-F", "tid,cpu,time"], capture_output=True, text=True).stdout
    samples = {}  # cpu -> sorted sample times
    thread = []  # (time, cpu) of the thread's samples
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 3:
            continue
        cpu, t = fields[1].strip("[]"), float(fields[2].rstrip(":"))
        samples.setdefault(cpu, []).append(t)
        if fields[0] == tid:
            thread.append((t, cpu))
    for times in samples.values():
        times.sort()
    def longest_gap(cpus, start, end):
        worst, worst_cpu = 0.0, "?"
        for cpu in cpus:
            times = samples.get(cpu, [])
            # Counted from the samples just outside the stall, as a gap can straddle its edges.
            before = [t for t in times if t < start][-1:] or [start]
            after = [t for t in times if t > end][:1] or [end]
            points = before + [t for t in times if start <= t <= end] + after
            gap = min(max(b - a for a, b in zip(points, points[1:])), end - start + 0.004)
            if gap > worst:
                worst, worst_cpu = gap, cpu
        return worst, worst_cpu

    for start, end, length in stalls:
        worst, worst_cpu = longest_gap(samples.keys(), start, end)
        line = f"stall {length:.1f} ms at {start:.3f}: CPU {worst_cpu} gave no sample for {worst * 1e3:.1f} ms"
        if tid:
            own = {cpu for t, cpu in thread if start - 0.02 <= t <= end + 0.005}
            mine, mine_cpu = longest_gap(own, start, end)
            line += f"; of the thread's CPUs around it ({', '.join(sorted(own)) or 'none sampled'}): "
            line += f"{mine * 1e3:.1f} ms (CPU {mine_cpu})"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
