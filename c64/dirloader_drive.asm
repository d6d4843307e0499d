; Directory loaders, drive side: the DOS entry points and locations, and the
; fast byte transfers on CLK and DATA (the C64 half is in dirloader_c64.asm).
;
; The C64 rests with CLK low and DATA released; the drive holds DATA low
; while it is busy. Each byte begins with the drive waiting for the C64's
; CLK low (the answer to the byte before), bounded: a C64 that gave up and
; released the lines ends the drive's part with an error instead of a hang.

;------------------------------------------------------------ DOS
JOB0    = $00                   ; job codes of buffers 0-4 ($0300 + $100 n)
JOBTS0  = $06                   ; their track and sector, 2 bytes each
DISKCHG = $1C                   ; bit 0: the DOS re-reads the BAM
LASTTRK = $18                   ; track and sector of the last header read
LASTSEC = $19
JOB_READ = $80
JOB_BUMP = $C0                  ; the head against its stop: track 1 for sure
JOB_OK  = 1
BUMP_AT = 2                     ; tries left when a failing read bumps the head
DOS_ERROR = $E60A               ; error exit, A = job result
DOS_CMDERROR = $C1C8            ; error exit, A = error number (BCD)

;------------------------------------------------------------ VIA
        .include "hardware.asm"
LED     = $08
OUT_FREE = $00                  ; drive releases CLK and DATA
OUT_DATA = $02                  ; drive holds DATA low: busy
OUT_BOTH = $0A

; SAMEPAGE: NOPs up to the next page when the 7-cycle wait for the start
; (LDA #, then BIT abs / BNE) would cross one: a taken branch across a page
; takes a cycle more, and the timing counts on 7.
SAMEPAGE .macro
        .if ((* + 2) & $FF) > $FB
        .fill 256 - (* & $FF), $EA
        .endif
        .endm

; Waits for the C64's CLK low, about 0.8 s at most; then jumps to \1.
WAITCLKLOW .macro
        ldx #0
        ldy #0
_wait   lda VIA1_PB
        and #$04
        bne _ok
        dex
        bne _wait
        dey
        bne _wait
        jmp \1
_ok
        .endm

; SENDBYTE: A to the C64 (pairs (CLK, DATA) = (bit 0, 1), (2, 3), (4, 5),
; (6, 7), 1 = released). After the C64's answer to the byte before, the
; drive releases DATA and waits for the C64 to release CLK (polled every 7
; cycles, cycle r); the pairs go out at r+6, r+22, r+38, r+54, and DATA low
; (busy) at r+70. \1: where to go when the C64 gave up.
SENDBYTE_CODE .macro
        pha
        and #$0F                ; the low half: pairs 0 and 1
        tax
        lda _pair0,x
        sta _p0
        lda _pair1,x
        sta _p1
        pla
        lsr a                   ; the high half: pairs 2 and 3
        lsr a
        lsr a
        lsr a
        tax
        lda _pair0,x
        sta _p2
        lda _pair1,x
        sta _p3
        lda #OUT_DATA
        sta VIA1_PB
        #WAITCLKLOW \1
        ldy _p0
        lda #OUT_FREE           ; ready
        sta VIA1_PB
        #SAMEPAGE
        lda #$04
_start  bit VIA1_PB             ; CLK released: start
        bne _start
.cerror (_start & $FF00) != ((* - 1) & $FF00), "start loop crosses a page"
        sty VIA1_PB             ; r+6
        ldy _p1
        nop
        nop
        nop
        nop
        sty VIA1_PB             ; r+22
        ldy _p2
        nop
        nop
        nop
        nop
        sty VIA1_PB             ; r+38
        ldy _p3
        nop
        nop
        nop
        nop
        sty VIA1_PB             ; r+54
        lda #OUT_DATA
        nop
        nop
        nop
        nop
        nop
        sta VIA1_PB             ; r+70: busy
        rts
; A half byte's two pairs as port values: bit 0 of a pair on CLK, bit 1 on
; DATA, a 0 pulled low.
_pair0  .for n = 0, n < 16, n += 1
        .byte ((n & 1) == 0 ? $08 : 0) | ((n & 2) == 0 ? $02 : 0)
        .next
_pair1  .for n = 0, n < 16, n += 1
        .byte ((n & 4) == 0 ? $08 : 0) | ((n & 8) == 0 ? $02 : 0)
        .next
_p0     .byte 0
_p1     .byte 0
_p2     .byte 0
_p3     .byte 0
        .endm

; RECVBYTE: a byte from the C64 into A (pairs (DATA, CLK) = (bit 5, 7),
; (4, 6), (1, 3), (0, 2), 1 = low). The drive releases DATA and waits for
; the C64 to release CLK (cycle r); it reads at r+15, r+31, r+47, r+63,
; then holds DATA low. \1: where to go when the C64 gave up.
RECVBYTE_CODE .macro
        lda #OUT_DATA
        sta VIA1_PB
        #WAITCLKLOW \1
        lda #OUT_FREE           ; ready
        sta VIA1_PB
        #SAMEPAGE
        lda #$04
_start  bit VIA1_PB
        bne _start
.cerror (_start & $FF00) != ((* - 1) & $FF00), "start loop crosses a page"
        nop
        nop
        nop
        bit $00                 ; 9 cycles
        lda VIA1_PB             ; r+15
        sta _q0
        nop
        nop
        nop
        nop
        lda VIA1_PB             ; r+31
        sta _q1
        nop
        nop
        nop
        nop
        lda VIA1_PB             ; r+47
        sta _q2
        nop
        nop
        nop
        nop
        lda VIA1_PB             ; r+63
        sta _q3
        lda #OUT_DATA           ; busy
        sta VIA1_PB
        lda _q0                 ; bit 2 CLK, bit 0 DATA of each reading
        and #$05
        asl a
        sta _q0
        lda _q1
        and #$05
        ora _q0
        asl a
        asl a
        asl a
        asl a
        sta _q0
        lda _q2
        and #$05
        asl a
        sta _q2
        lda _q3
        and #$05
        ora _q2
        ora _q0
        rts
_q0     .byte 0
_q1     .byte 0
_q2     .byte 0
_q3     .byte 0
        .endm
