;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
;                                                                           ;
;  DEMO USING DETERMINISTIC LOADER                                          ;
;  WORKS WITH D64 IMAGES MADE BY PLATTERWRIGHT                              ;
;                                                                           ;
;  A small trackmo skeleton: BASIC start at $0801, music under a raster     ;
;  interrupt, every file of a disk side but the last loaded to $E000 and    ;
;  shown there as a hires picture, then a wait for the next disk side.      ;
;                                                                           ;
;  Assemble with 64tass (64tass -a -o demo.prg DEMO_DETERM_LOADER.ASM)      ;
;  with these program files beside this source, written by                  ;
;  platterwright export-loader --installer '$2000' --loader '$1B00'         ;
;  and platterwright export-engine sync:                                    ;
;    inst2000.prg    the installer PROC1, exported at $2000                 ;
;    ldr1B00.prg     the loader PROC2, exported at $1B00                    ;
;    changedisk_sync.prg  the change-disk engine, SYNC type, at $1F00       ;
;                    for a loader at $1B00                                  ;
;                                                                           ;
;  Disk side layout (link the files in this order):                         ;
;    file 1          the indicator file (indicator.prg, written beside      ;
;                    the engine): its data begins with the unique text      ;
;                    the change-disk engine waits for (sector 1/0)          ;
;    file 2 .. n-1   the parts, loaded to $E000 one after another           ;
;    file n          this demo (the start file, -LF), never loaded by it    ;
;  Every disk side carries the same indicator text.                         ;
;                                                                           ;
;  Keys: hold SPACE to stay on the part just loaded.                        ;
;  A load error (or no drive) shows a red sprite and stops the demo.        ;
;                                                                           ;
;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;

; Memory map
;   $0801-$080A   BASIC line 1680 SYS 2049; its link and line number bytes
;                 $0B $08 $90 $06 also run as code (ANC #$08 clears the
;                 carry, BCC jumps over the SYS text to $080B)
;   $080B-$0FFF   the demo's code
;   $1000-$19FF   music player and its tune (INIT $1000, PLAY $1003)
;   $1A00-$1AFF   BUFER1, the loader's sector buffer
;   $1B00-$1EFF   the loader PROC2
;   $1F00-$1FFF   the change-disk engine, SECONDSIDETEST = $1F00
;   $2000-$27FF   the installer PROC1 (needed once; free afterwards)
;   $2800-$28F9   RECORDS: five bytes a file from the info block of 18/2
;   $2900-$29FF   DIR_DATA: the load of 18/2 lands here (not used)
;   $C000-$C3E7   screen (colours of the hires picture), VIC bank 3
;   $C400-$C43F   the error sprite
;   $E000-$FF3F   the picture: each part is loaded here
;   $FFFA/$FFFE   the NMI and IRQ vectors in RAM (the ROMs are out)
; Zero page: none of our own.

PROC1           = $2000                 ; installer
PROC2           = $1B00                 ; loader jump table
                .include "hardware.asm"   ; the C64's registers by name
                .include "loader_api.asm" ; the loader's entries, records, codes
STARTLOAD       = PROC2+LDR_STARTLOAD   ; load, then motor off
LOAD_WITH_MOTOR_ON = PROC2+LDR_LOAD_WITH_MOTOR_ON ; load, motor keeps running
STOPMOTOR       = PROC2+LDR_STOPMOTOR
BUFER1          = PROC2+LDR_BUFER1      ; the loader's sector buffer
SECONDSIDETEST  = $1F00                 ; change-disk engine

RECORDS         = $2800                 ; table of FileRecords, 50 at most
DIR_DATA        = $2900                 ; scratch page for the load of 18/2
PICTURE         = $E000                 ; every part is loaded here
SCREEN          = $C000                 ; colour map of the picture
SPRITE_DATA     = $C400
SPRITE_POINTERS = SCREEN+$3F8

IRQ_LINE        = $F8                   ; raster line of the music interrupt,
                                        ; below the picture
SPACE_COLUMN    = $7F                   ; keyboard column 7 ...
SPACE_ROW_BIT   = $10                   ; ... row 4: SPACE

; KERNAL (only before the loader runs)
CINT            = $FF81
IOINIT          = $FF84
RESTOR          = $FF8A

