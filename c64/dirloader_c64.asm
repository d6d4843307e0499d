; Directory loaders, C64 side: the ROM entry points, the listing and the
; choice that both versions share, and the fast receive and send routines.
;
; Included by dirloader_v1.asm and dirloader_v2.asm. The listing runs with
; the ROMs banked in and interrupts on (the keyboard is read by the KERNAL's
; interrupt); the fast routines run with interrupts off and the screen
; blanked, so no bad line or interrupt steals a cycle from their timing.

;------------------------------------------------------------ zero page
STATUS  = $90                   ; KERNAL I/O status: bit 7 no device, bit 1 time-out
MSGFLG  = $9D                   ; KERNAL messages on ($80)
VERCK   = $93                   ; 0 LOAD, $80 VERIFY
FNLEN   = $B7
SECADR  = $B9
FA      = $BA                   ; device number
FNADR   = $BB
NDX     = $C6                   ; keys in the keyboard buffer
CURLINH = $3A                   ; BASIC line number high byte: $FF direct mode
TXTTAB  = $2B                   ; BASIC program start
VARTAB  = $2D                   ; BASIC program end
ACC     = $02                   ; fast receive: the byte being assembled
LOADAD  = $AC                   ; $AC/$AD load address
LOADPT  = $AE                   ; $AE/$AF load pointer, end address at the end
PTR1    = $FB                   ; $FB/$FC
PTR2    = $FD                   ; $FD/$FE

;------------------------------------------------------------ memory
BUF     = $0200                 ; BASIC's input line
IERROR  = $0300                 ; BASIC's error vector, X = error number
NAME    = $0334                 ; the chosen name, ",", type letter: 18 bytes
NAMEMAX = 16
COLOR   = $0286                 ; text colour

;------------------------------------------------------------ I/O
        .include "hardware.asm"

; Serial port values with VIC bank 0 (bits 0-1 = %11).
LINES_FREE = $03                ; C64 releases CLK and DATA
LINES_CLK  = $13                ; C64 holds CLK low
LINES_DATA = $23                ; C64 holds DATA low

;------------------------------------------------------------ ROM
CLRSCR  = $E544                 ; clear the screen, cursor home
IOINIT  = $FDA3                 ; CIAs, interrupt timer, processor port
MSGPRT  = $F12F                 ; print KERNAL message Y
MSG_LOADING = $49
MSG_OK  = $6A
SEARCHMSG = $F5B3               ; "SEARCHING FOR name"
OPENLOAD = $F3DD                ; the name to the drive, as LOAD opens it
BSTROUT = $AB1E                 ; BASIC: print the string at A/Y
LINPRT  = $BDCD                 ; BASIC: print the number X/A
INLIN   = $A560                 ; BASIC: read a line into BUF
BSTART  = $A659                 ; BASIC: program pointer to the start, CLR
BNEWSTT = $A7AE                 ; BASIC: run from the program pointer
SECOND  = $FF93
TKSA    = $FF96
ACPTR   = $FFA5
CIOUT   = $FFA8
UNTLK   = $FFAB
UNLSN   = $FFAE
LISTEN  = $FFB1
TALK    = $FFB4
SETLFS  = $FFBA
SETNAM  = $FFBD
OPEN    = $FFC0
CLOSE   = $FFC3
CHKIN   = $FFC6
CLRCHN  = $FFCC
CHRIN   = $FFCF
CHROUT  = $FFD2
GETIN   = $FFE4
CLALL   = $FFE7

;------------------------------------------------------------ codes
ERR_NOTFOUND = 4
ERR_NODEVICE = 5
ERR_LOAD = 29
PET_CR  = $0D
PET_RVSON = $12
PET_RVSOFF = $92
PET_BLACK = $90
PET_WHITE = $05
PET_CYAN = $9F
PET_GREY = $98
COLOUR_BLUE = $06
COLOUR_LGREY = $0F

