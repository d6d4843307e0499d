;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
;                                                                           ;
;  GET_SILENT_DIR FOR:                                                      ;
;  DETERMINISTIC LOADER - THE FILE RECORDS OF TRACK 18 SECTOR 2             ;
;  WORKS WITH D64 IMAGES MADE BY PLATTERWRIGHT                              ;
;                                                                           ;
;  Ready-made: platterwright export-engine silent-dir [--at ADDR]           ;
;    [--loader ADDR] writes silent_dir.prg (no assembler needed).           ;
;  Or assemble: 64tass -a -C -o silent_dir.prg GET_SILENT_DIR.ASM           ;
;    (-D MYSILENTDIR=... -D PROC2=... for other addresses).                 ;
;                                                                           ;
;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;
; Silent directory reader GET_SILENT_DIR: reads the loader info block of the
; disk in the drive (track 18, sector 2) through the deterministic loader and
; turns it into a table of FileRecords, one per file, so that a demo can load
; every file of a disk it was not assembled with (the next disk side after a
; change, say).
;
; The info block, five tables of 50 bytes, file i at byte i of each: start
; track (0-49), start sector (50-99), blocks (100-149), load address low
; (150-199) and high (200-249). A block count of 0 ends the files.
;
; GET_SILENT_DIR (JSR): A = low, Y = high byte of the target table (5 bytes
; per file, at most 250 bytes; it may lie under the ROMs or the I/O area).
;   Success: carry clear, Y = the number of files (0-50); the record of
;   file i at target + 5 x i: blocks, load address low and high, start
;   track, start sector, ready for PROC2 / PROC2+6. The drive has stopped
;   its motor (the block is loaded with PROC2).
;   Load error: carry set, A = the loader's error code, Y = 0, the table
;   untouched. As after any failed load, call PROC1 again before loading.
; Called like PROC2: I/O banked in ($01 = $35, $36 or $37). A and X are not
; kept. While the table is written $01 = $34 and interrupts
; are enabled: an interrupt then goes through the RAM vectors at $FFFA and
; $FFFE, which the demo provides (as for the loader's own copies).
;
; Memory, C64 (MYSILENTDIR and on):
;   GET_SILENT_DIR   the routine (its target address lives in an operand)
;   S_DIR_DATA       the FileRecord of the info block: 1 block to DIR_DATA,
;                    track 18, sector 2
;   DIR_DATA         256 bytes that only receive the load; the table is read
;                    from the loader's sector buffer BUFER1, which still holds
;                    the whole sector afterwards
; Zero page: none but $01, saved and restored.

        .weak
MYSILENTDIR = $1100              ; C64 address of the routine
PROC2       = $0900              ; the resident loader
        .endweak

        .include "loader_api.asm"
BUFER1  = PROC2 + LDR_BUFER1     ; the loader's sector buffer
        .cerror REC_BLOCKS != 0 || REC_DEST != 1 || REC_TRACK != 3 || REC_SECTOR != 4 || REC_SIZE != 5, "the records are put in another order than the loader's FileRecord"
        .include "hardware.asm"
ALLRAM  = $34
MAXFILES = 50

T_TRACK  = 0                     ; the info block's tables
T_SECTOR = 50
T_BLOCKS = 100
T_LOLOAD = 150
T_HILOAD = 200

* = MYSILENTDIR
GET_SILENT_DIR
        sta PUT+1
        sty PUT+2
        lda #<S_DIR_DATA
        ldy #>S_DIR_DATA
        jsr PROC2 + LDR_STARTLOAD
        bcc +
        ldy #0                  ; the load failed: carry set, A = its code
        rts
+       lda PORT
        sta _port+1
        lda #ALLRAM
        sta PORT
        ldx #0                  ; file
        ldy #0                  ; offset in the table
_file   lda BUFER1+T_BLOCKS,x
        beq _end                ; 0 blocks: no more files
        jsr PUT
        lda BUFER1+T_LOLOAD,x
        jsr PUT
        lda BUFER1+T_HILOAD,x
        jsr PUT
        lda BUFER1+T_TRACK,x
        jsr PUT
        lda BUFER1+T_SECTOR,x
        jsr PUT
        inx
        cpx #MAXFILES
        bne _file
_end
_port   lda #0
        sta PORT
        txa
        tay                     ; the number of files
        clc
        rts

; PUT: A into the table at offset Y; Y + 1.
PUT     sta $FFFF,y             ; the target, set at entry
        iny
        rts

S_DIR_DATA
        .byte 1, <DIR_DATA, >DIR_DATA, 18, 2
DIR_DATA
        .fill 256, 0
