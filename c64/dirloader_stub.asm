; Stand-in for a directory loader that is not built in yet.
;
; The loader templates reserve a chain of sectors on track 18 for the
; directory loader's C64 part, the program that the first directory entry
; "----------------" leads to. Until the loader itself is built in, this
; program takes its place: LOAD"*",8 and RUN print one line naming the
; missing loader, and the C64 is back in BASIC. The file is padded to a
; length that spans exactly the chain the template reserves, so the disk
; layout is the one the real loader will use.
;
; Assembled with -D VERSION=1 or -D VERSION=2.

;---------------------------------------------------------------- settings
LOAD_ADDRESS    = $0801                 ; BASIC program start
CHROUT          = $ffd2                 ; KERNAL: print the character in A
CR              = 13                    ; PETSCII carriage return
BASIC_LINE      = 10                    ; number of the line that holds SYS
SYS_TOKEN       = $9e                   ; BASIC token of SYS
SECTOR_DATA     = 254                   ; file bytes per sector of a chain

.if VERSION == 1
CHAIN_SECTORS   = 7                     ; 18/8 - 18/14
FILE_BYTES      = 1600                  ; with the load address: 6 sectors + 76
.elsif VERSION == 2
CHAIN_SECTORS   = 5                     ; 18/11 - 18/15
FILE_BYTES      = 1100                  ; with the load address: 4 sectors + 84
.else
.error "VERSION must be 1 or 2"
.endif

                                        ; the file must need every sector of
                                        ; the chain and no sector more
.cerror FILE_BYTES > CHAIN_SECTORS * SECTOR_DATA, "file outgrows its ", CHAIN_SECTORS, " sectors"
.cerror FILE_BYTES <= (CHAIN_SECTORS - 1) * SECTOR_DATA, "file leaves sector ", CHAIN_SECTORS, " of its chain empty"

;----------------------------------------------------------- character set
                .enc "upper"            ; capitals as the C64 shows them
                .cdef " @", $20         ; space, digits, punctuation as is
                .cdef "AZ", $41         ; capitals to unshifted PETSCII

;------------------------------------------------------------- BASIC line
                * = LOAD_ADDRESS
                .word basic_end         ; link to the next line
                .word BASIC_LINE
                .byte SYS_TOKEN
                .text format("%d", start)
                .byte 0                 ; end of the line
basic_end       .word 0                 ; no further line

;------------------------------------------------------------------- code
start           ldx #0
_next           lda message,x
                beq _done               ; the text ends with a zero byte
                jsr CHROUT
                inx
                bne _next
_done           rts                     ; back to BASIC: READY.

message         .text CR, "PLATTERWRIGHT: DIRECTORY LOADER V"
                .text format("%d", VERSION), " NOT BUILT IN YET", CR
                .byte 0

;---------------------------------------------------------------- padding
code_end
.cerror code_end > LOAD_ADDRESS + FILE_BYTES - 2, "code outgrows the file by ", code_end - (LOAD_ADDRESS + FILE_BYTES - 2), " bytes"
                .fill LOAD_ADDRESS + FILE_BYTES - 2 - code_end, 0
                                        ; the chain's length, not used by BASIC
