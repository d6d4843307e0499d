; Stand-in for a directory loader's drive part, which is not built in yet.
;
; The loader templates keep whole sectors of track 18 for the part of the
; directory loader that runs in the 1541; they are stored without link
; bytes, outside any file's chain. Until the loader is built in, they carry
; this block: a line of text that says what belongs there, then zeros. The
; C64 stand-in never sends it to the drive.
;
; Assembled raw (no load address) with -D SECTORS=n, n the sectors kept.

;---------------------------------------------------------------- settings
DRIVE_BASE      = $0300                 ; first page of the drive part
SECTOR_BYTES    = 256                   ; stored whole, no link bytes

;----------------------------------------------------------- character set
                .enc "upper"            ; capitals as the C64 shows them
                .cdef " @", $20         ; space, digits, punctuation as is
                .cdef "AZ", $41         ; capitals to unshifted PETSCII

;------------------------------------------------------------------ block
                * = DRIVE_BASE
                .text "PLATTERWRIGHT: DIRECTORY LOADER DRIVE PART NOT BUILT IN YET"
text_end
.cerror text_end > DRIVE_BASE + SECTORS * SECTOR_BYTES, "text outgrows ", SECTORS, " sectors"
                .fill DRIVE_BASE + SECTORS * SECTOR_BYTES - text_end, 0
