; Drive ROM of our own for the emulated 1541, $C000-$FFFF (16 KiB).
;
; Written from what our own drive programs call of a 1541 DOS; no code of the
; Commodore DOS is used. It models:
;   - the job queue at $00-$05 (codes) / $06-$11 (track, sector), buffers
;     $0300 + $100 * n, served by a job loop in the VIA 2 timer 1 interrupt
;     (free running, latch high byte $1C07, default $3A, about 14.8 ms);
;   - the jobs $80 read, $B0 seek, $C0 bump, $D0 jump, $E0 execute; results
;     1 = OK, 2 header not found, 3 no SYNC, 4 data block marker wrong,
;     5 data checksum wrong, 8 write protect (for $90/$A0), 9 header checksum;
;   - reading the disk surface through VIA 2: SYNC on $1C00 bit 7, GCR bytes
;     from $1C01 with byte ready on the overflow flag (BVC *), decoded here
;     with the tables at $F8A0/$F8C0; the last 69 GCR bytes of a data block
;     land in $01BB-$01FF as on the real drive, so drive programs that save
;     that area around DOS reads keep working;
;   - head stepping on $1C00 phases (one half-track per step, 2 ms apart,
;     then settling, all inside the job where a real DOS steps once per
;     tick), the head's track checked on a header after each move, motor
;     with spin-up and run-on, density bits by track;
;   - the entry points and variables our loaders name (see the map below);
;   - the DOS layer: command channel 15 ("I", "M-W", "M-R", "M-E", "UJ"),
;     opening a file by name with * and ? and a ",P"/",S"/",U"/",D" type,
;     reading it, the "$" listing as a BASIC program, the status message.
; Not modelled: writing (the write and verify jobs answer "write protect"),
; the disk ID check of the header (error 29), REL files, more than one open
; data channel at a time (a new OPEN replaces the previous), the serial bus
; protocol of the DOS itself: bytes between the C64's KERNAL and this DOS
; travel through the serial byte link at $FF00-$FF08 (C++ traps, see
; serial_link.h). Fast transfers of our own loaders use the real lines.
;
; Drive memory used:
;   $00-$11     job queue (codes, track/sector per buffer)
;   $12/$13     disk ID from the BAM ($A2/$A3)     $16/$17 ID of the last header
;   $18/$19     track/sector of the last header    $1A     its checksum byte
;   $1C         disk change flag (set when the write-protect sensor changes)
;   $1E         last write-protect sensor bit      $22     current track (0 unknown)
;   $24         first GCR byte of a header ($52); $24-$2D the raw header read
;   $30/$31     buffer pointer of the running job   $34     GCR index after $F7E8
;   $3A         checksum from $F5E9               $40-$51 job loop variables
;   $43         sectors of the current track       $47     data block marker ($07)
;   $52-$55     four bytes decoded by $F7E8        $56-$5C GCR decoder scratch
;   $6A         retries of $D599 (5)              $80-$84,$86-$9F DOS layer
;   $0200-$0229 command buffer (command and file name, stored as received)
;   $0240-$026F status message / memory-read reply
;   $0270-$0297 directory line being sent         $0298   job code for $D57D
;   $02A0-$02AF DOS layer scratch
;   $0100-$0145 stack (S starts at $45)            $01BB-$01FF GCR overflow
;   $0600       buffer 3: directory and file blocks of the DOS layer
;   $0700       buffer 4: the BAM (read by "I" / $D042)

; Texts and character constants are PETSCII upper case, which for letters,
; digits and punctuation is plain ASCII: no conversion.
        .enc "ascii"
        .cdef " ~", 32

; ---- hardware ---------------------------------------------------------
VIA1_PB   = $1800
VIA1_DDRB = $1802
VIA1_T1CL = $1804
VIA1_T1CH = $1805
VIA1_IFR  = $180D
VIA1_IER  = $180E
VIA2_PB   = $1C00
VIA2_PA   = $1C01
VIA2_DDRB = $1C02
VIA2_DDRA = $1C03
VIA2_T1CL = $1C04
VIA2_T1CH = $1C05
VIA2_T1LL = $1C06
VIA2_T1LH = $1C07
VIA2_ACR  = $1C0B
VIA2_PCR  = $1C0C
VIA2_IFR  = $1C0D
VIA2_IER  = $1C0E

; ---- DOS variables at the addresses our drive programs use ------------
JOBS     = $00
HDRS     = $06
DISKID   = $12
HDRID    = $16
HDRTRK   = $18
HDRSEC   = $19
HDRCHK   = $1A
DSKCHG   = $1C
WPSAVE   = $1E
CURTRK   = $22
HDRGCR   = $24
BUFPNT   = $30
GCRPNT   = $34
PARITY   = $3A
MAXSEC   = $43
DBMARK   = $47
BTAB     = $52
RETRIES  = $6A
JOBCMD   = $0298
CMDBUF   = $0200
CMDMAX   = 42
STATBUF  = $0240
STATMAX  = 48
LINEBUF  = $0270
OVERFLOW = $01BB          ; GCR bytes 256-324 of a data block
STACKTOP = $45

; ---- job loop variables -------------------------------------------------
JOBNUM   = $40            ; buffer of the running job
JOBSP    = $41            ; stack pointer at job loop entry
MOTOFF   = $42            ; ticks until the motor goes off (0 = off)
SPINUP   = $44            ; ticks of spin-up still to wait
STEPS    = $45            ; half-tracks still to step (signed)
SYNCCNT  = $46
JOBCODE  = $48
WANTTRK  = $49
WANTSEC  = $4A
TMP      = $4B
TMP2     = $4C
GPTR     = $4E            ; pointer of the GCR decoder
RIDX     = $50            ; raw GCR index while decoding a data block (16 bit)
OIDX     = $56            ; output index (16 bit, $56/$57)
G0       = $58            ; five raw GCR bytes $58-$5C
RETRYCNT = $5D
VERIFY   = $5E
ENDCHK   = $5F            ; decoded data checksum
SAVEDP   = $51
MARKSAVE = $4D            ; marker byte of the data block just decoded
WANT     = $3B            ; $3B-$3D wanted header GCR bits (before decoding)

