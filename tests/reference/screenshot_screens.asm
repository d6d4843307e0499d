; Screens for comparing our screenshots with VICE's, one per SCREEN (set
; with -D SCREEN=n): the VIC's picture made of RAM contents only (no
; character ROM, whose glyphs are not ours), then the C64 waits with its
; interrupts off.
;   0: VIC bank 1, multicolour bitmap, 25 rows, 40 columns, five sprites
;      (expanded, multicolour, one behind the foreground, one wrapped in
;      from the left edge, one at an x position the VIC never reaches)
;   1: VIC bank 2, extended-colour text from a RAM character set at $A000,
;      24 rows, 38 columns, fine scroll x 5 / y 1
;   2: VIC bank 3, multicolour text from a RAM character set at $E000
; Each bank holds its screen at +$0400, sprite blocks 32/33 at +$0800 and the
; bitmap or character set at +$2000.
        .cerror SCREEN < 0 || SCREEN > 2, "SCREEN is 0, 1 or 2"
BANK    = [1, 2, 3][SCREEN]
BASE    = BANK * $4000
D011    = [$3b, $51, $1b][SCREEN]
D016    = [$18, $05, $18][SCREEN]
DATA    = BASE + $2000
SCREENRAM = BASE + $0400
PTR     = $fb

        * = $0801
        .word basic_end, 10
        .byte $9e
        .text format("%d", start)
        .byte 0
basic_end .word 0

start   sei
        lda #$7f
        sta $dc0d
        lda $dc0d
        lda $dd02
        ora #$03
        sta $dd02
        lda $dd00
        and #$fc
        ora #3 - BANK
        sta $dd00

        ; bitmap or character set: byte i = (37 i mod 256) xor page
        lda #<DATA
        sta PTR
        lda #>DATA
        sta PTR+1
        ldx #32
        lda #0
        sta value
_page   ldy #0
_byte   lda value
        clc
        adc #37
        sta value
        eor PTR+1
        sta (PTR),y
        iny
        bne _byte
        inc PTR+1
        dex
        bne _page

        ; screen and colour RAM: 13 i and 5 i
        ldx #0
        lda #0
        sta value
        sta value2
_cell   lda value
        sta SCREENRAM,x
        sta SCREENRAM+$100,x
        sta SCREENRAM+$200,x
        sta SCREENRAM+$2e8,x
        clc
        adc #13
        sta value
        lda value2
        sta $d800,x
        sta $d900,x
        sta $da00,x
        sta $dae8,x
        clc
        adc #5
        sta value2
        inx
        bne _cell

        ; sprite blocks: 32 solid, 33 the pairs 01 10 11 00
        ldx #62
_spr    lda #$ff
        sta BASE+$0800,x
        lda #$6c
        sta BASE+$0840,x
        dex
        bpl _spr
        ldx #7
_ptr    lda pointers,x
        sta SCREENRAM+$3f8,x
        dex
        bpl _ptr
        ldx #$2e
_vic    lda regs,x
        sta $d000,x
        dex
        bpl _vic
forever jmp forever

value   .byte 0
value2  .byte 0
pointers .byte 32, 32, 33, 32, 32, 32, 32, 32
regs    .byte 24+16, 50+16          ; sprite 0
        .byte 24+28, 50+20          ; sprite 1
        .byte 24+200, 50+100        ; sprite 2
        .byte $fa, 50+150           ; sprite 3: x $1fa, never reached
        .byte $f0, 50+150           ; sprite 4: x $1f0, 48 wide from the left edge
        .byte 0, 0, 0, 0, 0, 0      ; sprites 5-7
        .byte $18                   ; $d010
        .byte D011, 0, 0, 0         ; $d011-$d014
        .byte $1f                   ; $d015
        .byte D016                  ; $d016
        .byte $02                   ; $d017
        .byte $18                   ; $d018: screen +$0400, data +$2000
        .byte 0, 0                  ; $d019, $d01a
        .byte $01                   ; $d01b
        .byte $04                   ; $d01c
        .byte $12                   ; $d01d
        .byte 0, 0                  ; $d01e, $d01f
        .byte 2, 9, 11, 14, 0       ; $d020-$d024
        .byte 3, 4                  ; $d025, $d026
        .byte 2, 7, 8, 1, 9, 5, 6, 10 ; $d027-$d02e
