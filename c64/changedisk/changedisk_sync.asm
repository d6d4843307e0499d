;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
;                                                                           ;
;  CHANGEDISK ENGINE FOR:                                                   ;
;  DETERMINISTIC LOADER - SYNC TYPE (NO WRITE-PROTECT SENSOR NEEDED)        ;
;  WORKS WITH D64 IMAGES MADE BY PLATTERWRIGHT                              ;
;                                                                           ;
;  Ready-made: platterwright export-engine sync [--at ADDR]                 ;
;    [--loader ADDR] writes changedisk_sync.prg (no assembler needed).      ;
;  Or assemble: 64tass -a -C -o changedisk_sync.prg CHANGEDISK_ENGINE.ASM   ;
;    (-D MYCHGDSK=... -D PROC2=... for other addresses).                    ;
;                                                                           ;
;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
; Change-disk engine, SYNC type: SECONDSIDETEST waits until the next disk (or
; disk side) of a demo is in the drive, for drives whose write-protect sensor
; does not work. It notices a disk change through the read head: about 20 ms
; without any SYNC mean that no disk turns under it (taken out, or the lever
; open).
;
; Needs the deterministic loader installed (PROC1 called) and the drive
; program waiting for a command (after a load, or after PROC2+9). The demo
; then loads from the new disk with PROC2 / PROC2+6 at once: the drive
; program keeps its state, but for the interleave: where the new disk's 18/2
; carries the interleave marker (bytes 250-255, every disk of our builder),
; the drive program takes the new disk's interleave from it; on a disk without
; the marker it keeps the one it had, so build such disk sides with the same
; interleave.
;
; SECONDSIDETEST (JSR, no input): returns when a disk is in whose indicator
; sector (TRACK_INDICATOR / SECT_INDICATOR) holds MYCOMPARE from byte 4 on.
; Registers are not kept. Interrupts stay as the caller had them, apart from
; the short windows of each byte sent, so music goes on meanwhile. The engine
; first waits for a disk change: a disk put in before the call has to go out
; and in again. A disk that is not the awaited one (another text, or an
; indicator sector that cannot be read in five tries) is ignored until the
; next change.
;
; The indicator sector: with 1/0 it is the first block of the disk's first
; file (bytes 0-1 the link, 2-3 the load address, the data from byte 4). So
; the first file of each awaited disk side is a small program file whose data
; begins with MYCOMPARE: assemble this source with -D MAKE_INDICATOR=1 and it
; gives exactly that file (MYCOMPARE and its 0 byte, loading at $0900), the
; indicator.prg that export-engine writes beside the engine.
;
; Memory, C64 (MYCHGDSK and on, one page at most):
;   SECONDSIDETEST   the routine
;   CODESEND         the six bytes of the GET_TO_RAM command
;   CODESEND2        the drive part (runs at drive $0600); the routine sends
;                    256 bytes from here: the drive part and whatever follows
;                    it in memory (those bytes land in the drive's save area)
; Zero page: none. Uses the loader's SENDDRIV2 (PROC2+12), which keeps Y.
;
; Memory, drive, while the drive part runs (inside the GET_TO_RAM command):
; as changedisk_drive_common.asm lists it.
; VIA 1 timer 1 ($1805) times the SYNC gaps; VIA 2 port B ($1C00): bit 2
; motor, bit 3 LED, bit 7 SYNC (0 = present).
;
; Signal to the C64: CLK. The drive part releases it when it starts and pulls
; it low when the right disk is in.

        .weak
MYCHGDSK = $1F00                 ; C64 address of the engine
PROC2    = $1B00                 ; the resident loader
TRACK_INDICATOR = 1
SECT_INDICATOR  = 0
MAKE_INDICATOR  = 0              ; 1: assemble the indicator file instead
        .endweak

; The unique data, 1 to 20 bytes (MYCOMPARE holds it ended by a 0 byte):
; replace the example text with your own (export-engine --text TEXT does it
; without an assembler), and put the same text on every disk side you wait
; for. The text's bytes are its ASCII codes ($20-$7E), whatever the
; assembler's options, so a tool other than this source can write the
; indicator file as well.
        .weak
UNIQUE   = "NEXTDISKSIDEOK"
        .endweak
UNIQUELEN = len(UNIQUE)
        .cerror UNIQUELEN < 1 || UNIQUELEN > 20, "the unique data takes 1 to 20 bytes"

        .enc "uniquetext"
        .cdef " ~", $20
        .enc "none"
MYCOMPARE_TEXT .macro
        .enc "uniquetext"
        .text UNIQUE
        .enc "none"
        .byte 0
        .endm

        .include "hardware.asm"

        .if MAKE_INDICATOR != 0
; ------------------------------------------------ the indicator file
* = $0900
        #MYCOMPARE_TEXT
        .else
; ------------------------------------------------ C64 part
        .include "changedisk_c64_common.asm"

; ------------------------------------------------ drive part
CODESEND2
        .logical $0600
; CHANGEWAIT, SYNC type: wait for the disk to go, about 20 ms without a SYNC
; (the timer's high byte from $D0 below $80: $5000 cycles). Each SYNC starts
; the time again.
CHANGEWAIT .macro
        jsr MOTORON
_again  lda #$D0
        sta VIA1_T1CH
_watch  lda VIA2_PB
        bpl _again              ; a SYNC
        bit VIA1_T1CH
        bmi _watch
        .endm
        .include "changedisk_drive_common.asm"
        .endlogical
ENGINE_END
        .cerror ENGINE_END - MYCHGDSK > $100, "the engine outgrows its page"
        .cerror CODESEND2 + $100 > $10000, "the 256 bytes sent run past $FFFF"
        .cerror CODESEND2 < $E000 && CODESEND2 + $100 > $D000, "the 256 bytes sent would read the I/O area"
        .endif
