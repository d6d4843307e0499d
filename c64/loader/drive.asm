; Drive program of the deterministic loader, for the 1541 (and a 1570/1571 in
; 1541 mode). Included by the installer, which carries it as data and uploads
; it: it runs at fixed drive addresses, the same in every build of the
; installer.
;
; Drive memory used:
;   $0100-$0120  GOTORAM   GET_TO_RAM receiver (copied here at start-up;
;                          the DOS stack above it stays below $0146)
;   $0146-$01FE  DRV       resident part: ABSRUN (start-up entry; then
;                          SET18_2 and TAKEMARK, which the change-disk
;                          engines call too), GETBLK, GETONE, SENDONE (paced:
;                          SENDPAIRS and PDONE, with SENDONE and PREADY in
;                          the main part), DISCONNECT
;   $01FF        MYDATA    the byte last received by GETONE
;   $0200-$0215  BUFENQ    per sector of the track: its position in the
;                          current load, or $FF
;   $0300-$05FE            main part: RUNLDR (the DOS runs $0300), TRNS0,
;                          BIN2SER/GCR2SER, READ, SCANNER, HADER, the
;                          command loop STRTLDR; $05FF scratch
;   $0600-$06FF  BFHINYBGCR  GCR code of the high nybble of data byte i
;   $0700-$07FF  BFLONYBGCR  GCR code of the low nybble of data byte i
;   $0620-$0634  TABSEC    the track's sectors in allocation order (scratch)
;   $05FF-$06B9            start-up code INITRAM100 (runs once, before the
;                          buffers are used)
;   $06BA-$06FF            save area of $01BA-$01FF during the start-up's
;                          DOS reads (the DOS reads GCR bytes into $01BB+);
;                          it first holds the sources of the GET_TO_RAM
;                          receiver and of SET18_2/TAKEMARK
;
; Zero page (besides the DOS's own): TRACK $06, SECTOR $07 (job 0),
; NXTRACK $08, NXSECTOR $09, CNTRSEC $0A, ENQN $0B, TYPEWRK $0C,
; CNTR1 $0D, CNTR2 $0E, TMPR1 $0F, BLKCKSM $10, LENFILE $11; SENDONE keeps
; two line patterns in $04/$05 (job codes of the idle buffers 4 and 5, always
; below $80).
; GET_TO_RAM uses $06-$0A.
;
; Serial lines, $1800: bit 0 DATA in, bit 2 CLK in (1 = line low), bit 1
; DATA out, bit 3 CLK out (1 pulls low), bit 7 ATN in. $1802 = $7A: bits 4-6
; are outputs written 0, so $1800 reads 0 with every line released.

; The transfer: PACED = 0 (the default) gives the timed one, whose bit pairs
; follow each other at fixed cycles; PACED = 1 gives the paced one, in which
; the C64 asks for every bit pair by changing ATN, so a C64 held up by bad
; lines, sprites or interrupts only slows it down. In the paced transfer the
; drive answers each change of ATN with the next pair on CLK/DATA and sets
; ATNA (bit 4 of $1800) to the new ATN level, so that the drive's ATN
; acknowledge gate leaves DATA alone; the ATN interrupt of the DOS (VIA 1 CA1)
; is off while the drive program runs. Other devices on the bus would answer
; ATN: the paced transfer needs the drive alone on it. (The installer sets
; PACED.)

; The drive's NMOS 6502 runs the stable undocumented opcodes LAX, ASR (AND
; #, then LSR) and SBX (X = (A and X) - #) that the read path uses.
        .cpu "6502i"

; ---------------------------------------------------------------- addresses
; The VIAs' registers (VIA1_PB ... VIA2_T1LH) come from hardware.asm, which
; the installer includes.

JOB0      = $00                  ; job code of buffer 0 ($0300)
S2        = $04                  ; SENDONE's pairs 2 and 4, in the job codes
S4        = $05                  ;   of buffers 4 and 5 (idle: below $80)
TRACK     = $06
SECTOR    = $07
NXTRACK   = $08
NXSECTOR  = $09
CNTRSEC   = $0A
ENQN      = $0B
TYPEWRK   = $0C
CNTR1     = $0D
CNTR2     = $0E
TMPR1     = $0F
BLKCKSM   = $10
LENFILE   = $11
BUF4TS    = $0E                  ; track/sector of buffer 4 (start-up only)
DSKCHG    = $1C
DRVACTIVE = $3E                  ; the DOS's active drive ($FF: none, motor off)
IDHEADER  = $24                  ; first GCR byte of every header ($52)
BUFPNTH   = $31
MAXSEC    = $43                  ; sectors of the track under the head
HDRSEC    = $54                  ; sector of the header decoded by $F7E8
RETRIES   = $6A
JOBCMD    = $0298

DOS_STARTJOB = $D57D
DOS_WAITJOB  = $D599
DOS_HDRERR   = $F41B
DOS_JOBOK    = $F505
DOS_SYNC     = $F556
DOS_CHECKSUM = $F5E9
DOS_DECODE5  = $F7E8
DOS_GCRHI    = $F8A0
DOS_GCRLO    = $F8C0

BUFENQ    = $0200
BFHI      = $0600                ; BFHINYBGCR
BFLO      = $0700                ; BFLONYBGCR
TABSEC    = $0620
HDRBUF    = $0700                ; the first five GCR bytes of a header
SAVEAREA  = $06BA

CMD_OFF   = $00
CMD_WAIT  = $01
CMD_GETRAM = $04

DEFAULT_IL = $0A                 ; interleave of a disk whose first blocks
                                 ; give no link to learn from

; SENDPAIRS_OF: SENDONE's four line patterns of A, into X, S2, Y and S4.
SENDPAIRS_OF .macro
        pha
        and #$0F
        tax
        lda BIN2SER,x
        tax                     ; pair 1
        asl a
        and #$0A
        sta S2                  ; pair 2
        pla
        lsr a
        lsr a
        lsr a
        lsr a
        tay
        lda BIN2SER,y
        tay                     ; pair 3
        asl a
        and #$0A
        sta S4                  ; pair 4
        .endm

; ======================================================== resident part
DRVSTART = $0146
        .logical DRVSTART
; ABSRUN: entered through the memory-execute command. Receives the main
; part ($0300-$06FF) and the rest of this resident part (TAILSTART-$01FF). It
; runs once: the start-up then puts MARKCODE over its bytes (the same
; addresses in both transfers' builds, for the change-disk engines).
ABSRUN  sei
        .if PACED != 0
        lda #$02
        sta VIA1_IER            ; the DOS's ATN interrupt off: the paced
        .endif                  ;   transfer changes ATN all the time
        lda #$7A
        sta VIA1_DDRB
        lda #$08
        sta VIA1_PB             ; CLK low: the installer waits for this
        jsr DOS_CHECKSUM        ; leaves Y = 0
        ldx #$03
_page   txa
        jsr GETBLK              ; 256 bytes (Y comes back 0)
        inx
        cpx #$07
        bne _page
        ldy #<TAILSTART
        lda #>TAILSTART
        jsr GETBLK
        jmp INITRAM100
ABSRUN_END = *
        .if PACED != 0
; GETBLK (paced): receive bytes into page A from offset Y up to $FF. CLK is
; released (ready) for the run and pulled low (busy) after it. Per bit, the
; least significant first, the C64 puts the bit on CLK (low = 1) and then
; changes ATN (asserted for bits 0, 2, 4, 6); we take CLK 6 cycles after we
; see the change (at most 18 after it), and the C64 keeps it 39 cycles or
; more after its change.
GETBLK  sta _st+2
        lda #$00
        sta VIA1_PB             ; ready
_byte   lda #$80                ; the bit that marks the eighth ROR
        sta TMPR1
_b1     lda VIA1_PB
        bmi _bit1               ; ATN asserted
        lsr a                   ; DATA in (1 = low): the C64 holds it low
        bcs _b1                 ;   while it sends; released, it has let
        jmp ($FFFC)             ;   go of the drive program: reset
_bit1   lda VIA1_PB             ; CLK settled
        lsr a
        lsr a
        lsr a                   ; C = CLK in (1 = low)
        ror TMPR1
_b2     lda VIA1_PB             ; ATN released
        bmi _b2
        lda VIA1_PB
        lsr a
        lsr a
        lsr a
        ror TMPR1
        bcc _b1                 ; (X is kept: the start-up counts pages in it)
        lda TMPR1
_st     sta $0300,y
        iny
        bne _byte
        lda #$08
        sta VIA1_PB             ; busy: CLK low
        rts

        .else
; GETBLK: receive bytes into page A from offset Y up to $FF. CLK is released
; (ready) for the run and pulled low (busy) after it. Per byte: the C64
; releases DATA (t = 0), then puts bit pairs on DATA/CLK at t = 8, 18, 34,
; 44; we see the release 0-7 cycles later (d) and sample at d+10, d+19,
; d+36, d+47, each at least a cycle inside its pair's time.
GETBLK  sta _st+2
        lda #$00
        sta VIA1_PB             ; ready
_wait   lda VIA1_PB             ; 4  read at d
        bne _wait               ; 2
        nop                     ; 2
        nop                     ; 2
        lda VIA1_PB             ; 4  d+10: bit 5 on DATA, bit 7 on CLK
        asl a                   ; 2
        bit $00                 ; 3
        eor VIA1_PB             ; 4  d+19: bits 4 and 6
        asl a                   ; 2
        asl a                   ; 2
        asl a                   ; 2
        nop                     ; 2
        nop                     ; 2
        bit $00                 ; 3
        eor VIA1_PB             ; 4  d+36: bits 1 and 3
        asl a                   ; 2
        nop                     ; 2
        bit $00                 ; 3
        eor VIA1_PB             ; 4  d+47: bits 0 and 2
_st     sta $0300,y             ; 5
        iny                     ; 2
        bne _wait               ; 3  next poll at d+62, after the C64's
                                ;    busy (DATA low) at t = 56
        lda #$08
        sta VIA1_PB             ; busy: CLK low
        rts

        .endif
; TAILSTART-$01FF is sent with the fast protocol, received by GETBLK, whose
; store changes its own operand: the tail starts after it.
TAILSTART = *
FIRSTEND = DRVSTART + MW_CHUNK * MW_CHUNKS  ; sent with memory-write: $0146-$01A5
        .cerror * > FIRSTEND, "the start-up entry and GETBLK must lie in the bytes sent with memory-write"
                                ;   ($01C5 in the paced build)

; GETONE: one byte with its own ready and busy, into MYDATA and A.
GETONE  ldy #$FF
        lda #$01
        jsr GETBLK
        lda MYDATA
        rts

        .if PACED != 0
; SENDPAIRS (paced): the second half of SENDONE (main part): X, S2, Y, S4
; hold the four pairs, the lines are ready. The C64 changes ATN four times,
; each change answered at most 13 cycles later with the next pair (CLK,
; DATA) = (bit 0, bit 1), (2, 3), (4, 5), (6, 7), 1 = line high; a fifth
; change (ATN asserted) says it has read the last.
SENDPAIRS
_w1     bit VIA1_PB
        bpl _w1
        stx VIA1_PB             ; ATN asserted: pair 1
        lda S2
_w2     bit VIA1_PB
        bmi _w2
        sta VIA1_PB             ; released: pair 2
_w3     bit VIA1_PB
        bpl _w3
        sty VIA1_PB             ; pair 3
        lda S4
_w4     bit VIA1_PB
        bmi _w4
        sta VIA1_PB             ; pair 4
; PDONE: the C64's closing change (ATN asserted), then busy: CLK low, ATNA
; at the asserted level.
PDONE   lda #$18
-       bit VIA1_PB
        bpl -
        sta VIA1_PB
        rts

        .else
; SENDONE: send A to the C64. We release both lines (ready); the C64
; releases DATA; we see it 0-7 cycles later (d) and write the pairs (CLK,
; DATA) = (bit 0, bit 1) at d+6, (2, 3) at d+16, (4, 5) at d+26, (6, 7) at
; d+37, busy (CLK low, DATA released) at d+47; 1 = line high. The pairs stand
; 10-11 cycles apart: our 7-cycle poll leaves each a window of 3-4 cycles in
; which the C64 reads it.
SENDONE #SENDPAIRS_OF
        lda #$00
        sta VIA1_PB             ; ready
_wait   lda VIA1_PB             ; 4  read at d
        bne _wait               ; 2
        stx VIA1_PB             ; 4  d+6
        lda S2                  ; 3
        bit $00                 ; 3
        sta VIA1_PB             ; 4  d+16
        nop                     ; 2
        nop                     ; 2
        nop                     ; 2
        sty VIA1_PB             ; 4  d+26
        lda S4                  ; 3
        nop                     ; 2
        nop                     ; 2
        sta VIA1_PB             ; 4  d+37
        lda #$08                ; 2
        nop                     ; 2
        nop                     ; 2
        sta VIA1_PB             ; 4  d+47: busy
        rts

        .endif
; DISCONNECT: back to the DOS, the serial bus free for it again. The DOS
; last ran our jobs itself, so it still counts its drive as active with the
; motor running down, while we switched the motor off (LOADEROFF sends the
; motor-off command first): its next job would not start the motor and find
; no SYNC (a directory LOAD would then end in FILE NOT FOUND). With no drive
; active its next job starts the motor and waits for its speed. The DOS's ATN handling is in place before the lines
; are released, so the first ATN after the hand-back reaches it.
DISCONNECT
        ldx #$FF
        stx DRVACTIVE           ; no drive active
        stx DSKCHG              ; the disk counts as changed (not 0)
        .if PACED != 0
        lda VIA1_PA             ; clears the ATN flag our changes set
        lda #$82
        sta VIA1_IER            ; the DOS's ATN interrupt on again
        .endif
        inx
        stx VIA1_PB             ; both lines released
        ldx SAVESP
        txs
        cli
        rts                     ; back into the DOS's memory-execute

SAVESP  .byte 0
        .cerror * > $01FF, "resident part overlaps MYDATA"
        .fill $01FF - *, 0
MYDATA  .byte 0
        .endlogical
DRVRESIDENT_END = * 

; ============================================================ main part
MAINSTART = $0300
        .logical MAINSTART
; READ (RUNLDR, $0300): the track reader, run by the DOS inside the execute
; job for TRACK.
RUNLDR
READ    jsr SCANNER
        lda CNTRSEC
        jsr SENDONE             ; the file's sectors on this track
        lda CNTRSEC
        bne _sector
        jmp DOS_JOBOK           ; (no sector: a record that ends here)
_sector
PHASE_HEADER = *                ; (phase marks for the loader benchmark)
; HADER: wait for the header of a sector that BUFENQ wants, then read its
; data block into the GCR code buffers (at 2 MHz on a 1570/1571). Gives up
; at the 255th SYNC that starts no header or the 128th header not wanted.
        lda #1                  ; 255 SYNCs without a header
        sta CNTR1
        lda #$80                ; 128 headers not wanted
        sta CNTR2
_sync   jsr DOS_SYNC
        bvc *
        clv
        lda VIA2_PA
        cmp IDHEADER
        beq _header
        inc CNTR1
        bne _sync
_giveup jmp DOS_HDRERR
_header ldy #0
-       sta HDRBUF,y            ; 20 cycles per byte
        iny
        bvc *
        clv
        lda VIA2_PA
        cpy #5
        bne -
        lda #>HDRBUF
        sta BUFPNTH
        ldy #0
        jsr DOS_DECODE5
        ldx HDRSEC
        cpx MAXSEC
        bcs _giveup             ; no such sector on this track
        lda BUFENQ,x
        bpl _wanted             ; its position, or $FF
        inc CNTR2
        bne _sync
        beq _giveup
_wanted
PHASE_DATA = *
        sta ENQN
        lda #$FF
        sta BUFENQ,x
TWOMHZ_SWITCH = *               ; (the host's --no-2mhz patch turns the ORA into AND #$DF)
        lda VIA1_PA
        ora #$20                ; 2 MHz on a 1570/1571 for the read
        sta VIA1_PA
        jsr DOS_SYNC            ; the data block
        ldy #0
; Five GCR bytes g0-g4 hold eight codes c1-c8 (bytes A = c1c2, B = c3c4,
; C = c5c6, D = c7c8). Within the disk's byte time this loop completes c1,
; c4, c5 and c8 and stores g0, g1, g3, g4 raw where c2, c3, c6, c7 go. The
; first group's byte A is the block marker; it lands in $05FF / $06FF.
; A group passes the head in 130 cycles on tracks 1-17 (26 a byte), 121 with
; the disk at 315 rpm under a drive clock 2 % slow; the loop takes 117, and
; no stretch between two reads is long enough to let a byte be overwritten
; (then the read of the next g0 comes at most about 9 cycles after its byte
; is ready, well inside the 24 before the next one). Everything else
; of the decode waits for the second pass below: the 2 KiB of drive RAM
; leave no room for decoding tables, nor for a second loop that finishes
; every code while reading on a 1571's fast clock.
_group  bvc *                   ;        cycles per group: 117 of 130
        clv
        lda VIA2_PA             ; g0
        sta BFLO-1,y            ; 5  raw g0 (c2)
        lsr a
        lsr a
        lsr a
        sta BFHI-1,y            ; 5  c1
        bvc *
        clv
        lda VIA2_PA             ; g1
        sta BFHI,y              ; 5  raw g1 (c3)
        lsr a                   ; 2  C = bit 0 of g1
        bvc *
        clv
        lax VIA2_PA             ; g2, also into X
        ror a
        lsr a
        lsr a
        lsr a
        sta BFLO,y              ; c4
        bvc *
        clv
        lda VIA2_PA             ; g3
        sta BFLO+1,y            ; raw g3 (c6)
        asl a
        txa
        rol a
        and #$1F
        sta BFHI+1,y            ; c5
        bvc *
        clv
        lda VIA2_PA             ; g4
        sta BFHI+2,y            ; raw g4 (c7)
        and #$1F
        sta BFLO+2,y            ; c8
        iny
        iny
        iny
        iny
        bne _group
        ldx #$FD                ; byte 255 and the checksum: t0-t2
-       bvc *                   ;   into $0E-$10
        clv
        lda VIA2_PA
        sta BLKCKSM+1,x
        inx
        bne -
; Second pass: c2, c3, c6, c7 from the raw bytes, 87 cycles a group.
PHASE_SPLIT = *
_split  lda BFHI,x              ; g1 = b1 b0 c4 c3 c2 c1 c0 d4
        asl a                   ; C = b1
        tay                     ; b0 c4 c3 c2 c1 c0 d4 0
        lda BFLO-1,x            ; g0, its low three bits b4 b3 b2
        rol a
        cpy #$80                ; C = b0
        rol a
        and #$1F
        sta BFLO-1,x            ; c2 = b4 b3 b2 b1 b0
        tya
        lsr a
        asr #$3E                ; (and, then lsr)
        sta BFHI,x              ; c3
        lda BFLO+1,x            ; g3: its two low bits above g4's
        lsr a
        ror BFHI+2,x
        lsr a
        ror BFHI+2,x
        and #$1F
        sta BFLO+1,x            ; c6
        lda BFHI+2,x
        lsr a
        lsr a
        lsr a
        sta BFHI+2,x            ; c7
        txa
        sbx #$FC                ; X + 4: (A and X) - $FC
        bne _split
        lda CNTR2               ; t0, t1: byte 255's codes
        lsr a
        lsr a
        lsr a
        sta BFHI+255
        lda TMPR1
        asl a
        rol CNTR2
        asl a
        rol CNTR2
        lda CNTR2
        and #$1F
        sta BFLO+255
        lda TMPR1               ; t1, t2: the checksum's codes
        lsr a                   ; C = bit 0 of t1
        tay
        lda BLKCKSM
        ror a
        lsr a
        lsr a
        lsr a
        tax
        tya
        and #$1F
        tay
        lda DOS_GCRHI,y
        ora DOS_GCRLO,x
        sta BLKCKSM
        lda VIA1_PA
        and #$DF                ; back to 1 MHz for the transfer
        sta VIA1_PA
        .if PACED != 0
PHASE_SEND = *
PHASE_GROUPWAIT = *             ; (the benchmark's mark: the wait for the C64)
        jsr PREADY
; The sector's 256 bytes from the GCR code buffers as one exchange, four
; pairs a byte (bits 0-1, 2-3 from the low nybble's code, 4-5, 6-7 from the
; high one's), each written at most 13 cycles after the change of ATN that
; asks for it; between a pair and the wait for the next at most 9 cycles
; pass, so we always wait when the C64 changes ATN again.
        ldy #0
        ldx BFLO
_pbyte  lda GCR2SER,x           ; 4
_p1     bit VIA1_PB
        bpl _p1
        sta VIA1_PB             ; ATN asserted: bits 0, 1 (ATNA set)
        asl a                   ; 2
        and #$0A                ; 2
        ldx BFHI,y              ; 4
_p2     bit VIA1_PB
        bmi _p2
        sta VIA1_PB             ; released: bits 2, 3
        lda GCR2SER,x           ; 4
_p3     bit VIA1_PB
        bpl _p3
        sta VIA1_PB             ; bits 4, 5
        asl a                   ; 2
        and #$0A                ; 2
        ldx BFLO+1,y            ; 4  the next byte's low nybble
_p4     bit VIA1_PB
        bmi _p4
        sta VIA1_PB             ; bits 6, 7
        iny                     ; 2
        bne _pbyte              ; 3
        jsr PDONE
        .else
PHASE_SEND = *
        lda VIA1_PB
        lsr a                   ; DATA in: 1 = low
        bcs +
        jmp ($FFFC)             ; the C64 gave the load up: reset
+
; TRNS0: send the sector's 256 bytes from the GCR code buffers. 32 groups
; of 8 bytes; group g carries bytes 4g, 4g+128, 4g+1, 4g+129, ... 4g+131.
; Per group: wait for the C64 to hold DATA low, release both lines (ready),
; wait for the C64's DATA pulse (high), pull CLK low, wait for DATA low,
; release CLK: that edge starts the group. Four quarters of 97 cycles, each
; two bytes as four bit pairs each, then CLK low.
        ldy #0                  ; TRNS0
_tgroup  lda #$01
_w0     bit VIA1_PB             ; the C64 holds DATA low between groups
        beq _w0
        ldx #$00
        stx VIA1_PB             ; ready
        ldx #$08
PHASE_GROUPWAIT = *             ; (the benchmark's mark: the wait for a group)
_w1     bit VIA1_PB             ; DATA high: the C64 starts the group
        bne _w1                 ;   (seen at r, 0 < r <= 7 after it)
        stx VIA1_PB             ; r+6: CLK low
        ldx #$00
        nop
_w2     bit VIA1_PB             ; r+14: DATA low again (the C64 pulled it at
        beq _w2                 ;   t = 12: seen at once)
        stx VIA1_PB             ; r+20: CLK released, the group starts
_q      ldx BFLO,y              ; 0   4
        lda GCR2SER,x           ; 4   4
        sta VIA1_PB             ; 8   4  11: bits 0, 1 of byte 4g+j
        asl a                   ; 12  2
        and #$0A                ; 14  2
        sta VIA1_PB             ; 16  4  19: bits 2, 3
        ldx BFHI,y              ; 20  4
        lda GCR2SER,x           ; 24  4
        sta VIA1_PB             ; 28  4  31: bits 4, 5
        asl a                   ; 32  2
        and #$0A                ; 34  2
        sta VIA1_PB             ; 36  4  39: bits 6, 7
        ldx BFLO+128,y          ; 40  4
        lda GCR2SER,x           ; 44  4
        sta VIA1_PB             ; 48  4  51: byte 4g+j+128
        asl a                   ; 52  2
        and #$0A                ; 54  2
        sta VIA1_PB             ; 56  4  59
        ldx BFHI+128,y          ; 60  4
        lda GCR2SER,x           ; 64  4
        sta VIA1_PB             ; 68  4  71
        asl a                   ; 72  2
        and #$0A                ; 74  2
        sta VIA1_PB             ; 76  4  79
        eor #$08                ; 80  2  CLK inverted, DATA kept:
        tax                     ; 82  2  the C64's resync mark
        iny                     ; 84  2
        tya                     ; 86  2
        stx VIA1_PB             ; 88  4  91
        and #$03                ; 92  2
        bne _q                  ; 94  3  97: the next quarter
        .cerror (_q & $FF00) != (* & $FF00), "quarter loop crosses a page"
        lda #$08
        sta VIA1_PB             ; group done: CLK low
        tya
        bpl _tgroup
        .endif
        lda VIA2_PB             ; a sector sent: LED inverted
        eor #$08
        sta VIA2_PB
        lda BLKCKSM
        jsr SENDONE
        lda ENQN
        jsr SENDONE
        dec CNTRSEC
        beq _end
        jmp _sector
_end    jmp DOS_JOBOK
        .if PACED != 0
; SENDONE (paced): send A to the C64 as one exchange: the four pairs, then
; PREADY and SENDPAIRS; after the C64's closing change, busy (PDONE).
SENDONE #SENDPAIRS_OF
        jsr PREADY
        jmp SENDPAIRS

; PREADY: the start of an exchange. Wait for ATN released (the C64 is done
; with the last one), busy with ATNA clear, then DATA: released means the
; C64 gave the load up (reset); held low: release both lines (ready).
PREADY  bit VIA1_PB
        bmi PREADY
        lda #$08
        sta VIA1_PB
        lda VIA1_PB
        lsr a                   ; DATA in: 1 = low
        bcs +
        jmp ($FFFC)             ; the C64 gave the load up: reset
+       lda #$00
        sta VIA1_PB             ; ready
        rts
        .endif
PHASE_SEND_END = *

; BIN2SER: the $1800 pattern of a 4-bit value n: bit 3 (CLK) = NOT n.0,
; bit 1 (DATA) = NOT n.1; shifted left once and masked with $0A it gives
; NOT n.2 on CLK and NOT n.3 on DATA. GCR2SER, 32 entries by 5-bit GCR code,
; starts 8 bytes into it (codes 0-7 stand for no nybble). Codes that stand
; for no nybble give $00 (no output bit above CLK is ever set).
; In the paced build every entry also sets ATNA (bit 4), for the pairs
; written while ATN is asserted; the shift and mask clear it for the others.
ATNA_BIT = PACED * $10
BIN2SER
        .for n = 0, n < 16, n = n + 1
        .byte ATNA_BIT | $0F ^ ((n & 1) * 8 + ((n >> 1) & 1) * 2 + ((n >> 2) & 1) * 4 + ((n >> 3) & 1))
        .next
GCR2SER = BIN2SER + 8
; the nybble of each 5-bit code, -1 for the codes that stand for none
GCRNYB = [-1,-1,-1,-1,-1,-1,-1,-1, -1,8,0,1,-1,12,4,5, -1,-1,2,3,-1,15,6,7, -1,9,10,11,-1,13,14,-1]
        .for c = 8, c < 32, c = c + 1
        .if GCRNYB[c] < 0
        .byte ATNA_BIT
        .else
        .byte ATNA_BIT | $0F ^ ((GCRNYB[c] & 1) * 8 + ((GCRNYB[c] >> 1) & 1) * 2 + ((GCRNYB[c] >> 2) & 1) * 4 + ((GCRNYB[c] >> 3) & 1))
        .endif
        .next
        .cerror (GCR2SER & $FF00) != ((GCR2SER + 31) & $FF00), "GCR2SER crosses a page"

; SCANNER: the track's allocation order (the disk builder's rule: sector 0
; first; next candidate = previous + interleave, modulo the sector count;
; from there upward, wrapping, the first sector not yet placed), then the
; file's sectors on it: from NXSECTOR's position to the end of the order
; or until LENFILE runs out, numbered from 0 in BUFENQ; all others $FF.
SCANNER ldx #21
        lda #$00
-       sta BUFENQ,x            ; 0 = not placed yet
        dex
        bpl -
        stx BUFENQ              ; sector 0 placed first
        ldy #0
        sty TABSEC
        tya                     ; A = the current sector S
_place  iny
        cpy MAXSEC
        bcs _placed             ; (C = 0 below)
        adc INTERLV             ; candidate = S + interleave,
-       cmp MAXSEC              ; modulo the sector count
        bcc +
        sbc MAXSEC
        bcs -
+       tax
_look   lda BUFENQ,x            ; upward, wrapping, to the first free one
        beq _take
        inx
        cpx MAXSEC
        bcc _look
        ldx #0
        beq _look
_take   dec BUFENQ,x            ; placed ($FF)
        txa                     ; (never sector 0: Z = 0)
        sta TABSEC,y
        bne _place
_placed ldy #0                  ; position p of NXSECTOR
-       lda TABSEC,y
        cmp NXSECTOR
        beq _found
        iny
        cpy MAXSEC
        bcc -
_found  lda #0                  ; position numbers from 0
        sta CNTRSEC
-       cpy MAXSEC
        bcs _track
        lda LENFILE
        beq _track
        dec LENFILE
        ldx TABSEC,y
        lda CNTRSEC
        sta BUFENQ,x
        inc CNTRSEC
        iny
        bne -
_track  lda LENFILE
        bne _more
        sta NXTRACK             ; the file ends on this track
        lda #CMD_WAIT
        sta TYPEWRK
        rts
_more   ldx TRACK
        inx
        cpx #18
        bne +
        inx                     ; the directory track holds no file data
+       stx NXTRACK
        lda #0
        sta NXSECTOR
        rts

LOAD    jsr GETONE
        sta LENFILE
_next   lda NXTRACK
        beq DISPATCH            ; TYPEWRK is $01 now: wait, motor on
        sta TRACK
        lda NXSECTOR
        sta SECTOR
        lda #$04                ; motor on; from rest, wait for its speed
        bit VIA2_PB
        bne +
        ora VIA2_PB
        sta VIA2_PB
        jsr DELAY
+       lda #$E0                ; execute buffer 0: seek, then run $0300
        sta JOB0
        cli
-       lda JOB0
        bmi -
        sei
        cmp #2
        bcc _next
; A job failed: release the lines, mark the disk changed, wait, then back to
; the command loop with the motor off; the C64's next reads fail its checks.
        lda #$00
        sta VIA1_PB
        lda #1
        sta DSKCHG
        ldx #5
-       jsr DELAY
        dex
        bne -
        lda #$08
        sta VIA1_PB             ; CLK low
        jsr DELAY
; The command loop. STRTLDR: motor off, LED on, wait for a command.
STRTLDR lda #$FB
        and VIA2_PB
        sta VIA2_PB             ; motor off
CMDLOOP sei
        lda #$08
        ora VIA2_PB
        sta VIA2_PB             ; LED on
        jsr GETONE
        sta TRACK
        sta NXTRACK
        jsr GETONE
        sta SECTOR
        sta NXSECTOR
        jsr GETONE
        sta TYPEWRK
DISPATCH
        lda TYPEWRK
        bne +
        jmp DISCONNECT
+       bmi STRTLDR             ; $80-$FF: motor off, wait
        cmp #CMD_WAIT
        beq CMDLOOP             ; motor on, wait
        cmp #CMD_GETRAM
        bne LOAD
        jsr GOTORAM
        jmp STRTLDR

INTERLV .byte DEFAULT_IL          ; learnt at start-up
; Bytes 250-254 of sector 18/2 of a disk that marks its interleave (byte 255).
IL_SIGNATURE .byte $50, $57, $49, $4C, $3D  ; "PWIL=" in ASCII

; DELAY: about 0.33 s (256 x 256 passes of 5 cycles). Keeps X.
DELAY   ldy #0
        sty CNTR1
-       dey
        bne -
        dec CNTR1
        bne -
        rts

        .cerror * > $05FF, "main part overlaps the GCR buffers"
MAINRUN_END = *
        .fill $05FF - *, 0      ; the start-up code from $05FF on

; ------------------------------------------------ start-up (runs once)
INITRAM100
        tsx
        stx SAVESP              ; the DOS's stack, for the disconnect
        lda #$10
        sta VIA2_T1LH           ; a faster job loop
        lda VIA1_PA
        and #$DF                ; 1 MHz
        sta VIA1_PA
        ldx #GOTORAMLEN - 1
-       lda GOTORAMSRC,x
        sta GOTORAM,x
        dex
        bpl -
        ldx #MARKLEN - 1
-       lda MARKSRC,x
        sta MARKCODE,x
        dex
        bpl -
        jsr SWAP1BA             ; (leaves X = $FF)
        inx                     ; buffer 4 on track 1, sector 0
        stx BUF4TS+1
        inx
        stx BUF4TS
; Learn the interleave: the link sector of the first block of track 1 (the
; block after sector 0 lies at the interleave), else of tracks 2-6. A 1 may
; stand for 21 as well: then sector 0 of track 19 tells (on the shorter
; tracks 21 links sector 0 to 2, 3 or 4; 1 links it to 1). Where that block
; ends a file, the next track's sector 0 tells; the walk ends at the first
; sector 0 that is unused or cannot be read (no track past 35 holds a file).
; Each read is a DOS job, which moves the head there itself and retries
; (bumping the head if it must).
_track  lda #$80                ; ($0E/$0F: buffer 4's track and sector)
        jsr STARTUPJOB
        bcs _nolink             ; unreadable: as a block without a link
_got    ldx BUF4TS
        lda BFLO+1              ; the link sector of the block in $0700
        ldy BFLO                ; its link track
        bne _linked
        cpx #19
        bcc _nolink             ; tracks 1-6: no link
        cmp #2                  ; a file's last block (bytes used + 1)?
        bcc _learnt             ; no, unused: 1 it is
        inc BUF4TS              ; yes: the next track's sector 0
        bne _track
_linked cpx #19
        bcc _first
        cmp #1                  ; 1 links sector 0 to 1; 21 to 2, 3 or 4
        beq _learnt
        lda #21
_first  sta INTERLV
        cmp #1                  ; 1 may stand for 21 (21 sectors: 0+21
        bne _learnt             ;   gives 1); on a track of 19 it gives 2
        ldx #19
        stx BUF4TS
        bne _track
_nolink inc BUF4TS
        lda BUF4TS
        cmp #7
        bcc _track
; Then 18/2: where its bytes 250-254 are the signature and byte 255 an
; interleave of 1-21, that is the interleave the disk was built with,
; whatever the links suggested.
_learnt jsr SET18_2
        lda #$80
        jsr STARTUPJOB
        bcs _home               ; unreadable: as unmarked
        jsr TAKEMARK
_home   lda #1                  ; the head back to track 1
        sta BUF4TS
        lda #$B0
        jsr STARTUPJOB
        jsr SWAP1BA
        jmp STRTLDR

; STARTUPJOB: run DOS job A on buffer 4 and wait for it (interrupts are off
; when it is called and after it). C = 1 on a failure.
STARTUPJOB
        ldx #4
        sta JOBCMD
        jsr DOS_STARTJOB
        lda #5
        sta RETRIES
        cli
        jsr DOS_WAITJOB
        sei
        cmp #2
        rts

; SWAP1BA: exchange $01BA-$01FF with the save area (before and after the
; DOS reads, which put GCR bytes into $01BB-$01FF).
SWAP1BA ldx #$45
-       lda $01BA,x
        ldy SAVEAREA,x
        sta SAVEAREA,x
        tya
        sta $01BA,x
        dex
        bpl -
        rts
        .cerror * > SAVEAREA, "start-up code overlaps the save area"
        .fill SAVEAREA - *, 0
; The GET_TO_RAM receiver's source lies in the save area: it is copied to
; $0100 before the save area is first used.
; GOTORAMSRC: the GET_TO_RAM receiver, copied to $0100. Command bytes 1-2
; are the target (already in NXTRACK/NXSECTOR = $08/$09); then the run
; address (into TRACK/SECTOR = $06/$07), the count (0 = 256, into CNTRSEC =
; $0A) and the bytes.
GOTORAMSRC
        .logical $0100
GOTORAM ldx #$FE
-       jsr GETONE              ; run address: $08+$FE and $08+$FF wrap
        sta $08,x               ;   to $06 and $07 in the zero page
        inx
        bne -
        jsr GETONE              ; the count
        sta $0A
-       jsr GETONE              ; (leaves Y = 0)
        sta ($08),y
        inc $08
        bne +
        inc $09
+       dec $0A
        bne -
        jmp ($0006)             ; its RTS returns to the command loop
        .cerror * > $0121, "GET_TO_RAM receiver outgrows $0100-$0120"
        .endlogical
GOTORAMLEN = * - GOTORAMSRC

; MARKSRC: the routines that take a disk's interleave from its 18/2, for the
; start-up and, after a disk change, for the change-disk engines' drive parts.
; The start-up copies them over ABSRUN, which has run by then: $0146 in both
; transfers' builds, below the bytes the DOS's reads overwrite ($01BB-$01FF)
; and above the DOS's stack.
MARKSRC
        .logical DRVSTART
MARKCODE
; SET18_2: buffer 4's track and sector = 18/2.
SET18_2 lda #18
        sta BUF4TS
        lda #2
        sta BUF4TS+1
        rts
; TAKEMARK: where bytes 250-254 of buffer 4 ($0700) are IL_SIGNATURE and
; byte 255 is an interleave of 1-21, that value into INTERLV; otherwise (a
; disk of an earlier build, or a marker byte no disk can be built with)
; INTERLV stays as it is.
TAKEMARK
        ldx #4
-       lda BFLO+250,x
        cmp IL_SIGNATURE,x
        bne _keep
        dex
        bpl -
        lda BFLO+255
        beq _keep
        cmp #22
        bcs _keep
        sta INTERLV
_keep   rts
        .cerror * > ABSRUN_END, "the marker routines outgrow ABSRUN's bytes"
        .endlogical
MARKLEN = * - MARKSRC

        .cerror * > $0700, "the drive program outgrows the 1024 bytes sent"
        .endlogical
DRVMAIN_END = *
        .cpu "6502"             ; (the C64 code that follows)
