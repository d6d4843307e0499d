; C64 KERNAL of our own, $E000-$FFFF (8 KiB).
;
; Written from what our programs call of the C64's KERNAL; no code of the
; Commodore ROM is used. Entry points sit at the addresses programs call:
; the jump table $FF81-$FFF3, the vectors $0314-$0333, and the internal
; entries our directory loaders and common demo code use ($E518 screen init,
; $E544 clear screen, $E566 home, $EA31/$EA81 interrupt, $ED09 TALK, $ED0C
; LISTEN, $EDB9 SECOND, $EDC7 TKSA, $EDDD CIOUT, $EDEF UNTLK, $EDFE UNLSN,
; $EE13 ACPTR, $F0BD message texts at their usual offsets, $F12B/$F12F
; message printer, $F3D5/$F3DD open for load, $F5AF/$F5B3 search message,
; $F5D2 loading message, $FCE2 reset, $FDA3 I/O init, $FEBC NMI exit).
;
; Modelled in 6502 code: reset (I/O, vectors, screen at $0400, then BASIC
; through $A000), the 60 Hz CIA 1 timer interrupt with the jiffy clock, the
; STOP key ($91) and the keyboard matrix scan into the buffer at $0277
; ($C6 count, $CB/$C5 key codes, $028D shift keys), the screen editor
; (CHROUT with cursor, colours, reverse, quote mode, scrolling; CHRIN line
; input taken from the screen line under the cursor), the file table
; (OPEN/CLOSE/CHKIN/CHKOUT/CLRCHN/CHRIN/CHROUT/GETIN on the serial bus),
; LOAD from the serial bus with $90 status and the messages.
; Modelled by C++ traps (serial_link.h): the serial bus byte routines LISTEN,
; SECOND, CIOUT, UNLSN, TALK, TKSA, ACPTR, UNTLK. They pass bytes to the
; drive's DOS instead of clocking them over the lines; without the traps
; every device is "not present". No timing of ours depends on them.
; Not modelled: tape, RS-232, SAVE, cursor blinking, key repeat, logical
; lines longer than 40 columns, CHRIN from the screen (device 3) without
; typing.

; Texts and character constants are PETSCII upper case, which for letters,
; digits and punctuation is plain ASCII: no conversion.
        .enc "ascii"
        .cdef " ~", 32

; ---- zero page and system variables at their usual addresses ----------
STATUS  = $90
STKEY   = $91
VERCK   = $93
LDTND   = $98
DFLTN   = $99
DFLTO   = $9A
MSGFLG  = $9D
TIME    = $A0            ; $A0-$A2
ACPWAIT = $A5            ; $A5/$A6: wait count of ACPTR without the link
EAL     = $AE            ; $AE/$AF load pointer, end address after LOAD
FNLEN   = $B7
LA      = $B8
SA      = $B9
FA      = $BA
FNADR   = $BB            ; $BB/$BC
STAL    = $C1
MEMUSS  = $C3            ; $C3/$C4 address of a LOAD with secondary address 0
LSTX    = $C5
NDX     = $C6
RVS     = $C7
INDX    = $C8
LSXP    = $C9
LSTP    = $CA
SFDX    = $CB
CRSW    = $D0
PNT     = $D1            ; $D1/$D2 screen line
PNTR    = $D3
QTSW    = $D4
TBLX    = $D6
TMPC    = $D7
XSAV    = $97
USER    = $F3            ; $F3/$F4 colour line
KPTR    = $F5            ; $F5/$F6 scratch of the keyboard scan
LAT     = $0259          ; 10 logical file numbers
FAT     = $0263          ; 10 device numbers
SAT     = $026D          ; 10 secondary addresses
KEYD    = $0277          ; keyboard buffer
COLOR   = $0286
HIBASE  = $0288
XMAX    = $0289
SHFLAG  = $028D
MEMSTR  = $0281
MEMSIZ  = $0283
CINV    = $0314
CBINV   = $0316
NMINV   = $0318
IOPEN   = $031A
ICLOSE  = $031C
ICHKIN  = $031E
ICKOUT  = $0320
ICLRCH  = $0322
IBASIN  = $0324
IBSOUT  = $0326
ISTOP   = $0328
IGETIN  = $032A
ICLALL  = $032C
IUSRCMD = $032E
ILOAD   = $0330
ISAVE   = $0332
BASERR  = $0300

SCREEN  = $0400
COLRAM  = $D800
CIA1    = $DC00
CIA2    = $DD00
VIC     = $D000

BASIC_COLD = $A000       ; vectors of the BASIC ROM
BASIC_WARM = $A002
BASIC_ERRH = $A43A       ; BASIC's error handler (X = error number)

        .cpu "6502"
