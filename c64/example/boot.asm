; Boot part of the example disk: the file that the directory's demo entry
; starts. LOAD".. RUN TRACKMO..",8 and RUN: it sets the screen colours,
; prints the disk's title and returns to BASIC.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $0801                 ; BASIC program start
BORDER          = $d020                 ; VIC-II border colour
BACKGROUND      = $d021                 ; VIC-II background colour
TEXT_COLOUR     = $0286                 ; KERNAL: colour of printed text
CHROUT          = $ffd2                 ; KERNAL: print the character in A
BLACK           = 0
WHITE           = 1
LIGHT_BLUE      = 14
CLEAR_SCREEN    = 147                   ; PETSCII
CR              = 13

                .enc "upper"            ; capitals as the C64 shows them
                .cdef " @", $20
                .cdef "AZ", $41

;------------------------------------------------------------- BASIC line
                * = LOAD_ADDRESS
                .word basic_end, 10     ; link, line number
                .byte $9e               ; SYS
                .text format("%d", start)
                .byte 0
basic_end       .word 0

;------------------------------------------------------------------- code
start           lda #BLACK
                sta BORDER
                sta BACKGROUND
                lda #LIGHT_BLUE
                sta TEXT_COLOUR         ; before the clear: it takes the colour
                ldx #0
_next           lda title,x
                beq _done
                jsr CHROUT
                inx
                bne _next
_done           lda #WHITE
                sta TEXT_COLOUR
                rts

title           .byte CLEAR_SCREEN
                .text "PLATTERWRIGHT EXAMPLE DISK", CR
                .text "PARTS: COLOURS, LOGO, SCROLLER", CR, 0
