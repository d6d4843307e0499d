; Directory loader V1, drive side, second stage: four pages stored without
; link bytes on track 18, in this order: 18/17 ($0300), 18/16 ($0400),
; 18/15 ($0500), 18/18 ($0700). The first stage (in dirloader_v1.asm) reads
; 18/18 and enters it at $0735; that reads the other three and enters $0303.
;
; Memory, drive:
;   $0A/$0B, $0E, $10/$11  variables (track and sector of the unused
;                 buffers 2, 4 and 5)
;   $0146-$0170   variables (above the DOS's stack, below the GCR overflow
;                 $01BA-$01FF of its reads)
;   $0300-$05FF   this code (buffers 0-2); $0300 jumps to the track sender,
;                 run by the execute job of buffer 0
;   $0600-$0744   a data block: its 325 GCR bytes, decoded in place to the
;                 marker at $0600 and the bytes at $0601-$0700
;   $0700-$07FF   the start at $0735 (buffer 4; used once, then overwritten
;                 by the GCR bytes up to $0744); code behind it
;
; From $0303: track 18 first, then every track the C64 asks for, each in a
; job $E0: the sector count, then every sector of the track in the order
; its header passes the head (number, checksum, 256 bytes; the data block
; read and decoded by the drive itself, its XOR checked, a bad read taken
; again on a later pass); then the next track from the C64, $FF to end.
; A track that fails (five bad reads, 255 SYNCs without a header or 128
; headers passed over) sends $FF as the sector number and ends in the
; DOS's error routine, so the drive's status tells the error; a job that
; fails before it sent the count is run again (five tries, a bump once).
; Assembled raw.

        .include "dirloader_drive.asm"

DIRTRACK = 18
TRIES   = 5
ERR_DATA = 5                    ; job result "data checksum": 23, READ ERROR

GAVE    = $0A                   ; the C64 released the lines
INJOB   = $0B                   ; the track sender runs (inside a job)
LEFT    = $0E                   ; sectors still to send
YSAVE   = $10
STARTED = $11                   ; the track sender has sent its count

        .virtual $0146
SENT    .fill 21                ; sectors of this track sent
HDR5    .fill 5                 ; a header's first GCR bytes
XSAVE   .byte ?
CHKSUM  .byte ?
NOHEADER .byte ?
JOBCODE .byte ?
JOBBUF  .byte ?
JOBRES  .byte ?
TRY     .byte ?
BYTE    .byte ?
HIHALF  .byte ?
TRACK   .byte ?
SECNOW  .byte ?
SKIPPED .byte ?
BADREADS .byte ?
BADDATA .byte ?                 ; the track failed on bad reads
.cerror * > $01BA, "variables reach the DOS's GCR overflow"
.cerror (HDR5 & $FF00) != ((HDR5 + 4) & $FF00), "HDR5 crosses a page"
.cerror HIHALF < $0100, "HIHALF must not lie in zero page (timing)"
        .endv

        * = $0300
        jmp TRACKSEND           ; job $E0 of buffer 0 runs $0300
.cerror * != $0303, "entry"
MAIN    sei
        lda #$10                ; the job loop a little faster
        sta VIA2_T1LH
        lda #OUT_DATA           ; CLK released, DATA low: busy (the C64
        sta VIA1_PB             ; answers each byte with CLK low)
        lda #0
        sta GAVE
        sta INJOB
        lda #DIRTRACK
        sta TRACK
_track  lda TRACK
        sta JOBTS0
        lda #0
        sta JOBTS0+1
        sta BADDATA
        lda #JOB_EXEC
        ldx #0
        jsr RUNJOB
        bcs FAIL
        jsr LEDFLIP
        jsr RECVBYTE            ; the next track
        cmp #$FF
        beq _end
        cmp #1
        bcc _badtrk
        cmp #36
        bcs _badtrk
        sta TRACK
        jmp _track
_end    jsr RESTORE
        cli
        rts                     ; back to the DOS
_badtrk lda #2                  ; no such track
        bne ERROREXIT

FAIL    ldx GAVE                ; A = job result
        bne GAVEUP
        ldx BADDATA
        beq +
        lda #ERR_DATA
