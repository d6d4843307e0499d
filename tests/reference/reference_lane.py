#!/usr/bin/env python3
"""The reference lane: our disks and loaders on VICE's x64sc (real KERNAL and
DOS ROMs, true drive emulation), every load checked byte for byte through
its monitor; for the example disk also its screen (the colour bars in the
right border and the sprites, inside a load and in the finale).

    reference_lane.py loader timed|paced [1541|1571]
    reference_lane.py example -L1|-L2
    reference_lane.py bootpart 64tass|acme

PW_X64SC names the x64sc binary; its folder holds vicemon.py, which starts it
with the remote monitor. Without PW_X64SC (or without the binary) the lane
exits 77: skipped. The paths of our own programs come from the environment
the build's test registration sets: PW_PLATTERWRIGHT, PW_DRIVER_TIMED,
PW_DRIVER_PACED (the C64 driver of the loader test, loader_driver.asm),
PW_EXAMPLE_PROJECT, PW_EXAMPLE_PARTS, PW_EXAMPLE_BOOT_LABELS, and for the
loader reference's boot parts PW_LOADER_REFERENCE (docs/loader.md), PW_64TASS
and PW_ACME.
"""
import os
import subprocess
import sys
import tempfile

SKIP = 77
PAL = 985_248


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def vice_module():
    x64sc = os.environ.get("PW_X64SC", "")
    if not x64sc or not os.access(x64sc, os.X_OK):
        print("PW_X64SC names no x64sc: the reference lane is skipped")
        sys.exit(SKIP)
    here = os.path.dirname(os.path.abspath(x64sc))
    if not os.path.exists(os.path.join(here, "vicemon.py")):
        print("no vicemon.py beside " + x64sc + ": the reference lane is skipped")
        sys.exit(SKIP)
    os.environ["X64SC"] = x64sc
    sys.path.insert(0, here)
    import vicemon
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
    from vice_steady import steady
    return steady(vicemon)


