; Directory loader V1, drive side, second stage: four pages stored without
; link bytes on track 18, in this order: 18/17 ($0300), 18/16 ($0400),
; 18/15 ($0500), 18/18 ($0700). The first stage (in dirloader_v1.asm) reads
; 18/18 and enters it at $0735; that reads the other three and enters $0303.
;
; Memory, drive:
;   $0300-$05FF   this code and its variables (buffers 0-2)
;   $0600-$06FF   the sector being read and sent (buffer 3)
;   $0700-$07FF   the start at $0735 (buffer 4)
;
; From $0303: track 18 first, then every track the C64 asks for: the sector
; count, then each sector (number, XOR of its bytes, 256 bytes), read by
; DOS jobs in about the order the sectors pass the head; then the next track from the C64, $FF to end. A read that fails
; five times sends $FF as the sector number and ends in the DOS's error
; routine, so the drive's status tells the error. Assembled raw.

        .include "dirloader_drive.asm"

DIRTRACK = 18
SECBUF  = $0600                 ; buffer 3
JOB3    = JOB0 + 3
JOBTS3  = JOBTS0 + 6
TRIES   = 5
; The next sector to send is the first one not sent yet from AHEAD sectors
; behind the header the drive reads just before (a seek job): far enough on
; that the read job, which the DOS starts at its next interrupt (about 4 ms
; with the job loop paced at $10), is in time for it. So the sectors go in
; about the order in which they pass the head, whatever the time a sector
; takes to read, decode and send.
AHEAD   = 2
JOB_SEEK = $B0

        * = $0300
        .byte 0, 0, 0
.cerror * != $0303, "entry"
MAIN    sei
        lda #$10                ; the job loop a little faster
        sta JOBTIMER
        lda #DIRTRACK
        sta TRACK
_track  ldx TRACK               ; its sector count
        lda #21
        cpx #18
        bcc +
        lda #19
        cpx #25
        bcc +
        lda #18
        cpx #31
        bcc +
        lda #17
+       sta NSEC
        sta LEFT
        ldx #20                 ; none sent yet
        lda #0
-       sta SENT,x
        dex
        bpl -
        lda NSEC
        jsr SENDBYTE
_sector jsr NEXTSECTOR
        jsr READSECTOR
        bcs FAIL
        lda SECTOR
        jsr SENDBYTE
        ldy #0
        tya
-       eor SECBUF,y
        iny
        bne -
        jsr SENDBYTE
        ldy #0
-       sty YSAVE
        lda SECBUF,y
        jsr SENDBYTE
        ldy YSAVE
        iny
        bne -
        dec LEFT
        bne _sector
        lda DISKPORT
        eor #LED
        sta DISKPORT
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

FAIL    pha                     ; A = job result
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

RESTORE lda #$3A
        sta JOBTIMER
        lda #OUT_FREE
        sta SERPORT
        lda #$1A
        sta SERDDR
        lda DISKPORT
        and #~LED
        sta DISKPORT
        lda DISKCHG             ; track 18 went through the BAM's buffer
        ora #1
        sta DISKCHG
        rts

; NEXTSECTOR: SECTOR := the first sector not sent yet, from AHEAD sectors
; behind the header passing the head now; marks it sent.
NEXTSECTOR
        lda TRACK
        sta JOBTS3
        lda #JOB_SEEK           ; reads a header: its sector in $19
        sta JOB3
        cli
-       lda JOB3
        bmi -
        sei
        ldx #0
        cmp #JOB_OK
        bne _scan               ; no header read: from sector 0
        lda LASTSEC
        clc
        adc #AHEAD
-       cmp NSEC
        bcc +
        sbc NSEC
        bcs -
+       tax
_scan   lda SENT,x
        beq _take
        inx
        cpx NSEC
        bcc _scan
        ldx #0
        beq _scan
_take   inc SENT,x
        stx SECTOR
        rts

; READSECTOR: TRACK/SECTOR into SECBUF; C = 1 with A = the job result when
; all tries fail (the head is bumped once on the way).
READSECTOR
        lda TRACK
        sta JOBTS3
        lda SECTOR
        sta JOBTS3+1
        lda #TRIES
        sta TRY
_try    lda #JOB_READ
        sta JOB3
        cli
-       lda JOB3
        bmi -
        sei
        cmp #JOB_OK
        beq _ok
        sta LASTERR
        lda DISKPORT
        eor #LED
        sta DISKPORT
        dec TRY
        beq _fail
        lda TRY                 ; a head off its track: bump it, the next
        cmp #BUMP_AT            ; read seeks again
        bne _try
        lda #JOB_BUMP
        sta JOB3
        cli
-       lda JOB3
        bmi -
        sei
        jmp _try
_fail   lda LASTERR
        sec
        rts
_ok     clc
        rts

SENDBYTE
        #SENDBYTE_CODE GAVEUP
RECVBYTE
        #RECVBYTE_CODE GAVEUP

TRACK   .byte 0
SECTOR  .byte 0
NSEC    .byte 0
LEFT    .byte 0
YSAVE   .byte 0
TRY     .byte 0
LASTERR .byte 0
SENT    .fill 21                ; sectors of this track sent
.cerror * > $0600, "second stage outgrows $0300-$05FF"
        .fill $0600 - *, 0

;------------------------------------------------------------- 18/18
        .logical $0700
        .fill $35, 0
.cerror * != $0735, "entry of 18/18"
; Read 18/17, 18/16, 18/15 into buffers 0, 1, 2 at once; five tries.
START   sei
        lda #$7A
        sta SERDDR
        lda #OUT_BOTH           ; CLK low tells the C64 the drive runs; DATA
        sta SERPORT             ; low: busy
        lda DISKPORT
        ora #LED
        sta DISKPORT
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
        lda DISKPORT
        eor #LED
        sta DISKPORT
        pla
        dec TRY2
        bne _try
        pha
        lda #OUT_FREE
        sta SERPORT
        lda #$1A
        sta SERDDR
        pla
        jmp DOS_ERROR
TRY2    .byte 0
        .here
.cerror * - $0600 > $0100, "18/18 outgrows its page"
        .fill $0700 - *, 0