; ---- DOS layer variables ----------------------------------------------
CMDLEN   = $80
LSTMODE  = $81            ; 0 none, 1 collecting a command or name, 2 data (ignored)
LSTSA    = $82
TALKSA   = $83
CHSA     = $84            ; secondary address of the open data channel
CHKIND   = $86            ; 0 none, 1 file, 2 directory, 3 file sent to its end
CHPOS    = $87
CHLAST   = $88
CHNEXTT  = $89
CHNEXTS  = $8A
STPOS    = $8B
STLEN    = $8C
DIRSTATE = $8D            ; 1 entries, 2 last line built
DIRT     = $8E
DIRS     = $8F
DIRENT   = $90
LINELEN  = $91
LINEPOS  = $92
PATSTART = $93
PATEND   = $94
PATTYPE  = $95            ; $FF any type except DEL, else the type 0-4
PTR      = $96            ; $96/$97
DIRGUARD = $98
BLKFREE  = $9A            ; $9A/$9B
WORK     = $9C            ; $9C-$9F
MEADDR   = $02A0          ; $02A0/$02A1
ERRTRK   = $02A2
ERRSEC   = $02A3
LASTJOB  = $02A8          ; $02A8-$02AD: the code of each buffer's last job

DIRBUF   = $0600          ; buffer 3
DIRBUFN  = 3
BAMBUF   = $0700          ; buffer 4
BAMBUFN  = 4

; ---- serial byte link (C++ traps; without them the drive hears nothing) --
EV_LISTEN   = 1           ; X = secondary address byte ($6x, $Ex, $Fx)
EV_BYTE     = 2           ; X = the byte
EV_UNLISTEN = 3
EV_TALK     = 4           ; X = secondary address byte ($6x)
EV_UNTALK   = 5
EV_REQUEST  = 6           ; the C64 waits in ACPTR for a byte

SPINTICKS  = 20           ; job loop ticks of motor spin-up
RUNTICKS   = 120          ; ticks the motor runs on after the last job

; ========================================================================
* = $C000
RESET   sei
        cld
        ldx #STACKTOP
        txs
        lda #$1A                ; serial port: DATA out, CLK out, ATNA out
        sta VIA1_DDRB
        lda #0
        sta VIA1_PB             ; all lines released
        lda #$7F
        sta VIA1_IER            ; no VIA 1 interrupts
        sta VIA2_IER
        sta VIA1_IFR
        sta VIA2_IFR
        lda #$6F                ; phases, motor, LED, density are outputs
        sta VIA2_DDRB
        lda #$60                ; zone 3, motor and LED off, phase 0
        sta VIA2_PB
        lda #0
        sta VIA2_DDRA           ; GCR port is an input
        lda #$EE                ; byte ready -> SO, read mode
        sta VIA2_PCR
        lda #$41                ; timer 1 free running, port A latched
        sta VIA2_ACR
        lda #0
        sta VIA2_T1LL
        lda #$3A
        sta VIA2_T1LH
        sta VIA2_T1CH           ; start the job loop timer
        lda #$C0
        sta VIA2_IER            ; timer 1 interrupt on
        ldx #0
        txa
_clr    sta $00,x               ; clear zero page and the DOS pages
        sta $0200,x
        inx
        bne _clr
        lda #1
        sta DSKCHG
        lda #5
        sta RETRIES
        lda #$52
        sta HDRGCR
        lda #$07
        sta DBMARK
        lda #3
        sta BUFPNT+1
        lda VIA2_PB
        and #$10
        sta WPSAVE
        lda #$FF
        sta CHSA
        lda #73                 ; power-up message
        ldx #0
        ldy #0
        jsr SETERR
        cli
        jmp MAINLOOP

; DOJOB: run job A on buffer X (track/sector already in $06+2X) through
; $D57D/$D599, as our drive programs do. Returns A = result, C = 1 on error.
DOJOB   sei
        sta JOBCMD
        jsr STARTJOB
        cli
        jmp WAITJOB

.cerror * > $C1C8, "code overlaps $C1C8"
; ========================================================================
; $C1C8: command error. A = error number in BCD ($21 = 21); the message goes
; to the status channel and the DOS returns to its main loop.
* = $C1C8
CMDERR  jmp CMDERR2

; ------------------------------------------------------------------------
; The DOS main loop: take events of the serial byte link and serve them.
MAINLOOP
        cli
        jsr SERGET
        bcc MAINLOOP
        cmp #EV_REQUEST
        bne +
        jmp ONREQ
+       cmp #EV_BYTE
        beq ONBYTE
        cmp #EV_LISTEN
        beq ONLISTEN
        cmp #EV_UNLISTEN
        beq ONUNLSN
        cmp #EV_TALK
        bne MAINLOOP
        txa
        and #$0F
        sta TALKSA
        jmp MAINLOOP

ONBYTE  lda LSTMODE
        cmp #1
        bne MAINLOOP
        ldy CMDLEN
        cpy #CMDMAX
        bcs MAINLOOP            ; longer commands are cut off
        txa
        sta CMDBUF,y
        inc CMDLEN
        jmp MAINLOOP

ONLISTEN
        txa
        and #$0F
        sta LSTSA
        txa
        and #$F0
        cmp #$E0
        beq _close
        cmp #$F0
        beq _name
        lda LSTSA
        cmp #15
        beq _name               ; data to channel 15 is a command
        lda #2                  ; data to a file: not modelled
        sta LSTMODE
        jmp MAINLOOP
_name   lda #1
        sta LSTMODE
        lda #0
        sta CMDLEN
        jmp MAINLOOP
_close  lda #0
        sta LSTMODE
        lda LSTSA
        cmp #15
        beq _all
        cmp CHSA
        bne MAINLOOP
_all    lda #0
        sta CHKIND
        jmp MAINLOOP

ONUNLSN lda LSTMODE
        ldx #0
        stx LSTMODE
        cmp #1
        bne _done
        lda LSTSA
        cmp #15
        beq _cmd
        jsr OPENFILE
        jmp MAINLOOP
_cmd    jsr EXECCMD
_done   jmp MAINLOOP

; A byte is wanted on the talk channel.
ONREQ   lda TALKSA
        cmp #15
        beq _stat
        cmp CHSA
        bne _none
        lda CHKIND
        cmp #1
        beq _file
        cmp #2
        bne _none
        jsr DIRBYTE
        jmp _send
_file   jsr FILEBYTE
        jmp _send
_stat   jsr STATBYTE
_send   cpx #2
        beq _none
        cpx #1                  ; C = 1: the last byte (EOI)
        jsr SERPUT
        jmp MAINLOOP
_none   jsr SERNONE
        jmp MAINLOOP

; ------------------------------------------------------------------------
; Status channel: the next byte of the message; after its last byte the
; message becomes "00, OK,00,00". Returns A = byte, X = 0 (more) or 1 (last).
STATBYTE
        ldy STPOS
        lda STATBUF,y
        iny
        cpy STLEN
        bcc _more
        pha
        jsr SETOK
        pla
        ldx #1
        rts
_more   sty STPOS
        ldx #0
        rts

SETOK   lda #0
        tax
        tay
; SETERR: A = error number (binary), X = track, Y = sector. Builds
; "NN,TEXT,TT,SS" and a carriage return in the status buffer.
SETERR  stx ERRTRK
        sty ERRSEC
        pha
        ldy #0
        jsr PUTDEC2
        lda #','
        sta STATBUF,y
        iny
        sty WORK
        pla
        jsr FINDMSG             ; PTR -> text
        ldy #0