; ========================================================================
* = $E000
; ---- screen editor -------------------------------------------------------
; SETPNT: PNT and USER for the cursor row TBLX.
SETPNT  lda TBLX
        asl a
        tax
        lda LINEADR,x
        sta PNT
        sta USER
        lda LINEADR+1,x
        sta PNT+1
        clc
        adc #>(COLRAM-SCREEN)
        sta USER+1
        rts

LINEADR
        .for row = 0, row < 25, row += 1
        .word SCREEN + 40 * row
        .next

CLRSCR2 ldx #0
        lda #' '
-       sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+$2E8,x
        inx
        bne -
        lda COLOR
-       sta COLRAM,x
        sta COLRAM+$100,x
        sta COLRAM+$200,x
        sta COLRAM+$2E8,x
        inx
        bne -
HOME2   lda #0
        sta TBLX
        sta PNTR
        jmp SETPNT

CINT2   lda #$1B                ; screen on, 25 rows, no scroll
        sta VIC+$11
        lda #$C8
        sta VIC+$16
        lda #$14                ; screen $0400, upper case characters
        sta VIC+$18
        lda #$0E
        sta VIC+$20
        lda #$06
        sta VIC+$21
        lda #0
        sta VIC+$15             ; sprites off
        sta QTSW
        sta RVS
        sta NDX
        sta CRSW
        lda #$0E
        sta COLOR
        lda #>SCREEN
        sta HIBASE
        lda #10
        sta XMAX
        jmp CLRSCR2

; SCROLL: all rows one up, an empty last row.
SCROLL  ldx #0
_row    txa
        asl a
        tay
        lda LINEADR,y
        sta KPTR
        lda LINEADR+1,y
        sta KPTR+1
        lda LINEADR+2,y
        sta STAL
        lda LINEADR+3,y
        sta STAL+1
        ldy #39
-       lda (STAL),y
        sta (KPTR),y
        dey
        bpl -
        lda KPTR+1              ; the same for the colour lines
        clc
        adc #>(COLRAM-SCREEN)
        sta KPTR+1
        lda STAL+1
        clc
        adc #>(COLRAM-SCREEN)
        sta STAL+1
        ldy #39
-       lda (STAL),y
        sta (KPTR),y
        dey
        bpl -
        inx
        cpx #24
        bne _row
        ldy #39
-       lda #' '
        sta SCREEN+24*40,y
        lda COLOR
        sta COLRAM+24*40,y
        dey
        bpl -
        rts

; NEWLINE: cursor to the start of the next row, scrolling at the bottom.
NEWLINE lda #0
        sta PNTR
DOWN    inc TBLX
        lda TBLX
        cmp #25
        bcc +
        dec TBLX
        jsr SCROLL
+       jmp SETPNT

; PRINTSCR: CHROUT to the screen. Keeps X and Y.
PRINTSCR
        sta TMPC
        pha
        txa
        pha
        tya
        pha
        lda TMPC
        jsr PUTSCR
        pla
        tay
        pla
        tax
        pla
        clc
        rts

PUTSCR  cmp #$0D
        beq _cr
        cmp #$8D
        beq _cr
        cmp #'"'
        bne +
        lda QTSW
        eor #1
        sta QTSW
        lda #'"'
        jmp _char
+       ldx QTSW
        beq _ctrl
        cmp #$14                ; DEL works in quote mode too
        beq _ctrl
        tax
        and #$7F
        cmp #$20
        txa
        bcs _char
        cmp #$80                ; a control code in quote mode shows reversed
        bcc +
        sbc #$40
+       ora #$80
        jmp _poke
_cr     lda #0
        sta QTSW
        sta RVS
        jmp NEWLINE
_ctrl   tax
        and #$7F
        cmp #$20
        txa
        bcs _char
        ldx #CTRLCOUNT-1        ; a control code: find its action
-       cmp CTRLCODES,x
        beq _do
        dex
        bpl -
        ldx #15                 ; a colour code?
-       cmp COLORCODES,x
        beq _color
        dex
        bpl -
        rts                     ; other codes do nothing
_color  stx COLOR
        rts
_do     txa
        asl a
        tax
        lda CTRLJUMP+1,x
        pha
        lda CTRLJUMP,x
        pha
        rts
_char   jsr PETTOSCR
        ldx RVS
        beq _poke
        ora #$80
_poke   ldy PNTR
        sta (PNT),y
        lda COLOR
        sta (USER),y
        iny
        sty PNTR
        cpy #40
        bcc +
        jmp NEWLINE
+       rts

CTRLCODES
        .byte $93, $13, $11, $91, $1D, $9D, $12, $92, $14, $0E, $8E
