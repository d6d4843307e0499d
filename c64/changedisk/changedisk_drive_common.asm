; The change-disk engines' common drive part, included by changedisk_sync.asm
; and changedisk_wp.asm inside their .logical $0600 block (which the includer
; closes), after it has defined CHANGEWAIT, its own wait for a disk change
; (each its own way; it leaves the motor on and X = 0). Here: the start (the
; unique data moved out of the save area, $01BA-$01FF saved), the wait for a
; steadily turning disk, the read of the indicator sector, the compare with
; MYCOMPARE, the answer on CLK, the new disk's interleave from its 18/2,
; READ4, RUNJOB, MOTORON and the checks that the drive part and its data fit.
; It uses the includer's CHANGEWAIT, UNIQUELEN and MYCOMPARE_TEXT and the
; drive program's routines DRV_SET18_2 / DRV_TAKEMARK (loader_api.asm: the
; same drive address in both transfers' builds), which read the marker.
;
; Memory, drive, while the drive part runs (inside the GET_TO_RAM command):
;   $0600-$06B9   the drive part (the loader's GCR buffer)
;   $06BA-$06FF   the unique data as sent, then the save area of $01BA-$01FF:
;                 the DOS's reads put GCR bytes into $01BB-$01FF, over the
;                 drive program's resident part
;   $0200-$0214   MYCOMPARE, the unique data (the drive program's sector
;                 table, which it fills anew for every track)
;   $0700-$07FF   buffer 4: the indicator sector, then 18/2
;   $04, $0E/$0F  job code, track and sector of buffer 4
;   $12/$13       the disk ID the DOS expects, taken from the new disk
;   $16/$17       the ID of the header the last job read

JOB4      = $04                  ; job code of buffer 4 ($0700)
TS4       = $0E                  ; its track and sector
DISKID    = $12
HDRID     = $16
BUF4      = $0700
SAVEAREA  = $06BA
SAVED     = $01BA                ; $01BA-$01FF, $46 bytes
MYCOMPARE = $0200                ; the unique data while the part runs: the
                                 ; drive program's sector table (BUFENQ),
                                 ; which it fills anew for every track
TEXTMAX   = 21                   ; the longest unique data and its 0 byte
JOB_READ  = $80
JOB_SEEK  = $B0
READ_TRIES = 5                   ; tries per disk before it counts as a wrong one

; The unique data arrives at $06BA, where the save area goes: to MYCOMPARE
; first (always TEXTMAX bytes; export-engine puts texts of any length there).
DRVSTART
        ldx #TEXTMAX - 1
-       lda TEXTSENT,x
        sta MYCOMPARE,x
        dex
        bpl -
        ldx #$45
-       lda SAVED,x
        sta SAVEAREA,x
        dex
        bpl -
        inx
        stx VIA1_PB             ; CLK and DATA released: the C64 sees the start

; Interrupts are off here (the drive program and RUNJOB leave them so).
CHANGE  #CHANGEWAIT

; A disk turns steadily: sixteen SYNC marks in a row, each within about
; 32 ms of the last ($FF00 cycles below $8000). After each one we wait
; about 1.3 ms, far longer than a mark lasts, so the next SYNC seen is the
; next mark.
STABLE  ldy #16
_arm    lda #$FF
        sta VIA1_T1CH
_wait   bit VIA1_T1CH
        bpl STABLE              ; 32 ms without a SYNC: from the start
        bit VIA2_PB
        bmi _wait
-       dex                     ; 256 passes of 5 cycles (MOTORON leaves X = 0)
        bne -
        dey
        bne _arm

; The indicator sector of the new disk. A disk that cannot be read
; READ_TRIES times is not the awaited one.
        lda #TRACK_INDICATOR
        sta TS4
        lda #SECT_INDICATOR
        sta TS4+1
        jsr READ4
        bne CHANGE              ; unreadable: wait for the next disk

; MYCOMPARE against the sector from byte 4 on, every byte before its 0 (from
; the last one back).
COMPARE ldx #UNIQUELEN - 1
-       lda MYCOMPARE,x
        cmp BUF4+4,x
        bne CHANGE              ; not the awaited disk: wait for the next one
        dex
        bpl -

RIGHT   lda #$08
        sta VIA1_PB             ; CLK low: SECONDSIDETEST returns
; The new disk's interleave: where its 18/2 carries the marker, the drive
; program takes it (the drive program's own routines, at the same address
; in every build); a disk without it leaves the interleave as it was. (The
; drive program marks the disk as changed for the DOS when it hands back.)
        jsr DRV_SET18_2
        jsr READ4
        bne +
        jsr DRV_TAKEMARK
+       ldx #$45
-       lda SAVEAREA,x
        sta SAVED,x
        dex
        bpl -                   ; on into MOTORON: 0.33 s for the C64 to see
                                ; CLK low before the drive program's next
                                ; ready releases it; its RTS (interrupts off)
                                ; returns to the drive program, which stops
                                ; the motor and waits

; MOTORON: motor and LED on, about 0.33 s for the motor to reach its speed
; (256 x 256 passes of 5 cycles). The head stays in read mode: nothing of
; the loader writes, and the DOS returns to read mode after its writes.
MOTORON lda VIA2_PB
        ora #$0C
        sta VIA2_PB
        ldx #0
-       dey
        bne -
        dex
        bne -
        rts

; READ4: the sector at TS4/TS4+1 into buffer 4, READ_TRIES tries, each after
; a seek that takes the disk's ID from a header (the DOS refuses sectors of
; a disk whose ID it does not expect). Z = 1: read; Z = 0: not read.
READ4   ldx #READ_TRIES
_try    lda #JOB_SEEK
        jsr RUNJOB              ; a failed seek leaves the read to fail too
        lda HDRID
        sta DISKID
        lda HDRID+1
        sta DISKID+1
        lda #JOB_READ
        jsr RUNJOB
        beq _read
        dex
        bne _try
        dex                     ; Z = 0
_read   rts

; RUNJOB: DOS job A on buffer 4, interrupts enabled while the DOS runs it.
; Z = 1 for success (result 1), Z = 0 for a failure (2 or more). Keeps X, Y.
RUNJOB  sta JOB4
        cli
-       lda JOB4
        bmi -
        sei
        lsr a
        rts

        .cerror * > SAVEAREA, "the drive part reaches the save area at $06BA"
DRVFREE = SAVEAREA - *           ; bytes left below the save area
        .fill SAVEAREA - *, 0
TEXTSENT
        #MYCOMPARE_TEXT
MYCOMPARE_END
        .cerror UNIQUELEN + 1 > TEXTMAX, "the unique data outgrows MYCOMPARE"
        .cerror MYCOMPARE + TEXTMAX > $0216, "MYCOMPARE outgrows the sector table"
        .cerror CODESEND2 - MYCHGDSK + (TEXTSENT - DRVSTART) + TEXTMAX > $100, "the engine with the longest unique data outgrows its page"
