; The change-disk engines' common drive part, included by changedisk_sync.asm
; and changedisk_wp.asm right after their CHANGE (which waits, each its own
; way, for the disk to change and leaves the motor on and X = 0): the wait
; for a steadily turning disk, the read of the indicator sector, the compare
; with MYCOMPARE, the answer on CLK, RUNJOB, MOTORON and the check that the
; drive part stays below its save area. It uses the includer's labels
; (CHANGE, the drive's addresses, UNIQUELEN, MYCOMPARE_TEXT) and runs inside
; the includer's .logical $0600 block, which the includer closes.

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

; The indicator sector of the new disk: a seek takes the ID of a header
; (the DOS refuses sectors of a disk whose ID it does not expect), then the
; read. A disk that cannot be read READ_TRIES times is not the awaited one.
        lda #TRACK_INDICATOR
        sta TS4
        lda #SECT_INDICATOR
        sta TS4+1
        sec
        rol DSKCHG              ; the DOS reads this disk's BAM before it uses one
        ldx #READ_TRIES
READIND lda #JOB_SEEK
        jsr RUNJOB              ; a failed seek leaves the read to fail too
        lda HDRID
        sta DISKID
        lda HDRID+1
        sta DISKID+1
        lda #JOB_READ
        jsr RUNJOB
        beq COMPARE
        dex
        bne READIND
        beq CHANGE              ; unreadable: wait for the next disk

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
        ldx #$45
-       lda SAVEAREA,x
        sta SAVED,x
        dex
        bpl -
        jmp MOTORON             ; 0.33 s for the C64 to see CLK low before the
                                ; drive program's next ready releases it; its
                                ; RTS (interrupts off) returns to the drive
                                ; program, which stops the motor and waits

; RUNJOB: DOS job A on buffer 4, interrupts enabled while the DOS runs it.
; Z = 1 for success (result 1), Z = 0 for a failure (2 or more). Keeps X, Y.
RUNJOB  sta JOB4
        cli
-       lda JOB4
        bmi -
        sei
        lsr a
        rts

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

MYCOMPARE
        #MYCOMPARE_TEXT
MYCOMPARE_END
        .cerror * > SAVEAREA, "the drive part reaches the save area at $06BA"
DRVFREE = SAVEAREA - *           ; bytes left below the save area
