; Directory loader V1: the program "----------------" on track 18 of a disk
; built with loader V1. LOAD"*",8 and RUN list the directory; RETURN on a
; listed program loads it with a fast loader that takes whole tracks into a
; buffer under the KERNAL and follows the file's sector chain there.
;
; Memory, C64:
;   $0801-        this program (the chain 18/8-18/14): BASIC line 1680
;                 SYS 2049, whose link and line-number bytes $0B $08 $90 $06
;                 are also code (ANC #$08 / BCC) that branches to $080B;
;                 the listing, the load start, and the images below
;   $0334-$0345   the chosen name, a comma and the type letter
;   $0350-$03B0   the starter: calls the load, then RUN, a jump or an error
;   $E700-$EAFF   the loader (copied from this program), KERNAL banked out
;   $EB00-$FFFF   the track buffer: sector s of the track at page $EB + s
;   zero page     $02 receive byte, $AC/$AD load address, $AE/$AF load
;                 pointer (end address at the end), $FB-$FE pointers
;   loaded data   load address $0400-$E5FF, every block below page $E6
;
; Memory, drive (dirloader_v1_drive.asm):
;   $0205         first stage: 35 bytes behind "M-E" in the command buffer;
;                 reads 18/18 into $0700 and enters it at $0735
;   $0300-$05FF   second stage from 18/17, 18/16, 18/15, entry $0303
;   $0600-$06FF   the sector being sent (buffer 3)
;   $0700-$07FF   second stage from 18/18, entry $0735 reads the other three
;
; Errors through BASIC's vector at $0300: 4 file not found, 5 device not
; present, 29 load error (checksum, drive error, load window, chain).

        .cpu "6502i"            ; ANC in the BASIC line

;------------------------------------------------------------ characters
        .enc "petscii"          ; texts and characters as the C64 codes them
        .cdef " @", $20         ; space, digits, punctuation as is
        .cdef "AZ", $41         ; capitals: unshifted PETSCII

TRACKBUF = $EB00
PAGELIMIT = $E6                 ; blocks must start below this page
LOADMIN = $04                   ; lowest load address page
DIRTRACK = 18
CHAIN_SECTORS = 7               ; 18/8 - 18/14
SECTOR_DATA = 254

;------------------------------------------------------------- BASIC line
        * = $0801
        .byte $0B, $08          ; link to $080B; as code ANC #$08: C = 0
        .byte $90, $06          ; line 1680; as code BCC $080B
        .byte $9E               ; SYS
        .text "2049", 0
.cerror * != $080B, "BASIC line"
        ldx #0                  ; $080C = 0: BASIC sees the program end here
        jmp MENU

        .include "dirloader_c64.asm"

;------------------------------------------------------------- the choice
CHOSEN  ldx #STARTER_END - STARTER - 1
-       lda STARTER_IMAGE,x
        sta STARTER,x
        dex
        bpl -
        jmp STARTER

;------------------------------------------------------------- load start
; LOADSTART: runs from this program's area, so it ends by entering the
; loader under the KERNAL, whose RTS goes back to the starter.
LOADSTART
        jsr IOINIT
        jsr CLRSCR
        lda #$FF
        sta CURLINH
        lda #$80
        sta MSGFLG
        lda #0
        sta VERCK
        jsr SEARCHMSG
        lda #0
        sta SPRITES
        sta STATUS
        lda FA
        jsr LISTEN
        lda #$6F
        jsr SECOND
        bit STATUS
        bpl +
        jsr UNLSN
        lda #ERR_NODEVICE
        sec
        rts
+       ldx #0                  ; "M-E" $0205 and the first stage, 40 bytes
-       lda MECOMMAND,x
        jsr CIOUT
        inx
        cpx #MECOMMAND_END - MECOMMAND
        bne -
        jsr UNLSN
        sei
        lda #LINES_DATA         ; DATA low until the drive answers
        sta CIA2_PA
        ldx #0                  ; the drive holds CLK low once it has read
        ldy #0                  ; its second stage's first sector; a few
        lda #8                  ; seconds at most
        sta WAITHI
-       bit CIA2_PA
        bvc _drive
        dex
        bne -
        dey
        bne -
        dec WAITHI
        bne -
        lda #LINES_FREE
        sta CIA2_PA
        lda #ERR_LOAD
        sec
        rts
_drive  lda #LINES_CLK          ; from now on the C64 rests with CLK low
        sta CIA2_PA
-       lda VIC_CTRL1           ; blank the screen above the first bad line
        bmi -
-       lda RASTER
        cmp #$0B
        bne -
        lda #$0B
        sta VIC_CTRL1
        lda #$35                ; KERNAL out, I/O in
        sta PORT
        ldx #0
_copy
        .for pg = 0, pg < LOADER_PAGES, pg += 1
        lda LOADER_IMAGE + pg * 256,x
        sta LOADER + pg * 256,x
        .next
        inx
        bne _copy
        jmp LOADENTRY
WAITHI  .byte 0

MECOMMAND
        .text "M-E"
        .word STAGE1
STAGE1_IMAGE
        .logical $0205
; First drive stage, run in the command buffer behind its M-E: read 18/18
; into buffer 4 ($0700) and enter it at $0735.
STAGE1  cli                     ; the job loop runs in the interrupt
        ldx #5                  ; tries
_try    lda #DIRTRACK
        sta $0E                 ; buffer 4: track, sector 18/18
        sta $0F
        lda #$80                ; read
        sta $04
-       lda $04
        bmi -
        cmp #1
        beq +
        dex
        bne _try
        jmp $E60A               ; DOS error, A = job result
+       jmp $0735
        .here
.cerror * - STAGE1_IMAGE > 35, "first drive stage over 35 bytes"
        .fill 35 - (* - STAGE1_IMAGE), $EA
MECOMMAND_END
.cerror MECOMMAND_END - MECOMMAND != 40, "M-E command must be 40 bytes"

;------------------------------------------------------------- starter
STARTER_IMAGE
        .logical $0350
; STARTER: the load, then what the result says. Lives in the tape buffer,
; so a file loaded over this program's area does not disturb it.
STARTER jsr LOADSTART
        ldx #$37                ; ROMs back, screen on
        stx PORT
        ldx #$1B
        stx VIC_CTRL1
        ldx #LINES_FREE
        stx CIA2_PA
        cli
        bcs _error
        ldy #MSG_LOADING
        jsr MSGPRT
        lda LOADAD
        cmp #<$0801
        bne _jump
        ldx LOADAD+1
        cpx #>$0801
        bne _jump
        sta TXTTAB              ; a BASIC program: its start and end, RUN
        stx TXTTAB+1
        lda LOADPT
        sta VARTAB
        lda LOADPT+1
        sta VARTAB+1
        jsr BSTART              ; CLR and the program pointer at its start,
        jmp BNEWSTT             ; then the interpreter runs it
_jump   jmp (LOADAD)
_error  pha
        cmp #ERR_NOTFOUND
        beq +
        cmp #ERR_NODEVICE
        beq +
        ldy #MSG_LOADING
        jsr MSGPRT
+       pla
        tax
        jmp (IERROR)
        .here
STARTER_END = STARTER + (* - STARTER_IMAGE)
.cerror STARTER_END > $03B1, "starter outgrows $0350-$03B0"

;------------------------------------------------------------- loader
LOADER_IMAGE
        .logical $E700
LOADER
        .include "dirloader_v1_loader.asm"
        .here
LOADER_BYTES = * - LOADER_IMAGE
LOADER_PAGES = (LOADER_BYTES + 255) / 256
.cerror LOADER + LOADER_BYTES > TRACKBUF, "loader outgrows $E700-$EAFF"

;------------------------------------------------------------- padding
; The file fills the template's chain: at least one byte in its last sector.
FILE_END = * - $0801 + 2
.cerror FILE_END > CHAIN_SECTORS * SECTOR_DATA, "program outgrows its ", CHAIN_SECTORS, " sectors"
        .if FILE_END <= (CHAIN_SECTORS - 1) * SECTOR_DATA
        .fill (CHAIN_SECTORS - 1) * SECTOR_DATA + 1 - FILE_END, 0
        .endif
