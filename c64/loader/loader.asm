; Resident loader PROC2 (skeleton: the jump table and memory layout; the
; transfer routines follow).
;
; Memory map (BASE = the loader's first page, given with -D BASE=$xx00):
;   BASE-$100 .. BASE-1   BUFER1, the sector buffer
;   BASE+0                jump table: +0 STARTLOAD, +3 LOADEROFF,
;                         +6 LOAD_WITH_MOTOR_ON, +9 STOPMOTOR
;   BASE+12               SENDDRIV2
;   then                  code, tables, variables
; Zero page: none but $01.
        .weak
BASE = $0300
        .endweak
        .cerror (BASE & $FF) != 0, "the loader starts on a page"

BUFER1 = BASE - $100

* = BASE
PROC2   jmp STARTLOAD
        jmp LOADEROFF
        jmp LOAD_WITH_MOTOR_ON
        jmp STOPMOTOR
SENDDRIV2
        rts
STARTLOAD
LOAD_WITH_MOTOR_ON
        sec
        lda #$23
        rts
LOADEROFF
STOPMOTOR
        rts