_copy   lda (PTR),y
        beq _done
        iny
        sty WORK+1
        ldy WORK
        sta STATBUF,y
        iny
        sty WORK
        ldy WORK+1
        bne _copy
_done   ldy WORK
        lda #','
        sta STATBUF,y
        iny
        lda ERRTRK
        jsr PUTDEC2
        lda #','
        sta STATBUF,y
        iny
        lda ERRSEC
        jsr PUTDEC2
        lda #$0D
        sta STATBUF,y
        iny
        sty STLEN
        lda #0
        sta STPOS
        rts

; PUTDEC2: A (0-99) as two digits into STATBUF,Y; Y advances by 2.
PUTDEC2 ldx #'0'
_tens   cmp #10
        bcc _ones
        sbc #10
        inx
        bne _tens
_ones   pha
        txa
        sta STATBUF,y
        iny
        pla
        ora #'0'
        sta STATBUF,y
        iny
        rts

; FINDMSG: A = error number -> PTR at its text (zero-terminated).
FINDMSG sta WORK+2
        lda #<MSGTAB
        sta PTR
        lda #>MSGTAB
        sta PTR+1
_entry  ldy #0
        lda (PTR),y
        cmp #$FF
        beq _found              ; end of table: "ERROR"
        cmp WORK+2
        beq _found
_skip   iny
        lda (PTR),y
        bne _skip
        iny
        tya
        clc
        adc PTR
        sta PTR
        bcc _entry
        inc PTR+1
        bne _entry
_found  inc PTR                 ; step over the number
        bne +
        inc PTR+1
+       rts

MSGTAB  .byte 0
        .text " OK",0
        .byte 20
        .text "READ ERROR",0
        .byte 21
        .text "READ ERROR",0
        .byte 22
        .text "READ ERROR",0
        .byte 23
        .text "READ ERROR",0
        .byte 24
        .text "READ ERROR",0
        .byte 25
        .text "WRITE ERROR",0
        .byte 26
        .text "WRITE PROTECT ON",0
        .byte 27
        .text "READ ERROR",0
        .byte 29
        .text "DISK ID MISMATCH",0
        .byte 30
        .text "SYNTAX ERROR",0
        .byte 31
        .text "SYNTAX ERROR",0
        .byte 32
        .text "SYNTAX ERROR",0
        .byte 33
        .text "SYNTAX ERROR",0
        .byte 34
        .text "SYNTAX ERROR",0
        .byte 61
        .text "FILE NOT OPEN",0
        .byte 62
        .text "FILE NOT FOUND",0
        .byte 66
        .text "ILLEGAL TRACK OR SECTOR",0
        .byte 70
        .text "NO CHANNEL",0
        .byte 73
        .text "PLATTERWRIGHT DOS 1541",0
        .byte 74
        .text "DRIVE NOT READY",0
        .byte $FF
        .text "ERROR",0

; JOBERRMSG: A = job result code -> status message with the job's track and
; sector in WANTTRK/WANTSEC of the caller (X = track, Y = sector).
JOBERRMSG
        jsr JOBERRNUM
        jmp SETERR

; JOBERRNUM: job result code in A -> error number in A.
JOBERRNUM
        cmp #$0F
        beq _nr
        cmp #$0C
        bcs _rd
        cmp #2
        bcc _rd
        clc
        adc #18                 ; 2 -> 20 ... $0B -> 29
        rts
_nr     lda #74
        rts
_rd     lda #20
        rts

; ------------------------------------------------------------------------
; Command channel. The command lies at $0200 (CMDLEN bytes) as received.
EXECCMD lda CMDLEN
        bne +
        rts
+       lda CMDBUF
        cmp #'M'
        beq _mem
        cmp #'I'
        beq _init
        cmp #'U'
        beq _user
_syn    lda #31
        ldx #0
        ldy #0
        jmp SETERR
_init   jmp INITDRV
_user   lda CMDBUF+1
        cmp #'J'
        beq _reset
        cmp #':'
        bne _syn
_reset  jmp ($FFFC)
_mem    lda CMDLEN
        cmp #5
        bcc _syn
        lda CMDBUF+1
        cmp #'-'
        bne _syn
        lda CMDBUF+3
        sta PTR
        lda CMDBUF+4
        sta PTR+1
        lda CMDBUF+2
        cmp #'W'
        beq _mw
        cmp #'R'
        beq _mr
        cmp #'E'
        bne _syn
        ; M-E: run the code at the address; it may return with RTS
        lda PTR
        sta MEADDR
        lda PTR+1
        sta MEADDR+1
        jsr SETOK
        jsr _go
        rts
_go     jmp (MEADDR)
_mw     lda CMDLEN              ; M-W: address, count, bytes from $0206
        sec
        sbc #6
        bcc _syn
        cmp CMDBUF+5
        bcc +
        lda CMDBUF+5            ; copy the count given, as far as received
+       tax
        beq _mwok
        ldy #0
-       lda CMDBUF+6,y
        sta (PTR),y
        iny
        dex
        bne -
_mwok   jmp SETOK
_mr     ldx #1                  ; M-R: address, optional count (1 default)
        lda CMDLEN
        cmp #6
        bcc +
        ldx CMDBUF+5
        bne +
        ldx #1
+       cpx #STATMAX
        bcc +
        ldx #STATMAX
+       stx STLEN
        ldy #0
-       lda (PTR),y
        sta STATBUF,y
        iny
        dex
        bne -
        lda #0
        sta STPOS
        rts

; CMDERR2: A = error number in BCD, track/sector of the last job.
CMDERR2 pha
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        pla
        and #$0F
-       dex
        bmi +
        clc
        adc #10
        bne -
+       ldx WANTTRK
        ldy WANTSEC
        jsr SETERR
ERRIDLE sei
        ldx #STACKTOP
        txs
        lda #$1A
        sta VIA1_DDRB
        lda #0
        sta VIA1_PB             ; release the serial lines
        sta LSTMODE
        jmp MAINLOOP

; ------------------------------------------------------------------------
; INITDRV ($D042): read the BAM (18/0) into buffer 4, take the disk ID.
INITDRV lda #18
        sta HDRS+2*BAMBUFN
        lda #0
        sta HDRS+2*BAMBUFN+1
        ldx #BAMBUFN
        lda #$80
        jsr DOJOB
        bcs _err
        lda BAMBUF+$A2
        sta DISKID
        lda BAMBUF+$A3
        sta DISKID+1
        lda #0
        sta DSKCHG
        jmp SETOK
_err    ldx #18
        ldy #0
        jmp JOBERRMSG