def pattern(n, seed):
    """n bytes of a pattern of seed, so no two files and no two blocks agree."""
    x = (0x9E3779B9 * (seed + 1)) & 0xFFFFFFFF
    out = bytearray(n)
    for i in range(n):
        x = (x * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = x >> 24
    return bytes(out)


def platterwright(*args):
    r = subprocess.run([os.environ["PW_PLATTERWRIGHT"], *args], capture_output=True, text=True)
    if r.returncode != 0:
        fail("platterwright %s: %s%s" % (" ".join(args), r.stdout, r.stderr))


def info_record(image, i):
    """The FileRecord of file i from the loader info block on 18/2."""
    at = 0x16500 + 2 * 256  # track 18, sector 2
    t = lambda table: image[at + table + i]
    return bytes([t(100), t(150), t(200), t(0), t(50)])


def program_files(work, prefix, specs, seed):
    """Program files PREFIXk.PRG for (load address, data bytes) specs, their
    data a pattern of seed + k; the paths and the files' bytes."""
    paths, datas = [], []
    for k, (address, size) in enumerate(specs):
        data = bytes([address & 0xFF, address >> 8]) + pattern(size, seed + k)
        path = os.path.join(work, "%s%d.PRG" % (prefix, k))
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
        datas.append(data)
    return paths, datas


def project_file(work, name, paths):
    project = os.path.join(work, name)
    with open(project, "w") as f:
        f.write("\r\n".join(paths) + "\r\n")
    return project


def load_and_run(v):
    """LOAD"*",8 typed, up to BASIC's READY after the load, then RUN."""
    v.keybuf('load"*",8\\n')
    if not v.run_until(lambda: sum("READY." in l for l in v.screen_text()) >= 2, 120):
        fail("LOAD\"*\",8 did not end: %s" % v.screen_text())
    v.keybuf("run\\n")


def boot(v, vicemon):
    vicemon.run_cycles(v, 3_000_000)
    if not any("READY." in l for l in v.screen_text()):
        fail("no READY. after the boot: %s" % v.screen_text()[:8])


def loader_lane(vicemon, transfer, drive):
    # Files of 2 (the load address alone), 254, 255, 509, 5000 and 20000
    # bytes with their data at distinct places, then the disk.
    files = [(2, 0x2000), (254, 0x2100), (255, 0x2300), (509, 0x2500), (5000, 0x3000), (20000, 0x5000)]
    work = tempfile.mkdtemp(prefix="pw-reference-")
    paths, datas = program_files(work, "F", [(address, size - 2) for size, address in files], 7)
    project = project_file(work, "test.C64LINK", paths)
    image = os.path.join(work, "test.d64")
    platterwright(project, "-L0", "-D64", image)
    disk = open(image, "rb").read()
    records = bytes([len(files)]) + b"".join(info_record(disk, i) for i in range(len(files)))
    with open(os.path.join(work, "records.bin"), "wb") as f:
        f.write(records)
    args = ["export-loader", "--installer", "$1000", "--loader", "$C100", "--output-dir", work]
    if transfer == "paced":
        args += ["--transfer", "paced"]
    platterwright(*args)
    tag = "p" if transfer == "paced" else ""
    driver = os.environ["PW_DRIVER_PACED" if transfer == "paced" else "PW_DRIVER_TIMED"]

    v = vicemon.Vice(disk=image, drive_type=drive).start()
    try:
        boot(v, vicemon)
        for prg in (driver, os.path.join(work, "inst1000%s.prg" % tag), os.path.join(work, "ldrC100%s.prg" % tag)):
            v.cmd('load "%s" 0' % prg)
        v.cmd('bload "%s" 0 $0f00' % os.path.join(work, "records.bin"))
        # The driver stops in the monitor as it marks its end (after PROC2+3),
        # so the directory LOAD below comes at once after the hand-back: in
        # the seconds in which the DOS still counts its drive as running.
        v.cmd("watch store $0dff if A == $01")
        v.cmd("r pc = $0810")
        if vicemon.go_wait(v, 240) is None or v.mem(0x0DFF, 1)[0] != 1:
            fail("%s on the %s: the loads did not end; PROC1 gave %s, results %s" %
                 (transfer, drive, v.mem(0x0DFC, 2).hex(), v.mem(0x0E00, 3 * len(files)).hex()))
        v.cmd("bank ram")
        installed = v.mem(0x0DFC, 2)
        if installed[0] & 1:
            fail("PROC1 reports no drive (A = $%02X)" % installed[1])
        results = v.mem(0x0E00, 3 * len(files))
        bad = []
        for k, (size, address) in enumerate(files):
            p, a, x = results[3 * k:3 * k + 3]
            end = address + size - 2
            if p & 1:
                bad.append("file %d: carry set, A = $%02X" % (k, a))
                continue
            if a | (x << 8) != end:
                bad.append("file %d: A/X = $%04X, not $%04X" % (k, a | (x << 8), end))
            if size > 2:
                got = v.mem(address, size - 2)
                if got != datas[k][2:]:
                    at = next(i for i in range(size - 2) if got[i] != datas[k][2 + i])
                    bad.append("file %d differs from $%04X on" % (k, address + at))
        if bad:
            fail("%s on the %s: %s" % (transfer, drive, "; ".join(bad)))
        # After PROC2+3 the drive's DOS answers the KERNAL: the directory,
        # typed while BASIC comes back.
        v.cmd("del")
        v.cmd("bank cpu")
        v.keybuf('load"$",8\\n')
        if not v.run_until(lambda: sum("READY." in l for l in v.screen_text()) >= 2, 120):
            fail("LOAD\"$\",8 after PROC2+3 did not end: %s" % v.screen_text())
        v.keybuf("list\\n")
        if not v.run_until(lambda: any("BLOCKS FREE" in l for l in v.screen_text()), 60):
            fail("no directory after PROC2+3: %s" % v.screen_text())
        print("%s on the %s: %d loads byte for byte, then the KERNAL's LOAD\"$\",8" % (transfer, drive, len(files)))
    finally:
        v.quit()


def labels(path):
    out = {}
    for line in open(path):
        parts = line.replace("\t", " ").split()
        if len(parts) >= 3 and parts[1] == "=" and parts[2].startswith("$"):
            out[parts[0]] = int(parts[2][1:], 16)
    return out


def example_lane(vicemon, mode):
    work = tempfile.mkdtemp(prefix="pw-reference-")
    image = os.path.join(work, "example.d64")
    platterwright(os.environ["PW_EXAMPLE_PROJECT"], mode, "-LF", "-D64", image)
    marks = labels(os.environ["PW_EXAMPLE_BOOT_LABELS"])
    parts = os.environ["PW_EXAMPLE_PARTS"]
    part = lambda name: open(os.path.join(parts, name), "rb").read()
    v = vicemon.Vice(disk=image).start()
    try:
        boot(v, vicemon)
        load_and_run(v)
        entry = "TRACKMO  RUN" if mode == "-L1" else "RUN TRACKMO"
        if vicemon.choose_entry(v, entry, timeout_s=120) is None:
            fail("no listing with the demo entry: %s" % v.screen_text())
        example_during_a_load(v, vicemon, work, marks)
        finished = marks["finished"]
        if not v.run_until(lambda: v.mem(finished, 1)[0] == 1, timeout_s=240, poll_s=0.5):
            fail("%s: the boot part never finished; loaded %d, screen %s" %
                 (mode, v.mem(marks["loaded"], 1)[0], v.screen_text()))
        v.cmd("bank ram")
        bad = []
        if v.mem(marks["loaded"], 1)[0] != 3:
            bad.append("%d parts loaded" % v.mem(marks["loaded"], 1)[0])
        # The scroller's text position changes as it runs: its code only.
        for name, upto in (("colours.prg", None), ("logo.prg", None), ("scroller.prg", 24)):
            data = part(name)
            address = data[0] | (data[1] << 8)
            want = data[2:] if upto is None else data[2:2 + upto]
            if v.mem(address, len(want)) != want:
                bad.append(name + " differs in memory")
        if bad:
            fail("%s: %s" % (mode, "; ".join(bad)))
        print("example with %s: every part in memory byte for byte" % mode)
        example_screen(v, vicemon, work)
        print("example with %s: colour bars of 8 lines in the right border, sprites on" % mode)
    finally:
        v.quit()


def right_border_runs(path):
    """The lengths of the colour runs down the right border of a screenshot."""
    import png
    width, height, rows = png.read_png(path)
    runs = []
    for y in range(height):
        c = rows[y][width - 6]
        if runs and runs[-1][0] == c:
            runs[-1][1] += 1
        else:
            runs.append([c, 1])
    return runs


def bars_ok(runs):
    """The bars of eight lines each (the first is black, so it joins the black
    above: fifteen more runs of eight between black)."""
    return len(runs) == 17 and [n for _, n in runs[1:-1]] == [8] * 15 and runs[0][0] == runs[-1][0]


def example_during_a_load(v, vicemon, work, marks):
    """Inside the second part's load (the logo, after the colour bars): two
    whole frames on VICE's screen, each with the bars, the sprites a step
    further in the second."""
    v.cmd("break exec $%04x" % marks["next_part"])
    for _ in range(2):  # the first part's load, then the second's
        if vicemon.go_wait(v, 120) is None:
            fail("the boot part did not start its loads")
    v.cmd("del")
    xs = []
    # Each screenshot stops in the lower border; the second one line earlier,
    # so it is the next frame's.
    for frame, line in enumerate((0x12C, 0x12B)):
        shot = os.path.join(work, "load%d.png" % frame)
        vicemon.frame_screenshot(v, shot, line)
        runs = right_border_runs(shot)
        if not bars_ok(runs):
            fail("frame %d inside a load: the right border's colour runs %s" % (frame, [n for _, n in runs]))
        v.cmd("bank io")
        xs.append(v.mem(0xD000, 1)[0] | ((v.mem(0xD010, 1)[0] & 1) << 8))
        v.cmd("bank ram")
    if v.mem(marks["loading"], 1)[0] != 1 or v.mem(marks["have_logo"], 1)[0] != 0:
        fail("the frames watched were not inside the logo's load")
    if xs[1] != (xs[0] + 2) % 344:
        fail("sprite 0 did not move a step in a frame inside the load: x %d, then %d" % (xs[0], xs[1]))
    print("example: bars of 8 lines and sprites moving in two frames inside a load")


def example_screen(v, vicemon, work):
    """The finale on VICE's screen: in the right border, where every colour of
    a line is drawn after the line's write, the bars; and all eight sprites on."""
    v.cmd("bank io")
    if v.mem(0xD015, 1)[0] != 0xFF:
        fail("the sprites are not all on: $D015 = $%02X" % v.mem(0xD015, 1)[0])
    shot = os.path.join(work, "finale.png")
    v.screenshot(shot)
    runs = right_border_runs(shot)
    if not bars_ok(runs):
        fail("the right border's colour runs: %s" % [n for _, n in runs])


def code_block(doc, info):
    """The lines between a fence "```INFO" and the next "```"."""
    lines = doc.split("\n")
    start = lines.index("```" + info) + 1
    return "\n".join(lines[start:lines.index("```", start)]) + "\n"


def bootpart_lane(vicemon, assembler):
    """The loader reference's minimal boot part as it stands, assembled beside
    export-loader's files, the start file of a disk whose other files it
    loads: on VICE it turns the border green and every file is in memory."""
    work = tempfile.mkdtemp(prefix="pw-reference-")
    doc = open(os.environ["PW_LOADER_REFERENCE"]).read()
    source = os.path.join(work, "boot.asm")
    with open(source, "w") as f:
        f.write(code_block(doc, "asm " + assembler))
    platterwright("export-loader", "--installer", "$0900", "--loader", "$1100", "--output-dir", work)
    boot_prg = os.path.join(work, "boot.prg")
    if assembler == "acme":
        command = [os.environ["PW_ACME"], "-f", "cbm", "-o", boot_prg, source]
    else:
        command = [os.environ["PW_64TASS"], "-a", "-q", "-o", boot_prg, source]
    r = subprocess.run(command, cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        fail("%s: %s%s" % (assembler, r.stdout, r.stderr))
    parts = [(0x2000, 9000), (0xD000, 2000), (0xE000, 5000), (0x8000, 300)]
    paths, datas = program_files(work, "P", parts, 3)
    project = project_file(work, "boot.C64LINK", paths + [boot_prg])
    image = os.path.join(work, "boot.d64")
    platterwright(project, "-L0", "-LF", "-D64", image)
    v = vicemon.Vice(disk=image).start()
    try:
        boot(v, vicemon)
        load_and_run(v)
        def border():
            v.cmd("bank io")
            colour = v.mem(0xD020, 1)[0] & 0x0F
            v.cmd("bank ram")
            return colour
        if not v.run_until(lambda: border() in (2, 5), timeout_s=240, poll_s=0.5) or border() != 5:
            fail("%s boot part: the border did not turn green (%d)" % (assembler, border()))
        bad = [("$%04X" % address) for (address, size), data in zip(parts, datas)
               if v.mem(address, size) != data[2:]]
        if bad:
            fail("%s boot part: the files at %s differ in memory" % (assembler, ", ".join(bad)))
        print("%s boot part of the reference: %d files in memory byte for byte" % (assembler, len(parts)))
    finally:
        v.quit()


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    vicemon = vice_module()
    if sys.argv[1] == "loader":
        loader_lane(vicemon, sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "1541")
    elif sys.argv[1] == "example":
        example_lane(vicemon, sys.argv[2])
    elif sys.argv[1] == "bootpart":
        bootpart_lane(vicemon, sys.argv[2])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
