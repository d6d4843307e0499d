; The C64's and the 1541's registers, by the names the 6502 sources use.
; Included by the programs that name them; carried by the help window with
; each saved source that includes it, so the saved source assembles alone.

; ------------------------------------------------ C64
PORT      = $01                  ; processor port: the memory banks
RASTER    = $D012                ; VIC-II raster line, low 8 bits
SPRITES   = $D015                ; VIC-II sprite enable
SID       = $D400                ; SID, voice 1 first
CIA2_PA   = $DD00                ; bits 0-1 VIC bank, 3 ATN out, 4 CLK out,
                                 ; 5 DATA out (1 pulls low), 6 CLK in,
                                 ; 7 DATA in (1 = line high)

; ------------------------------------------------ 1541 (and 1570/1571)
VIA1_PB   = $1800                ; serial bus: bit 0 DATA in, 1 DATA out,
                                 ; 2 CLK in, 3 CLK out, 7 ATN in
VIA1_T1CH = $1805                ; VIA 1 timer 1, high byte
VIA2_PB   = $1C00                ; disk: bit 2 motor, 3 LED, 4 write protect,
                                 ; 7 SYNC (0 = present)
