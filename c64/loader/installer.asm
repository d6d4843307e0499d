; Installer PROC1 (skeleton: the entry jump; the upload follows).
        .weak
BASE = $0900
        .endweak
        .cerror (BASE & $FF) != 0, "the installer starts on a page"

* = BASE
PROC1   jmp INSTALL
INSTALL sec
        lda #$80
        rts