CTRLCOUNT = * - CTRLCODES
CTRLJUMP
        .word CLRSCR2-1, HOME2-1, DOWN-1, UP-1, RIGHT-1, LEFT-1
        .word RVSON-1, RVSOFF-1, DELETE-1, LOWER-1, UPPER-1
COLORCODES
        .byte $90, $05, $1C, $9F, $9C, $1E, $1F, $9E
        .byte $81, $95, $96, $97, $98, $99, $9A, $9B

UP      lda TBLX
        beq +
        dec TBLX
        jmp SETPNT
+       rts
RIGHT   inc PNTR
        lda PNTR
        cmp #40
        bcc +
        jmp NEWLINE
+       rts
LEFT    lda PNTR
        beq _up
        dec PNTR
        rts
_up     lda TBLX
        beq +
        lda #39
        sta PNTR
        jmp UP
+       rts
RVSON   lda #1
        .byte $2C
RVSOFF  lda #0
        sta RVS
        rts
LOWER   lda VIC+$18
        ora #$02
        sta VIC+$18
        rts
UPPER   lda VIC+$18
        and #$FD
        sta VIC+$18
        rts
DELETE  ldy PNTR                ; the rest of the row one to the left
        beq _rts
        dey
        sty PNTR
-       iny
        cpy #40
        beq _end
        lda (PNT),y
        dey
        sta (PNT),y
        iny
        bne -
_end    lda #' '
        ldy #39
        sta (PNT),y
_rts    rts

; PETTOSCR: a printable PETSCII code in A -> screen code.
PETTOSCR
        cmp #$FF
        bne +
        lda #$5E
        rts
+       cmp #$40
        bcc _rts                ; $20-$3F
        cmp #$60
        bcc _sub40              ; $40-$5F -> $00-$1F
        cmp #$80
        bcc _sub20              ; $60-$7F -> $40-$5F
        cmp #$C0
        bcc _sub40              ; $A0-$BF -> $60-$7F
        and #$7F                ; $C0-$FE -> $40-$7E
        rts
_sub40  sec
        sbc #$40
        rts
_sub20  sec
        sbc #$20
_rts    rts

; SCRTOPET: a screen code -> the PETSCII code CHRIN gives for it.
SCRTOPET
        and #$7F
        cmp #$20
        bcc _add40
        cmp #$40
        bcc _rts
        cmp #$60
        bcc _add80
        clc
        adc #$40                ; $60-$7F -> $A0-$BF
        rts
_add80  ora #$80                ; $40-$5F -> $C0-$DF
        rts
_add40  ora #$40                ; $00-$1F -> $40-$5F
_rts    rts

; INPUTSCR: CHRIN from the keyboard: the screen editor. Keys are echoed
; until RETURN; then the characters of the cursor's row (from where the
; input began when it is the same row, else from column 0, up to the last
; non-space) are handed out one per call, then a carriage return.
INPUTSCR
        txa                     ; CHRIN keeps X and Y
        pha
        tya
        pha
        jsr INPUTLINE
        sta XSAV
        pla
        tay
        pla
        tax
        lda XSAV
        clc
        rts

INPUTLINE
        lda CRSW
        bne _out
        lda TBLX
        sta LSXP
        lda PNTR
        sta LSTP
_key    cli
        lda NDX
        beq _key
        jsr TAKEKEY
        cmp #$0D
        beq _enter
        jsr PRINTSCR
        jmp _key
_enter  ldy #39                 ; the line's last non-space
-       lda (PNT),y
        cmp #' '
        bne +
        dey
        bpl -
+       iny
        sty INDX
        ldy #0
        lda TBLX
        cmp LSXP
        bne +
        ldy LSTP
+       sty PNTR
        lda #1
        sta CRSW
        lda #0
        sta QTSW
_out    ldy PNTR
        cpy INDX
        bcs _done
        lda (PNT),y
        jsr SCRTOPET
        inc PNTR
        clc
        rts
_done   lda #0
        sta CRSW
        jsr NEWLINE
        lda #$0D
        clc
        rts

; TAKEKEY: the first key of the buffer (NDX > 0).
TAKEKEY sei
        lda KEYD
        pha
        ldx #0
-       lda KEYD+1,x
        sta KEYD,x
        inx
        cpx NDX
        bne -
        dec NDX
        pla
        cli
        rts

.cerror * > $E38B, "code overlaps $E38B"
; $E38B: the default of the BASIC error vector $0300.
* = $E38B
        jmp BASIC_ERRH

