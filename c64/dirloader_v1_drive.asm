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
; DOS jobs; then the next track from the C64, $FF to end. A read that fails
; five times sends $FF as the sector number and ends in the DOS's error
; routine, so the drive's status tells the error. Assembled raw.

        .include "dirloader_drive.asm"

DIRTRACK = 18
SECBUF  = $0600                 ; buffer 3
JOB3    = JOB0 + 3
JOBTS3  = JOBTS0 + 6
TRIES   = 5
; The next sector to send: STRIDE on from the last, so that its header is
; still to come when the read begins: reading, decoding and sending one
; sector take about 125 ms, so each stride keeps a sector or more to spare.
; Each is prime to its track's sector count, so the steps visit every
; sector once.
STRIDE21 = 16                   ; tracks 1-17, 9.5 ms a sector
STRIDE19 = 13                   ; tracks 18-24, 10.5 ms
STRIDE18 = 13                   ; tracks 25-30, 11.1 ms
STRIDE17 = 12                   ; tracks 31-35, 11.8 ms

        * = $0300
        .byte 0, 0, 0
.cerror * != $0303, "entry"
MAIN    sei
        lda #$10                ; the job loop a little faster
        sta JOBTIMER
        lda #DIRTRACK
        sta TRACK
_track  ldx TRACK               ; its sector count and stride
        lda #21
        ldy #STRIDE21
        cpx #18
        bcc +
        lda #19
        ldy #STRIDE19
        cpx #25
        bcc +
        lda #18
        ldy #STRIDE18
        cpx #31
        bcc +
        lda #17
        ldy #STRIDE17
+       sta NSEC
        sta LEFT
        sty STRIDE
        jsr SENDBYTE
        lda #0
        sta SECTOR
_sector jsr READSECTOR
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
        lda SECTOR
        clc
        adc STRIDE
        cmp NSEC
        bcc +
        sbc NSEC
+       sta SECTOR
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

; READSECTOR: TRACK/SECTOR into SECBUF; C = 1 with A = the job result when
; all tries fail.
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
        tax
        lda DISKPORT
        eor #LED
        sta DISKPORT
        txa
        dec TRY
        bne _try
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
STRIDE  .byte 0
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
