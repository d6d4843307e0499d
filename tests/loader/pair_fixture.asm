; A small program in the shape of the loader's C64 programs, assembled one
; page apart to give the tests a build pair of their own: a jump table into
; the program, absolute addresses inside it and inside the buffer page below
; it, their low and high bytes taken apart, bytes that look like page numbers
; but are not addresses, and the drive's 2 MHz switch LDA $1801 / ORA #$20.
;
; Defines: BASE  start address ($0900 or $0A00)
;          FAULT 0 a sound build; 1 a page-dependent byte that moves by two;
;                2 a build one byte longer at $0A00; 3 the 2 MHz switch twice
        .weak
FAULT   = 0
        .endweak
BUFFER  = BASE-$0100            ; receive buffer: the page below the program

        * = BASE
        jmp load                ; +0
        jmp off                 ; +3
        jmp table               ; +6
load    ldx #0
-       lda BUFFER,x            ; buffer reference: high byte one page below
        sta $c000,x             ; a fixed address: not page-dependent
        inx
        bne -
        lda #<table
        ldy #>table             ; high byte on its own
        lda #$09                ; looks like a page, is a count
        lda #$0a
        rts
off     lda $1801
        ora #$20                ; the 1570/1571 2 MHz switch
        sta $1801
        lda $1801
        and #$df                ; already 1 MHz: left alone by the patch
        sta $1801
        rts
table   .word load, off, BUFFER+$80
        .byte >far
        .if FAULT == 1
        .byte (BASE >> 8) * 2   ; moves by two between the builds
        .endif
        .if FAULT == 2 && BASE == $0a00
        .byte 0                 ; only in the $0A00 build
        .endif
        .if FAULT == 3
        .byte $ad, $01, $18, $09, $20
        .endif
        .fill 300, $ea
far     rts                     ; a page beyond the start
