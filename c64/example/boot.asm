; Boot part of the example disk: the start file that the directory
; loader's demo entry loads and runs. It installs the deterministic loader,
; reads the disk's loader info block (18/2) and loads the other parts one
; after another with the loader, each to its own load address, showing each
; as it arrives; after the last part it stops the drive's motor and runs
; them all together:
;   $1000 colours   border colour bars (JSR $1000 once a frame)
;   $2000 logo      a character-set picture with its screen and colour maps
;   $C000 scroller  a text scroller in screen line 24 (JSR $C000 once a frame)
; A part with another load address is loaded and not shown.
;
; Memory map
;   $0801-$0BFF   BASIC line and this code
;   $0C00-$13FF   the installer PROC1 (inst0C00.prg; needed once)
;   $1400-$18FF   the loader image (ldrCB00.prg), copied to $CB00 at start;
;                 both are free for the parts once the loader runs
;   $C800-$C8F9   RECORDS: the parts' FileRecords, from 18/2
;   $C900-$C9FF   the load of 18/2 lands here (only BUFER1's copy is used)
;   $CA00-$CAFF   BUFER1, the loader's sector buffer
;   $CB00-$CFFF   the loader PROC2 (five pages at most)
; No interrupts while the loader runs: the loader copies with all RAM banked
; in, so the KERNAL's timer interrupt is switched off and the RAM vectors
; point to an RTI.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $0801                 ; BASIC program start
PROC1           = $0C00                 ; installer
LOADER_IMAGE    = $1400                 ; where this file carries the loader
PROC2           = $CB00                 ; the loader's page
LOAD_WITH_MOTOR_ON = PROC2+6
STOPMOTOR       = PROC2+9
BUFER1          = PROC2-$100
RECORDS         = $C800
DIR_DATA        = $C900

COLOURS_PART    = $1000                 ; the parts this boot knows
LOGO_PART       = $2000
LOGO_SCREEN_MAP = $2800
LOGO_COLOUR_MAP = $2c00
SCROLLER_PART   = $c000

SHOW_FRAMES     = 100                   ; two seconds for each part
BORDER          = $d020                 ; VIC-II border colour
BACKGROUND      = $d021                 ; VIC-II background colour
RASTER          = $d012                 ; VIC-II raster line, low 8 bits
CHARSET_SCREEN  = $d018
SCREEN          = $0400
COLOUR_RAM      = $d800
TEXT_COLOUR     = $0286                 ; KERNAL: colour of printed text
CHROUT          = $ffd2                 ; KERNAL: print the character in A
BLACK           = 0
WHITE           = 1
RED             = 2
LIGHT_BLUE      = 14
CLEAR_SCREEN    = 147                   ; PETSCII
CR              = 13
ROM_CHARSET     = $14                   ; screen $0400, character ROM
LOGO_CHARSET    = $18                   ; screen $0400, charset $2000
SPLIT_LINE      = $f1                   ; raster line above screen line 24
TOP_LINE        = $30                   ; above the first screen line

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
                ldx #<title
                jsr print
                lda #WHITE
                sta TEXT_COLOUR

                ldx #0                  ; the loader to its page
_copy           lda LOADER_IMAGE,x
                sta PROC2,x
                lda LOADER_IMAGE+$100,x
                sta PROC2+$100,x
                lda LOADER_IMAGE+$200,x
                sta PROC2+$200,x
                lda LOADER_IMAGE+$300,x
                sta PROC2+$300,x
                lda LOADER_IMAGE+$400,x
                sta PROC2+$400,x
                inx
                bne _copy
                jsr PROC1
                bcc installed
                ldx #<no_drive
                jmp print               ; back to BASIC

installed       sei
                lda #$7f
                sta $dc0d               ; no timer interrupt from now on
                lda $dc0d
                lda #<no_interrupt
                sta $fffa               ; RAM vectors (written under the ROM)
                sta $fffe
                lda #>no_interrupt
                sta $fffb
                sta $ffff
                cli

; The loader info block: 18/2 through the loader; its five tables of 50
; bytes (start track, start sector, blocks, load address low, high) are
; read from BUFER1, which holds the whole sector after the load.
                lda #<info_record
                ldy #>info_record
                jsr PROC2               ; motor off afterwards
                bcs load_error
                ldx #0
                ldy #0
_record         lda BUFER1+100,x        ; blocks; 0 ends the table
                beq _counted
                sta RECORDS,y
                lda BUFER1+150,x
                sta RECORDS+1,y
                lda BUFER1+200,x
                sta RECORDS+2,y
                lda BUFER1,x
                sta RECORDS+3,y
                lda BUFER1+50,x
                sta RECORDS+4,y
                tya
                clc
                adc #5
                tay
                inx
                cpx #50
                bcc _record
_counted        txa
                beq finale              ; an empty table: nothing to load
                dex                     ; the last file is this boot part
                stx parts
                beq finale              ; no other part

                lda #<RECORDS
                sta record
next_part       lda record
                ldy #>RECORDS
                jsr LOAD_WITH_MOTOR_ON  ; to the part's own load address
                bcs load_error
                jsr part_arrived
                lda record
                clc
                adc #5
                sta record
                inc loaded
                lda loaded
                cmp parts
                bcs finale
                lda #SHOW_FRAMES
                sta frames
_show           jsr frame
                dec frames
                bne _show
                jmp next_part

finale          jsr STOPMOTOR
                inc finished
_all            jsr frame               ; every part, for ever
                jmp _all

load_error      lda #RED
                sta BORDER
                lda #ROM_CHARSET
                sta CHARSET_SCREEN
                ldx #<load_failed
                jsr print
_stop           jmp _stop

no_interrupt    rti

; The part just loaded, by the load address in its record.
part_arrived    ldx record
                lda RECORDS+2,x
                cmp #>COLOURS_PART
                bne +
                inc have_colours
                rts
+               cmp #>SCROLLER_PART
                bne +
                inc have_scroller
                rts
+               cmp #>LOGO_PART
                bne +
                inc have_logo
                ldx #0                  ; its maps to the screen
-               .for page = 0, page < 4, page += 1
                lda LOGO_SCREEN_MAP+page*$100,x
                sta SCREEN+page*$100,x
                lda LOGO_COLOUR_MAP+page*$100,x
                sta COLOUR_RAM+page*$100,x
                .next
                inx
                bne -
+               rts

; One frame of what has arrived: the logo's charset above screen line 24,
; the character ROM for the scroller's line, the colour bars in the border.
frame           lda #SPLIT_LINE
-               cmp RASTER
                bne -
                lda #ROM_CHARSET
                sta CHARSET_SCREEN
                lda have_scroller
                beq +
                jsr SCROLLER_PART
+               lda #TOP_LINE
-               cmp RASTER
                bne -
                lda have_logo
                beq +
                lda #LOGO_CHARSET
                sta CHARSET_SCREEN
+               lda have_colours
                beq +
                jsr COLOURS_PART        ; waits for its first line itself
+               rts

print           lda messages,x
                beq +
                jsr CHROUT
                inx
                bne print
+               rts

info_record     .byte 1                 ; one block
                .word DIR_DATA
                .byte 18, 2

record          .byte 0                 ; low byte of the next part's record
parts           .byte 0                 ; files on the disk but this one
loaded          .byte 0                 ; parts loaded so far
frames          .byte 0
finished        .byte 0                 ; 1 once every part runs
have_colours    .byte 0
have_logo       .byte 0
have_scroller   .byte 0

messages
title           = * - messages
                .byte CLEAR_SCREEN
                .text "PLATTERWRIGHT EXAMPLE DISK", CR
                .text "PARTS: COLOURS, LOGO, SCROLLER", CR, 0
no_drive        = * - messages
                .text "NO DRIVE", CR, 0
load_failed     = * - messages
                .byte CR
                .text "LOAD ERROR", CR, 0
                .cerror * - messages > 256, "the messages must fit one page"
                .cerror * > PROC1, "the boot code runs into the installer"

;------------------------------------------------- the deterministic loader
                * = PROC1
                .binary "inst0C00.prg", 2
                .cerror * > LOADER_IMAGE, "the installer runs into the loader image"
                * = LOADER_IMAGE
                .binary "ldrCB00.prg", 2
                .cerror * - LOADER_IMAGE > $500, "the loader takes more than five pages"
