; The change-disk engines' common C64 part, included by changedisk_sync.asm
; and changedisk_wp.asm: SECONDSIDETEST sends the includer's drive part
; (CODESEND2, 256 bytes for drive $0600) with GET_TO_RAM and waits for the
; drive part's answer on CLK. It uses the includer's labels (PROC2, MYCHGDSK,
; CODESEND2) and places itself at MYCHGDSK.

        .include "loader_api.asm"
SENDDRIV2 = PROC2 + LDR_SENDDRIV2

* = MYCHGDSK
SECONDSIDETEST
        ldy #0
-       lda CODESEND,y
        jsr SENDDRIV2
        iny
        cpy #6
        bne -
        ldy #0
-       lda CODESEND2,y
        jsr SENDDRIV2
        iny
        bne -
; After the last byte the drive pulls CLK low (busy, within about 80
; cycles) and keeps it low while the drive part saves $01BA-$01FF (about
; 1000 cycles). Looking at CLK only 100 cycles on, a high CLK is the drive
; part's start and not the end of the last byte.
        ldx #20
-       dex                     ; 20 x 5 cycles
        bne -
-       bit CIA2_PA             ; wait for the drive part's start: CLK high
        bvc -
-       bit CIA2_PA             ; wait for the right disk: CLK low
        bvs -
        rts

; GET_TO_RAM: target $0600, command $04, run at $0600, 256 bytes.
CODESEND
        .byte $00, $06, $04, $00, $06, $00