; ---- keyboard ---------------------------------------------------------
; SCNKEY2: scan the CIA 1 matrix (columns on $DC00, rows on $DC01, both
; active low). The pressed key's code is column * 8 + row ($40 none) in
; $CB; a key that was not down at the last scan goes into the buffer as
; PETSCII (shifted with either SHIFT key).
SCNKEY2 lda #$40
        sta SFDX
        lda #0
        sta SHFLAG
        sta CIA1
        ldx CIA1+1
        inx
        beq _none               ; nothing pressed
        ldx #0                  ; column
_col    lda COLMASK,x
        sta CIA1
        lda CIA1+1
        eor #$FF
        beq _next
        ldy #0                  ; row
_row    lsr a
        bcc _nrow
        pha
        txa
        asl a
        asl a
        asl a
        sta KPTR
        tya
        ora KPTR                ; key code
        cmp #15                 ; left shift
        beq _shift
        cmp #52                 ; right shift
        beq _shift
        cmp #61                 ; C=
        beq _cbm
        cmp #58                 ; CTRL
        beq _ctrl
        sta SFDX
        jmp _done1
_shift  lda #1
        .byte $2C
_cbm    lda #2
        .byte $2C
_ctrl   lda #4
        ora SHFLAG
        sta SHFLAG
_done1  pla
_nrow   iny
        cpy #8
        bne _row
_next   inx
        cpx #8
        bne _col
_none   lda #$7F
        sta CIA1
        lda SFDX
        cmp LSTX
        beq _held
        sta LSTX
        cmp #$40
        beq _held
        tax
        lda SHFLAG
        and #1
        beq +
        lda KEYSHIFT,x          ; (an absolute LDA: three bytes, so a jump
        jmp ++                  ; over the other, not a BIT opcode)
+       lda KEYNORM,x
+       cmp #$FF
        beq _held
        ldx NDX
        cpx XMAX
        bcs _held
        sta KEYD,x
        inc NDX
_held   rts

COLMASK .byte $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F
KEYNORM .byte $14, $0D, $1D, $88, $85, $86, $87, $11
        .byte '3', 'W', 'A', '4', 'Z', 'S', 'E', $FF
        .byte '5', 'R', 'D', '6', 'C', 'F', 'T', 'X'
        .byte '7', 'Y', 'G', '8', 'B', 'H', 'U', 'V'
        .byte '9', 'I', 'J', '0', 'M', 'K', 'O', 'N'
        .byte '+', 'P', 'L', '-', '.', ':', '@', ','
        .byte $5C, '*', ';', $13, $FF, '=', $5E, '/'
        .byte '1', $5F, $FF, '2', ' ', $FF, 'Q', $03
KEYSHIFT
        .byte $94, $8D, $9D, $8C, $89, $8A, $8B, $91
        .byte '#', $D7, $C1, '$', $DA, $D3, $C5, $FF
        .byte '%', $D2, $C4, '&', $C3, $C6, $D4, $D8
        .byte $27, $D9, $C7, '(', $C2, $C8, $D5, $D6
        .byte ')', $C9, $CA, '0', $CD, $CB, $CF, $CE
        .byte $DB, $D0, $CC, $DD, '>', '[', $BA, '<'
        .byte $A9, $C0, ']', $93, $FF, '=', $DE, '?'
        .byte '!', $5F, $FF, '"', $A0, $FF, $D1, $83

.cerror * > $E518, "code overlaps $E518"
* = $E518
CINT    jmp CINT2
* = $E544
CLRSCR  jmp CLRSCR2
* = $E566
HOME    jmp HOME2

; ---- file table and channels --------------------------------------------
; FINDLA: X = index of logical file A in the table, C = 0; C = 1 if absent.
FINDLA  ldx LDTND
-       dex
        bmi _no
        cmp LAT,x
        bne -
        clc
        rts
_no     sec
        rts

; SETFILE: take LA/FA/SA from table entry X.
SETFILE lda LAT,x
        sta LA
        lda FAT,x
        sta FA
        lda SAT,x
        sta SA
        rts

ERR1    lda #1                  ; too many files
        .byte $2C
ERR2    lda #2                  ; file open
        .byte $2C
ERR3    lda #3                  ; file not open
        .byte $2C
ERR4    lda #4                  ; file not found
        .byte $2C
ERR5    lda #5                  ; device not present
        .byte $2C
ERR6    lda #6                  ; not input file
        .byte $2C
ERR7    lda #7                  ; not output file
        .byte $2C
ERR8    lda #8                  ; missing file name
        .byte $2C
ERR9    lda #9                  ; illegal device number
        pha
        jsr CLRCHN2
        pla
        sec
        rts

OPEN2   ldx LA
        bne +
        jmp ERR6                ; logical file 0 is not allowed
+       txa
        jsr FINDLA
        bcs +
        jmp ERR2
+       ldx LDTND
        cpx #10
        bcc +
        jmp ERR1
