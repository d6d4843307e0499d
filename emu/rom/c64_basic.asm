; C64 BASIC pieces of our own, $A000-$BFFF (8 KiB).
;
; Written from what our directory loaders and programs call of BASIC; no
; code of the Commodore ROM is used. All of it is 6502 code. Entry points at
; the addresses programs call:
;   $A000/$A002 cold and warm start vectors
;   $A437 error through the vector $0300 (X = error number), $A43A the handler
;   $A474 READY (prints "READY."), $A480 the direct-mode loop
;   $A533 relink the program's lines, $A560 read an input line into $0200
;   $A659 program pointer to the start and CLR, $A65E CLR, $A68E program
;   pointer to the start, $A7AE run the program from the program pointer,
;   $A871 RUN, $AB1E print the zero-terminated string at A/Y, $BDCD print
;   the number X (low) / A (high).
; The interpreter runs only what our programs need: program lines made of
; SYS <address>, REM and END statements (separated by ":"), and in direct
; mode LOAD "name"[,device[,secondary address]], RUN, LIST, SYS <address>,
; NEW. Anything else is a ?SYNTAX ERROR. Not modelled: variables,
; expressions, PRINT, the other statements and functions, tokenising typed
; lines (direct commands are read as text).

; Texts and character constants are PETSCII upper case, which for letters,
; digits and punctuation is plain ASCII: no conversion.
        .enc "ascii"
        .cdef " ~", 32

CHROUT  = $FFD2
CHRIN   = $FFCF
SETNAM  = $FFBD
SETLFS  = $FFBA
LOAD    = $FFD5
CLALL   = $FFE7
CLRCHN  = $FFCC

TXTTAB  = $2B            ; program start
VARTAB  = $2D            ; program end (variables start)
ARYTAB  = $2F
STREND  = $31
FRETOP  = $33
MEMSIZ  = $37
CURLIN  = $39            ; line number; $3A = $FF in direct mode
INDEX   = $22            ; $22/$23 pointer
NUMBER  = $14            ; $14/$15 number read by GETNUM
TXTPTR  = $7A            ; $7A/$7B program pointer
BUF     = $0200          ; input line
SAREG   = $030C          ; A, X, Y, P handed to and from SYS
IERROR  = $0300
IMAIN   = $0302
STATUS  = $90
MSGFLG  = $9D
FNLEN   = $B7
FA      = $BA

TOK_END = $80
TOK_REM = $8F
TOK_SYS = $9E

; ========================================================================
* = $A000
        .word COLD
        .word WARM
        .text "PWBASIC"

; COLD: vectors, an empty program at $0801, the banner, READY.
COLD    lda #<$E38B
        sta IERROR
        lda #>$E38B
        sta IERROR+1
        lda #<MAIN
        sta IMAIN
        lda #>MAIN
        sta IMAIN+1
        lda #<$0801
        sta TXTTAB
        lda #>$0801
        sta TXTTAB+1
        lda #<$A000
        sta MEMSIZ
        lda #>$A000
        sta MEMSIZ+1
        lda #0
        sta $0800
        jsr NEW
        lda #<BANNER
        ldy #>BANNER
        jsr STROUT
WARM    ldx #$FA
        txs
        jsr CLRCHN
        jmp READY

BANNER  .text $0D, "  **** PLATTERWRIGHT TEST BASIC ****", $0D, 0

NEW     lda #0
        tay
        sta (TXTTAB),y
        iny
        sta (TXTTAB),y
        lda TXTTAB
        clc
        adc #2
        sta VARTAB
        lda TXTTAB+1
        adc #0
        sta VARTAB+1
        jmp CLR

.cerror * > $A437, "code overlaps $A437"
; ========================================================================
; $A437: report error X through the vector at $0300.
* = $A437
ERROR   jmp (IERROR)
; $A43A: the handler: "?<TEXT>  ERROR" (and " IN <line>" while a program
; runs), then READY in direct mode.
* = $A43A
ERRH    txa
        pha
        jsr CLRCHN
        lda #$0D
        jsr CHROUT
        lda #'?'
        jsr CHROUT
        pla
        jsr PRINTERR
        lda #<ERRTXT
        ldy #>ERRTXT
        jsr STROUT
        lda CURLIN+1
        cmp #$FF
        beq READY
        lda #<INTXT
        ldy #>INTXT
        jsr STROUT
        lda CURLIN+1
        ldx CURLIN
        jsr LINPRT
        jmp READY
