;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
;                                                                           ;
;  1ST PROCEDURE OF:                                                        ;
;  DETERMINISTIC LOADER - THE INSTALLER PROC1 AND ITS DRIVE PROGRAM         ;
;  WORKS WITH D64 IMAGES MADE BY PLATTERWRIGHT                              ;
;                                                                           ;
;  Assemble with 64tass (64tass -a -C -o inst0900.prg DETERM_PROC1.ASM);    ;
;  -D BASE=$xx00 puts it on another page; -D PACED=1 the paced transfer.    ;
;                                                                           ;
;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
; Installer PROC1 of the deterministic loader: finds the drive, uploads the
; drive program into it and starts it. Called once, with the KERNAL banked in.
;
; Memory map (C64; BASE = the installer's first page, -D BASE=$xx00):
;   BASE+0      PROC1: a jump to INSTALL
;   BASE+3      the stack pointer at entry, for the error exit
;   then        the installer's code, its send tables, and the drive program
;               as data: the resident part (drive $0146-$01FF), then the
;               main part (drive $0300 upward)
; Zero page: VECTR $FB/$FC (drive address of the next memory-write chunk),
; VECTR2 $FD/$FE (C64 address of the next byte to send), $02 (counter);
; the KERNAL's device number $BA and status $90.
;
; In:  $BA = device (8-11; anything else means 8).
; Out: C = 0: the drive program runs; the drive holds CLK low until it is
;      ready for the first command. C = 1, A = $80: no device answers.
; Sprites are switched off; $DD00 is left at $23 (VIC bank bits %11, DATA
; held low); interrupts are enabled.
        .weak
BASE = $0900
PACED = 0                        ; 1: the paced transfer (see drive.asm)
        .endweak
        .cerror (BASE & $FF) != 0, "the installer starts on a page"

LISTEN  = $FFB1
SECOND  = $FF93
CIOUT   = $FFA8
UNLSN   = $FFAE
DEVICE  = $BA
STATUS  = $90
VECTR   = $FB
VECTR2  = $FD
COUNT   = $02
        .include "hardware.asm"  ; (for the drive program too)

BANK    = $03                    ; VIC bank bits during the upload (%11)
MW_CHUNK = 32                    ; bytes per memory-write command
MW_CHUNKS = 3 + PACED            ; (the paced start-up code reaches further)

ERR_NODRIVE = $80                ; carry set: no device answers

* = BASE
PROC1   jmp INSTALL
STACKSV .byte 0

INSTALL tsx
        stx STACKSV
        lda DEVICE
        cmp #8
        bcc _dev8
        cmp #12
        bcc _devok
_dev8   lda #8
        sta DEVICE
_devok  lda #0
        sta SPRITES
        sta STATUS
        jsr OPENCMD             ; "I": initialise
        lda #$49                ; I
        jsr CIOUT
        jsr UNLSN
; The first 96 bytes of the resident part with three memory-write commands
; (128 with four in the paced build).
        lda #<DRVSTART
        sta VECTR
        lda #>DRVSTART
        sta VECTR+1
        lda #<DRVRES
        sta VECTR2
        lda #>DRVRES
        sta VECTR2+1
        lda #MW_CHUNKS
        sta COUNT
_mw     jsr OPENCMD
        lda #$4D                ; M
        jsr CIOUT
        lda #$2D                ; -
        jsr CIOUT
        lda #$57                ; W
        jsr CIOUT
        lda VECTR
        jsr CIOUT
        lda VECTR+1
        jsr CIOUT
        lda #MW_CHUNK
        jsr CIOUT
        ldy #0
-       lda (VECTR2),y
        jsr CIOUT
        iny
        cpy #MW_CHUNK
        bne -
        jsr UNLSN
        lda VECTR
        clc
        adc #MW_CHUNK
        sta VECTR
        bcc +
        inc VECTR+1
+       lda VECTR2
        clc
        adc #MW_CHUNK
        sta VECTR2
        bcc +
        inc VECTR2+1
+       dec COUNT
        bne _mw
; Start it: memory-execute (one further byte, which the drive ignores).
        jsr OPENCMD
        lda #$4D                ; M
        jsr CIOUT
        lda #$2D                ; -
        jsr CIOUT
        lda #$45                ; E
        jsr CIOUT
        lda #<ABSRUN
        jsr CIOUT
        lda #>ABSRUN
        jsr CIOUT
        lda #$03
        jsr CIOUT
        jsr UNLSN
        sei
        lda #BANK | $20         ; DATA low: the idle state of the fast mode
        sta CIA2_PA
        cli
-       bit CIA2_PA             ; the drive program pulls CLK low
        bvs -
; The main part: 1024 bytes for drive $0300-$06FF (zeros past our copy).
        lda #<DRVMAIN
        sta VECTR2
        lda #>DRVMAIN
        sta VECTR2+1
_byte   ldy #0
        lda VECTR2+1
        cmp #>DRVMAINEND
        bcc _take
        bne _zero
        lda VECTR2
        cmp #<DRVMAINEND
        bcs _zero
_take   lda (VECTR2),y
        jmp _send
_zero   lda #0
_send   jsr ISEND
        inc VECTR2
        bne +
        inc VECTR2+1
+       lda VECTR2
        cmp #<(DRVMAIN + $400)
        bne _byte
        lda VECTR2+1
        cmp #>(DRVMAIN + $400)
        bne _byte
; Then drive TAILSTART-$01FF, the rest of the resident part.
        ldy #0
-       lda DRVRES + (TAILSTART - DRVSTART),y
        jsr ISEND
        iny
        cpy #$100 - <TAILSTART
        bne -
        clc
        cli
        rts

; OPENCMD: LISTEN and SECOND $6F (the command channel); no device: the
; error exit with the caller's stack.
OPENCMD lda DEVICE
        jsr LISTEN
        lda #$6F
        jsr SECOND
        bit STATUS
        bmi _none
        rts
_none   jsr UNLSN
        ldx STACKSV
        txs
        lda #ERR_NODRIVE
        sec
        cli
        rts

        .if PACED != 0
; ISEND (paced): send A to the drive as the loader's SENDDRIV2 does (VIC
; bank bits %11): wait until the drive is ready (CLK high), then per bit, the
; least significant first, the bit on CLK (low = 1) and then a change of ATN,
; 40 cycles or more apart. Keeps Y; interrupts as at entry.
ISEND   sta _byte
-       bit CIA2_PA             ; the drive is ready: CLK high
        bvc -
        ldx #4