+       inc LDTND
        lda LA
        sta LAT,x
        lda SA
        ora #$60
        sta SA
        sta SAT,x
        lda FA
        sta FAT,x
        cmp #4
        bcc _ok                 ; keyboard, tape, RS-232, screen: nothing to send
        lda #0
        sta STATUS
        lda SA
        bmi _ok                 ; no secondary address: no name is sent
        lda FNLEN
        beq _ok
        jsr SENDNAME
        bcc _ok
        rts
_ok     clc
        rts

; SENDNAME: LISTEN FA, SECOND SA|$F0, the name, UNLSN. C = 1, A = 5 when the
; device is not present.
SENDNAME
        lda FA
        jsr LISTEN
        lda SA
        ora #$F0
        jsr SECOND
        lda STATUS
        bpl +
        jmp ERR5
+       ldy #0
-       cpy FNLEN
        beq +
        lda (FNADR),y
        jsr CIOUT
        iny
        bne -
+       jsr UNLSN
        clc
        rts

CLOSE2  jsr FINDLA
        bcc +
        clc                     ; closing a closed file is no error
        rts
+       txa
        pha
        jsr SETFILE
        lda FA
        cmp #4
        bcc _drop
        lda SA
        bmi _drop
        jsr LISTEN
        lda SA
        and #$EF
        ora #$E0
        jsr SECOND
        jsr UNLSN
_drop   pla                     ; move the last entry into the gap
        tax
        dec LDTND
        ldy LDTND
        lda LAT,y
        sta LAT,x
        lda FAT,y
        sta FAT,x
        lda SAT,y
        sta SAT,x
        clc
        rts

CHKIN2  txa
        jsr FINDLA
        bcc +
        jmp ERR3
+       jsr SETFILE
        lda FA
        cmp #4
        bcc _set
        jsr TALK
        lda SA
        bpl +
        lda #$60
+       jsr TKSA
        lda STATUS
        bpl _set
        jmp ERR5
_set    lda FA
        sta DFLTN
        clc
        rts

CHKOUT2 txa
        jsr FINDLA
        bcc +
        jmp ERR3
+       jsr SETFILE
        lda FA
        bne +
        jmp ERR7                ; the keyboard is no output
+       cmp #4
        bcc _set
        jsr LISTEN
        lda SA
        bpl +
        lda #$60
+       jsr SECOND
        lda STATUS
        bpl _set
        jmp ERR5
_set    lda FA
        sta DFLTO
        clc
        rts

CLRCHN2 ldx #3
        cpx DFLTO
        bcs +
        jsr UNLSN
+       cpx DFLTN
        bcs +
        jsr UNTLK
+       stx DFLTO
        lda #0
        sta DFLTN
        rts

CLALL2  lda #0
        sta LDTND
        jmp CLRCHN2

; BASIN2: CHRIN. From the keyboard: the screen editor; from the serial bus:
; ACPTR while the status is 0, then carriage returns.
BASIN2  lda DFLTN
        bne +
        jmp INPUTSCR
+       cmp #3
        bne +
        jmp INPUTSCR
+       cmp #4
        bcc _cr
        lda STATUS
        bne _cr
        jmp ACPTR
_cr     lda #$0D
        clc
        rts

BSOUT2  pha
        lda DFLTO
        cmp #4
        bcs _ser
        pla
        jmp PRINTSCR
_ser    pla
        jmp CIOUT

GETIN2  lda DFLTN
        bne BASIN2
        lda NDX
        beq _empty
        jmp TAKEKEY
_empty  clc
        rts

STOP2   lda STKEY
        cmp #$7F
        bne +
        php
        jsr CLRCHN2
        lda #0
        sta NDX
        plp
+       rts

.cerror * > $EA31, "code overlaps $EA31"
; ========================================================================
; $EA31: the standard interrupt: clock, STOP key, keyboard, acknowledge.
* = $EA31
        jsr UDTIM2
        jsr SCNKEY2
        lda CIA1+$0D            ; acknowledge the timer interrupt
        jmp IRQEXIT
.cerror * > $EA81, "code overlaps $EA81"
* = $EA81
IRQEXIT pla
        tay
        pla
        tax
        pla
        rti
* = $EA87
SCNKEY  jmp SCNKEY2

UDTIM2  inc TIME+2
        bne +
        inc TIME+1
        bne +
        inc TIME
+       lda #$7F                ; column 7 holds the STOP key (row 7)
        sta CIA1
        lda CIA1+1
        sta STKEY
        rts

; NOTPRESENT: the serial routines without the byte link: no device answers.
NOTPRESENT
        lda #$80
        ora STATUS
        sta STATUS
        rts

