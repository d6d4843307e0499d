; Directory loader V2, the loader at $0334-$04FF (included by
; dirloader_v2.asm). Runs with interrupts off and the screen blanked; the
; ROMs are banked out only while a block is copied ($01 = $38).
;
; The drive sends the file's first block as 256 bytes (a first byte with
; bit 7 set: the drive failed), then for each further group of blocks: the
; count minus 1 ($FF: failed), and per block its position in the group
; ($FF: failed), the XOR of its bytes and the 256 bytes. Block k of a group
; goes to the group's base + 254 k.

; FINISH, ERR29 and RESUME first: RESUME clears the screen, which the code
; from $0400 on lies in.
FINISH  lda LOADAD
        sta TXTTAB
        lda LOADAD+1
        sta TXTTAB+1
        lda VARTAB              ; the end address (noted with the last
        sta LOADPT              ; block, whichever block came last)
        lda VARTAB+1
        sta LOADPT+1
        jsr RESUME
        ldy #MSG_OK
        jsr MSGPRT
        lda LOADAD
        cmp #<$0801
        bne +
        lda LOADAD+1
        cmp #>$0801
        bne +
        jsr BSTART              ; CLR and the program pointer at its start,
        jmp BNEWSTT             ; then the interpreter runs it
+       jmp (LOADAD)

ERR29   jsr RESUME              ; the drive sees the lines released and stops
        ldx #ERR_LOAD
        jmp (IERROR)

; RESUME: ROMs in, lines released, a clear screen switched on, interrupts.
RESUME  lda #$37
        sta PORT
        lda #LINES_FREE
        sta CIA2_PA
        jsr CLRSCR
        lda #$1B
        sta VIC_CTRL1
        cli
        rts
.cerror * > $0400, "FINISH and RESUME must lie below the screen"

; LOADENTRY: the first block, then the groups.
LOADENTRY
        ldy #0
-       jsr GETBYTE
        sta BLOCKBUF,y
        iny
        bne -
        lda BLOCKBUF
        bmi ERR29
        lda BLOCKBUF+2          ; the file's own load address
        sta LOADAD
        sta LOADPT
        lda BLOCKBUF+3
        sta LOADAD+1
        sta LOADPT+1
        cmp #LOADMIN
        bcc ERR29
        ldx #4                  ; from offset 4
        jsr COPYBLOCK
        lda LAST
        bne FINISH
        lda LOADPT              ; the first group follows the first block
        sta BASE
        lda LOADPT+1
        sta BASE+1
_group  jsr GETBYTE
        cmp #$FF
        beq ERR29
        tax
        inx
        stx COUNT
        stx GROUP
_block  jsr GETBYTE
        cmp GROUP               ; (blocks come in any order)
        bcs ERR29               ; $FF or out of the group
        sta POSITION
        jsr GETBYTE
        sta CHSUM
        ldy #0
-       jsr GETBYTE
        sta BLOCKBUF,y
        eor CHSUM
        sta CHSUM
        iny
        bne -
        tax                     ; (the XOR of the bytes and the checksum)
        beq +
        jmp ERR29
+       lda POSITION            ; LOADPT = BASE + 254 * position
        asl a
        sta LOADPT
        lda BASE
        sec
        sbc LOADPT
        sta LOADPT
        lda BASE+1
        sbc #0
        clc
        adc POSITION
        sta LOADPT+1
        ldx #2
        jsr COPYBLOCK
        dec COUNT
        bne _block
        lda LAST
        bne _done
        lda GROUP               ; BASE += 254 * blocks of the group
        asl a
        sta PTR1
        lda BASE
        sec
        sbc PTR1
        sta BASE
        lda BASE+1
        sbc #0
        clc
        adc GROUP
        sta BASE+1
        jmp _group
_done   jmp FINISH

; COPYBLOCK: BLOCKBUF from offset X to LOADPT: 254 bytes (less the offset's
; 2 more), or up to the link sector byte of the last block, which also sets
; LAST. LOADPT ends behind the bytes copied; for the last block also
; VARTAB, the end address (the blocks of a track come in the order they pass the
; head, so the last block of the file need not be the last one received).
COPYBLOCK
        stx FROM
        lda #$FF
        sta UPTO
        lda BLOCKBUF
        bne +
        inc LAST
        lda BLOCKBUF+1
        sta UPTO
        cmp FROM
        bcc _end                ; nothing in it
+       sec
        lda LOADPT
        sbc FROM
        sta PTR2
        lda LOADPT+1
        sbc #0
        sta PTR2+1
        lda #$38                ; all RAM
        sta PORT
        ldy FROM
-       lda BLOCKBUF,y
        sta (PTR2),y
        cpy UPTO
        beq +
        iny
        bne -
+       lda #$35
        sta PORT
        lda UPTO                ; LOADPT behind the bytes copied

        sec
        sbc FROM
        sec
        adc LOADPT
        sta LOADPT
        bcc _end
        inc LOADPT+1
_end    lda BLOCKBUF            ; the file's last block: its end address
        bne _rts                ; as BASIC's end of program
        lda LOADPT
        sta VARTAB
        lda LOADPT+1
        sta VARTAB+1
_rts    rts

GETBYTE
        #GETBYTE_CODE

LAST    .byte 0
COUNT   .byte 0
POSITION .byte 0
CHSUM   .byte 0
FROM    .byte 0
UPTO    .byte 0
BASE    .word 0
GROUP   .byte 0
