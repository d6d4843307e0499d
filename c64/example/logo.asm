; Example part: a character-set picture at $2000. A demo shows it by
; pointing the VIC-II at the charset ($D018 = $18 with the screen at $0400),
; copying the screen map to $0400 and the colour map to $D800. The charset
; and both maps are generated here, so the part needs no image file:
; 256 characters of diagonal stripes, laid out as rings round the centre.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $2000
CHARSET         = $2000                 ; 256 characters x 8 bytes
SCREEN_MAP      = $2800                 ; 40 x 25 character codes
COLOUR_MAP      = $2c00                 ; 40 x 25 colours
COLUMNS         = 40
ROWS            = 25

;---------------------------------------------------------------- charset
                * = CHARSET
                .for ch = 0, ch < 256, ch += 1
                .for row = 0, row < 8, row += 1
                .byte (($0f << ((row + ch) & 7)) | ($0f >> (8 - ((row + ch) & 7)))) & $ff
                .next
                .next

;------------------------------------------------------------- screen map
.cerror * != SCREEN_MAP, "charset must end at the screen map"
                .for line = 0, line < ROWS, line += 1
                .for col = 0, col < COLUMNS, col += 1
                .byte (abs(col - COLUMNS / 2) + abs(line - ROWS / 2)) & $ff
                .next
                .next
                .fill COLOUR_MAP - *, 0 ; unused up to the next 1 KiB

;------------------------------------------------------------- colour map
                .for line = 0, line < ROWS, line += 1
                .for col = 0, col < COLUMNS, col += 1
                .byte ((abs(col - COLUMNS / 2) + abs(line - ROWS / 2)) / 3) & 15
                .next
                .next
