; The C64's and the 1541's registers, by the names the 6502 sources use.
; Included by the programs that name them; carried by the help window with
; each saved source that includes it, so the saved source assembles alone.

; ------------------------------------------------ C64
PORT      = $01                  ; processor port: the memory banks
VIC_CTRL1 = $D011                ; VIC-II: bit 4 screen on, bits 0-2 fine scroll
RASTER    = $D012                ; VIC-II raster line, low 8 bits
SPRITES   = $D015                ; VIC-II sprite enable
VIC_BORDER = $D020
VIC_BACK  = $D021
SID       = $D400                ; SID, voice 1 first
CIA1_PA   = $DC00                ; keyboard columns (out)
CIA1_PB   = $DC01                ; keyboard rows (in)
CIA2_PA   = $DD00                ; bits 0-1 VIC bank, 3 ATN out, 4 CLK out,
                                 ; 5 DATA out (1 pulls low), 6 CLK in,
                                 ; 7 DATA in (1 = line high)

; ------------------------------------------------ 1541 (and 1570/1571)
VIA1_PB   = $1800                ; serial bus: bit 0 DATA in, 2 CLK in (1 =
                                 ; low), 1 DATA out, 3 CLK out (1 pulls low),
                                 ; 4 ATN acknowledge, 7 ATN in
VIA1_PA   = $1801                ; bit 5: 2 MHz clock on a 1570/1571
VIA1_DDRB = $1802
VIA1_T1CH = $1805                ; VIA 1 timer 1, high byte
VIA1_IFR  = $180D
VIA1_IER  = $180E                ; bit 1: the ATN interrupt (CA1)
VIA2_PB   = $1C00                ; disk: bit 2 motor, 3 LED, 4 write protect,
                                 ; 7 SYNC (0 = present)
VIA2_PA   = $1C01                ; GCR byte from the head
VIA2_T1LH = $1C07                ; timer 1 latch, high byte: the DOS's job loop period
