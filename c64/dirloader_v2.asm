; Directory loader V2: the program "----------------" on track 18 of a disk
; built with loader V2. LOAD"*",8 and RUN list the directory; RETURN on a
; listed program has the drive's DOS find and open it, and then a fast
; loader takes the file's blocks track by track, in the order they pass the
; drive's head.
;
; Memory, C64:
;   $0801-        this program (the chain 18/11-18/15): BASIC line 1996
;                 SYS 2061, code from $080D; the listing, the load start,
;                 the images below
;   $0334-$0345   the chosen name, a comma and the type letter
;   $0334-$04FF   the loader while loading (copied from this program; it
;                 lies in the blanked screen)
;   $0500-$05FF   the block being received
;   zero page     $02 receive byte, $AC/$AD load address, $AE/$AF load
;                 pointer (end address at the end), $FB-$FE pointers, and
;                 $2B-$2E (BASIC start and end) at the end
;   loaded data   load address $0800-$FFFF
;
; Memory, drive (dirloader_v2_drive.asm):
;   $0600-$065F   first stage: 96 bytes by three M-W of 32; reads 18/16-18/18
;   $0300-$05FF   second stage from 18/16, 18/17, 18/18, entry $0303
;   $0600-$06FF   the block being sent (buffer 3), once the first stage ran
;
; Errors through BASIC's vector at $0300: 4 file not found, 5 device not
; present, 29 load error (checksum, drive error, load address below $0800).

        .cpu "6502"

;------------------------------------------------------------ characters
        .enc "petscii"          ; texts and characters as the C64 codes them
        .cdef " @", $20         ; space, digits, punctuation as is
        .cdef "AZ", $41         ; capitals: unshifted PETSCII

CHAIN_SECTORS = 5               ; 18/11 - 18/15
SECTOR_DATA = 254
LOADMIN = $08                   ; lowest load address page
BLOCKBUF = $0500
STAGE1_ADDR = $0600
STAGE1_BYTES = 96
MW_BYTES = 32

;------------------------------------------------------------- BASIC line
        * = $0801
        .word basic_end         ; link
        .word 1996              ; line number
        .byte $9E               ; SYS
        .text "2061", 0
basic_end
        .word 0                 ; no further line
.cerror * != $080D, "BASIC line"
        jmp MENU

        .include "dirloader_c64.asm"

;------------------------------------------------------------- the choice
CHOSEN  jsr SEARCHMSG
        lda #$60                ; open the file as LOAD does
        sta SECADR
        jsr OPENFILE
        bcc +
        ldx #ERR_NODEVICE
        jmp (IERROR)
+       lda FA
        jsr TALK
        lda SECADR
        jsr TKSA
        jsr ACPTR               ; the DOS has found the file and read its
        jsr UNTLK               ; first block
        lda STATUS
        and #$02
        beq +
        ldx #ERR_NOTFOUND       ; a time-out: no such file
        jmp (IERROR)
+       ldy #MSG_LOADING
        jsr MSGPRT
        lda #0
        sta SPRITES
        ldx #0                  ; the first stage, three M-W of 32 bytes
_mw     stx MWOFFSET
        lda FA
        jsr LISTEN
        lda #$6F
        jsr SECOND
        lda #'M'
        jsr CIOUT
        lda #'-'
        jsr CIOUT
        lda #'W'
        jsr CIOUT
        lda MWOFFSET
        clc
        adc #<STAGE1_ADDR
        jsr CIOUT
        lda #>STAGE1_ADDR
        adc #0
        jsr CIOUT
        lda #MW_BYTES
        jsr CIOUT
        ldx MWOFFSET
        ldy #MW_BYTES
-       lda STAGE1_IMAGE,x
        jsr CIOUT
        inx
        dey
        bne -
        jsr UNLSN
        cpx #MW_BYTES           ; after the first command: blank the screen
        bne +                   ; above the first bad line
-       lda VIC_CTRL1
        bmi -
-       lda RASTER
        cmp #$0B
        bne -
        lda #$0B
        sta VIC_CTRL1
+       cpx #STAGE1_BYTES
        bne _mw
        lda FA                  ; and run it
        jsr LISTEN
        lda #$6F
        jsr SECOND
        ldx #0
-       lda MECOMMAND,x
        jsr CIOUT
        inx
        cpx #5
        bne -
        jsr UNLSN
        sei
        ldx #0                  ; the loader to $0334 (the name is sent)
-       lda LOADER_IMAGE,x
        sta LOADER,x
        lda LOADER_IMAGE+$100,x
        sta LOADER+$100,x
        inx
        bne -
        lda #LINES_CLK          ; CLK low; the drive answers with DATA low
        sta CIA2_PA
        ldx #0
        ldy #0
        lda #8                  ; a few seconds at most
        sta WAITHI
-       bit CIA2_PA
        bpl _drive
        dex
        bne -
        dey
        bne -
        dec WAITHI
        bne -
        jmp ERR29
_drive  jmp LOADENTRY

; OPENFILE: the open-for-load routine returns past its caller when the
; device does not answer; here that caller is this routine.
OPENFILE
        jsr OPENLOAD
        clc
        rts

MWOFFSET .byte 0
WAITHI  .byte 0
MECOMMAND
        .text "M-E"
        .word STAGE1_ADDR

;------------------------------------------------------------- first stage
STAGE1_IMAGE
        .logical STAGE1_ADDR
; First drive stage: keep the track and sector of the file's first block,
; read 18/16, 18/17, 18/18 into buffers 0-2 ($0300-$05FF), five tries, and
; enter the second stage with them as buffer 3's track and sector ($0C/$0D).
STAGE1  lda $18
        pha
        lda $19
        pha
        lda #$10
        sta $1C07
        lda #5
        sta _tries
_try    ldx #5
-       lda _ts,x
        sta $06,x
        dex
        bpl -
        lda #$80
        sta $00
        sta $01
        sta $02
        cli
-       lda $00
        bmi -
-       lda $01
        bmi -
-       lda $02
        bmi -
        sei
        ldx #2
-       lda $00,x
        cmp #1
        bne _fail
        dex
        bpl -
        pla                     ; the first block: buffer 3's track and
        sta $0D                 ; sector, for the second stage's read
        pla
        sta $0C
        jmp $0303
_fail   lda $1C00
        eor #$08
        sta $1C00
        dec _tries
        bne _try
        lda #$21
        jmp $C1C8
_ts     .byte 18, 16, 18, 17, 18, 18
_tries  .byte 0
        .here
.cerror * - STAGE1_IMAGE > STAGE1_BYTES, "first drive stage over 96 bytes"
        .fill STAGE1_BYTES - (* - STAGE1_IMAGE), 0

;------------------------------------------------------------- loader
LOADER_IMAGE
        .logical $0334
LOADER
        .include "dirloader_v2_loader.asm"
        .here
LOADER_BYTES = * - LOADER_IMAGE
.cerror LOADER + LOADER_BYTES > BLOCKBUF, "loader outgrows $0334-$04FF"

;------------------------------------------------------------- padding
FILE_END = * - $0801 + 2
.cerror FILE_END > CHAIN_SECTORS * SECTOR_DATA, "program outgrows its ", CHAIN_SECTORS, " sectors"
        .if FILE_END <= (CHAIN_SECTORS - 1) * SECTOR_DATA
        .fill (CHAIN_SECTORS - 1) * SECTOR_DATA + 1 - FILE_END, 0
        .endif