.cerror * > $ED09, "code overlaps $ED09"
; ========================================================================
; The serial bus byte routines: C++ traps of the byte link. The code here
; only runs without the link.
* = $ED09
TALK    jmp NOTPRESENT          ; A = device number
* = $ED0C
LISTEN  jmp NOTPRESENT          ; A = device number
* = $EDB9
SECOND  jmp NOTPRESENT          ; A = secondary address after LISTEN
* = $EDC7
TKSA    jmp NOTPRESENT          ; A = secondary address after TALK
* = $EDDD
CIOUT   clc                     ; A = byte to the listener
        rts
* = $EDEF
UNTLK   rts
* = $EDFE
UNLSN   rts
; $EE13: ACPTR, A = byte from the talker. The link's trap answers here; while
; the drive has not produced the byte yet it lets this loop run and asks
; again (the drive runs meanwhile). Without the link the loop ends after
; about a second with a time-out (status bit 1).
* = $EE13
ACPTR   dec ACPWAIT
        bne ACPTR
        dec ACPWAIT+1
        bne ACPTR
        lda #$02
        ora STATUS
        sta STATUS
        lda #0
        clc
        rts

; ---- LOAD ---------------------------------------------------------------
; LOAD2: A = 0 load / 1 verify; from the serial bus: the file's own address
; if SA <> 0, else MEMUSS. Returns C = 0 and X/Y = end address, or C = 1 and
; A = error (4 file not found, 5 device not present, 8 no name, 9 device).
LOAD2   cmp #0                  ; VERCK: $00 load, $80 verify
        beq +
        lda #$80
+       sta VERCK
        lda #0
        sta STATUS
        lda FA
        cmp #4
        bcs +
        jmp ERR9
+       ldy FNLEN
        bne +
        jmp ERR8
+       ldx SA
        jsr SEARCHMSG
        lda #$60
        sta SA
        jsr OPENLOAD            ; returns to our caller with error 5 if absent
        lda FA
        jsr TALK
        lda SA
        jsr TKSA
        jsr ACPTR
        sta EAL
        lda STATUS
        lsr a
        lsr a
        bcc +
        jmp ERR4
+       jsr ACPTR
        sta EAL+1
        txa
        bne +
        lda MEMUSS
        sta EAL
        lda MEMUSS+1
        sta EAL+1
+       jsr LOADINGMSG
_loop   lda #$FD                ; clear a time-out of the last byte
        and STATUS
        sta STATUS
        jsr ACPTR
        tax
        lda STATUS
        lsr a
        lsr a
        bcs _tout
        txa
        ldy #0
        bit VERCK
        bmi _verify
        sta (EAL),y
        jmp _next
_verify cmp (EAL),y             ; VERIFY: a difference sets status bit 4
        beq _next
        lda #$10
        ora STATUS
        sta STATUS
_next   inc EAL
        bne +
        inc EAL+1
+       bit STATUS
        bvc _loop
_end    jsr UNTLK
        jsr CLOSELOAD
        clc
        ldx EAL
        ldy EAL+1
        rts
_tout   lda STATUS              ; a time-out without EOI: the file ends here
        and #$40
        bne _end
        jsr UNTLK
        jsr CLOSELOAD
        lda #$1D                ; reported as a load error by BASIC
        sec
        rts

; CLOSELOAD: close the drive's channel of the load.
CLOSELOAD
        lda FA
        jsr LISTEN
        lda SA
        and #$EF
        ora #$E0
        jsr SECOND
        jmp UNLSN

.cerror * > $F0BD, "code overlaps $F0BD"
; ========================================================================
; $F0BD: the messages, at the offsets programs give the printer in Y; the
; last character of each has bit 7 set.
* = $F0BD
MSGS    .text $0D, "I/O ERROR ", '#' | $80      ; $00
        .text $0D, "SEARCHING", ' ' | $80       ; $0C
        .text "FOR", ' ' | $80                  ; $17
        .text $0D, "PRESS PLAY ON TAP", 'E' | $80       ; $1B
        .text "PRESS RECORD & PLAY ON TAP", 'E' | $80   ; $2E
        .text $0D, "LOADIN", 'G' | $80          ; $49
        .text $0D, "SAVING", ' ' | $80          ; $51
        .text $0D, "VERIFYIN", 'G' | $80        ; $59
        .text $0D, "FOUND", ' ' | $80           ; $63
        .text $0D, "OK", $0D | $80              ; $6A
.cerror MSGS + $6A != MSG_OK, "message offsets"
MSG_OK  = * - 4

.cerror * > $F12B, "code overlaps $F12B"
; $F12B: print message Y if messages are on ($9D bit 7).
* = $F12B
MSGIF   bit MSGFLG
        bpl MSGRTS