.cerror * > $A474, "code overlaps $A474"
* = $A474
READY   jmp READY2
* = $A480
MAIN    jmp MAIN2

READY2  ldx #$FA
        txs
        lda #$FF
        sta CURLIN+1            ; direct mode
        lda #<READYTXT
        ldy #>READYTXT
        jsr STROUT
        jmp MAIN
MAIN2   ldx #$FA
        txs
        lda #$FF
        sta CURLIN+1
        lda #$80
        sta MSGFLG              ; KERNAL messages on in direct mode
        jsr INLIN
        jsr DIRECT
        jmp MAIN                ; every typed line passes $A480

ERRTXT  .text "  ERROR", 0
INTXT   .text " IN ", 0
READYTXT .text $0D, "READY.", $0D, 0

.cerror * > $A533, "code overlaps $A533"
; ========================================================================
; $A533: relink the program's lines from TXTTAB (each line's link to the
; byte behind its terminating zero).
* = $A533
LINKPRG jmp LINKPRG2

.cerror * > $A560, "code overlaps $A560"
; $A560: read a line through CHRIN into $0200 (up to 88 characters), end it
; with a zero; X = $FF, Y = $01 point just before it.
* = $A560
INLIN   ldx #0
-       jsr CHRIN
        cmp #$0D
        beq _end
        sta BUF,x
        inx
        cpx #88
        bcc -
        ldx #23                 ; string too long
        jmp ERROR
_end    lda #0
        sta BUF,x
        ldx #$FF
        ldy #$01
        rts

.cerror * > $A659, "code overlaps $A659"
; $A659: program pointer to the start of the program, then CLR.
* = $A659
        jsr STXTPT
        lda #0                  ; falls into CLR (a JMP would end on $A65E)
