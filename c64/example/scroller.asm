; Example part: a one-line text scroller at $C000. A demo calls SCROLL once
; per frame; it moves screen line 24 one character to the left and brings
; in the next character of the text, starting over at its end.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $c000
SCREEN_LINE     = $0400 + 24 * 40       ; last line of the default screen
COLUMNS         = 40

                .enc "screen"           ; text as screen codes

;------------------------------------------------------------------- code
                * = LOAD_ADDRESS
SCROLL          ldx #0
_move           lda SCREEN_LINE+1,x
                sta SCREEN_LINE,x
                inx
                cpx #COLUMNS-1
                bne _move
_fetch          ldy position
                lda text,y
                bne _show
                sta position            ; the zero at the end: start over
                beq _fetch
_show           sta SCREEN_LINE+COLUMNS-1
                inc position
                rts

position        .byte 0                 ; next character of the text
text            .text "platterwright example disk - four parts laid out "
                .text "one after another from track 1, each found by its "
                .text "start track, start sector and length in blocks "
                .text "from the include file ...        "
                .byte 0
.cerror * - text > 256, "the text must fit one page: the index is 8 bits"