_two    lda #BANK | $20         ; DATA low, ATN released
        jsr _bit
        lda #BANK | $28         ; ATN asserted
        jsr _bit
        dex
        bne _two
        lda #BANK | $20
        sta CIA2_PA             ; CLK released
        rts
_bit    lsr _byte
        bcc +
        ora #$10                ; CLK low: a 1
+       sta CIA2_PA             ; the bit
        eor #$08
        sta CIA2_PA             ; ATN changed: the drive takes the bit
        nop
        nop
        nop
        nop
        rts
_byte   .byte 0

        .else
; ISEND: send A to the drive with the fast byte protocol (as the loader's
; SENDDRIV2, VIC bank bits %11). Keeps Y; interrupts enabled afterwards.
ISEND   sta _byte
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda ITAB1,x
        sta _v1+1
        lda ITAB2,x
        sta _v2+1
        lda _byte
        and #$0F
        tax
        lda ITAB1,x
        sta _v3+1
        lda ITAB2,x
        sta _v4+1
        ldx #BANK
-       bit CIA2_PA             ; wait until the drive is ready (CLK high)
        bvc -
        sei
_line   lda RASTER              ; the next line may be a bad line: wait
        cmp #$32
        bcc _go
        sbc #$32
        and #$06
        beq _line
_go     stx CIA2_PA             ;    t = 0: DATA released
_v1     lda #0                  ; 2
        nop                     ; 2
        sta CIA2_PA             ; 4  t = 8
_v2     lda #0
        nop
        nop
        sta CIA2_PA             ;    t = 18
_v3     lda #0
        nop
        nop
        nop
        nop
        nop
        sta CIA2_PA             ;    t = 34
_v4     lda #0
        nop
        nop
        sta CIA2_PA             ;    t = 44
        lda #BANK | $20         ; 2
        nop
        nop
        nop
        sta CIA2_PA             ;    t = 56: DATA low, CLK released
        cli
        rts
_byte   .byte 0

        .endif
        .if PACED == 0
; The $DD00 values of the bit pairs of a 4-bit value n (1 pulls a line
; low): first pair DATA = n.1, CLK = n.3; second pair DATA = n.0, CLK = n.2.
ITAB1
        .for n = 0, n < 16, n = n + 1
        .byte BANK | ((n >> 1) & 1) * $20 | ((n >> 3) & 1) * $10
        .next
ITAB2
        .for n = 0, n < 16, n = n + 1
        .byte BANK | (n & 1) * $20 | ((n >> 2) & 1) * $10
        .next
        .endif

; ------------------------------------------------- the drive program
DRVRES
        .include "drive.asm"
DRVMAINEND = DRVMAIN_END
DRVMAIN = DRVRESIDENT_END
; The file offset (load address counted) of the drive program's LDA $1801 /
; ORA #$20 that switches a 1570/1571 to 2 MHz for its reads: the host takes
; it from this label list to leave the switch out.
TWOMHZ_OFFSET = DRVMAIN + (TWOMHZ_SWITCH - MAINSTART) - BASE + 2
