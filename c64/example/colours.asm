; Example part: border colour bars. Called with JSR $1000 from a demo's
; main loop; it runs the border through the sixteen colours, one colour per
; raster line, for one frame, and returns. Each colour is written on the
; line it belongs to, found by its number: the bars stay eight lines high
; and the part stays within one frame whatever the CPU loses to bad lines,
; sprites or interrupts on the way.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $1000
BORDER          = $d020                 ; VIC-II border colour
RASTER          = $d012                 ; VIC-II raster line, low 8 bits
FIRST_LINE      = $40                   ; raster line of the first bar
BARS            = 128                   ; raster lines coloured
                .cerror FIRST_LINE + BARS > 255, "the bars and the black line after them must end by line $FF: RASTER is its low 8 bits"

;------------------------------------------------------------------- code
                * = LOAD_ADDRESS
COLOURS         ldx #0
                lda #FIRST_LINE
_wait           cmp RASTER
                bne _wait               ; start on the same line every frame
_bar            lda bar_colours,x
                sta BORDER
                inx
                cpx #BARS+1
                beq _done               ; the black after the last bar is on
                txa                     ; wait for line FIRST_LINE + x: each
                clc                     ; colour goes on its own line, however
                adc #FIRST_LINE         ; many cycles a bad line or a sprite
_line           cmp RASTER              ; took from this one
                beq _bar
                bcs _line               ; not there yet
                bcc _bar                ; late past it: on at once, no frame lost
_done           rts

                .align $100             ; table in one page: no page-cross cycle
bar_colours     .for i = 0, i < BARS, i += 1
                .byte (i / 8) & 15      ; eight lines per colour
                .next
                .byte 0                 ; black border below the bars
