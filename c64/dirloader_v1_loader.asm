; Directory loader V1, the loader at $E700-$EAFF (included by
; dirloader_v1.asm). Runs with the KERNAL banked out ($01 = $35), interrupts
; off and the screen blanked. Returns C = 0 with the end address in
; $AE/$AF, or C = 1 with the error number in A, the stack as at entry and
; the serial lines released.
;
; The drive sends a track as: the sector count n, then n times the sector
; number ($FF: the drive failed), the XOR of the 256 bytes and the bytes.
; After each track it waits for a byte from the C64: the next track, or $FF
; to stop.

; LOADENTRY: receive track 18, find the name, load the file.
LOADENTRY
        tsx
        stx SAVESP
        lda #DIRTRACK
        sta CURTRK
        jsr RECVTRACK
        bcc +
        jmp ERR29
+       lda #2                  ; type wanted: PRG unless ",x" ends the name
        sta WANTTYPE
        ldx FNLEN
        stx PATLEN
        cpx #2
        bcc _search
        lda NAME-2,x
        cmp #','
        bne _search
        lda NAME-1,x
        ldy #3
-       cmp TYPELETTERS,y
        beq +
        dey
        bpl -
        jmp _notfound            ; no such type
+       sty WANTTYPE
        dex
        dex
        stx PATLEN
_search lda #1                  ; the directory from 18/1 along its links
        sta DIRSEC
        lda #18                 ; at most the whole track
        sta DIRLEFT
_dirsec lda DIRSEC
        cmp NSEC
        bcs _notfound
        clc
        adc #>TRACKBUF
        sta PTR1+1
        lda #0
        sta PTR1
        sta EBASE
-       jsr MATCH
        bcc _found
        lda EBASE
        clc
        adc #32
        sta EBASE
        bne -
        ldy #0
        lda (PTR1),y
        beq _notfound            ; link track 0: the last directory sector
        iny
        lda (PTR1),y
        sta DIRSEC
        dec DIRLEFT
        bne _dirsec
_notfound
        lda #$FF                ; stop the drive
        jsr SENDBYTE
        lda #ERR_NOTFOUND
        jmp FAIL
_found  lda EBASE               ; the file's first track and sector
        clc
        adc #3
        tay
        lda (PTR1),y
        sta CURTRK
        iny
        lda (PTR1),y
        sta CURSEC
        lda CURTRK
        beq _badtrk
        cmp #36
        bcs _badtrk
        jsr SENDBYTE
        jsr RECVTRACK
        bcc +
        jmp ERR29
_badtrk jmp BADLINK
+
        lda #1
        sta FIRST

; The chain through the buffered track, while its links stay on it.
TRACK   ldx #0
        lda CURSEC
_walk   cmp NSEC
        bcs _bad
        sta BLOCKS,x
        inx
        cpx NSEC                ; more blocks than sectors: a loop
        beq +
        bcs _bad
+       clc
        adc #>TRACKBUF
        sta PTR1+1
        ldy #0
        lda (PTR1),y
        cmp CURTRK
        bne _leave
        iny
        lda (PTR1),y
        jmp _walk
_leave  stx NBLK
        sta NEXTTRK
        ldy #1
        lda (PTR1),y
        sta NEXTSEC
        lda NEXTTRK
        beq _last
        cmp #36
        bcc +
_bad    jmp BADLINK
+       jsr SENDBYTE            ; the next track now: the drive seeks meanwhile
        jmp _copy
_last   lda #$FF
        jsr SENDBYTE
_copy   ldx #0
_block  stx BIDX
        lda BLOCKS,x
        clc
        adc #>TRACKBUF
        sta PTR1+1
        ldy #2
        lda FIRST
        beq _later
        lda (PTR1),y            ; the first block: the load address
        sta LOADAD
        sta LOADPT
        iny
        lda (PTR1),y
        sta LOADAD+1
        sta LOADPT+1
        cmp #LOADMIN
        bcc _err
        lda #0
        sta FIRST
        ldy #4
_later  sty FROM
        lda LOADPT+1
        cmp #PAGELIMIT
        bcc +
_err    jmp ERR29
+
        lda #$FF                ; a whole block, or up to the last block's
        sta UPTO                ; link sector byte
        ldx BIDX
        inx
        cpx NBLK
        bne +
        lda NEXTTRK
        bne +
        ldy #1
        lda (PTR1),y
        sta UPTO
+       lda UPTO
        cmp FROM
        bcc _next               ; nothing in it
        sec                     ; PTR2 = destination - FROM
        lda LOADPT
        sbc FROM
        sta PTR2
        lda LOADPT+1
        sbc #0
        sta PTR2+1
        lda #$34                ; all RAM for the copy
        sta PORT
        ldy FROM
-       lda (PTR1),y
        sta (PTR2),y
        cpy UPTO
        beq +
        iny
        bne -
+       lda #$35
        sta PORT
        lda UPTO                ; destination += UPTO - FROM + 1
        sec
        sbc FROM
        sec
        adc LOADPT
        sta LOADPT
        bcc _next
        inc LOADPT+1
_next   ldx BIDX
        inx
        cpx NBLK
        beq +
        jmp _block