; READBLK: read track A, sector Y into buffer 3 ($0600). C = 1 on error
; (message set).
READBLK sta HDRS+2*DIRBUFN
        sty HDRS+2*DIRBUFN+1
        ldx #DIRBUFN
        lda #$80
        jsr DOJOB
        bcc +
        ldx HDRS+2*DIRBUFN
        ldy HDRS+2*DIRBUFN+1
        jsr JOBERRMSG
        sec
+       rts

; ------------------------------------------------------------------------
; OPENFILE: open the name at $0200 for reading on secondary address LSTSA.
OPENFILE
        lda #0
        sta CHKIND
        lda LSTSA
        sta CHSA
        lda CMDLEN
        bne +
        lda #34                 ; no name
        jmp _syntax
+       lda CMDBUF
        cmp #'$'
        bne _file
        jmp OPENDIR
_file   jsr PARSENAME
        lda PATEND
        cmp PATSTART
        bne +
        lda #34
_syntax ldx #0
        ldy #0
        jmp SETERR
+       lda #'W'
        cmp WORK+3              ; ",W": writing is not modelled
        bne +
        lda #26
        bne _syntax
+       jsr INITDRV
        lda JOBS+BAMBUFN
        cmp #2
        bcs _rts                ; BAM not readable: message is set
        jsr FINDFILE
        bcc +
        bit WORK+1              ; a read error ended the search
        bmi _rts
        lda #62
        bne _syntax
+       jsr READNEXT
        bcs _rts
        lda #1
        sta CHKIND
        jmp SETOK
_rts    rts

; PARSENAME: PATSTART/PATEND around the name (after "0:" or ":"), PATTYPE
; from a ",X" type letter, WORK+3 = the mode letter of a second comma.
PARSENAME
        ldy #0
        lda CMDLEN
        cmp #2
        bcc _scan
        lda CMDBUF+1
        cmp #':'
        bne _one
        ldy #2
        bne _scan
_one    lda CMDBUF
        cmp #':'
        bne _scan
        ldy #1
_scan   sty PATSTART
        lda #$FF
        sta PATTYPE
        lda #0
        sta WORK+3
-       cpy CMDLEN
        bcs _end
        lda CMDBUF,y
        cmp #','
        beq _type
        cmp #$0D
        beq _end
        iny
        bne -
_end    sty PATEND
        rts
_type   sty PATEND
        iny
        cpy CMDLEN
        bcs _rts
        lda CMDBUF,y
        ldx #4
-       cmp TYPELETTERS,x
        beq +
        dex
        bpl -
        bmi _mode
+       stx PATTYPE
_mode   iny                     ; look for ",R" / ",W" behind the type
        cpy CMDLEN
        bcs _rts
        lda CMDBUF,y
        cmp #','
        bne _mode
        iny
        lda CMDBUF,y
        sta WORK+3
_rts    rts

TYPELETTERS .text "DSPUR"

; MATCHNAME: does the entry name at (PTR),Y (16 bytes, $A0 padded) match
; the pattern CMDBUF[PATSTART..PATEND)? C = 0 yes.
MATCHNAME
        sty WORK
        ldx PATSTART
        lda #0
        sta WORK+2              ; characters matched
_loop   lda WORK+2
        cmp #16
        beq _yes
        cpx PATEND
        beq _patend
        lda CMDBUF,x
        cmp #'*'
        beq _yes
        ldy WORK
        cmp #'?'
        beq _any
        cmp (PTR),y
        bne _no
        beq _next
_any    lda (PTR),y
        cmp #$A0
        beq _no
_next   inc WORK
        inc WORK+2
        inx
        bne _loop
_patend ldy WORK
        lda (PTR),y
        cmp #$A0
        beq _yes
_no     sec
        rts
_yes    clc
        rts

