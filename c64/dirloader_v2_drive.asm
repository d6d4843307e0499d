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
;      order the headers pass, give each sector's link (keyed by the sector
;      number of the header before it; the data block marker checked);
;   2. from the sector where the file goes on, the links on this track give
;      the file's sectors their positions 0, 1, ... (a sector of the file
;      not seen, a loop or a sector number off the track fails the job); the
;      link that leaves the track (or ends the file) is the next track and
;      sector;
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
SECBUF  = $0600                 ; buffer 3: the first block
GAVE    = $0A                   ; the C64 released the lines
INJOB   = $0B                   ; the track sender runs (inside a job)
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
JOBRES  .byte ?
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
        lda VIA2_PB
        ora #LED
        sta VIA2_PB
        lda #$7A
        sta VIA1_DDRB
        lda #OUT_DATA           ; DATA low: the C64 waits for this
        sta VIA1_PB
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
        rts

; ======================================================== track sender
; Run by the DOS (job $E0 of buffer 0) with the head on CURTRK.
TRACKSEND
        lda #1
        sta INJOB
        ldx #21 - 1
        lda #$FF
-       sta POS,x               ; no position yet
        sta LINKT,x             ; not seen yet
        dex
        bpl -
; 1. The links of the whole track in one revolution: as many headers as the
; track has sectors (a sector whose header cannot be read is missing from
; the table; only a file that needs it fails).
        lda MAXSEC
        sta LEFT
_scan   jsr HEADER              ; X = its sector
        stx PREVSEC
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
_leave  cmp #$FF
        beq _fail               ; a sector of the file not seen
        sta NEXTTRK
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

        .include "dirloader_track.asm"

.cerror * > $0600, "second stage outgrows $0300-$05FF"
        .fill $0600 - *, 0