; $F12F: print message Y (up to its character with bit 7 set).
* = $F12F
MSG     lda MSGS,y
        php
        and #$7F
        jsr CHROUT
        iny
        plp
        bpl MSG
MSGRTS  clc
        rts

; OPENLOAD2: the open-for-load routine without its checks: status 0, the
; name to FA with SA | $F0. A device that does not answer ends the caller
; too: the return goes to the caller's caller with C = 1, A = 5.
OPENLOAD2
        lda #0
        sta STATUS
        lda FA
        jsr LISTEN
        lda SA
        ora #$F0
        jsr SECOND
        lda STATUS
        bpl +
        pla
        pla
        jmp ERR5
+       ldy #0
-       cpy FNLEN
        beq +
        lda (FNADR),y
        jsr CIOUT
        iny
        bne -
+       jmp UNLSN

.cerror * > $F3D5, "code overlaps $F3D5"
; $F3D5: open for load: nothing to do for SA with bit 7 set or no name.
* = $F3D5
OPENI   lda SA
        bmi OPENIRTS
        ldy FNLEN
        beq OPENIRTS
; $F3DD: see OPENLOAD2.
* = $F3DD
OPENLOAD
        jmp OPENLOAD2
OPENIRTS
        clc
        rts

.cerror * > $F5AF, "code overlaps $F5AF"
; $F5AF: "SEARCHING FOR name" when messages are on.
* = $F5AF
SEARCHMSG
        lda MSGFLG
        bpl _rts
; $F5B3: the same without looking at $9D.
* = $F5B3
        ldy #$0C
        jsr MSG
        lda FNLEN
        beq _rts
        ldy #$17
        jsr MSG
        ldy #0
-       cpy FNLEN
        beq _rts
        lda (FNADR),y
        jsr CHROUT
        iny
        bne -
_rts    rts

.cerror * > $F5D2, "code overlaps $F5D2"
; $F5D2: "LOADING" (or "VERIFYING") when messages are on.
* = $F5D2
LOADINGMSG
        ldy #$49
        lda VERCK
        beq +
        ldy #$59
+       jmp MSGIF

; ---- the rest of the jump table's routines --------------------------------
SETNAM2 sta FNLEN
        stx FNADR
        sty FNADR+1
        rts
SETLFS2 sta LA
        stx FA
        sty SA
        rts
READST2 lda STATUS
        rts
SETMSG2 sta MSGFLG
        lda STATUS
        rts
MEMTOP2 bcc +
        ldx MEMSIZ
        ldy MEMSIZ+1
+       stx MEMSIZ
        sty MEMSIZ+1
        rts
MEMBOT2 bcc +
        ldx MEMSTR
        ldy MEMSTR+1
+       stx MEMSTR
        sty MEMSTR+1
        rts
SETTIM2 sei
        sta TIME+2
        stx TIME+1
        sty TIME
        cli
        rts
RDTIM2  sei
        lda TIME+2
        ldx TIME+1
        ldy TIME
        cli
        rts
SCREEN2 ldx #40
        ldy #25
        rts
PLOT2   bcs _get
        stx TBLX
        sty PNTR
        jsr SETPNT
_get    ldx TBLX
        ldy PNTR
        rts
IOBASE2 ldx #<CIA1
        ldy #>CIA1
        rts
SAVE2   lda #5                  ; saving is not modelled
        sec
        rts
LOADJT  stx MEMUSS
        sty MEMUSS+1
        jmp (ILOAD)
SETTMO2 rts

RAMTAS2 lda #0                  ; zero page, pages 2 and 3
        tay
-       sta $0002,y
        sta $0200,y
        sta $0300,y
        iny
        bne -
        lda #<$0800
        sta MEMSTR
        lda #>$0800
        sta MEMSTR+1
        lda #<$A000
        sta MEMSIZ
        lda #>$A000
        sta MEMSIZ+1
        lda #>SCREEN
        sta HIBASE
        rts

RESTOR2 ldx #VECTORSLEN-1
-       lda VECTORS,x
        sta CINV,x
        dex
        bpl -
        rts
VECTORS .word $EA31, BRKH, NMIDEF, OPEN2, CLOSE2, CHKIN2, CHKOUT2
        .word CLRCHN2, BASIN2, BSOUT2, STOP2, GETIN2, CLALL2, BRKH
        .word LOAD2, SAVE2
VECTORSLEN = * - VECTORS

BRKH    jmp (BASIC_WARM)

.cerror * > $FCE2, "code overlaps $FCE2"
; ========================================================================
; $FCE2: reset.
* = $FCE2
RESET   ldx #$FF
        sei
        txs
        cld
        jsr IOINIT2
        jsr RAMTAS2
        jsr RESTOR2
        jsr CINT2
        cli
        jmp (BASIC_COLD)