.cerror * != $A65E, "$A659 must fall into CLR"
; $A65E: CLR: close all files, empty variables and strings, reset the stack
; (keeping the caller's return address).
* = $A65E
CLR     jsr CLALL
        lda VARTAB
        ldy VARTAB+1
        sta ARYTAB
        sty ARYTAB+1
        sta STREND
        sty STREND+1
        lda MEMSIZ
        ldy MEMSIZ+1
        sta FRETOP
        sty FRETOP+1
        pla
        tay
        pla
        ldx #$FA
        txs
        pha
        tya
        pha
        rts

.cerror * > $A68E, "code overlaps $A68E"
; $A68E: TXTPTR = TXTTAB - 1.
* = $A68E
STXTPT  lda TXTTAB
        sec
        sbc #1
        sta TXTPTR
        lda TXTTAB+1
        sbc #0
        sta TXTPTR+1
        rts

.cerror * > $A7AE, "code overlaps $A7AE"
; ========================================================================
; $A7AE: run the program from TXTPTR, which stands on the zero before a
; line (TXTTAB - 1 at the start) or inside a line.
* = $A7AE
NEWSTT  jmp NEWSTT2

NEWSTT2 ldy #0
        lda (TXTPTR),y
        bne _stmt
_line   ldy #2                  ; at a line's end: the next line's link
        lda (TXTPTR),y
        bne +
        jmp _prgend             ; link high byte 0: the end
+       ldy #3
        lda (TXTPTR),y
        sta CURLIN
        iny
        lda (TXTPTR),y
        sta CURLIN+1
        lda TXTPTR              ; to the byte before the first statement
        clc
        adc #4
        sta TXTPTR
        bcc _stmt
        inc TXTPTR+1
_stmt   jsr NEXTCH
        beq _line
        cmp #':'
        beq _stmt
        cmp #' '
        beq _stmt
        cmp #TOK_SYS
        beq _sys
        cmp #TOK_REM
        beq _rem
        cmp #TOK_END
        beq _prgend
        ldx #11
        jmp ERROR
_sys    jsr INCPTR
        jsr GETNUM
        bcc +
        ldx #11
        jmp ERROR
+       jsr DOSYS
        jsr DECPTR              ; back onto the last character of the number
        jmp _stmt
_rem    jsr NEXTCH              ; to the line's end
        bne _rem
        jmp _line
_prgend jmp READY

DECPTR  lda TXTPTR
        bne +
        dec TXTPTR+1
+       dec TXTPTR
        rts

.cerror * > $A871, "code overlaps $A871"
; $A871: RUN.
* = $A871
RUN     jsr STXTPT
        jsr CLR
        lda #0
        sta CURLIN+1
        jmp NEWSTT

.cerror * > $AB1E, "code overlaps $AB1E"
; ========================================================================
; $AB1E: print the zero-terminated string at A (low) / Y (high).
* = $AB1E
STROUT  sta INDEX
        sty INDEX+1
        ldy #0
-       lda (INDEX),y
        beq +
        jsr CHROUT
        iny
        bne -
+       rts

.cerror * > $B000, "code overlaps $B000"
; ========================================================================
; The interpreter's helpers, direct commands and error texts.
* = $B000
; GETNUM: a decimal number at (TXTPTR) after leading spaces -> NUMBER.
; TXTPTR is left on the first character behind it. C = 1 when no digit.
GETNUM  lda #0
        sta NUMBER
        sta NUMBER+1
        jsr SKIPSP
        jsr ISDIGIT
        bcs _rts
_digit  and #$0F
        pha
        lda NUMBER              ; NUMBER * 10
        ldx NUMBER+1
        asl NUMBER
        rol NUMBER+1
        asl NUMBER
        rol NUMBER+1
        clc
        adc NUMBER
        sta NUMBER
        txa
        adc NUMBER+1
        sta NUMBER+1
        asl NUMBER
        rol NUMBER+1
        pla
        clc
        adc NUMBER
        sta NUMBER
        bcc +
        inc NUMBER+1
+       jsr NEXTCH
        jsr ISDIGIT
        bcc _digit
        clc
_rts    rts

; The byte at TXTPTR; SKIPSP steps over spaces first.
SKIPSP  ldy #0
-       lda (TXTPTR),y
        cmp #' '
        bne +
        jsr INCPTR
        jmp -
+       rts
NEXTCH  jsr INCPTR
        ldy #0
        lda (TXTPTR),y
        rts
INCPTR  inc TXTPTR
        bne +
        inc TXTPTR+1
+       rts
ISDIGIT cmp #'0'
        bcc _no
        cmp #'9'+1
        bcs _no
        clc
        rts
_no     sec
        rts

; DOSYS: SYS NUMBER with A/X/Y/P from $030C-$030F, kept there afterwards.
DOSYS   lda NUMBER
        sta INDEX
        lda NUMBER+1
        sta INDEX+1
        lda #>(_back-1)
        pha
        lda #<(_back-1)
        pha
        lda SAREG+3
        pha
        lda SAREG
        ldx SAREG+1
        ldy SAREG+2
        plp
        jmp (INDEX)
_back   php
        sta SAREG
        stx SAREG+1
        sty SAREG+2
        pla
        sta SAREG+3
        rts

; DIRECT: a typed line in $0200 (zero-terminated).
DIRECT  lda #<BUF
        sta TXTPTR
        lda #>BUF
        sta TXTPTR+1
        jsr SKIPSP
        tax
        beq _empty
        ldx #0
_kw     jsr MATCHKW
        bcc _found
        inx
        cpx #KWCOUNT
        bne _kw
        ldx #11                 ; SYNTAX
        jmp ERROR
_found  txa
        asl a
        tax
        lda KWJUMP+1,x
        pha
        lda KWJUMP,x
        pha
_empty  rts

; MATCHKW: does keyword X stand at TXTPTR? Then TXTPTR goes behind it, C = 0.
MATCHKW lda KWOFFS,x
        tay
        lda TXTPTR
        sta INDEX
        lda TXTPTR+1
        sta INDEX+1
        sty NUMBER
        ldy #0
_cmp    sty NUMBER+1
        ldy NUMBER
        lda KWTEXT,y
        beq _yes
        inc NUMBER
        ldy NUMBER+1
        cmp (INDEX),y
        bne _no
        iny
        bne _cmp
_yes    ldy NUMBER+1
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc +
        inc TXTPTR+1
+       clc
        rts
_no     sec
        rts

KWTEXT
KW_LOAD .text "LOAD", 0
KW_RUN  .text "RUN", 0
KW_SYS  .text "SYS", 0
KW_NEW  .text "NEW", 0
KW_LIST .text "LIST", 0
KWOFFS  .byte KW_LOAD-KWTEXT, KW_RUN-KWTEXT, KW_SYS-KWTEXT, KW_NEW-KWTEXT, KW_LIST-KWTEXT
KWCOUNT = * - KWOFFS
KWJUMP  .word DLOAD-1, DRUN-1, DSYS-1, DNEW-1, DLIST-1

; DLIST: LIST the whole program: each line's number, a space and its text,
; tokens as their keywords (not inside quotes). STOP ends it.
LPTR    = $5F                   ; $5F/$60 the line being listed
QUOTE   = $0F
DLIST   lda TXTTAB
        sta LPTR
        lda TXTTAB+1
        sta LPTR+1
_line   ldy #1
        lda (LPTR),y
        beq _done               ; link high byte 0: the end
        jsr $FFE1               ; STOP
        beq _done
        ldy #2
        lda (LPTR),y
        tax
        iny
        lda (LPTR),y
        jsr LINPRT
        lda #' '
        jsr CHROUT
        lda #0
        sta QUOTE
        ldy #4
_char   lda (LPTR),y
        beq _eol
        cmp #'"'
        bne +
        pha
        lda QUOTE
        eor #1
        sta QUOTE
        pla
+       ldx QUOTE
        bne _raw
        cmp #$80
        bcc _raw
        cmp #$CC
        bcs _raw
        sty INDEX+1
        jsr PRINTTOKEN
        ldy INDEX+1
        jmp _next
_raw    jsr CHROUT
_next   iny
        bne _char
_eol    lda #$0D
        jsr CHROUT
        ldy #0
        lda (LPTR),y
        tax
        iny
        lda (LPTR),y
        sta LPTR+1
        stx LPTR
        jmp _line
_done   jmp READY

; PRINTTOKEN: the keyword of token A ($80-$CB).
PRINTTOKEN
        sec
        sbc #$80
        tax
        ldy #0
_find   dex
        bmi _print
-       lda TOKENS,y            ; skip a keyword: up to its last character
        iny
        asl a
        bcc -
        bcs _find
_print  lda TOKENS,y
        pha
        and #$7F
        jsr CHROUT
        iny
        pla
        bpl _print
        rts

; The keywords of tokens $80-$CB, the last character of each with bit 7 set.
TOKENS
        .for kw in ["END", "FOR", "NEXT", "DATA", "INPUT#", "INPUT", "DIM", "READ", "LET", "GOTO", "RUN", "IF", "RESTORE", "GOSUB", "RETURN", "REM", "STOP", "ON", "WAIT", "LOAD", "SAVE", "VERIFY", "DEF", "POKE", "PRINT#", "PRINT", "CONT", "LIST", "CLR", "CMD", "SYS", "OPEN", "CLOSE", "GET", "NEW", "TAB(", "TO", "FN", "SPC(", "THEN", "NOT", "STEP", "+", "-", "*", "/", "^", "AND", "OR", ">", "=", "<", "SGN", "INT", "ABS", "USR", "FRE", "POS", "SQR", "RND", "LOG", "EXP", "COS", "SIN", "TAN", "ATN", "PEEK", "LEN", "STR$", "VAL", "ASC", "CHR$", "LEFT$", "RIGHT$", "MID$", "GO"]
        .if len(kw) > 1
        .text kw[:-1]
        .endif
        .byte kw[-1] | $80
        .next
.cerror * - TOKENS != 255, "76 keywords of 255 characters"

DRUN    jmp RUN
DNEW    jsr NEW
        jmp READY
DSYS    jsr GETNUM
        bcc +
        ldx #11
        jmp ERROR
+       jsr DOSYS
        jmp READY

; DLOAD: LOAD "name"[,device[,secondary address]] (device 8 if not given).
DLOAD   jsr SKIPSP
        cmp #'"'
        beq +
        jmp _syn
+
        jsr INCPTR
        lda TXTPTR
        sta INDEX
        lda TXTPTR+1
        sta INDEX+1
        ldx #0                  ; name length up to the closing quote
-       ldy #0
        lda (TXTPTR),y
        beq _named
        cmp #'"'
        beq _close
        inx
        jsr INCPTR
        jmp -
_close  jsr INCPTR
_named  txa
        ldx INDEX
        ldy INDEX+1
        jsr SETNAM
        lda #8
        sta FA
        lda #0
        sta NUMBER+1
        jsr SKIPSP
        cmp #','
        bne _go
        jsr INCPTR
        jsr GETNUM
        bcs _syn
        lda NUMBER
        sta FA
        jsr SKIPSP
        cmp #','
        bne _go
        jsr INCPTR
        jsr GETNUM
        bcs _syn
        lda NUMBER
        sta NUMBER+1
_go     lda #0
        ldx FA
        ldy NUMBER+1
        jsr SETLFS
        lda #$80
        sta MSGFLG
        lda #0
        ldx TXTTAB
        ldy TXTTAB+1
        jsr LOAD
        bcs _err
        lda NUMBER+1            ; secondary address 0: the program's end
        bne +
        stx VARTAB
        sty VARTAB+1
        jsr LINKPRG
        jsr CLR
+       jmp READY
_err    tax
        jmp ERROR
_syn    ldx #11
        jmp ERROR

; PRINTERR: the text of error number A.
PRINTERR
        cmp #ERRCOUNT+1
        bcc +
        lda #0
+       asl a
        tax
        lda ERRTAB+1,x
        tay
        lda ERRTAB,x
        jmp STROUT

ERRTAB  .word E0, E1, E2, E3, E4, E5, E6, E7, E8, E9, E10
        .word E11, E12, E13, E14, E15, E16, E17, E18, E19, E20
        .word E21, E22, E23, E24, E25, E26, E27, E28, E29, E30
ERRCOUNT = 30
E0      .text "ERROR", 0
E1      .text "TOO MANY FILES", 0
E2      .text "FILE OPEN", 0
E3      .text "FILE NOT OPEN", 0
E4      .text "FILE NOT FOUND", 0
E5      .text "DEVICE NOT PRESENT", 0
E6      .text "NOT INPUT FILE", 0
E7      .text "NOT OUTPUT FILE", 0
E8      .text "MISSING FILE NAME", 0
E9      .text "ILLEGAL DEVICE NUMBER", 0
E10     .text "NEXT WITHOUT FOR", 0
E11     .text "SYNTAX", 0
E12     .text "RETURN WITHOUT GOSUB", 0
E13     .text "OUT OF DATA", 0
E14     .text "ILLEGAL QUANTITY", 0
E15     .text "OVERFLOW", 0
E16     .text "OUT OF MEMORY", 0
E17     .text "UNDEF'D STATEMENT", 0
E18     .text "BAD SUBSCRIPT", 0
E19     .text "REDIM'D ARRAY", 0
E20     .text "DIVISION BY ZERO", 0
E21     .text "ILLEGAL DIRECT", 0
E22     .text "TYPE MISMATCH", 0
E23     .text "STRING TOO LONG", 0
E24     .text "FILE DATA", 0
E25     .text "FORMULA TOO COMPLEX", 0
E26     .text "CAN'T CONTINUE", 0
E27     .text "UNDEF'D FUNCTION", 0
E28     .text "VERIFY", 0
E29     .text "LOAD", 0
E30     .text "BREAK", 0

LINKPRG2
        lda TXTTAB
        sta INDEX
        lda TXTTAB+1
        sta INDEX+1
_line   ldy #1
        lda (INDEX),y
        beq _rts                ; link high byte 0: the end
        ldy #4
-       iny
        lda (INDEX),y
        bne -
        iny                     ; behind the zero
        tya
        clc
        adc INDEX
        tax
        lda INDEX+1
        adc #0
        pha
        ldy #1
        sta (INDEX),y
        dey
        txa
        sta (INDEX),y
        stx INDEX               ; go on from the next line
        pla
        sta INDEX+1
        jmp _line
_rts    rts

.cerror * > $BDCD, "code overlaps $BDCD"
; $BDCD: print the unsigned number X (low) / A (high) in decimal.
* = $BDCD
LINPRT  sta NUMBER+1
        stx NUMBER
        lda #0
        sta INDEX+1             ; a digit was printed
        ldx #0
_pow    ldy #'0'
_sub    lda NUMBER
        sec
        sbc POWLO,x
        sta INDEX
        lda NUMBER+1
        sbc POWHI,x
        bcc _digit
        sta NUMBER+1
        lda INDEX
        sta NUMBER
        iny
        bne _sub
_digit  cpy #'0'
        bne _print
        lda INDEX+1
        bne _print
        cpx #4
        bne _skip               ; no leading zeros, but one for 0
_print  tya
        jsr CHROUT
        lda #1
        sta INDEX+1
_skip   inx
        cpx #5
        bne _pow
        rts
POWLO   .byte <10000, <1000, <100, <10, <1
POWHI   .byte >10000, >1000, >100, >10, >1

* = $BFFF
        .byte 0
