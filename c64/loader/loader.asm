;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
;                                                                           ;
;  2ND PROCEDURE OF:                                                        ;
;  DETERMINISTIC LOADER - THE RESIDENT LOADER PROC2                         ;
;  WORKS WITH D64 IMAGES MADE BY PLATTERWRIGHT                              ;
;                                                                           ;
;  Assemble with 64tass (64tass -a -C -D BASE=$0300 -o ldr0300.prg          ;
;  DETERM_PROC2.ASM); BASE is the loader's page, BUFER1 the page below.     ;
;  -D PACED=1 gives the paced transfer (with the installer's PACED=1).      ;
;                                                                           ;
;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
; Resident loader PROC2 of the deterministic loader. Loads a file from its
; five-byte FileRecord (blocks, destination low/high, start track, start
; sector) through the drive program that the installer started.
;
; Memory map (BASE = the loader's first page, given with -D BASE=$xx00):
;   BASE-$100 .. BASE-1   BUFER1: every sector arrives here first; after a
;                         load it holds the last sector received
;   BASE+0                PROC2 jump table: +0 STARTLOAD, +3 LOADEROFF,
;                         +6 LOAD_WITH_MOTOR_ON, +9 STOPMOTOR
;   BASE+12               SENDDRIV2 (send A to the drive)
;   then                  the byte and block receivers, the load, the send
;                         tables and the variables (in this code area)
; Zero page: none but the processor port $01, saved and restored around every
; read of the record and every copy (which run with $01 = $34 and interrupts
; enabled: the caller's RAM vectors at $FFFA/$FFFE serve then).
;
; Serial lines, $DD00: bits 0-1 VIC bank, bit 4 CLK out, bit 5 DATA out
; (1 pulls the line low), bit 6 CLK in, bit 7 DATA in (1 = line high). While
; the loader is installed and idle the C64 holds DATA low: bank bits + $20.
;
; Timing (the timed transfer, PACED = 0): a PAL C64 (985248 Hz) and the drive
; at 1 MHz during transfers. The byte routines never start on the two raster lines before a bad line might
; stall them (vertical fine scroll 3); a block group starts on a line whose
; low three bits are 3, so its 384 cycles end before the next bad line.
        .weak
BASE = $0300
PACED = 0                        ; 1: the paced transfer (see below)
        .endweak
        .cerror (BASE & $FF) != 0, "the loader starts on a page"

BUFER1  = BASE - $100
        .include "hardware.asm"
ALLRAM  = $34

CMD_LOAD = $02
CMD_OFF  = $00
CMD_MOTOROFF = $FF
MAXSECTORS = 21                  ; sectors of the longest track

; The FileRecord's layout and the error code in A; with the entry labels of
; the jump table below, the build lists them in loader_api.asm for the
; programs that call the loader.
REC_BLOCKS = 0                   ; length in blocks
REC_DEST   = 1                   ; destination, low and high byte
REC_TRACK  = 3                   ; start track
REC_SECTOR = 4                   ; start sector
REC_SIZE   = 5
ERR_LOAD   = $23                 ; carry set: a load failed

* = BASE
PROC2   jmp STARTLOAD
ENTRY_LOADEROFF = *
        jmp LOADEROFF
ENTRY_LOAD_WITH_MOTOR_ON = *
        jmp LOAD_WITH_MOTOR_ON
ENTRY_STOPMOTOR = *
        jmp STOPMOTOR

        .if PACED != 0
; The paced transfer: the C64 asks for every bit pair by changing ATN ($DD00
; bit 3, 1 = asserted), so time taken from it anywhere (bad lines at any fine
; scroll, sprites, interrupts and NMIs of any length) only slows the transfer
; down; interrupts stay as the caller has them. Nothing else may write $DD00
; meanwhile, and the drive must be alone on the bus (other devices answer
; ATN).
;
; Drive to C64, an exchange of n bytes: the drive releases CLK when it is
; ready; we release DATA and assert ATN (change 1); each change k is answered
; within 13 drive cycles with pair k on (CLK, DATA), 1 = line high, and we
; read it 17 cycles or more after our change; pairs 1-4 are bits 0-1, 2-3,
; 4-5, 6-7. After the last pair one more change (ATN asserted) tells the
; drive we are done; it pulls CLK low (busy), and 20 cycles or more later we
; hold DATA low and release ATN (the idle state: bank bits + $20).
;
; Our own output bits in the four reads leave bit 1 (ATN in the third read)
; and the bank bits (the fourth) in every byte: RXFIX, EORed into each byte.

; SENDDRIV2 (PROC2+12): send A to the drive. X, Y and the interrupt flag
; are kept. Wait until the drive is ready (CLK high); then per bit, the
; least significant first, the bit on CLK (low = 1) and then a change of ATN
; (asserted for bits 0, 2, 4, 6), 40 cycles or more apart: the drive takes
; CLK within 19 cycles of the change. DATA stays low.
SENDDRIV2
        php
        sta _a+1
        sta _sh
        stx _x+1
        sty _y+1
-       bit CIA2_PA             ; the drive is ready: CLK high
        bvc -
        ldy #4
_two    ldx DDIDLE              ; ATN released
        jsr _bit
        ldx DDIDLE
        jsr _bit8               ; ATN asserted
        dey
        bne _two
        lda DDIDLE
        sta CIA2_PA             ; CLK released
_a      lda #0
_x      ldx #0
_y      ldy #0
        plp
        rts
_bit8   txa
        ora #$08
        tax
_bit    txa
        lsr _sh
        bcc +
        ora #$10                ; CLK low: a 1
+       sta CIA2_PA             ; the bit
        eor #$08
        sta CIA2_PA             ; ATN changed: the drive takes the bit
        nop
        nop
        nop
        nop
        rts
_sh     .byte 0

; PAIR: one of pairs 2-4 of a byte of an exchange into A, after the read of
; the pair before it: the change of ATN that asks for it (\1 is STX, ATN
; asserted, or STY, released: X and Y hold $DD00 with DATA and CLK released),
; then the read 17 cycles later.
PAIR    .macro
        \1 CIA2_PA
        lsr a
        lsr a
        nop
        nop
        nop
        bit PORT                ; (13 cycles)
        eor CIA2_PA             ; 17
        .endm
PAIRS234 .macro
        #PAIR sty               ; bits 2-3
        #PAIR stx               ; bits 4-5
        #PAIR sty               ; bits 6-7
        .endm

; WAITREADY: wait for the drive's ready (CLK high); X and Y as PAIR takes them.
WAITREADY
-       bit CIA2_PA
        bvc -
        ldx DDATN
        ldy DDBANK
        rts

; GETBYTE: a byte from the drive into A, as an exchange of one byte. Y and
; the interrupt flag are kept.
GETBYTE sty _y+1
        jsr WAITREADY
        stx CIA2_PA             ; ATN asserted: pair 1
        nop
        nop
        nop
        nop
        nop
        bit PORT                ; (13 cycles)
        lda CIA2_PA             ; 17: bits 0-1
        #PAIRS234
        eor RXFIX
        stx CIA2_PA             ; the closing change
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        ldx DDIDLE              ; (20 cycles)
        stx CIA2_PA             ; DATA low, ATN released
_y      ldy #0
        rts

; GETBLOCK: 256 bytes into BUFER1 as one exchange, 84 cycles a byte: the
; change that asks for pair 1 of byte n + 1 follows byte n's last read at
; once, and byte n is stored in the 13 cycles until pair 1's read (the
; change that would ask for a byte 256 is the closing change). The bytes
; keep our own bits (RXFIX): PLACE takes them out as it copies, and out of
; BUFER1 itself for the load's last sector.
GETBLOCK
        lda #<BUFER1
        sta _st+1
        jsr WAITREADY
        stx CIA2_PA             ; ATN asserted: pair 1 of byte 0
        nop
        nop
        nop
        nop
        nop
        bit PORT                ; (13 cycles)
_r1     lda CIA2_PA             ; 17: bits 0-1
        #PAIRS234
_byte   stx CIA2_PA             ; pair 1 of the next byte (or the close)
_st     sta BUFER1              ; 4  the byte before it
        inc _st+1               ; 6
        bne _r1                 ; 3  (13 cycles); 256 stored: that was the
        .cerror (_r1 & $FF00) != (* & $FF00), "the byte loop crosses a page"
        nop                     ;   closing change; 20 cycles and more
        nop                     ;   after it
        nop
        nop
        ldx DDIDLE
        stx CIA2_PA             ; DATA low, ATN released
        rts

        .else
; SENDDRIV2 (PROC2+12): send A to the drive. X and Y are kept, the interrupt
; flag is as at entry. The drive releases CLK when ready; we release DATA
; (t = 0), then put the bit pairs on DATA/CLK: t = 8 bits 5/7, t = 18 bits
; 4/6, t = 34 bits 1/3, t = 44 bits 0/2 (1 = line low); at t = 56 DATA low
; and CLK released again.
SENDDRIV2
        php
        stx _x+1
        sty _y+1
        sta _a+1
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda TAB1,y
        ora DDBANK
        sta _v1+1
        lda TAB2,y
        ora DDBANK
        sta _v2+1
        lda _a+1
        and #$0F
        tay
        lda TAB1,y
        ora DDBANK
        sta _v3+1
        lda TAB2,y
        ora DDBANK
        sta _v4+1
        ldx DDBANK
        ldy DDIDLE
        jsr WAITSLOT
        stx CIA2_PA             ;    t = 0: DATA released
_v1     lda #0                  ; 2
        nop                     ; 2
        sta CIA2_PA             ; 4  t = 8
_v2     lda #0
        nop
        nop
        sta CIA2_PA             ;    t = 18
_v3     lda #0
        nop
        nop
        nop
        nop
        nop
        sta CIA2_PA             ;    t = 34
_v4     lda #0
        nop
        nop
        sta CIA2_PA             ;    t = 44
        nop
        nop
        nop
        nop
        sty CIA2_PA             ;    t = 56: DATA low, CLK released
_a      lda #0
_x      ldx #0
_y      ldy #0
        plp
        rts

; GETBYTE: a byte from the drive into A; Y kept, the interrupt flag as at
; entry. The drive releases CLK and DATA when ready; we release DATA (t = 0);
; the drive sees it 0-7 cycles later (d) and sets the pairs CLK/DATA = bits
; 0/1, 2/3, 4/5, 6/7 (1 = line high) at d+6, d+16, d+26, d+37. We read $DD00
; at t = 14, 24, 34, 45, in the middle of each pair's window; DATA low again
; at t = 49.
GETBYTE php
        ldx DDIDLE
        jsr WAITSLOT
        lda DDBANK
        sta CIA2_PA             ;    t = 0
        nop
        nop
        nop
        nop
        nop
        lda CIA2_PA             ;    t = 14
        lsr a
        lsr a
        nop
        eor CIA2_PA             ;    t = 24
        lsr a
        lsr a
        nop
        eor CIA2_PA             ;    t = 34
        lsr a
        lsr a
        bit PORT                ;    (3 cycles)
        eor CIA2_PA             ;    t = 45
        stx CIA2_PA             ;    t = 49: DATA low
        eor DDBANK              ; the bank bits of the last read
        plp
        rts

; WAITSLOT: wait until the drive is ready (CLK high), interrupts off, then
; for a raster line from which a byte (at most about 75 cycles from the
; raster read to its end) cannot run into a bad line: not the two lines before
; one (low three bits 1 and 2 from line $31 on; fine scroll 3). On a bad line
; itself the stall comes before the byte starts.
WAITSLOT
-       bit CIA2_PA
        bvc -
        sei
-       lda RASTER
        cmp #$31
        bcc +
        sbc #$31
        and #$06
        beq -
+       rts

; The two bytes of one quarter of a block group (4g+j and 4g+j+128), four bit
; pairs each, read 8 or 12 cycles apart after the drive's writes; A = the
; second byte after the read at 72 (its bits 7-6 are that read's lines).
PAIRS   .macro
        lda CIA2_PA             ; 0   r3
        lsr a
        lsr a
        eor CIA2_PA             ; 8   r11
        lsr a
        lsr a
        nop
        nop
        eor CIA2_PA             ; 20  r23
        lsr a
        lsr a
        eor CIA2_PA             ; 28  r31
        nop                     ; 32  (the bank bits stay: see PLACE)
        sta BUFER1,y            ; 34
        nop                     ; 39
        lda CIA2_PA             ; 41  r44
        lsr a
        lsr a
        eor CIA2_PA             ; 49  r52
        lsr a
        lsr a
        nop
        nop
        eor CIA2_PA             ; 61  r64
        lsr a
        lsr a
        eor CIA2_PA             ; 69  r72
        .endm

; One quarter: the two bytes, then the resync: the drive inverts CLK at its
; cycle 91; reads at 76 and 80 tell whether we are late (they differ: 95
; cycles) or early (96 cycles).
QUARTER .macro
        #PAIRS
        ldx CIA2_PA             ; 73  r76
        cpx CIA2_PA             ; 77  r80
        beq +                   ; 81  equal: one cycle more
+       nop                     ; 83/84
        sta BUFER1+128,y
        iny                     ; .. 92/93
        .endm

; GETBLOCK: 256 bytes into BUFER1 in 32 groups of 8. Per group: wait for the
; drive (CLK high), interrupts off, wait for a line whose low three bits are
; 3, release DATA for 12 cycles; the drive answers the pulse by releasing CLK
; 8 to 15 cycles after DATA fell; two reads 8 cycles apart tell which part of
; that window it was, and the quarters start 3 cycles later for the later
; part. The quarters then start 9-13 drive cycles after the drive's: every
; read falls at least a cycle after the write of its pair and before the next. Interrupts are enabled between groups.
GETBLOCK
        ldy #0
        sty GROUPERR
GB_GROUP
        bit CIA2_PA
        bvc GB_GROUP            ; the drive is ready
        sei
-       lda RASTER
        and #$07
        cmp #$03
        bne -
        ldx DDBANK              ; bank bits: DATA released
        lda DDIDLE              ; DATA low
        stx CIA2_PA             ;    t = 0
        nop
        nop
        nop
        nop
        sta CIA2_PA             ;    u = t + 12: DATA low
        lda CIA2_PA             ;    u+4
        nop
        nop
        eor CIA2_PA             ;    u+12
        and #$40                ; CLK rose between the two reads?
        bne +
        nop                     ; no: it rose after the second
        nop
+       stx CIA2_PA             ; DATA released for the drive's pairs
q0      #QUARTER
        bit PORT                ; (3 cycles)
q1      #QUARTER
        bit PORT
q2      #QUARTER
        bit PORT
; The last quarter ends with the group's phase check. With the drive's clock
; off, the resync moves us by one cycle a quarter at most, so we slip against
; the drive in one direction through a group and its last quarter is where a
; read would first leave its pair's window. CLK inverts at the drive's cycle
; 91 whatever the data: our read at 76 must not see it yet (else we may be
; late enough that the reads at 44 and 64 met the next pair) and our read at
; 82 must see it (else we may be early enough that the read at 3 met the
; previous one); both are placed a little stricter than the data reads they
; stand for. So the two reads must differ. A group that fails counts against
; the sector like a wrong checksum, whatever its bytes and checksum say.
q3      #PAIRS
        ldx CIA2_PA             ; 73  r76: the last pair still
        nop                     ; 77
        cpx CIA2_PA             ; 79  r82: CLK inverted since
        beq _phase              ; (the group's path to the next raster slot
_kept   sta BUFER1+128,y        ;   stays as short as it was)
        iny
        lda DDIDLE
        sta CIA2_PA             ; DATA low: the group is done
        cli
        tya
        bmi +
        jmp GB_GROUP
+       rts
_phase  inc GROUPERR            ; too early or too late
        jmp _kept

        .endif
; STARTLOAD (PROC2): load, then let the drive stop its motor.
; LOAD_WITH_MOTOR_ON (PROC2+6): load, the drive waits with the motor on.
; In: A/Y = low/high byte of the FileRecord. Out: C = 0, A/X = the address
; one past the last byte stored; C = 1, A = $23 on an error (the stack as at
; entry; the drive program has ended then: call PROC1 again).
LOAD_WITH_MOTOR_ON
        ldx #$01
        bne LOADCOMMON
STARTLOAD
        ldx #$00
LOADCOMMON
        stx MOTORON
        sta _rec+1
        sty _rec+2
        tsx
        stx STACK
        lda CIA2_PA             ; the caller's VIC bank, kept in every write
        and #$03
        sta DDBANK
        ora #$20
        sta DDIDLE
        .if PACED != 0
        eor #$28                ; bank bits + ATN asserted
        sta DDATN
        eor #$0A                ; the bank bits and bit 1
        sta RXFIX
        .endif
        lda #0
        sta WASFIRST
        lda PORT                ; the record, with all RAM in
        sta SAVE01
        lda #ALLRAM
        sta PORT
        ldx #REC_SIZE - 1
_rec    lda $FFFF,x
        sta RECORD,x
        dex
        bpl _rec
        lda SAVE01
        sta PORT
        lda RECORD+REC_DEST     ; VECADR
        sta BASEADR
        sta EOF
        lda RECORD+REC_DEST+1
        sta BASEADR+1
        sta EOF+1
        lda RECORD+REC_TRACK    ; STRTTRK, STRTSEC, load, LENFILE
        jsr SENDDRIV2
        lda RECORD+REC_SECTOR
        jsr SENDDRIV2
        lda #CMD_LOAD
        jsr SENDDRIV2
        lda RECORD+REC_BLOCKS
        jsr SENDDRIV2
; A track: the number of the file's sectors on it, then each sector with its
; checksum and position number.
_track  jsr GETBYTE
        tax                     ; (flags by the count)
        sta LICZSEC
        sta LICZSEC2
        bne +
        lda REMAIN              ; none: only for a record of 0 blocks
        beq _done
        bne FAIL                ; else out of step with the drive
+       cmp #MAXSECTORS + 1
        bcs FAIL
        cmp REMAIN
        beq +
        bcs FAIL
+       tax                     ; NEXTBASE = BASEADR + 254 x count
        jsr ADD254              ;   (- 2 on the file's first track)
        jsr FIRSTLESS2
        sta NEXTBASE
        sty NEXTBASE+1
_sector jsr GETBLOCK
        jsr GETBYTE
        sta CKSMBLK
        jsr GETBYTE
        sta SECTNR
        cmp LICZSEC2
        bcs FAIL                ; a position the track does not have
        jsr PLACE
        bcs FAIL
        dec LICZSEC
        bne _sector
        lda NEXTBASE
        sta BASEADR
        lda NEXTBASE+1
        sta BASEADR+1
        inc WASFIRST
        lda REMAIN
        sec
        sbc LICZSEC2
        sta REMAIN
        bne _track
_done   lda MOTORON
        bne +
        lda #CMD_MOTOROFF       ; PROC2: the drive stops its motor
        jsr COMMAND
+       lda EOF
        ldx EOF+1
        clc
        cli
        rts

; FAIL: release the lines (the drive program ends when it sees that), the
; stack as at entry, C = 1, A = $23. ($01 is the caller's again wherever a
; failure is found.)
FAIL    lda DDBANK
        sta CIA2_PA
        ldx STACK
        txs
        lda #ERR_LOAD
        sec
        cli
        rts

; PLACE: check the sector in BUFER1 and copy its data. Position k = SECTNR:
; destination BASEADR + 254 k; source bytes 2-255; on the file's first
; track byte 0 holds the load address (bytes 2-3): k = 0 copies bytes 4-255,
; k > 0 lands 2 lower. The file's last block (link track 0) holds bytes 2 up
; to its link sector byte. C = 1 on a checksum error.
PLACE
        .if PACED != 0
        lda RXFIX               ; the copy takes our own bits out,
        ldx LICZSEC
        dex
        bne +
        ldx REMAIN
        cpx LICZSEC2
        bne +
        jsr UNFIX               ;   but the load's last sector is left in
        lda #0                  ;   BUFER1 as the disk has it first (the
+       sta _fx+1               ;   copy may land on BUFER1 itself)
        .endif
        lda PORT
        sta SAVE01
        lda #ALLRAM
        sta PORT
        lda CKSMBLK             ; the XOR of the 256 bytes and the checksum
        ldx #0                  ;   (the bank bits in each byte, 256 times,
-       eor BUFER1,x            ;   cancel out)
        inx
        bne -
        ora GROUPERR            ; 0: it fits, and every group kept its phase
        beq +
        sec                     ; a checksum error
        jmp _rest
+
        .if PACED == 0
        lda DDBANK              ; the bank bits out of the bytes received
        beq +
-       lda BUFER1,x
        eor DDBANK
        sta BUFER1,x
        inx
        bne -
        .endif                  ; (the paced transfer takes them out itself)
+       ldx SECTNR              ; start = BASEADR + 254 k
        jsr ADD254
        ldx SECTNR
        beq _k0
        jsr FIRSTLESS2          ; first track, k > 0: 2 lower
_k0     sta _dst+1
        sty _dst+2
        lda #2                  ; source offset
        ldx WASFIRST
        bne +
        ldx SECTNR
        bne +
        lda #4                  ; the file's first block
+       sta _src+1
        lda #0                  ; count = 256 - offset (0 = 256 - ... )
        sec
        sbc _src+1
        ldx BUFER1              ; link track 0: the last block
        .if PACED != 0
        cpx _fx+1               ;   (with the bits the copy takes out)
        bne +
        lda BUFER1+1            ; count = link sector + 1 - offset, never
        eor _fx+1               ;   below 0
        sec
        .else
        bne +
        lda BUFER1+1            ; count = link sector + 1 - offset, never
        sec                     ;   below 0
        .endif
        sbc _src+1
        bcc _none
        adc #0                  ; (+1: C is set here)
+       sta _cnt+1
        tax
        beq _none
        ldy #0
_src    lda BUFER1+2,y
        .if PACED != 0
_fx     eor #0                  ; RXFIX: our own bits out
        .endif
_dst    sta $FFFF,y
        iny
_cnt    cpy #0
        bne _src
_none   lda #0
        bcc +                   ; (from _none by bcc: count 0)
        lda _cnt+1
+       clc                     ; end = start + count
        adc _dst+1
        tax
        lda _dst+2
        adc #0
        cmp EOF+1               ; EOF = the highest end so far
        bcc _kept
        bne +
        cpx EOF
        bcc _kept
+       stx EOF
        sta EOF+1
_kept   clc
_rest   lda SAVE01
        sta PORT
        rts

        .if PACED != 0
; UNFIX: our own bits out of the 256 bytes in BUFER1.
UNFIX   lda PORT
        sta SAVE01
        lda #ALLRAM
        sta PORT
        ldx #0
-       lda BUFER1,x
        eor RXFIX
        sta BUFER1,x
        inx
        bne -
        lda SAVE01
        sta PORT
        rts
        .endif

; ADD254: A/Y = BASEADR + 254 x X.
ADD254  lda BASEADR
        ldy BASEADR+1
        inx
-       dex
        beq +
        clc
        adc #254
        bcc -
        iny
        bcs -                   ; (C is still set)
+       rts
; FIRSTLESS2: A/Y - 2 while the file's first track is read.
FIRSTLESS2
        ldx WASFIRST
        bne +
        sec
        sbc #2
        bcs +
        dey
+       rts

; LOADEROFF (PROC2+3): the drive program stops the motor (after
; LOAD_WITH_MOTOR_ON it still runs) and returns to the DOS, which then
; starts the motor itself for its next job; the lines are released for the
; KERNAL.
LOADEROFF
        jsr STOPMOTOR
        lda #CMD_OFF
        jsr COMMAND
        lda DDBANK
        sta CIA2_PA
        .if PACED != 0
; The drive holds CLK low from the command's end until it is back in its
; DOS with the DOS's ATN handling on (it first clears the ATN flag our
; changes set): an ATN the KERNAL asserted before that would be lost. So
; wait for CLK low, for at most about 2,000 cycles (an interrupt may have
; hidden the low time from us: then the drive is back already; without a
; drive program CLK never goes low), then for CLK high. X is kept.
        stx _x+1
        ldx #0
-       bit CIA2_PA
        bvc _busy               ; CLK low: the drive is on its way back
        dex
        bne -
_busy
-       bit CIA2_PA
        bvc -                   ; CLK high: back in its DOS
_x      ldx #0
        .endif
        rts

; STOPMOTOR (PROC2+9): the drive stops its motor and waits.
STOPMOTOR
        lda #CMD_MOTOROFF
; COMMAND: a command whose code is A (two unused bytes first).
COMMAND pha
        lda #0
        jsr SENDDRIV2
        jsr SENDDRIV2
        pla
        jmp SENDDRIV2

; The $DD00 bits of the bit pairs of a 4-bit value n (1 pulls a line low);
; the VIC bank bits are added when a byte is sent. First pair: DATA = n.1,
; CLK = n.3; second pair: DATA = n.0, CLK = n.2.
TAB1
        .for n = 0, n < 16, n = n + 1
        .byte ((n >> 1) & 1) * $20 | ((n >> 3) & 1) * $10
        .next
TAB2
        .for n = 0, n < 16, n = n + 1
        .byte (n & 1) * $20 | ((n >> 2) & 1) * $10
        .next

; Variables.
NEXTBASE .word 0                 ; destination for the next track
BASEADR .word 0                  ; destination of position 0 on this track
EOF     .word 0                  ; one past the highest byte stored
WASFIRST .byte 0                 ; 0 while the file's first track is read
SECTNR  .byte 0                  ; position number of the sector received
CKSMBLK .byte 0                  ; its checksum
LICZSEC .byte 0                  ; the file's sectors on this track, counted
LICZSEC2 .byte 0                 ;   down and kept
STACK   .byte 0                  ; stack pointer at entry
MOTORON .byte 0                  ; 1: leave the motor running
SAVE01  .byte 0                  ; the caller's $01
RECORD  .fill REC_SIZE           ; the FileRecord (its block count then
REMAIN  = RECORD                 ;   counts the blocks not yet received)
GROUPERR .byte 0                 ; groups of this sector that lost their phase
DDBANK  .byte $03                ; VIC bank bits of the last load (%11 first)
DDIDLE  .byte $23                ; bank bits + DATA low
        .if PACED != 0
DDATN   .byte $0B                ; bank bits + ATN asserted
RXFIX   .byte $01                ; our own bits in each byte received
        .endif
        .cerror * - BASE > 1024, "the loader outgrows four pages: ", * - BASE, " bytes"
