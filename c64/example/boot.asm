; Boot part of the example disk: the start file that the directory
; loader's demo entry loads and runs. It installs the deterministic loader
; (its paced transfer), reads the disk's loader info block (18/2) and loads
; the other parts one after another with the loader, each to its own load
; address. From the install on, a raster interrupt runs every frame, also
; while a part loads: eight sprites move over the whole screen, and each
; part runs as soon as it has arrived:
;   $1000 colours   border colour bars (JSR $1000 once a frame)
;   $2000 logo      a character-set picture with its screen and colour maps
;   $C000 scroller  a text scroller in screen line 24 (JSR $C000 once a frame)
; A part with another load address is loaded and not shown. After the last
; part the drive's motor stops; the interrupt goes on with all of them.
;
; Memory map
;   $0340-$037F   the sprites' shape (block 13)
;   $0801-$0BFF   BASIC line and this code
;   $0C00-$13FF   the installer PROC1 (inst0C00p.prg; needed once)
;   $1400-$18FF   the loader image (ldrCB00p.prg), copied to $CB00 at start;
;                 both are free for the parts once the loader runs
;   $C800-$C8F9   RECORDS: the parts' FileRecords, from 18/2
;   $C900-$C9FF   the load of 18/2 lands here (only BUFER1's copy is used)
;   $CA00-$CAFF   BUFER1, the loader's sector buffer
;   $CB00-$CFFF   the loader PROC2 (five pages at most)
; The KERNAL is banked out once the loader runs ($01 = $35): the interrupt
; comes through the RAM vector at $FFFE, also while the loader copies with
; all RAM in ($01 = $34); the handler banks I/O in and puts $01 back. The
; paced transfer lets the interrupt take as long as it needs (the colour bars
; take 128 raster lines of each frame) and sprites cover every line.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $0801                 ; BASIC program start
PROC1           = $0C00                 ; installer (paced transfer)
LOADER_IMAGE    = $1400                 ; where this file carries the loader
PROC2           = $CB00                 ; the loader's page
                .include "hardware.asm"   ; the C64's registers by name
                .include "loader_api.asm" ; the loader's entries, records, codes
LOAD_WITH_MOTOR_ON = PROC2+LDR_LOAD_WITH_MOTOR_ON
STOPMOTOR       = PROC2+LDR_STOPMOTOR
BUFER1          = PROC2+LDR_BUFER1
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
LOGO_LINE       = $fb                   ; in the border below the last one
IO_NO_KERNAL    = $35                   ; RAM with I/O: the parts under the ROMs
KERNAL_IN       = $37
IRQ_VECTOR      = $fffe
NMI_VECTOR      = $fffa
RASTER_IRQ      = $d01a
IRQ_LATCH       = $d019
CIA1_ICR        = $dc0d
SPRITE_X        = $d000                 ; x of sprite i at +2i, y at +2i+1
SPRITE_X_MSB    = $d010
SPRITES_ON      = $d015
SPRITE_COLOURS  = $d027
SPRITE_SHAPE    = $0340
SPRITE_BLOCK    = SPRITE_SHAPE / 64
SPRITE_POINTERS = SCREEN + $3f8
SPRITE_RIGHT    = 344                   ; x past the right border: back to 0
SPRITE_STEP     = 2                     ; pixels a frame
SPRITE_SPACING  = 25                    ; raster lines between sprites
FIRST_SPRITE_Y  = $32                   ; the first screen line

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
                sta CIA1_ICR            ; no timer interrupt from now on
                lda CIA1_ICR
                lda #IO_NO_KERNAL
                sta PORT
                lda #<no_interrupt
                sta NMI_VECTOR          ; RAM vectors
                lda #>no_interrupt
                sta NMI_VECTOR+1
                lda #<frame_irq
                sta IRQ_VECTOR
                lda #>frame_irq
                sta IRQ_VECTOR+1
                ldx #63
                lda #$ff
-               sta SPRITE_SHAPE,x      ; a block of 24 x 21 pixels
                dex
                bpl -
                ldx #7
-               txa
                clc
                adc #3
                sta SPRITE_COLOURS,x
                dex
                bpl -
                jsr move_sprites        ; their places before they show
                lda #$ff
                sta SPRITES_ON
                lda #TOP_LINE
                sta RASTER
                lda #1
                sta RASTER_IRQ
                sta IRQ_LATCH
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
next_part       inc loading
                lda record
                ldy #>RECORDS
                jsr LOAD_WITH_MOTOR_ON  ; to the part's own load address
                dec loading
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
                ldx #SHOW_FRAMES        ; shown on its own for a while
_show           lda frame_count
-               cmp frame_count
                beq -                   ; the interrupt's next frame
                dex
                bne _show
                jmp next_part

finale          jsr STOPMOTOR
                inc finished
_all            jmp _all                ; the interrupt runs every part

load_error      sei
                lda #0
                sta RASTER_IRQ
                sta SPRITES_ON
                lda #KERNAL_IN          ; the KERNAL to print
                sta PORT
                lda #RED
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

; The raster interrupt, three times a frame. At TOP_LINE: the sprites a step
; on and the colour bars (they wait for their first line themselves); at
; SPLIT_LINE: the character ROM for the scroller's line and the scroller; at
; LOGO_LINE, in the border below it: the logo's charset back for the rest of
; the frame. Each part only once it has arrived.
frame_irq       pha
                txa
                pha
                tya
                pha
                lda PORT
                pha
                lda #IO_NO_KERNAL       ; also while the loader copies with $34
                sta PORT
                lda #$ff
                sta IRQ_LATCH
                ldx irq_stage
                lda next_line,x
                sta RASTER              ; the next stage's line
                lda next_stage,x
                sta irq_stage
                cpx #1
                beq _scroller
                bcs _logo
                inc frame_count
                jsr move_sprites
                lda have_colours
                beq _done
                jsr COLOURS_PART
                jmp _done
_scroller       lda #ROM_CHARSET
                sta CHARSET_SCREEN
                lda have_scroller
                beq _done
                jsr SCROLLER_PART
                jmp _done
_logo           lda have_logo
                beq _done
                lda #LOGO_CHARSET
                sta CHARSET_SCREEN
_done           pla
                sta PORT
                pla
                tay
                pla
                tax
                pla
                rti
next_line       .byte SPLIT_LINE, LOGO_LINE, TOP_LINE
next_stage      .byte 1, 2, 0

; The sprites a step to the right (from the right border back to the left),
; one above the other SPRITE_SPACING lines apart and all together a line
; lower each frame, so that they pass over every line of the screen.
move_sprites    ldy phase
                iny
                cpy #SPRITE_SPACING
                bcc +
                ldy #0
+               sty phase
                lda #0
                sta x_msb
                ldx #7
_sprite         lda sprite_x_low,x
                clc
                adc #SPRITE_STEP
                sta sprite_x_low,x
                lda sprite_x_high,x
                adc #0
                sta sprite_x_high,x
                beq _place
                lda sprite_x_low,x
                cmp #<SPRITE_RIGHT
                bcc _right
                lda #0
                sta sprite_x_low,x
                sta sprite_x_high,x
                beq _place
_right          lda x_msb
                ora sprite_bit,x
                sta x_msb
_place          txa
                asl a
                tay
                lda sprite_x_low,x
                sta SPRITE_X,y
                lda sprite_y,x
                clc
                adc phase
                sta SPRITE_X+1,y
                lda #SPRITE_BLOCK
                sta SPRITE_POINTERS,x   ; the logo's screen map covers them
                dex
                bpl _sprite
                lda x_msb
                sta SPRITE_X_MSB
                rts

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
loading         .byte 0                 ; 1 while the loader loads a part
frame_count     .byte 0                 ; frames the interrupt ran
irq_stage       .byte 0                 ; the next: 0 TOP_LINE, 1 SPLIT_LINE, 2 LOGO_LINE
phase           .byte 0                 ; the sprites' lines below their rows
x_msb           .byte 0
sprite_x_low    .for i = 0, i < 8, i += 1
                .byte <(24 + 40 * i)
                .next
sprite_x_high   .for i = 0, i < 8, i += 1
                .byte >(24 + 40 * i)
                .next
sprite_y        .for i = 0, i < 8, i += 1
                .byte FIRST_SPRITE_Y + SPRITE_SPACING * i
                .next
sprite_bit      .for i = 0, i < 8, i += 1
                .byte 1 << i
                .next
parts           .byte 0                 ; files on the disk but this one
loaded          .byte 0                 ; parts loaded so far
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
                .binary "inst0C00p.prg", 2
                .cerror * > LOADER_IMAGE, "the installer runs into the loader image"
                * = LOADER_IMAGE
                .binary "ldrCB00p.prg", 2
                .cerror * - LOADER_IMAGE > $500, "the loader takes more than five pages"
