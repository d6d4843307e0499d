; Directory loader V2, drive side, second stage: three pages stored without
; link bytes on track 18: 18/16 ($0300), 18/17 ($0400), 18/18 ($0500). The
; first stage (in dirloader_v2.asm) reads them once the DOS has opened the
; file, puts the track and sector of its first block into buffer 3's job
; ($0C/$0D) and enters $0303.
;
; Memory, drive:
;   $0A/$0B, $0E-$11  variables (track and sector of the unused buffers
;                 2, 4 and 5)
;   $0146-$01A5   variables and the track's link table (above the DOS's
;                 stack, below the GCR overflow $01BA-$01FF of its reads)
;   $0300-$05FF   this code (buffers 0-2); $0300 jumps to the track
;                 sender, run by the execute job of buffer 0
;   $0600-$0744   the first block (buffer 3); then each data block read by
;                 the track sender: its 325 GCR bytes, decoded in place to
;                 the marker at $0600, the bytes at $0601-$0700 (buffer 4
;                 holds the BAM: bit 0 of $1C makes the DOS read it again)
;
; From $0303: the first block again (a DOS read job), sent as 256 bytes.
; Then, for each track the file goes on to, the track sender (job $E0):
;   1. one revolution: the first five GCR bytes of every data block, in the
;      order the headers pass, give each sector's link; the sector numbers
;      seen must follow one another;
;   2. from the sector where the file goes on, the links on this track give
;      the file's sectors their positions 0, 1, ...; the link that leaves
;      the track (or ends the file) is the next track and sector;
;   3. sends the count of those sectors minus 1;
;   4. reads each of them as its header passes the head (the whole data
;      block's GCR bytes, decoded after the block has passed), checks the
;      marker and the XOR of the bytes against the checksum (a bad read is
;      read again on a later pass, five bad reads fail the job), and sends
;      the position, the checksum and the 256 bytes.
; A job that fails before it sent anything is run again (five tries, the
; head bumped once on the way); otherwise the drive sends $FF and ends in
; the DOS's error routine with error 23. A C64 that gave up (lines released)
; stops the drive part the same way without the $FF.
; Assembled raw.

        .include "dirloader_drive.asm"

JOB3    = JOB0 + 3
JOBTS3  = JOBTS0 + 6
TRIES   = 5
ERR_READ = $23                  ; "23, READ ERROR"
JOB_EXEC = $E0

BUFPNT  = $30                   ; the DOS's buffer pointer, for $F7E8
IDHEADER = $24                  ; first GCR byte of a header
MAXSEC  = $43                   ; sectors of the track under the head
DEC52   = $52                   ; the four bytes decoded by $F7E8
VIA2_PA = $1C01                 ; GCR byte from the head
DOS_SYNC = $F556
DOS_DECODE5 = $F7E8
DOS_JOBOK = $F505
DOS_HDRERR = $F41B
DATAMARK = $07                  ; the data block's marker byte
GCRBYTES = 325                  ; a data block on the disk

SECBUF  = $0600                 ; buffer 3: the first block
GCRBUF  = $0600                 ; a data block read by the track sender
DATA    = GCRBUF + 1            ; its 256 bytes once decoded

GAVE    = $0A                   ; the C64 released the lines
INJOB   = $0B                   ; the track sender runs (inside a job)
EXPECT  = $0E                   ; the sector whose header comes next
LEFT    = $0F                   ; headers still to scan / sectors to send
YSAVE   = $10
STARTED = $11                   ; the track sender has sent its count

        .virtual $0146
LINKT   .fill 21                ; per sector: its link track and sector
LINKS   .fill 21
POS     .fill 21                ; its position in the file on this track
HDR5    .fill 5                 ; a header's / data block's first GCR bytes
PREVSEC .byte ?
POSNOW  .byte ?
SECNOW  .byte ?
CHKSUM  .byte ?
BADREADS .byte ?
SKIPPED .byte ?
NOHEADER .byte ?
XSAVE   .byte ?
CURTRK  .byte ?                 ; the track the job runs on
STARTSEC .byte ?                ; where the file goes on on it
NEXTTRK .byte ?                 ; where it goes on after it
NEXTSEC .byte ?
TRY     .byte ?
JOBCODE .byte ?
JOBBUF  .byte ?
BYTE    .byte ?                 ; the byte being sent
HIHALF  .byte ?                 ; its high half
.cerror HIHALF < $0100, "HIHALF must not lie in zero page (timing)"
.cerror * > $01BA, "variables reach the DOS's GCR overflow"
.cerror (HDR5 & $FF00) != ((HDR5 + 4) & $FF00), "HDR5 crosses a page"
        .endv

        * = $0300
        jmp TRACKSEND           ; job $E0 of buffer 0 runs $0300
.cerror * != $0303, "entry"
MAIN    sei
        lda DISKPORT
        ora #LED
        sta DISKPORT
        lda #$7A
        sta SERDDR
        lda #OUT_DATA           ; DATA low: the C64 waits for this
        sta SERPORT
        lda #1                  ; the BAM buffer is used for GCR bytes
        sta DISKCHG
        lda #0
        sta GAVE
        sta INJOB
        lda #JOB_READ
        ldx #3
        jsr RUNJOB
        bcs FAIL
        ldy #0
-       sty YSAVE
        lda SECBUF,y
        jsr SENDBYTE
        ldy YSAVE
        iny
        bne -
        lda SECBUF+1            ; the link: the next track and sector
        sta NEXTSEC
        lda SECBUF
_track  beq _end                ; track 0: the file has ended
        cmp #36
        bcs FAIL
        sta CURTRK
        sta JOBTS0
        lda #0
        sta JOBTS0+1
        lda NEXTSEC
        sta STARTSEC
        lda #JOB_EXEC
        ldx #0
        jsr RUNJOB
        bcs FAIL
        lda NEXTTRK
        jmp _track
_end    jsr RESTORE
        cli
        rts                     ; back to the DOS

FAIL    lda GAVE
        bne GAVEUP
        lda #$FF
        jsr SENDBYTE
GAVEUP  jsr RESTORE
        lda #ERR_READ
        jmp DOS_CMDERROR

; GIVEUP: the C64 stopped answering. Inside the track sender: out of the
; job, marked; else at once.
GIVEUP  lda INJOB
        beq GAVEUP
        sta GAVE
POPFAIL pla                     ; out of the job
        pla
        jmp DOS_HDRERR

; RUNJOB: job A on buffer X, five tries (the head bumped once on the way);
; a track sender that has sent its count, or found the C64 gone, is not
; run again. C = 1 when it failed.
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
_fail   sec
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

LEDFLIP lda DISKPORT
        eor #LED
        sta DISKPORT
        rts

RESTORE lda #$3A
        sta JOBTIMER
        lda #OUT_FREE
        sta SERPORT
        lda #$1A
        sta SERDDR
        lda DISKPORT
        and #~LED
        sta DISKPORT
        rts

; ======================================================== track sender
; Run by the DOS (job $E0 of buffer 0) with the head on CURTRK.
TRACKSEND
        lda #1
        sta INJOB
        ldx #21 - 1
        lda #$FF
-       sta POS,x               ; no position yet
        dex
        bpl -
; 1. The links of the whole track in one revolution.
        lda MAXSEC
        sta LEFT
        lda #$FF                ; any sector first
        sta EXPECT
_scan   jsr HEADER              ; X = its sector
        cpx EXPECT
        beq +
        lda EXPECT
        bpl _fail               ; a header missed or out of place
+       stx PREVSEC
        jsr DOS_SYNC            ; the data block's first bytes
        jsr READ5
        jsr DECODE5
        lda DEC52
        cmp #DATAMARK
        bne _fail
        ldx PREVSEC
        lda DEC52+1
        sta LINKT,x
        lda DEC52+2
        sta LINKS,x
        inx                     ; the next header: the next sector
        cpx MAXSEC
        bcc +
        ldx #0
+       stx EXPECT
        dec LEFT
        bne _scan
; 2. The file's sectors on this track, in chain order.
        ldx STARTSEC
        cpx MAXSEC
        bcs _fail
        ldy #0
_follow lda POS,x
        bpl _fail               ; the chain loops
        tya
        sta POS,x
        iny
        lda LINKT,x
        cmp CURTRK
        bne _leave
        lda LINKS,x
        cmp MAXSEC
        bcs _fail
        tax
        bcc _follow
_fail   jmp DOS_HDRERR
_leave  sta NEXTTRK
        lda LINKS,x
        sta NEXTSEC
        sty LEFT
; 3. Their count minus 1.
        sty STARTED
        dey
        tya
        jsr SENDBYTE
        lda #TRIES
        sta BADREADS
; 4. Each of them as it comes.
_next   lda #$80                ; 128 headers passed over at most
        sta SKIPPED
_sector jsr HEADER
        lda POS,x
        bpl _wanted
        inc SKIPPED
        bne _sector
        beq _fail
_wanted sta POSNOW
        stx SECNOW
        jsr READDATA
        bcc _good
        dec BADREADS            ; a bad read: again on a later pass
        bne _sector
        beq _fail
_good   ldx SECNOW            ; (a C64 that gave up: SENDBYTE stops)
        lda #$FF                ; sent
        sta POS,x
        lda POSNOW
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
        jsr LEDFLIP
        dec LEFT
        bne _next
        jmp DOS_JOBOK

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
        sta SERPORT
        #SAMEPAGE
        lda #$04
_start  bit SERPORT             ; CLK released: start
        bne _start
.cerror (_start & $FF00) != ((* - 1) & $FF00), "start loop crosses a page"
        sty SERPORT             ; r+6
        tya
        asl a
        and #$0A                ; pair 1
        nop
        nop
        nop
        sta SERPORT             ; r+22
        ldx HIHALF              ; (4 cycles: not in zero page)
        lda BIN2SER,x           ; pair 2
        nop
        nop
        sta SERPORT             ; r+38
        asl a
        and #$0A                ; pair 3
        nop
        nop
        nop
        nop
        sta SERPORT             ; r+54
        lda #OUT_DATA
        nop
        nop
        nop
        nop
        nop
        sta SERPORT             ; r+70: busy
        rts

; BIN2SER: the $1800 pattern of a 4-bit value n: bit 3 (CLK) = NOT n.0,
; bit 1 (DATA) = NOT n.1 (a 1 pulls the line low); shifted left once and
; masked with $0A it gives NOT n.2 on CLK and NOT n.3 on DATA. Bits 0 and 2
; are inputs: writing them has no effect.
BIN2SER
        .for n = 0, n < 16, n = n + 1
        .byte $0F ^ ((n & 1) * 8 + ((n >> 1) & 1) * 2 + ((n >> 2) & 1) * 4 + ((n >> 3) & 1))
        .next
.cerror (BIN2SER & $FF00) != ((BIN2SER + 15) & $FF00), "BIN2SER crosses a page"

.cerror * > $0600, "second stage outgrows $0300-$05FF"
        .fill $0600 - *, 0
