#!/usr/bin/env python3
"""Runs a C64 program in VICE (x64sc) and prints bytes of its memory afterwards.

Used by the emulation tests that check our cycle counts against VICE's (they skip without
PW_X64SC). VICE boots to READY, the program's bytes and parameters are written into RAM
through the monitor, the CPU is sent to the start address, and once the byte at --until is
no longer 0 the bytes asked for are printed as hex, one line per --dump. With --case the
program runs once per case, the case's bytes written first (ADDR:HEXBYTES), the --until byte
set to 0 before each run (VICE's RAM does not start as zeros); the dumps of a case are printed
on one line, separated by spaces.

    vice_run.py --x64sc PATH --bin 1000:probe.bin --go 1000 --until 1f12 --dump 1f10:2 \\
                --case 1f00:ff00800b0d00 --case 1f00:0000800b0d00
"""
import argparse
import os
import sys


def hexaddr(text):
    return int(text, 16)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--x64sc", default=os.environ.get("PW_X64SC"))
    ap.add_argument("--bin", action="append", default=[], help="ADDR:FILE, raw bytes to load at ADDR")
    ap.add_argument("--poke", action="append", default=[], help="ADDR:HEXBYTES")
    ap.add_argument("--go", type=hexaddr, required=True)
    ap.add_argument("--until", type=hexaddr, required=True)
    ap.add_argument("--dump", action="append", default=[], help="ADDR:LEN")
    ap.add_argument("--case", action="append", default=[], help="ADDR:HEXBYTES written before a run")
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    if not args.x64sc:
        sys.exit("no x64sc: give --x64sc or set PW_X64SC")
    vice_dir = os.path.dirname(os.path.abspath(args.x64sc))
    os.environ["X64SC"] = os.path.abspath(args.x64sc)
    sys.path.insert(0, vice_dir)
    import vicemon  # noqa: E402 (the module lives beside x64sc)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from vice_steady import steady  # noqa: E402
    steady(vicemon)
    Vice, go_wait, run_cycles = vicemon.Vice, vicemon.go_wait, vicemon.run_cycles

    v = Vice().start()
    try:
        run_cycles(v, 2_500_000)  # the KERNAL's start-up, to READY
        for arg in args.bin:
            addr, path = arg.split(":", 1)
            v.cmd(f'bload "{os.path.abspath(path)}" 0 {addr}')
        def poke(arg):
            # The monitor takes short lines only: 16 bytes per command.
            addr, data = arg.split(":", 1)
            start = int(addr, 16)
            values = [data[i:i + 2] for i in range(0, len(data), 2)]
            for at in range(0, len(values), 16):
                v.cmd(f"> {start + at:04x} " + " ".join(values[at:at + 16]))

        for arg in args.poke:
            poke(arg)
        # The program stops itself in the monitor when it writes the --until byte: a stop
        # polled by wall-clock time could fall inside a measurement, and a monitor entry
        # there changes what VICE counts.
        v.cmd(f"watch store ${args.until:04x}")
        for case in args.case or [None]:
            if case:
                poke(case)
            poke(f"{args.until:04x}:00")
            v.cmd(f"r pc = {args.go:04x}")
            go_wait(v, args.timeout)
            if v.mem(args.until, 1)[0] == 0 and not v.run_until(
                    lambda: v.mem(args.until, 1)[0] != 0, args.timeout, 0.25):
                sys.exit("the program did not finish")
            out = []
            for arg in args.dump:
                addr, length = arg.split(":", 1)
                out.append(v.mem(int(addr, 16), int(length)).hex())
            print(" ".join(out), flush=True)
    finally:
        v.quit()


if __name__ == "__main__":
    main()