; FINDFILE: search the directory (from the BAM's link) for the pattern.
; C = 0 found: CHNEXTT/CHNEXTS = the file's first block. C = 1 not found;
; then WORK+1 bit 7 tells a read error (message set).
FINDFILE
        lda #0
        sta WORK+1
        lda #20
        sta DIRGUARD
        lda BAMBUF
        sta DIRT
        lda BAMBUF+1
        sta DIRS
_sector lda DIRT
        beq _notf
        dec DIRGUARD
        beq _notf
        ldy DIRS
        jsr READBLK
        bcs _rderr
        lda DIRBUF
        sta DIRT
        lda DIRBUF+1
        sta DIRS
        lda #0
        sta DIRENT
_entry  lda DIRENT
        cmp #8
        beq _sector
        asl a
        asl a
        asl a
        asl a
        asl a
        sta PTR
        lda #>DIRBUF
        sta PTR+1
        inc DIRENT
        ldy #2
        lda (PTR),y             ; file type
        bpl _entry              ; scratched or not closed
        and #$07
        ldx PATTYPE
        bmi _anytype
        cmp PATTYPE
        bne _entry
        beq _name
_anytype
        cmp #0
        beq _entry              ; DEL only when asked for
_name   ldy #5
        jsr MATCHNAME
        bcs _entry
        ldy #3
        lda (PTR),y
        sta CHNEXTT
        iny
        lda (PTR),y
        sta CHNEXTS
        clc
        rts
_rderr  lda #$80
        sta WORK+1
_notf   sec
        rts

; READNEXT: read the channel's next block (CHNEXTT/S) into buffer 3.
READNEXT
        lda CHNEXTT
        ldy CHNEXTS
        jsr READBLK
        bcs _err
        lda DIRBUF
        sta CHNEXTT
        lda DIRBUF+1
        sta CHNEXTS
        lda #2
        sta CHPOS
        lda #$FF
        ldx CHNEXTT
        bne +
        lda CHNEXTS             ; last block: its link sector byte is the last index
        cmp #2
        bcs +
        lda #2
+       sta CHLAST
        clc
        rts
_err    lda #0
        sta CHKIND
        sec
        rts

; FILEBYTE: the channel's next byte. A = byte, X = 0 more, 1 last, 2 none.
FILEBYTE
        ldy CHPOS
        lda DIRBUF,y
        cpy CHLAST
        beq _blkend
        inc CHPOS
        ldx #0
        rts
_blkend pha
        lda CHNEXTT
        bne _next
        lda #3                  ; the file has been sent to its end
        sta CHKIND
        pla
        ldx #1
        rts
_next   jsr READNEXT
        pla
        ldx #0
        rts

; ------------------------------------------------------------------------
; "$": the directory as a BASIC program (load address $0401): the header
; line (0, reverse, quoted disk name, ID, DOS type), a line per entry (block
; count, quoted name, type), the "BLOCKS FREE." line.
OPENDIR lda #0                  ; pattern: "$", "$0", "$:pat", "$0:pat"
        sta WORK+3
        lda #$FF
        sta PATTYPE
        ldy #1
        lda CMDLEN
        sta PATEND
        cpy CMDLEN
        bcs _nopat
        lda CMDBUF+1
        cmp #':'
        beq _pat
        iny
        cpy CMDLEN
        bcs _nopat
        lda CMDBUF+2
        cmp #':'
        bne _nopat
_pat    iny
        sty PATSTART
        jmp +
_nopat  lda CMDLEN
        sta PATSTART            ; empty pattern: every entry
+       jsr INITDRV
        lda JOBS+BAMBUFN
        cmp #2
        bcc +
        rts                     ; BAM not readable: message is set
+       jsr HEADERLINE
        jsr COUNTFREE
        lda BAMBUF
        sta DIRT
        lda BAMBUF+1
        sta DIRS
        lda #8
        sta DIRENT
        lda #20
        sta DIRGUARD
        lda #1
        sta DIRSTATE
        lda #2
        sta CHKIND
        rts

; DIRBYTE: the listing's next byte. A = byte, X = 0 more, 1 last, 2 none.
DIRBYTE ldy LINEPOS
        cpy LINELEN
        bcc _have
        lda DIRSTATE
        cmp #2
        beq _none
        jsr NEXTENTRY
        bcc +
        jsr FREELINE
+       ldy #0
_have   lda LINEBUF,y
        iny
        sty LINEPOS
        ldx #0
        cpy LINELEN
        bne +
        ldx DIRSTATE
        dex                     ; state 2 and the line's end: the last byte
+       rts
_none   ldx #2
        rts

; HEADERLINE: load address, link, line 0, RVS ON, "name", ID, DOS type.
HEADERLINE
        ldx #0
        lda #$01
        jsr PUTLINE
        lda #$04
        jsr PUTLINE
        jsr PUTLINK
        lda #0
        jsr PUTLINE
        jsr PUTLINE
        lda #$12
        jsr PUTLINE
        lda #'"'
        jsr PUTLINE
        ldy #0
-       lda BAMBUF+$90,y
        jsr PUTNOPAD
        iny
        cpy #16
        bne -
        lda #'"'
        jsr PUTLINE
        lda #' '
        jsr PUTLINE
        ldy #$A2
-       lda BAMBUF,y
        jsr PUTNOPAD
        iny
        cpy #$A7
        bne -
        lda #0
        jsr PUTLINE
        jmp ENDLINE

PUTLINK lda #$01                ; any link but 0: the C64 relinks the lines
        jsr PUTLINE
PUTLINE sta LINEBUF,x
        inx
        rts
PUTNOPAD
        cmp #$A0
        bne PUTLINE
        lda #' '
        bne PUTLINE
ENDLINE stx LINELEN
        lda #0
        sta LINEPOS
        rts

; COUNTFREE: free blocks of tracks 1-35 but 18, from the BAM.
COUNTFREE
        lda #0
        sta BLKFREE
        sta BLKFREE+1
        ldx #1
        ldy #4
-       cpx #18
        beq +
        lda BAMBUF,y
        clc
        adc BLKFREE
        sta BLKFREE
        bcc +
        inc BLKFREE+1
+       iny
        iny
        iny
        iny
        inx
        cpx #36
        bne -
        rts

; FREELINE: "<n> BLOCKS FREE." and the end of the program.
FREELINE
        ldx #0
        jsr PUTLINK
        lda BLKFREE
        jsr PUTLINE
        lda BLKFREE+1
        jsr PUTLINE
        ldy #0
-       lda FREETEXT,y
        jsr PUTLINE
        iny
        cpy #FREETEXTLEN
        bne -
        lda #0
        jsr PUTLINE
        jsr PUTLINE
        jsr PUTLINE
        lda #2
        sta DIRSTATE
        jmp ENDLINE
FREETEXT .text "BLOCKS FREE.             "
FREETEXTLEN = * - FREETEXT

; NEXTENTRY: build the next listed entry's line. C = 1 when none is left.
NEXTENTRY
_loop   lda DIRENT
        cmp #8
        bcc _insec
        lda DIRT
        beq _end
        dec DIRGUARD
        beq _end
        ldy DIRS
        jsr READBLK
        bcs _end
        lda DIRBUF
        sta DIRT
        lda DIRBUF+1
        sta DIRS
        lda #0
        sta DIRENT
_insec  asl a
        asl a
        asl a
        asl a
        asl a
        sta PTR
        lda #>DIRBUF
        sta PTR+1
        inc DIRENT
        ldy #2
        lda (PTR),y
        beq _loop               ; empty entry
        lda PATSTART
        cmp PATEND
        beq _take
        ldy #5
        jsr MATCHNAME
        bcs _loop
_take   jsr ENTRYLINE
        clc
        rts
_end    sec
        rts

; ENTRYLINE: the line of the entry at PTR. Text of 27 characters: 1-3
; spaces, "name", padding, '*' for an unclosed file, type, '<' if locked.
ENTRYLINE
        ldx #0
        jsr PUTLINK
        ldy #30
        lda (PTR),y
        sta WORK
        jsr PUTLINE
        iny
        lda (PTR),y
        sta WORK+1
        jsr PUTLINE
        lda #1                  ; leading spaces by the block count
        sta WORK+2
        lda WORK+1
        bne _lead
        lda WORK
        cmp #100
        bcs _lead
        inc WORK+2
        cmp #10
        bcs _lead
        inc WORK+2
_lead   lda #' '
        ldy WORK+2
-       jsr PUTLINE
        dey
        bne -
        lda #'"'
        jsr PUTLINE
        ldy #5
-       lda (PTR),y
        cmp #$A0
        beq _close
        jsr PUTLINE
        iny
        cpy #21
        bne -
_close  lda #'"'
        jsr PUTLINE
        lda #' '
-       cpy #21
        beq +
        jsr PUTLINE
        iny
        bne -
+       ldy #2
        lda (PTR),y
        sta WORK
        lda #'*'
        bit WORK
        bpl +
        lda #' '
+       jsr PUTLINE
        lda WORK
        and #$07
        sta WORK+1
        asl a
        adc WORK+1              ; type * 3
        tay
        lda TYPENAMES,y
        jsr PUTLINE
        lda TYPENAMES+1,y
        jsr PUTLINE
        lda TYPENAMES+2,y
        jsr PUTLINE
        lda #' '
        bit WORK
        bvc +
        lda #'<'
+       jsr PUTLINE
        lda #4                  ; trailing spaces: 4 - leading
        sec
        sbc WORK+2
        tay
        lda #' '
-       jsr PUTLINE
        dey
        bne -
        lda #0
        jsr PUTLINE
        jmp ENDLINE

TYPENAMES .text "DELSEQPRGUSRREL?????????"

.cerror * > $D042, "code overlaps $D042"
; ========================================================================
; $D042: initialise. Reads the BAM (18/0) into $0700 and takes the disk ID.
; Returns (with the status message set); called with interrupts enabled.
* = $D042
        jmp INITDRV

; ========================================================================
; $D57D: start the job whose code is at $0298 on buffer X.
* = $D57D
STARTJOB
        lda JOBCMD
        sta LASTJOB,x
        sta JOBS,x
        rts

.cerror * > $D599, "code overlaps $D599"
; $D599: wait for the job of buffer X (interrupts must be enabled). A job
; that fails is started again up to $6A times in all. Returns A = result,
; C = 0 for OK (1), C = 1 for an error (2 and more); X is kept.
* = $D599
WAITJOB lda RETRIES
        and #$3F
        bne +
        lda #1
+       sta RETRYCNT
_wait   lda JOBS,x
        bmi _wait
        cmp #2
        bcc _done
        dec RETRYCNT
        beq _done
        lda LASTJOB,x
        sta JOBS,x
        bne _wait
_done   lda JOBS,x
        cmp #2
        rts

.cerror * > $E60A, "code overlaps $E60A"
; ========================================================================
; $E60A: job error. A = job result code; the status message names the error
; and the last job's track and sector, the DOS returns to its main loop.
* = $E60A
JOBERR  jsr JOBERRNUM
        ldx WANTTRK
        ldy WANTSEC
        jsr SETERR
        jmp ERRIDLE

; ========================================================================
; The job loop, called from the VIA 2 timer 1 interrupt.
* = $F000
IRQ     pha
        txa
        pha
        tya
        pha
        lda VIA2_IFR
        and #$40
        beq +
        lda VIA2_T1CL           ; acknowledge timer 1
        jsr JOBLOOP
+       pla
        tay
        pla
        tax
        pla
NMI     rti

JOBLOOP tsx
        stx JOBSP
        lda VIA2_PB             ; a change of the write-protect sensor
        and #$10                ; means a disk change
        cmp WPSAVE
        beq +
        sta WPSAVE
        lda #1
        sta DSKCHG
+       ldx #5
-       lda JOBS,x
        bmi _job
        dex
        bpl -
        lda MOTOFF              ; no job: the motor runs on for a while
        beq _rts
        dec MOTOFF
        bne _rts
        lda VIA2_PB
        and #$FB
        sta VIA2_PB
_rts    rts
_job    stx JOBNUM
        sta JOBCODE
        lda #RUNTICKS
        sta MOTOFF
        lda VIA2_PB
        and #$04
        bne _on
        lda VIA2_PB             ; motor on; wait for its speed
        ora #$04
        sta VIA2_PB
        lda #SPINTICKS
        sta SPINUP
        rts
_on     lda SPINUP
        beq _ready
        dec SPINUP
        rts
_ready  lda #0
        sta BUFPNT
        txa
        clc
        adc #3
        sta BUFPNT+1
        lda #$52
        sta HDRGCR
        lda #$07
        sta DBMARK
        txa
        asl a
        tay
        lda HDRS,y
        sta WANTTRK
        lda HDRS+1,y
        sta WANTSEC
        lda JOBCODE
        cmp #$D0
        beq _exec
        cmp #$C0
        beq _bump
        lda WANTTRK
        beq _badts
        cmp #36
        bcs _badts
        jsr SEEKTRACK
        lda JOBCODE
        cmp #$80
        beq _read
        cmp #$B0
        beq _seek
        cmp #$E0
        beq _exec
        lda #$08                ; write / verify: not modelled
        jmp JOBEND
_badts  lda #$02
        jmp JOBEND
_bump   jsr BUMPHEAD
        jmp OKEXIT
_seek   jsr SETZONE
        jsr READANYHDR          ; learn the disk's ID as the DOS does
        bcs +
        lda HDRID
        sta DISKID
        lda HDRID+1
        sta DISKID+1
        jmp OKEXIT
+       lda #$03
        jmp JOBEND
_exec   jsr _jump               ; the buffer's code ends through the exits
        jmp OKEXIT              ; or returns: then it counts as done
_jump   jmp (BUFPNT)
_read   jsr READSECTOR
        jmp OKEXIT

; SEEKTRACK: move the head to WANTTRK. An unknown head position is learnt
; from a header, or by a bump. After a move one header is read to check;
; when none can be read (the head on another zone's track), the head is
; bumped and moved again.
SEEKTRACK
        lda #3
        sta VERIFY
        lda CURTRK
        bne _known
        jsr SETZONE
        jsr READANYHDR
        bcs _bumpit
        lda HDRTRK
        beq _bumpit
        cmp #36
        bcs _bumpit
        sta CURTRK
        bcc _known
_bumpit jsr BUMPHEAD
_known  lda WANTTRK
        sec
        sbc CURTRK
        beq _there
        asl a                   ; half-tracks
        sta STEPS
        jsr STEPLOOP
        lda WANTTRK
        sta CURTRK
        jsr SETTLE
        jsr SETZONE
        dec VERIFY
        beq _rts
        jsr READANYHDR
        bcs _bumpit             ; nothing readable here
        lda HDRTRK
        cmp WANTTRK
        beq _rts
        cmp #36
        bcs _bumpit
        sta CURTRK
        bne _known
_there  jmp SETZONE
_rts    rts

; BUMPHEAD: 92 half-tracks outward against the stop: the head is on track 1.
BUMPHEAD
        lda #256-92
        sta STEPS
        jsr STEPLOOP
        lda #1
        sta CURTRK
        jsr SETTLE
        jmp SETZONE

; STEPLOOP: step STEPS half-tracks (signed), 2 ms apart.
STEPLOOP
_next   lda STEPS
        beq _rts
        bmi _out
        dec STEPS
        lda #1
        bne _step
_out    inc STEPS
        lda #3                  ; -1 modulo 4
_step   clc
        adc VIA2_PB
        and #$03
        sta TMP
        lda VIA2_PB
        and #$FC
        ora TMP
        sta VIA2_PB
        ldx #8
        jsr DELAYX
        jmp _next
_rts    rts

SETTLE  ldx #24                 ; about 6 ms for the head to settle
; DELAYX: X times about 256 cycles.
DELAYX  ldy #50
-       dey
        bne -
        dex
        bne DELAYX
        rts

; SETZONE: density bits and sectors per track for CURTRK.
SETZONE ldx #3
        lda CURTRK
        cmp #18
        bcc _set
        dex
        cmp #25
        bcc _set
        dex
        cmp #31
        bcc _set
        dex
_set    lda SECTORS,x
        sta MAXSEC
        txa
        asl a
        asl a
        asl a
        asl a
        asl a
        sta TMP
        lda VIA2_PB
        and #$9F
        ora TMP
        sta VIA2_PB
        rts
SECTORS .byte 17, 18, 19, 21

; READRAW: after a SYNC, read a header's ten GCR bytes into $24-$2D.
; C = 1: no header behind this SYNC (its first byte is not $52).
READRAW bvc *
        clv
        lda VIA2_PA
        cmp #$52
        bne _no
        ldx #1
-       bvc *                   ; 15 cycles a byte
        clv
        lda VIA2_PA
        sta HDRGCR,x
        inx
        cpx #10
        bne -
        lda #$52
        sta HDRGCR
        clc
        rts
_no     sec
        rts

; READHDR: READRAW, then the header's first four bytes decoded.
READHDR jsr READRAW
        bcc DECODEHDR
        rts
; DECODEHDR: the header in $24-$2D: marker into $52, checksum, sector, track
; into $1A, $19, $18. C = 1 if the marker is not $08.
DECODEHDR
        lda #<HDRGCR
        sta GPTR
        lda #>HDRGCR
        sta GPTR+1
        ldy #0
        jsr GCR5
        lda BTAB
        cmp #$08
        bne _no
        lda BTAB+1
        sta HDRCHK
        lda BTAB+2
        sta HDRSEC
        lda BTAB+3
        sta HDRTRK
        clc
_rts    rts
_no     sec
        rts

; MAKEWANT: the GCR bits that the sector and track of the wanted header
; give: the low four bits of its GCR byte 2 and its bytes 3 and 4. Comparing
; them needs no decoding between the header and its data block.
MAKEWANT
        lda WANTSEC
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda GCRCODE,x
        sta TMP                 ; code 4
        lda WANTSEC
        and #$0F
        tax
        lda GCRCODE,x
        sta TMP2                ; code 5
        lda WANTTRK
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda GCRCODE,x
        sta WANT+2              ; code 6 for now
        lda WANTTRK
        and #$0F
        tax
        lda GCRCODE,x
        sta WANT+1              ; code 7 for now
        lda TMP                 ; byte 2 low = code 4 >> 1
        lsr a
        sta WANT
        lda #0                  ; byte 3 = (c4 & 1) << 7 | c5 << 2 | c6 >> 3
        ror a
        sta TMP
        lda TMP2
        asl a
        asl a
        ora TMP
        sta TMP
        lda WANT+2
        lsr a
        lsr a
        lsr a
        ora TMP
        sta TMP
        lda WANT+2              ; byte 4 = (c6 & 7) << 5 | c7
        asl a
        asl a
        asl a
        asl a
        asl a
        ora WANT+1
        sta WANT+2
        lda TMP
        sta WANT+1
        rts
GCRCODE .byte $0A, $0B, $12, $13, $0E, $0F, $16, $17
        .byte $09, $19, $1A, $1B, $0D, $1D, $1E, $15

; HDRREST: decode the ID bytes of the header in $24-$2D; C = 1 when the
; header's checksum does not hold.
HDRREST lda BTAB                ; keep the first group's bytes
        pha
        lda BTAB+1
        pha
        lda BTAB+2
        pha
        lda BTAB+3
        pha
        lda #<HDRGCR
        sta GPTR
        lda #>HDRGCR
        sta GPTR+1
        ldy #5
        jsr GCR5
        lda BTAB
        sta HDRID+1
        lda BTAB+1
        sta HDRID
        pla
        sta BTAB+3
        pla
        sta BTAB+2
        pla
        sta BTAB+1
        pla
        sta BTAB
        lda HDRSEC
        eor HDRTRK
        eor HDRID
        eor HDRID+1
        cmp HDRCHK
        beq +
        sec
        rts
+       clc
        rts

; READANYHDR: the next header that passes the head. C = 1 if none within
; 64 SYNCs or no SYNC at all.
READANYHDR
        lda #64
        sta SYNCCNT
_loop   jsr WAITSYNC
        bcs _rts
        jsr READHDR
        bcc _ok
        dec SYNCCNT
        bne _loop
        sec
_rts    rts
_ok     jmp HDRREST

; READSECTOR: find the header of WANTTRK/WANTSEC, read and decode the data
; block into the job's buffer. Errors end the job.
READSECTOR
        jsr MAKEWANT
        lda #0
        sta SYNCCNT
_loop   jsr WAITSYNC
        bcs _nosync
        jsr READRAW
        bcs _next
        lda HDRGCR+2
        and #$0F
        cmp WANT
        bne _next
        lda HDRGCR+3
        cmp WANT+1
        bne _next
        lda HDRGCR+4
        cmp WANT+2
        beq _found
_next   dec SYNCCNT
        bne _loop
        lda #0                  ; the head may not be where we think: the
        sta CURTRK              ; next job learns its track again
        lda #$02                ; header not found
        jmp JOBEND
_nosync lda #$03
        jmp JOBEND
_found  jsr $F556               ; SYNC of the data block
        ldy #0
-       bvc *                   ; 256 GCR bytes into the buffer: 19 cycles
        clv
        lda VIA2_PA
        sta (BUFPNT),y
        iny
        bne -
        ldy #0
-       bvc *                   ; 69 more into $01BB-$01FF
        clv
        lda VIA2_PA
        sta OVERFLOW,y
        iny
        cpy #69
        bne -
        jsr DECODEHDR
        jsr HDRREST
        bcc +
        lda #$09                ; header checksum
        jmp JOBEND
+       jsr DECODEDATA
        lda MARKSAVE            ; the block marker
        cmp DBMARK
        beq +
        lda #$04
        jmp JOBEND
+       jsr $F5E9
        cmp ENDCHK
        beq +
        lda #$05
        jmp JOBEND
+       rts

; WAITSYNC: wait for a SYNC with a time-out of about 20 ms (VIA 1 timer 1).
; C = 1 on the time-out.
WAITSYNC
        lda #$D0
        sta VIA1_T1CH
_w      bit VIA1_T1CH
        bpl _tout
        bit VIA2_PB
        bmi _w
        lda VIA2_PA
        clv
        clc
        rts
_tout   sec
        rts

; DECODEDATA: the 325 GCR bytes of a data block (buffer, then $01BB-$01FF)
; -> marker (kept in $55 on return), 256 bytes into the buffer in place,
; checksum into ENDCHK. Output byte j goes to buffer[j-1]; it never
; overtakes the GCR bytes still to be read.
DECODEDATA
        lda #0
        sta RIDX
        sta RIDX+1
        sta OIDX
        sta OIDX+1
        lda #65
        sta TMP2
_group  ldx #0
-       jsr GETRAW
        sta G0,x
        inx
        cpx #5
        bne -
        lda #<G0
        sta GPTR
        lda #0
        sta GPTR+1
        ldy #0
        jsr GCR5
        ldx #0
-       lda BTAB,x
        jsr PUTOUT
        inx
        cpx #4
        bne -
        dec TMP2
        bne _group
        rts

GETRAW  ldy RIDX
        lda RIDX+1
        bne _ovf
        lda (BUFPNT),y
        inc RIDX
        bne +
        inc RIDX+1
+       rts
_ovf    lda OVERFLOW,y
        inc RIDX
        rts

PUTOUT  ldy OIDX+1
        bne _high
        ldy OIDX
        bne _data
        sta MARKSAVE            ; output 0: the block marker
        jmp _inc
_data   dey                     ; outputs 1-255: data bytes 0-254
        sta (BUFPNT),y
        jmp _inc
_high   ldy OIDX
        bne +
        ldy #255                ; output 256: data byte 255
        sta (BUFPNT),y
        jmp _inc
+       cpy #1
        bne _inc                ; outputs 258, 259: the two $00 bytes
        sta ENDCHK              ; output 257: the checksum
_inc    inc OIDX
        bne +
        inc OIDX+1
+       rts

.cerror * > $F418, "code overlaps $F418"
; ========================================================================
; $F418: end the job with the error code in A (2 if A is no error code).
* = $F418
ERREXIT jmp ERREXIT2
; $F41B: end the job with "header not found" (2).
* = $F41B
HDREXIT lda #$02
        jmp JOBEND

ERREXIT2
        cmp #2
        bcc +
        cmp #$10
        bcc JOBEND
+       lda #$02
; JOBEND: the job's result into the queue; back to the interrupt.
JOBEND  ldx JOBNUM
        sta JOBS,x
        ldx JOBSP
        txs
        rts

.cerror * > $F505, "code overlaps $F505"
; $F505: end the job with success.
* = $F505
OKEXIT  lda #$01
        jmp JOBEND

.cerror * > $F556, "code overlaps $F556"
; ========================================================================
; $F556: wait for a SYNC (time-out about 20 ms: the job ends with "no SYNC",
; 3), then clear the byte latch and V. The first byte behind the SYNC is
; read with BVC *, CLV, LDA $1C01.
* = $F556
        jsr WAITSYNC
        bcs +
        rts
+       lda #$03
        jmp JOBEND

.cerror * > $F5E9, "code overlaps $F5E9"
; ========================================================================
; $F5E9: checksum of the buffer at ($30): the XOR of its 256 bytes in A and
; $3A; leaves Y = 0.
* = $F5E9
        lda #0
        tay
-       eor (BUFPNT),y
        iny
        bne -
        sta PARITY
        rts

; GCR5: decode five GCR bytes at (GPTR),Y into four bytes at $52-$55;
; Y advances by 5 (also kept in $34). Eight 5-bit codes, each turned into
; its nybble by the tables at $F8A0 (high) and $F8C0 (low).
GCR5    ldx #0
-       lda (GPTR),y
        sta G0,x
        iny
        inx
        cpx #5
        bne -
        sty GCRPNT
        lda G0                  ; code 0 = G0 >> 3
        lsr a
        lsr a
        lsr a
        tax
        lda GCRHI,x
        sta BTAB
        lda G0                  ; code 1 = (G0 & 7) << 2 | G1 >> 6
        and #$07
        sta TMP
        lda G0+1
        asl a
        rol TMP
        asl a
        rol TMP
        ldx TMP
        lda GCRLO,x
        ora BTAB
        sta BTAB
        lda G0+1                ; code 2 = (G1 >> 1) & $1F
        lsr a
        and #$1F
        tax
        lda GCRHI,x
        sta BTAB+1
        lda G0+1                ; code 3 = (G1 & 1) << 4 | G2 >> 4
        lsr a
        lda G0+2
        ror a
        lsr a
        lsr a
        lsr a
        tax
        lda GCRLO,x
        ora BTAB+1
        sta BTAB+1
        lda G0+3                ; code 4 = (G2 & $0F) << 1 | G3 >> 7
        asl a
        lda G0+2
        and #$0F
        rol a
        tax
        lda GCRHI,x
        sta BTAB+2
        lda G0+3                ; code 5 = (G3 >> 2) & $1F
        lsr a
        lsr a
        and #$1F
        tax
        lda GCRLO,x
        ora BTAB+2
        sta BTAB+2
        lda G0+3                ; code 6 = (G3 & 3) << 3 | G4 >> 5
        and #$03
        sta TMP
        lda G0+4
        asl a
        rol TMP
        asl a
        rol TMP
        asl a
        rol TMP
        ldx TMP
        lda GCRHI,x
        sta BTAB+3
        lda G0+4                ; code 7 = G4 & $1F
        and #$1F
        tax
        lda GCRLO,x
        ora BTAB+3
        sta BTAB+3
        ldy GCRPNT
        rts

.cerror * > $F7E6, "code overlaps $F7E6"
; ========================================================================
; $F7E6: decode five GCR bytes at ($30),$34 into $52-$55.
; $F7E8: the same from ($30),Y with Y given by the caller. Y (and $34)
; advance by 5. Drive programs read a header's first GCR bytes into a page,
; set $31 to it ($30 = 0) and take the sector number from $54.
* = $F7E6
        ldy GCRPNT
* = $F7E8
        lda BUFPNT
        sta GPTR
        lda BUFPNT+1
        sta GPTR+1
        jmp GCR5

.cerror * > $F8A0, "code overlaps $F8A0"
; ========================================================================
; GCR decode tables, indexed by a 5-bit code: $F8A0 the nybble in the high
; half, $F8C0 in the low half; $FF for codes that stand for no nybble.
* = $F8A0
GCRHI   .byte $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF
        .byte $FF,$80,$00,$10,$FF,$C0,$40,$50
        .byte $FF,$FF,$20,$30,$FF,$F0,$60,$70
        .byte $FF,$90,$A0,$B0,$FF,$D0,$E0,$FF
* = $F8C0
GCRLO   .byte $FF,$FF,$FF,$FF,$FF,$FF,$FF,$FF
        .byte $FF,$08,$00,$01,$FF,$0C,$04,$05
        .byte $FF,$FF,$02,$03,$FF,$0F,$06,$07
        .byte $FF,$09,$0A,$0B,$FF,$0D,$0E,$FF

; ========================================================================
; The serial byte link. Each entry is a C++ trap of the emulator; the 6502
; bytes here are what runs without it (no event, nothing sent).
* = $FF00
; SERGET: C = 1 and A = event, X = its byte when the C64 did something.
SERGET  clc
        rts
        nop
; SERPUT: A = byte for the C64's ACPTR; C = 1 marks the last (EOI).
* = $FF03
SERPUT  rts
        nop
        nop
; SERNONE: nothing to send on this channel (the C64 sees a time-out).
* = $FF06
SERNONE rts
        nop
        nop

* = $FFFA
        .word NMI
        .word RESET
        .word IRQ
