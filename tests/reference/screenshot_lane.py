#!/usr/bin/env python3
"""Our screenshots against VICE's: a screen set up from RAM contents only (a
multicolour bitmap with sprites, extended-colour and multicolour text from RAM
character sets; screenshot_screens.asm) is started on our emulated C64 with
`platterwright run --screenshot` and on VICE's x64sc, and the two pictures
must agree pixel for pixel: the same size, and one colour of ours for each
colour of VICE's and the other way round (the two palettes differ in their
RGB values, not in which pixels share a colour).

    screenshot_lane.py SCREEN.prg

PW_X64SC names the x64sc binary (vicemon.py and png.py beside it); without it
the lane exits 77: skipped. PW_PLATTERWRIGHT is our program.
"""
import os
import sys
import tempfile

PAL = 985_248
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_lane import fail, platterwright, vice_module  # noqa: E402


def main():
    if len(sys.argv) != 2:
        fail("usage: screenshot_lane.py SCREEN.prg")
    vicemon = vice_module()
    try:
        from png import read_png
    except ImportError:
        print("no png.py beside vicemon.py: the screenshot lane is skipped")
        sys.exit(77)
    prg = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="pw_screenshot_lane_") as work:
        project = os.path.join(work, "screen.c64link")
        with open(project, "wb") as f:
            f.write(prg.encode() + b"\r\n")
        disk = os.path.join(work, "screen.d64")
        platterwright("build", "--project", project, "--mode", "dirent", "--d64", disk)
        ours = os.path.join(work, "ours.png")
        platterwright("run", disk, "--type", 'load"*",8{return}{wait:3}run{return}', "--seconds", "1",
                      "--screenshot", ours)

        theirs = os.path.join(work, "vice.png")
        v = vicemon.Vice(disk=disk).start()
        try:
            vicemon.run_cycles(v, 2_500_000)
            v.keybuf('load"*",8\\n')
            v.run_until(lambda: sum("READY." in line for line in v.screen_text()) >= 2, 120)
            v.keybuf("run\\n")
            vicemon.run_cycles(v, PAL)
            v.screenshot(theirs)
        finally:
            v.quit()

        w1, h1, a = read_png(ours)
        w2, h2, b = read_png(theirs)
        if (w1, h1) != (w2, h2):
            fail("ours is %dx%d, VICE's %dx%d" % (w1, h1, w2, h2))
        forward, backward, wrong = {}, {}, []
        for y in range(h1):
            for x in range(w1):
                p, q = a[y][x], b[y][x]
                if forward.setdefault(p, q) != q or backward.setdefault(q, p) != p:
                    wrong.append((x, y))
        if wrong:
            fail("%d pixels differ from VICE's picture, the first at %s" % (len(wrong), wrong[:5]))
        print("%s: %dx%d, %d colours, every pixel as VICE shows it" % (os.path.basename(prg), w1, h1, len(forward)))


if __name__ == "__main__":
    main()