; ------------------------------------------------------------------------
; MENU: the listing and the choice. Ends in CHOSEN (the version's own code)
; with the name, a comma and the type letter at NAME, set by SETNAM, and
; SETLFS given the device number as file, device and secondary address.
; Any failed check starts over here.
MENU    ldx #$FA                ; BASIC's stack: a restart forgets what ran
        txs
        jsr IOINIT
        cli
        lda #COLOUR_LGREY
        sta COLOR
        lda #COLOUR_BLUE
        sta VIC_BORDER
        sta VIC_BACK
        jsr CLRSCR
        lda #$FF
        sta CURLINH             ; direct mode
        lda #$80
        sta MSGFLG
        ldx FA                  ; drives 8 to 11; anything else means 8
        cpx #8
        bcc +
        cpx #12
        bcc ++
+       ldx #8
+       stx FA                  ; SETLFS keeps it there from now on
        lda #0                  ; "I" to the command channel
        sta STATUS
        txa
        jsr LISTEN
        lda #$6F
        jsr SECOND
        bit STATUS
        bpl +
        jmp NOTPRESENT
+       lda #'I'
        jsr CIOUT
        jsr UNLSN
        lda #<HELPTEXT
        ldy #>HELPTEXT
        jsr BSTROUT
        lda #1                  ; the directory: file 1, secondary address 0
        ldx #<DOLLAR
        ldy #>DOLLAR
        jsr SETNAM
        lda #1
        ldy #0
        jsr OPENIN
        bcc +
_absent jmp NOTPRESENT
+
        jsr CHRIN               ; the listing's load address
        jsr CHRIN
_line   lda STATUS
        bne _end
        jsr CHRIN               ; the line link; 0 ends the listing
        sta LINKLO
        jsr CHRIN
        ora LINKLO
        beq _end
        lda STATUS
        bne _end
        jsr CHRIN               ; the block count
        sta LINKLO
        jsr CHRIN
        pha
        lda #PET_BLACK
        jsr CHROUT
        pla
        ldx LINKLO
        jsr LINPRT
        lda #PET_WHITE
        jsr CHROUT
        lda #' '
        jsr CHROUT
-       jsr CHRIN               ; the rest of the line up to its zero
        ldx STATUS
        bne +
        tax
        beq +
        jsr CHROUT
        jmp -
+       lda #PET_CR
        jsr CHROUT
-       lda #$7F                ; SPACE (column 7, row 4) held: pause
        sta CIA1_PA
        lda CIA1_PB
        and #$10
        beq -
        lda CIA1_PB             ; RUN/STOP (column 7, row 7): end
        bpl _end
        jmp _line
_end    jsr CLRCHN
        lda #1
        jsr CLOSE
        lda #PET_CYAN           ; the drive's status line
        jsr CHROUT
        lda #0
        jsr SETNAM
        lda #15
        tay
        jsr OPENIN
        bcc +
        jmp NOTPRESENT
+
-       jsr CHRIN
        cmp #PET_CR
        beq +
        jsr CHROUT
        lda STATUS
        beq -
+       jsr CLRCHN
        lda #15
        jsr CLOSE
        lda #<PROMPT
        ldy #>PROMPT
        jsr BSTROUT
        lda #0                  ; keys pressed during the listing are dropped
        sta NDX
        jsr INLIN               ; the line the cursor is on when RETURN comes
        ldx #24                 ; the line reaches the type column
-       lda BUF,x
        beq _again
        dex
        bpl -
        lda BUF+5
        cmp #'"'
        bne _again
        ldx #0                  ; the name: up to the next quote, 16 at most
-       lda BUF+6,x
        cmp #'"'
        beq _named
        sta NAME,x
        inx
        cpx #NAMEMAX
        bne -
        lda BUF+6+NAMEMAX
        cmp #'"'
        bne _again
_named  txa
        beq _again
        lda BUF+24              ; the type's first letter
        cmp #'D'
        beq _again              ; DEL entries are refused
        sta NAME+1,x
        lda #','
        sta NAME,x
        inx
        inx
        txa
        ldx #<NAME
        ldy #>NAME
        jsr SETNAM
        lda FA
        tax
        tay
        jsr SETLFS
        jsr CLRSCR
        jmp CHOSEN
_again  jmp MENU

; OPENIN: open file A with secondary address Y on device FA (name set before)
; and take input from it. C = 1 when the device does not answer.
OPENIN  ldx FA
        jsr SETLFS
        jsr OPEN
        bcs +
        ldx $B8                 ; the file just opened
        jsr CHKIN
+       rts

NOTPRESENT
        jsr CLALL
        jsr CLRSCR
        lda #<NOTPRESENTTEXT
        ldy #>NOTPRESENTTEXT
        jsr BSTROUT
        lda #0
        sta NDX
-       jsr GETIN
        beq -
        jmp MENU

LINKLO  .byte 0
DOLLAR  .text "$"
HELPTEXT
        .text PET_RVSON, "SPACE - PAUSE , RUN/STOP - END", PET_CR, PET_CR, PET_CR, 0
PROMPT  .text PET_CR, PET_GREY, PET_RVSON, "MOVE CURSOR ON THE NAME AND PRESS RETURN"
        .text PET_RVSOFF, PET_WHITE, 0
NOTPRESENTTEXT
        .text "DEVICE NOT PRESENT!", 0

; ------------------------------------------------------------------------
; The fast byte transfers on CLK and DATA. The C64 rests with CLK low and
; DATA released; the drive is busy while it holds DATA low.
;
; Drive to C64: the drive releases DATA when it has a byte; the C64 releases
; CLK (start, at cycle s); the drive, which polls CLK every 7 cycles, puts
; the pairs (CLK, DATA) = (bit 0, bit 1), (2, 3), (4, 5), (6, 7), 1 = high,
; on the lines 6, 22, 38 and 54 cycles after it saw the start, then holds
; DATA low again. The C64 reads at s+17, s+33, s+49, s+65, in the middle of
; each pair's window (4 cycles either side, with the drive's 1 MHz against
; the PAL C64's 0.985 MHz), then pulls CLK low again.
GETBYTE_CODE .macro
        ldx #LINES_FREE
-       bit CIA2_PA             ; DATA high: the drive has a byte
        bpl -
        stx CIA2_PA             ; s: start
        nop
        nop
        nop
        nop
        nop
        bit ACC                 ; 13 cycles
        lda CIA2_PA             ; s+17: bits 1, 0 in bits 7, 6
        and #$C0
        lsr a
        lsr a
        sta ACC
        bit ACC                 ; 16 cycles a pair
        lda CIA2_PA             ; s+33: bits 3, 2
        and #$C0
        ora ACC
        lsr a
        lsr a
        sta ACC
        lda CIA2_PA             ; s+49: bits 5, 4
        and #$C0
        ora ACC
        lsr a
        lsr a
        sta ACC
        lda CIA2_PA             ; s+65: bits 7, 6
        and #$C0
        ora ACC
        ldx #LINES_CLK          ; done: CLK low
        stx CIA2_PA
        rts
        .endm
