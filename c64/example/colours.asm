; Example part: border colour bars. Called with JSR $1000 from a demo's
; main loop; it runs the border through the sixteen colours, one colour per
; raster line, for one frame, and returns.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $1000
BORDER          = $d020                 ; VIC-II border colour
RASTER          = $d012                 ; VIC-II raster line, low 8 bits
FIRST_LINE      = $40                   ; raster line of the first bar
BARS            = 128                   ; raster lines coloured

;------------------------------------------------------------------- code
                * = LOAD_ADDRESS
COLOURS         ldx #0
_wait           lda RASTER
                cmp #FIRST_LINE
                bne _wait               ; start on the same line every frame
_bar            lda bar_colours,x
_line           ldy RASTER
                cpy RASTER
                beq _line               ; wait for the next raster line
                sta BORDER
                inx
                cpx #BARS
                bne _bar
                lda #0
                sta BORDER              ; black border below the bars
                rts

                .align $100             ; table in one page: no page-cross cycle
bar_colours     .for i = 0, i < BARS, i += 1
                .byte (i / 8) & 15      ; eight lines per colour
                .next