;----------------------------------------------------------------- BASIC
* = $0801
                .byte $0B, $08          ; link to $080B; also ANC #$08: C = 0
                .byte $90, $06          ; line number 1680; also BCC $080B
                .byte $9E               ; SYS
                .text "2049"
                .byte 0
                .cerror * != $080B, "the BASIC line must end at $080A"

;------------------------------------------------------------------ start
START           lda #0                  ; its operand byte $00 at $080C ends
                                        ; the program for BASIC's relinker
                sei
                cld
                ldx #$FF
                txs
                jsr IOINIT              ; CIAs, serial lines, keyboard
                jsr RESTOR              ; KERNAL vectors
                jsr CINT                ; VIC and screen editor
                lda #0
                sta $D020
                sta $D021
                jsr MUSIC_INIT
                cli
                jsr PROC1               ; install the loader (KERNAL in)
                bcc +
                jmp LOAD_ERROR          ; no drive
+
; From here on no ROM is needed: all RAM but the I/O area, our own vectors,
; the music from a raster interrupt.
                sei
                lda #$35
                sta $01
                lda #<IRQ
                sta $FFFE
                lda #>IRQ
                sta $FFFF
                lda #<NMI
                sta $FFFA
                lda #>NMI
                sta $FFFB
                lda #$7F
                sta $DC0D               ; no CIA interrupts
                sta $DD0D
                lda $DC0D
                lda $DD0D
                lda #IRQ_LINE
                sta $D012
                lda #$3B                ; hires bitmap, screen on, fine scroll 3
                sta $D011               ; (the loader's timing needs 3)
                lda #$01
                sta $D01A               ; raster interrupt only
                sta $D019

; VIC bank 3 ($C000-$FFFF): bank bits %00, with DATA still held low (bit 5)
; and CLK, ATN released, as the loader needs while it is installed.
                lda #$20
                sta $DD00
                lda #$08                ; screen $C000, bitmap $E000
                sta $D018
                jsr CLEAR_PICTURE
                cli

;-------------------------------------------------------------- one side
NEXT_SIDE       lda #<RECORDS
                ldy #>RECORDS
                jsr GET_SILENT_DIR
                bcc +
                jmp LOAD_ERROR
+               sty FILES
                inc SIDES
                lda #<RECORDS
                sta RECORD_PTR
                lda #>RECORDS
                sta RECORD_PTR+1
                lda #0
                sta CURRENT

NEXT_FILE       lda CURRENT             ; every file but the last
                clc
                adc #1
                cmp FILES
                bcs SIDE_DONE
                lda RECORD_PTR
                sta _dst+1
                lda RECORD_PTR+1
                sta _dst+2
                ldx #1
                lda #<PICTURE           ; load it to $E000, whatever its own
_dst            sta $FFFF,x             ; load address
                lda #>PICTURE
                inx
                cpx #3
                bcc _dst
LOAD_PART       lda RECORD_PTR
                ldy RECORD_PTR+1
                jsr LOAD_WITH_MOTOR_ON
                bcc FILE_LOADED
                jmp LOAD_ERROR
FILE_LOADED     inc LOADS               ; one more part on the screen
                sta LAST_END
                stx LAST_END+1

; Stay on this part as long as SPACE is held.
HOLD            lda #SPACE_COLUMN
                sta $DC00
                lda $DC01
                and #SPACE_ROW_BIT
                beq HOLD
                lda #$FF
                sta $DC00

                lda RECORD_PTR
                clc
                adc #5
                sta RECORD_PTR
                bcc +
                inc RECORD_PTR+1
+               inc CURRENT
                jmp NEXT_FILE

SIDE_DONE       jsr STOPMOTOR
WAIT_DISK       jsr SECONDSIDETEST      ; returns when the next side is in
                jmp NEXT_SIDE

;------------------------------------------------------------- the error
; A red sprite over the picture; the demo stops here, the music goes on.
LOAD_ERROR      sei
                lda #$35
                sta $01
                lda #<IRQ
                sta $FFFE
                lda #>IRQ
                sta $FFFF
                lda #<NMI
                sta $FFFA
                lda #>NMI
                sta $FFFB
                lda #$7F
                sta $DC0D
                lda $DC0D
                lda #IRQ_LINE
                sta $D012
                lda #$1B
                sta $D011
                lda #$08                ; screen $C000
                sta $D018
                lda #$01
                sta $D01A
                sta $D019
                lda #$00                ; bank 3, every serial line released:
                sta $DD00               ; the loader has ended (or never ran)
                ldx #63
-               lda ERROR_SHAPE,x
                sta SPRITE_DATA,x
                dex
                bpl -
                lda #(SPRITE_DATA / 64) & $FF
                sta SPRITE_POINTERS
                lda #172
                sta $D000
                lda #139
                sta $D001
                lda #0
                sta $D010
                lda #2                  ; red
                sta $D027
                lda #1
                sta $D015
                inc ERRORS
                cli
STOPPED         jmp STOPPED

ERROR_SHAPE     .byte $FF,$FF,$FF, $C0,$00,$03, $A0,$00,$05, $90,$00,$09
                .byte $88,$00,$11, $84,$00,$21, $82,$00,$41, $81,$00,$81
                .byte $80,$81,$01, $80,$42,$01, $80,$3C,$01, $80,$42,$01
                .byte $80,$81,$01, $81,$00,$81, $82,$00,$41, $84,$00,$21
                .byte $88,$00,$11, $90,$00,$09, $A0,$00,$05, $C0,$00,$03
                .byte $FF,$FF,$FF, 0

;--------------------------------------------------------- the interrupts
; The loader copies with $01 = $34 and interrupts on, so the handler saves
; $01 and banks the I/O area in itself.
IRQ             pha
                txa
                pha
                tya
                pha
                lda $01
                pha
                lda #$35
                sta $01
                lda #$01
                sta $D019               ; acknowledge the raster interrupt
                jsr MUSIC_PLAY
                pla
                sta $01
                pla
                tay
                pla
                tax
                pla
NMI             rti

;---------------------------------------------------------- the picture
; An empty picture, white on black, until the first part arrives.
CLEAR_PICTURE   ldx #0
                lda #$10
-               sta SCREEN,x
                sta SCREEN+$100,x
                sta SCREEN+$200,x
                sta SCREEN+$2E8,x
                inx
                bne -
                lda #>PICTURE
                sta _clr+2
                ldy #$20                ; 32 pages, $E000-$FFFF but the vectors
                lda #0
_clr            sta PICTURE,x
                inx
                bne _clr
                inc _clr+2
                dey
                cpy #1
                bne _clr
-               sta $FF00,x             ; the last page up to $FFF9
                inx
                cpx #$FA
                bne -
                rts

;------------------------------------------------------- GET_SILENT_DIR
; Reads the loader info block of 18/2 through the loader and writes one
; FileRecord a file to the table at A/Y: block count, load address low,
; high, start track, start sector. Out: C = 0 and Y = the number of files;
; C = 1 when the load of 18/2 failed (the table is then untouched).
GET_SILENT_DIR  sta _tab+1
                sty _tab+2
                lda #<S_DIR_DATA
                ldy #>S_DIR_DATA
                jsr STARTLOAD           ; one block, motor off afterwards
                bcc +
                rts                     ; C = 1: no info block
+               lda $01
                pha
                lda #$34
                sta $01
                ldx #0                  ; file
                ldy #0                  ; table offset
_next           lda BUFER1+100,x        ; block count; 0 ends the table
                beq _done
                jsr _put
                lda BUFER1+150,x        ; load address low
                jsr _put
                lda BUFER1+200,x        ; load address high
                jsr _put
                lda BUFER1,x            ; start track
                jsr _put
                lda BUFER1+50,x         ; start sector
                jsr _put
                inx
                cpx #50
                bcc _next
_done           pla
                sta $01
                txa
                tay
                clc
                rts
_put
_tab            sta $FFFF,y
                iny
                rts

S_DIR_DATA      .byte 1                 ; one block
                .word DIR_DATA          ; destination
                .byte 18, 2             ; track 18, sector 2

;------------------------------------------------------------- variables
FILES           .byte 0                 ; files on this side
CURRENT         .byte 0                 ; file being loaded (0 = first)
RECORD_PTR      .word 0                 ; its FileRecord
LOADS           .byte 0                 ; parts loaded, all sides
SIDES           .byte 0                 ; disk sides started
ERRORS          .byte 0                 ; 1 once the error sprite shows
LAST_END        .word 0                 ; end address of the last load

                .cerror * > $1000, "the demo's code runs into the music"

;------------------------------------------------------------------ music
; A small two-voice player: a pulse melody and a sawtooth bass, one step
; every STEP_FRAMES frames, the gate opened at each note and closed two
; frames before the next step. A demo maker replaces this section with his
; own tune (for instance .binary "tune.prg", 2 at $1000 with INIT at $1000
; and PLAY at $1003).
* = $1000
MUSIC_INIT      jmp M_INIT
MUSIC_PLAY      jmp M_PLAY
MUSIC_FRAMES    .word 0                 ; frames played
MUSIC_STEP      .byte 0                 ; position in the tune
M_WAIT          .byte 0                 ; frames to the next step

STEP_FRAMES     = 7
TUNE_STEPS      = 32

M_INIT          ldx #$18
                lda #0
-               sta SID,x
                dex
                bpl -
                sta MUSIC_FRAMES
                sta MUSIC_FRAMES+1
                sta MUSIC_STEP
                lda #1
                sta M_WAIT
                lda #$08                ; pulse width 50 %
                sta SID+3
                lda #$09                ; melody: attack 0, decay 9
                sta SID+5
                lda #$A4                ; sustain 10, release 4
                sta SID+6
                lda #$06                ; bass: attack 0, decay 6
                sta SID+7+5
                lda #$84
                sta SID+7+6
                lda #$0F                ; volume 15
                sta SID+$18
                rts

M_PLAY          inc MUSIC_FRAMES
                bne +
                inc MUSIC_FRAMES+1
+               dec M_WAIT
                beq _step
                lda M_WAIT
                cmp #2                  ; two frames before the next note
                bne _out
                lda #$40                ; gates closed: release
                sta SID+4
                lda #$20
                sta SID+7+4
_out            rts

_step           lda #STEP_FRAMES
                sta M_WAIT
                ldx MUSIC_STEP
                ldy MELODY,x            ; note number, 0 = rest
                beq _bass
                lda FREQ_LO,y
                sta SID+0
                lda FREQ_HI,y
                sta SID+1
                lda #$41                ; pulse, gate on
                sta SID+4
_bass           ldy BASS,x
                beq _next
                lda FREQ_LO,y
                sta SID+7+0
                lda FREQ_HI,y
                sta SID+7+1
                lda #$21                ; sawtooth, gate on
                sta SID+7+4
_next           inx
                cpx #TUNE_STEPS
                bcc +
                ldx #0
+               stx MUSIC_STEP
                rts

; Note n (1-72) is MIDI note n+23: 1 = B0 ... 46 = A4 (440 Hz). The SID's
; frequency value on a PAL C64: Hz * 2^24 / 985248.
FREQ            .function n
                .endf int(440.0 * 2.0 ** ((n + 23 - 69) / 12.0) * 16777216.0 / 985248.0 + 0.5)
FREQ_LO         .for n = 0, n < 73, n += 1
                .byte FREQ(n) & $FF
                .next
FREQ_HI         .for n = 0, n < 73, n += 1
                .byte FREQ(n) >> 8
                .next

; The tune: A minor, four bars of eight steps.
C4 = 37
D4 = 39
E4 = 41
F4 = 42
G4 = 44
A4 = 46
B4 = 48
C5 = 49
D5 = 51
E5 = 53
A1 = 10
C2 = 13
D2 = 15
E2 = 17
F2 = 18
G2 = 20
A2 = 22
MELODY          .byte A4, 0, C5, E5, D5, C5, B4, 0
                .byte A4, 0, E4, A4, G4, F4, E4, 0
                .byte F4, 0, A4, C5, B4, A4, G4, 0
                .byte E4, G4, B4, D5, C5, B4, A4, 0
BASS            .byte A1, 0, A2, 0, A1, 0, A2, 0
                .byte C2, 0, C2, 0, G2, 0, E2, 0
                .byte F2, 0, F2, 0, D2, 0, D2, 0
                .byte E2, 0, E2, 0, A1, 0, A2, 0
                .cerror * > BUFER1, "the music runs into the loader's buffer"

;----------------------------------------------- the loader's programs
* = PROC2
                .binary "ldr1B00.prg", 2
                .cerror * > SECONDSIDETEST, "the loader runs into the change-disk engine"
* = SECONDSIDETEST
                .binary "changedisk_sync.prg", 2
                .cerror * > PROC1, "the change-disk engine runs into the installer"
* = PROC1
                .binary "inst2000.prg", 2
                .cerror * > RECORDS, "the installer runs into the file table"
