; Directory loader V2, drive side, second stage: three pages stored without
; link bytes on track 18: 18/16 ($0300), 18/17 ($0400), 18/18 ($0500). The
; first stage (in dirloader_v2.asm) reads them once the DOS has opened the
; file, puts the track and sector of its first block into $0300/$0301 and
; enters $0303.
;
; Memory, drive:
;   $0300-$05FF   this code and its variables (buffers 0-2)
;   $0600-$06FF   the block being read and sent (buffer 3)
;
; From $0303: the first block again, sent as 256 bytes; then each further
; block along the chain as a group of one: the count minus 1 (0), the
; position (0), the XOR of its bytes and the 256 bytes. A read that fails
; five times sends $FF and ends in the DOS's error routine with error 23.
; Assembled raw.

        .include "dirloader_drive.asm"

SECBUF  = $0600                 ; buffer 3
JOB3    = JOB0 + 3
JOBTS3  = JOBTS0 + 6
TRIES   = 5
ERR_READ = $23                  ; "23, READ ERROR"

        * = $0300
FIRSTTRK .byte 0                ; set by the first stage
FIRSTSEC .byte 0
        .byte 0
.cerror * != $0303, "entry"
MAIN    sei
        lda #$10
        sta JOBTIMER
        lda DISKPORT
        ora #LED
        sta DISKPORT
        lda #$7A
        sta SERDDR
        lda #OUT_DATA           ; DATA low: the C64 waits for this
        sta SERPORT
        lda FIRSTTRK
        sta JOBTS3
        lda FIRSTSEC
        sta JOBTS3+1
        jsr READBLOCK
        bcs FAIL
        ldy #0
-       sty YSAVE
        lda SECBUF,y
        jsr SENDBYTE
        ldy YSAVE
        iny
        bne -
_next   lda SECBUF              ; the link: the next block, track 0 the end
        beq _end
        sta JOBTS3
        lda SECBUF+1
        sta JOBTS3+1
        jsr READBLOCK
        bcs FAIL
        lda #0                  ; a group of one block, at position 0
        jsr SENDBYTE
        lda #0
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
        lda DISKPORT
        eor #LED
        sta DISKPORT
        jmp _next
_end    jsr RESTORE
        cli
        rts                     ; back to the DOS

FAIL    lda #$FF
        jsr SENDBYTE
GAVEUP  jsr RESTORE
        lda #ERR_READ
        jmp DOS_CMDERROR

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

; READBLOCK: the block at JOBTS3 into SECBUF; C = 1 when all tries fail
; (the head is bumped once on the way).
READBLOCK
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
_fail   sec
        rts
_ok     clc
        rts

SENDBYTE
        #SENDBYTE_CODE GAVEUP

YSAVE   .byte 0
TRY     .byte 0
.cerror * > $0600, "second stage outgrows $0300-$05FF"
        .fill $0600 - *, 0