; IOINIT2: CIA 1 (keyboard ports, timer A at 60 Hz with its interrupt),
; CIA 2 (VIC bank 0, serial lines released), processor port, VIC, SID.
IOINIT2 lda #$7F
        sta CIA1+$0D
        sta CIA2+$0D
        sta CIA1
        lda #$08                ; timers stopped
        sta CIA1+$0E
        sta CIA2+$0E
        sta CIA1+$0F
        sta CIA2+$0F
        ldx #0
        stx CIA1+3              ; rows in
        dex
        stx CIA1+2              ; columns out
        lda #$07                ; bank 0, ATN/CLK/DATA released
        sta CIA2
        lda #$3F
        sta CIA2+2
        lda #$E7
        sta $01
        lda #$2F
        sta $00
        lda #$37
        sta $01
        lda #0
        sta VIC+$15
        sta VIC+$1A
        sta $D418
        lda #$FF
        sta VIC+$19
        lda #$25                ; 985248 Hz / 60
        sta CIA1+4
        lda #$40
        sta CIA1+5
        lda #$81
        sta CIA1+$0D            ; timer A interrupt on
        lda #$11
        sta CIA1+$0E            ; start, continuous
        rts

.cerror * > $FDA3, "code overlaps $FDA3"
* = $FDA3
IOINIT  jmp IOINIT2

.cerror * > $FE43, "code overlaps $FE43"
; $FE43: NMI through $0318.
* = $FE43
NMI     sei
        jmp (NMINV)
NMIDEF  rti
.cerror * > $FEBC, "code overlaps $FEBC"
* = $FEBC
        pla
        tay
        pla
        tax
        pla
        rti

.cerror * > $FF48, "code overlaps $FF48"
; $FF48: IRQ and BRK through $0314 / $0316.
* = $FF48
IRQ     pha
        txa
        pha
        tya
        pha
        tsx
        lda $0104,x
        and #$10
        beq +
        jmp (CBINV)
+       jmp (CINV)

.cerror * > $FF81, "code overlaps $FF81"
; ========================================================================
; The jump table.
* = $FF81
        jmp CINT2               ; $FF81 CINT
        jmp IOINIT2             ; $FF84 IOINIT
        jmp RAMTAS2             ; $FF87 RAMTAS
        jmp RESTOR2             ; $FF8A RESTOR
        jmp SETTMO2             ; $FF8D VECTOR (not modelled)
        jmp SETMSG2             ; $FF90 SETMSG
        jmp SECOND              ; $FF93 SECOND
        jmp TKSA                ; $FF96 TKSA
        jmp MEMTOP2             ; $FF99 MEMTOP
        jmp MEMBOT2             ; $FF9C MEMBOT
        jmp SCNKEY2             ; $FF9F SCNKEY
        jmp SETTMO2             ; $FFA2 SETTMO
        jmp ACPTR               ; $FFA5 ACPTR
        jmp CIOUT               ; $FFA8 CIOUT
        jmp UNTLK               ; $FFAB UNTLK
        jmp UNLSN               ; $FFAE UNLSN
        jmp LISTEN              ; $FFB1 LISTEN
        jmp TALK                ; $FFB4 TALK
        jmp READST2             ; $FFB7 READST
        jmp SETLFS2             ; $FFBA SETLFS
        jmp SETNAM2             ; $FFBD SETNAM
        jmp (IOPEN)             ; $FFC0 OPEN
        jmp (ICLOSE)            ; $FFC3 CLOSE
        jmp (ICHKIN)            ; $FFC6 CHKIN
        jmp (ICKOUT)            ; $FFC9 CHKOUT
        jmp (ICLRCH)            ; $FFCC CLRCHN
CHRIN   jmp (IBASIN)            ; $FFCF CHRIN
CHROUT  jmp (IBSOUT)            ; $FFD2 CHROUT
        jmp LOADJT              ; $FFD5 LOAD
        jmp (ISAVE)             ; $FFD8 SAVE
        jmp SETTIM2             ; $FFDB SETTIM
        jmp RDTIM2              ; $FFDE RDTIM
        jmp (ISTOP)             ; $FFE1 STOP
        jmp (IGETIN)            ; $FFE4 GETIN
        jmp (ICLALL)            ; $FFE7 CLALL
        jmp UDTIM2              ; $FFEA UDTIM
        jmp SCREEN2             ; $FFED SCREEN
        jmp PLOT2               ; $FFF0 PLOT
        jmp IOBASE2             ; $FFF3 IOBASE
.cerror * != $FFF6, "jump table"
* = $FFFA
        .word NMI
        .word RESET
        .word IRQ
