; Directory loaders, drive side: reading a track's sectors in the order their
; headers pass the head, and the byte sender, shared by V1 and V2 (the code
; is placed where this file is included). The including program defines the
; variables HDR5 (5 bytes, not across a page), XSAVE, CHKSUM, NOHEADER,
; JOBCODE, JOBBUF, JOBRES, TRY, STARTED, GAVE, INJOB, BYTE, HIHALF (not in zero page)
; and the routines LEDFLIP and GIVEUP (where SENDBYTE goes when the C64
; stopped answering).
JOB_EXEC = $E0

BUFPNT  = $30                   ; the DOS's buffer pointer, for $F7E8
IDHEADER = $24                  ; first GCR byte of a header
MAXSEC  = $43                   ; sectors of the track under the head
DEC52   = $52                   ; the four bytes decoded by $F7E8
DOS_SYNC = $F556
DOS_DECODE5 = $F7E8
DOS_JOBOK = $F505
DOS_HDRERR = $F41B
DATAMARK = $07                  ; the data block's marker byte
GCRBYTES = 325                  ; a data block on the disk

GCRBUF  = $0600                 ; a data block read by the track sender
DATA    = GCRBUF + 1            ; its 256 bytes once decoded

; RUNJOB: job A on buffer X, five tries (the head bumped once on the way);
; a track sender that has sent its count, or found the C64 gone, is not
; run again. C = 1 when it failed, A = the last job's result.
RUNJOB  sta JOBCODE
        stx JOBBUF
        lda #TRIES
        sta TRY
_try    lda #0
        sta STARTED
        lda JOBCODE
        jsr JOBWAIT
        cmp #JOB_OK
        beq _ok
        sta JOBRES
        lda GAVE
        ora STARTED
        bne _fail
        jsr LEDFLIP
        dec TRY
        beq _fail
        lda TRY                 ; a head off its track: bump it, the next
        cmp #BUMP_AT            ; job seeks again
        bne _try
        lda #JOB_BUMP
        jsr JOBWAIT
        jmp _try
_fail   lda JOBRES          ; the job's result
        sec
        rts
_ok     clc
        rts

; JOBWAIT: job A on buffer JOBBUF, waited for with interrupts on; the
; result in A.
JOBWAIT ldx JOBBUF
        sta JOB0,x
        cli
-       lda JOB0,x
        bmi -
        sei
        ldy #0
        sty INJOB
        rts

; HEADER: wait for the next header on the track, X = its sector. Gives up
; (the job fails) at the 255th SYNC that starts no header.
HEADER  lda #1
        sta NOHEADER
_sync   jsr DOS_SYNC
        jsr READ5
        lda HDR5
        cmp IDHEADER
        beq _header
        inc NOHEADER
        bne _sync
_giveup jmp POPFAIL
_header jsr DECODE5
        ldx DEC52+2             ; the header's sector
        cpx MAXSEC
        bcs _giveup
        rts

; READ5: the five GCR bytes behind a SYNC into HDR5 (20 cycles a byte).
READ5   ldy #0
-       bvc *
        clv
        lda VIA2_PA
        sta HDR5,y
        iny
        cpy #5
        bne -
        rts

; DECODE5: HDR5 decoded into $52-$55.
DECODE5 lda #<HDR5
        sta BUFPNT
        lda #>HDR5
        sta BUFPNT+1
        ldy #0
        jmp DOS_DECODE5

; READDATA: the data block of the header just read: its GCR bytes into
; GCRBUF (16 cycles a byte, the disk gives one every 26 at its fastest),
; then decoded in place, five GCR bytes into four, the marker at GCRBUF,
; the bytes at DATA, the checksum into CHKSUM. C = 1 when the marker or
; the XOR of the bytes is wrong.
READDATA
        jsr DOS_SYNC
        ldy #0
-       bvc *
        clv
        lda VIA2_PA
        sta GCRBUF,y
        iny
        bne -
-       bvc *
        clv
        lda VIA2_PA
        sta GCRBUF+256,y
        iny
        cpy #GCRBYTES - 256
        bne -
        lda #<GCRBUF
        sta BUFPNT
        lda #>GCRBUF
        sta BUFPNT+1
        ldx #0                  ; group k lands at GCRBUF + 4k
_dec    stx XSAVE
        ldy #0
        jsr DOS_DECODE5
        lda BUFPNT              ; the next five
        clc
        adc #5
        sta BUFPNT
        bcc +
        inc BUFPNT+1
+       ldx XSAVE
        ldy #0
-       lda DEC52,y
        sta GCRBUF,x
        inx
        iny
        cpy #4
        bne -
        txa
        bne _dec
        ldy #0                  ; the last group: byte 255, the checksum
        jsr DOS_DECODE5
        lda DEC52
        sta DATA+255
        lda GCRBUF
        cmp #DATAMARK
        bne _bad
        lda DEC52+1
        sta CHKSUM
        ldy #0                  ; the XOR of the bytes and the checksum
-       eor DATA,y
        iny
        bne -
        cmp #1                  ; C = 1 unless 0
        rts
_bad    sec
        rts

; SENDBYTE: A to the C64, pairs (CLK, DATA) = (bit 0, 1), (2, 3), (4, 5),
; (6, 7), 1 = released. After the C64's answer to the byte before (CLK low,
; waited for about 0.8 s at most), the drive releases DATA and waits for the
; C64 to release CLK (polled every 7 cycles, cycle r); the pairs go out at
; r+6, r+22, r+38, r+54, and DATA low (busy) at r+70.
SENDBYTE
        sta BYTE
        #WAITCLKLOW GIVEUP
        lda BYTE
        lsr a
        lsr a
        lsr a
        lsr a
        sta HIHALF
        lda BYTE
        and #$0F
        tax
        ldy BIN2SER,x           ; pair 0
        lda #OUT_FREE           ; ready
        sta VIA1_PB
        #SAMEPAGE
        lda #$04
_start  bit VIA1_PB             ; CLK released: start
        bne _start
.cerror (_start & $FF00) != ((* - 1) & $FF00), "start loop crosses a page"
        sty VIA1_PB             ; r+6
        tya
        asl a
        and #$0A                ; pair 1
        nop
        nop
        nop
        sta VIA1_PB             ; r+22
        ldx HIHALF              ; (4 cycles: not in zero page)
        lda BIN2SER,x           ; pair 2
        nop
        nop
        sta VIA1_PB             ; r+38
        asl a
        and #$0A                ; pair 3
        nop
        nop
        nop
        nop
        sta VIA1_PB             ; r+54
        lda #OUT_DATA
        nop
        nop
        nop
        nop
        nop
        sta VIA1_PB             ; r+70: busy
        rts

; BIN2SER: the $1800 pattern of a 4-bit value n: bit 3 (CLK) = NOT n.0,
; bit 1 (DATA) = NOT n.1 (a 1 pulls the line low); shifted left once and
; masked with $0A it gives NOT n.2 on CLK and NOT n.3 on DATA. Bits 0 and 2
; are inputs: writing them has no effect.
        .if (* & $FF) > $F0     ; (the table within one page)
        .fill 256 - (* & $FF), 0
        .endif
BIN2SER
        .for n = 0, n < 16, n = n + 1
        .byte $0F ^ ((n & 1) * 8 + ((n >> 1) & 1) * 2 + ((n >> 2) & 1) * 4 + ((n >> 3) & 1))
        .next
.cerror (BIN2SER & $FF00) != ((BIN2SER + 15) & $FF00), "BIN2SER crosses a page"