+       lda NEXTTRK
        beq _done
        sta CURTRK
        lda NEXTSEC
        sta CURSEC
        jsr RECVTRACK
        bcs _err
        jmp TRACK
_done   lda #LINES_FREE
        sta CIA2_PA
        clc
        rts

BADLINK lda #$FF                ; a track of 36 or more, a bad sector, a loop
        jsr SENDBYTE
ERR29   lda #ERR_LOAD
FAIL    ldx SAVESP
        txs
        ldx #LINES_FREE         ; the drive sees the lines released and stops
        stx CIA2_PA
        sec
        rts

; MATCH: does the entry at (PTR1) + EBASE match the name? C = 0 if so.
; Its type's low four bits must be the type wanted; * matches the rest, ?
; any one character; the name ends where the entry's padding $A0 begins.
MATCH   lda EBASE
        clc
        adc #2
        tay
        lda (PTR1),y
        and #$0F
        cmp WANTTYPE
        bne _no
        iny
        iny
        iny                     ; Y at the entry's name
        ldx #0
_char   cpx PATLEN
        beq _end
        lda NAME,x
        cmp #'*'
        beq _yes
        cpx #NAMEMAX
        beq _no
        cmp #'?'
        beq +
        cmp (PTR1),y
        bne _no
+       inx
        iny
        bne _char
_end    cpx #NAMEMAX
        beq _yes
        lda (PTR1),y
        cmp #$A0
        beq _yes
_no     sec
        rts
_yes    clc
        rts

; RECVTRACK: a track into the buffer; C = 1 on a count, sector number or
; checksum that is wrong.
RECVTRACK
        jsr GETBYTE
        sta NSEC
        cmp #1
        bcc _bad
        cmp #22
        bcs _bad
        sta SECLEFT
_sector jsr GETBYTE
        cmp NSEC
        bcs _bad                ; $FF: the drive could not read it
        adc #>TRACKBUF
        sta PTR1+1
        lda #0
        sta PTR1
        jsr GETBYTE
        sta CHSUM
        ldy #0
-       jsr GETBYTE
        sta (PTR1),y
        eor CHSUM
        sta CHSUM
        iny
        bne -
        lda CHSUM
        bne _bad
        dec SECLEFT
        bne _sector
        clc
        rts
_bad    sec
        rts

GETBYTE
        #GETBYTE_CODE

; SENDBYTE: A to the drive. The drive releases DATA when it is ready; the
; C64 releases CLK (start, cycle s) and puts the pairs (DATA, CLK) =
; (bit 5, bit 7), (4, 6), (1, 3), (0, 2), 1 = low, on the lines at s+10,
; s+26, s+42, s+58, each for 16 cycles; the drive reads 15 cycles after it
; saw the start (it polls every 7), then holds DATA low. Then CLK low again.
SENDBYTE
        sta TMP
        and #$20
        sta V0
        lda TMP
        and #$80
        lsr a
        lsr a
        lsr a
        ora V0
        ora #LINES_FREE
        sta V0
        lda TMP
        and #$10
        asl a
        sta V1
        lda TMP
        and #$40
        lsr a
        lsr a
        ora V1
        ora #LINES_FREE
        sta V1
        lda TMP
        and #$02
        asl a
        asl a
        asl a
        asl a
        sta V2
        lda TMP
        and #$08
        asl a
        ora V2
        ora #LINES_FREE
        sta V2
        lda TMP
        and #$01
        asl a
        asl a
        asl a
        asl a
        asl a
        sta V3
        lda TMP
        and #$04
        asl a
        asl a
        ora V3
        ora #LINES_FREE
        sta V3
        ldx V0
        lda #LINES_FREE
-       bit CIA2_PA             ; DATA high: the drive listens
        bpl -
        sta CIA2_PA             ; s
        nop
        nop
        nop
        stx CIA2_PA             ; s+10
        ldx V1
        nop
        nop
        nop
        nop
        stx CIA2_PA             ; s+26
        ldx V2
        nop
        nop
        nop
        nop
        stx CIA2_PA             ; s+42
        ldx V3
        nop
        nop
        nop
        nop
        stx CIA2_PA             ; s+58
        lda #LINES_CLK
        nop
        nop
        nop
        nop
        nop
        nop
        sta CIA2_PA             ; s+76: the drive has read the last pair
        rts

;------------------------------------------------------------- variables
SAVESP  .byte 0
WANTTYPE .byte 0                ; 0 DEL, 1 SEQ, 2 PRG, 3 USR
PATLEN  .byte 0
CHSUM   .byte 0
CURTRK  .byte 0
CURSEC  .byte 0
NEXTTRK .byte 0
NEXTSEC .byte 0
NSEC    .byte 0                 ; sectors of the buffered track
SECLEFT .byte 0
DIRSEC  .byte 0
DIRLEFT .byte 0
EBASE   .byte 0
FIRST   .byte 0
BIDX    .byte 0
NBLK    .byte 0
FROM    .byte 0
UPTO    .byte 0
TMP     .byte 0
V0      .byte 0
V1      .byte 0
V2      .byte 0
V3      .byte 0
TYPELETTERS .text "DSPU"
BLOCKS  .fill 21                ; the current track's blocks in chain order