+       pha
        lda #$FF
        jsr SENDBYTE
        pla
ERROREXIT
        pha
        jsr RESTORE
        pla
        jmp DOS_ERROR
GAVEUP  lda #5
        bne ERROREXIT

; GIVEUP: the C64 stopped answering. Inside the track sender: out of the
; job, marked; else at once.
GIVEUP  lda INJOB
        beq GAVEUP
        sta GAVE
POPFAIL pla                     ; out of the job
        pla
        jmp DOS_HDRERR

; ======================================================== track sender
; Run by the DOS (job $E0 of buffer 0) with the head on TRACK: all of its
; sectors, each as its header comes.
TRACKSEND
        lda #1
        sta INJOB
        ldx #21 - 1
        lda #0
-       sta SENT,x
        dex
        bpl -
        lda MAXSEC              ; the count
        sta LEFT
        sta STARTED
        jsr SENDBYTE
        lda #TRIES
        sta BADREADS
_next   lda #$80                ; 128 headers passed over at most
        sta SKIPPED
_sector jsr HEADER
        lda SENT,x
        beq _wanted
        inc SKIPPED
        bne _sector
        beq _fail
_wanted stx SECNOW
        jsr READDATA
        bcc _good
        dec BADREADS            ; a bad read: again on a later pass
        bne _sector
        inc BADDATA
_fail   jmp DOS_HDRERR
_good   ldx SECNOW
        inc SENT,x
        txa
        jsr SENDBYTE
        lda CHKSUM
        jsr SENDBYTE
        ldy #0
-       sty YSAVE
        lda DATA,y
        jsr SENDBYTE
        ldy YSAVE
        iny
        bne -
        dec LEFT
        bne _next
        jmp DOS_JOBOK

RECVBYTE
        #RECVBYTE_CODE GAVEUP

        .include "dirloader_track.asm"
.cerror * > $0600, "second stage outgrows $0300-$05FF"
        .fill $0600 - *, 0

;------------------------------------------------------------- 18/18
        .logical $0700
        .fill $35, 0
.cerror * != $0735, "entry of 18/18"
; Read 18/17, 18/16, 18/15 into buffers 0, 1, 2 at once; five tries.
START   sei
        lda #$7A
        sta VIA1_DDRB
        lda #OUT_BOTH           ; CLK low tells the C64 the drive runs; DATA
        sta VIA1_PB             ; low: busy
        lda VIA2_PB
        ora #LED
        sta VIA2_PB
        lda #TRIES
        sta TRY2
_try    lda #DIRTRACK
        sta JOBTS0
        sta JOBTS0+2
        sta JOBTS0+4
        lda #17
        sta JOBTS0+1
        lda #16
        sta JOBTS0+3
        lda #15
        sta JOBTS0+5
        lda #JOB_READ
        sta JOB0
        sta JOB0+1
        sta JOB0+2
        cli
-       lda JOB0
        bmi -
-       lda JOB0+1
        bmi -
-       lda JOB0+2
        bmi -
        sei
        ldx #2
-       lda JOB0,x
        cmp #JOB_OK
        bne _fail
        dex
        bpl -
        jmp MAIN
_fail   pha
        lda VIA2_PB
        eor #LED
        sta VIA2_PB
        pla
        dec TRY2
        bne _try
        pha
        lda #OUT_FREE
        sta VIA1_PB
        lda #$1A
        sta VIA1_DDRB
        pla
        jmp DOS_ERROR
TRY2    .byte 0

; Behind the start: the GCR bytes of a data block reach only $0744.
.cerror * < GCRBUF + GCRBYTES, "code behind the start within the GCR bytes"
LEDFLIP lda VIA2_PB
        eor #LED
        sta VIA2_PB
        rts

RESTORE lda #$3A
        sta VIA2_T1LH
        lda #OUT_FREE
        sta VIA1_PB
        lda #$1A
        sta VIA1_DDRB
        lda VIA2_PB
        and #~LED
        sta VIA2_PB
        lda DISKCHG             ; track 18 went through the BAM's buffer
        ora #1
        sta DISKCHG
        rts

        .here
.cerror * - $0600 > $0100, "18/18 outgrows its page"
        .fill $0700 - *, 0
