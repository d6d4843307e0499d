; The loader test's C64 side on a reference emulator: started from its
; monitor (G $0810) once the installer is at $1000, the resident loader at
; $C100 (its buffer at $C000) and the FileRecords at $0F00 (a count, then
; five bytes each). It installs the loader with the KERNAL in, then, with the
; ROMs out and its own raster interrupt through $FFFE, loads every record
; with PROC2 (PROC2+6 for all but the last; with the effects for all of
; them), keeping P, A and X of each
; return at $0E00 (three bytes a load) and of PROC1's at $0DFC; then it
; puts the KERNAL and BASIC back, hands the bus back to the KERNAL (PROC2+3),
; sends the drive a LISTEN at once and sets $0DFF = 1.
;
; -D EFFECTS=1 (for the paced transfer): eight Y-expanded sprites moved down
; the screen in six bands by the raster interrupt (sprites on every line
; from 30 to 281), vertical fine scroll changed every frame, each of the six
; interrupts a frame taking about 1,650 cycles (half of the frame in all),
; and an NMI from CIA 2's timer A every 1000 cycles. EFFECTS=0: screen on,
; fine scroll 3, no sprites, no NMIs (what the timed transfer asks for).
        .weak
EFFECTS = 0
        .endweak

LISTEN  = $FFB1                  ; the KERNAL's serial bus calls
SECOND  = $FF93
UNLSN   = $FFAE
PROC1   = $1000
PROC2   = $C100
RECORDS = $0F00
RESULTS = $0E00
INSTALLED = $0DFC                ; P, A of PROC1
DONE    = $0DFF
SPRITE  = $0340                  ; one sprite shape (block 13)
NBANDS  = 6

* = $0810
START   sei
        lda #0
        sta DONE
        lda #8
        sta $BA
        cli
        jsr PROC1
        php
        sta INSTALLED+1
        pla
        sta INSTALLED
        sei
        lda #$7F
        sta $DC0D                ; CIA 1 interrupts off
        lda $DC0D
        lda #$35
        sta $01                  ; ROMs out, I/O in
        lda #<IRQ
        sta $FFFE
        lda #>IRQ
        sta $FFFF
        lda #<NMI
        sta $FFFA
        lda #>NMI
        sta $FFFB
        lda #$1B
        sta $D011                ; screen on, fine scroll 3
        lda BANDLINE
        sta $D012
        lda #1
        sta $D01A
        lda #$FF
        sta $D019
        .if EFFECTS != 0
        ldx #62
        lda #$FF
-       sta SPRITE,x
        dex
        bpl -
        ldx #7
-       lda #SPRITE / 64
        sta $07F8,x
        txa
        asl a
        tay
        lda SPRITEX,x
        sta $D000,y
        dex
        bpl -
        lda #$FF
        sta $D017                ; Y-expanded: 42 lines each
        sta $D015                ; all eight on
        lda #$00
        sta $D010
        lda #<1000
        sta $DD04
        lda #>1000
        sta $DD05
        lda #$81
        sta $DD0D                ; timer A's NMI on
        lda #$11
        sta $DD0E                ; load and start, continuous
        .endif
        cli

        ldx #0
_load   stx INDEX
        txa                      ; record address: RECORDS + 1 + 5 x
        asl a
        asl a
        adc INDEX
        adc #<(RECORDS + 1)
        ldy #>(RECORDS + 1)
        inx
        .if EFFECTS == 0
        cpx RECORDS
        beq _last                ; (with the effects the last load as well:
        .endif                   ;   LOADEROFF then stops the motor)
        jsr PROC2 + 6            ; motor left on for the next load
        jmp _kept
_last   jsr PROC2
_kept   php
        pha
        txa
        pha
        lda INDEX                ; results at 3 x index
        asl a
        adc INDEX
        tay
        pla
        sta RESULTS+2,y
        pla
        sta RESULTS+1,y
        pla
        sta RESULTS,y
        ldx INDEX
        inx
        cpx RECORDS
        bne _load
; The KERNAL and BASIC back as they were, LOADEROFF, and at once a LISTEN
; and UNLISTEN to the drive's command channel: the drive's DOS must answer
; the first ATN after the hand-back however soon it comes (and LOAD"$",8
; after this).
        sei
        lda #0
        sta $D01A                ; no raster interrupt
        sta $D015                ; no sprites
        sta $DD0E                ; CIA 2's timer stopped
        lda #$7F
        sta $DD0D                ; and its NMI off
        lda $DD0D
        lda #$FF
        sta $D019
        lda #$1B
        sta $D011
        lda #$37
        sta $01
        lda #$81
        sta $DC0D                ; the KERNAL's timer interrupt again
        jsr PROC2 + 3
        lda #8
        jsr LISTEN
        lda #$6F
        jsr SECOND
        jsr UNLSN
        lda #1
        sta DONE
        cli
        jmp ($A002)              ; BASIC's warm start: READY.

INDEX   .byte 0
BAND    .byte 0
FRAME   .byte 0

IRQ     pha
        txa
        pha
        lda $01
        pha
        lda #$35
        sta $01
        lda #$FF
        sta $D019
        ldx BAND
        .if EFFECTS != 0
        lda BANDY,x
        sta $D001
        sta $D003
        sta $D005
        sta $D007
        sta $D009
        sta $D00B
        sta $D00D
        sta $D00F
        txa
        bne +
        inc FRAME                ; once a frame: another fine scroll
        lda FRAME
        and #$07
        ora #$18
        sta $D011
+       tya                      ; the rest of the handler's share of the frame
        pha
        ldy #0
-       dey
        bne -
        ldy #64
-       dey
        bne -
        pla
        tay
        .endif
        inx
        cpx #NBANDS
        bne +
        ldx #0
+       stx BAND
        lda BANDLINE,x
        sta $D012
        pla
        sta $01
        pla
        tax
        pla
        rti

NMI     pha
        lda $01
        pha
        lda #$35
        sta $01
        lda $DD0D                ; acknowledged
        pla
        sta $01
        pla
        rti

; The bands: sprites at line BANDY, set up four lines before.
BANDY   .byte 30, 72, 114, 156, 198, 240
BANDLINE .byte 26, 68, 110, 152, 194, 236
SPRITEX .byte 24, 64, 104, 144, 184, 224, 8, 48
        .cerror * > RESULTS - 4, "the driver reaches its results"
