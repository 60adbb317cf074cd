; YORLTEST.COM: the upload test of a board under DOSBox, run from PCBTEST.BAT.
;
; A DOS program in DOSBox cannot start a Linux program, so this one asks the
; upload queue runner on the host (yorlproc --queue) to test the upload: it
; appends a test request to UPLOADS.QUE in its own folder (the YORL folder)
; and waits for the runner's answer, a file of that folder named after the
; request's token. On a failing answer it writes the reasons to PCBFAIL.TXT
; in the current folder, which fails the upload for PCBoard; on a passing
; one it leaves no PCBFAIL.TXT. Without an answer within the time limit the
; upload passes (or fails with /F).
;
;   YORLTEST upload [descfile] [/W:seconds] [/F] [/D:folder] [--option ...]
;
;   upload     PCBTEST.BAT's %1          descfile   its %3
;   /W:n       seconds to wait for the answer (1-3600, default 120)
;   /F         fail the upload when no answer comes (default: it passes)
;   /D:folder  the YORL folder (default: the folder of this program)
;   --option   passed on to the test (--no-dupes, --allow-encrypted, ...)
;
; The request line:  /TEST <token> <seconds> <upload> [<descfile>] [--option ...]
; The answer (<token>.ANS): "PASSED" or "FAILED" on its first line, then the
; reasons, which go into PCBFAIL.TXT as they stand.
;
; Exit status: 0 passed, 1 failed, 2 bad command line or the request could
; not be queued (nothing written: the upload passes).
;
; Host files are seen by DOSBox when opened by name (its folder listing is
; cached, so a search would miss a file the host made): the answer is looked
; for by opening it, about four times a second, idling with HLT between.

        cpu     8086
        org     100h

TICKS_PER_DAY_HI equ 0018h              ; 1573040 = 0x1800B0 ticks a day
TICKS_PER_DAY_LO equ 00B0h
ANSWER_MAX      equ 8000

start:
        cld
        mov     sp, stack_top
        call    parse_args
        call    find_folder
        call    make_token
        call    build_paths
        ; A stale answer under this name (from a run a day ago) goes first.
        mov     dx, ans_path
        mov     ah, 41h
        int     21h
        call    queue_request
        jnc     .queued
        mov     dx, msg_noqueue
        call    print_z
        mov     dx, que_path
        call    print_z
        mov     dx, msg_crlf
        call    print_z
        mov     al, 2
        jmp     exit
.queued:
        mov     dx, msg_waiting
        call    print_z
        call    get_ticks
        mov     [start_hi], cx
        mov     [start_lo], dx
.poll:
        call    try_answer              ; does not come back when answered
        call    elapsed                 ; DX:AX ticks since the request
        cmp     dx, [limit_hi]
        jb      .idle
        ja      timeout
        cmp     ax, [limit_lo]
        jae     timeout
.idle:
        mov     cx, 4
.tick:
        push    cx
        call    wait_tick
        pop     cx
        loop    .tick
        jmp     .poll

; ---- No answer in time ------------------------------------------------------
timeout:
        mov     dx, msg_noanswer
        call    print_z
        cmp     byte [fail_flag], 0
        jne     .fail
        mov     dx, msg_passes
        call    print_z
        call    delete_fail
        mov     al, 0
        jmp     exit
.fail:
        mov     dx, msg_fails
        call    print_z
        mov     si, fail_noanswer
        mov     cx, fail_noanswer_len
        call    write_fail
        mov     al, 1
        jmp     exit

; ---- The answer -------------------------------------------------------------
; Opens the answer; when it is there, acts on it and ends the program.
try_answer:
        mov     dx, ans_path
        mov     ax, 3D00h
        int     21h
        jnc     .open
        ret
.open:
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, ANSWER_MAX
        mov     dx, answer
        int     21h
        jnc     .read
        xor     ax, ax
.read:
        mov     [answer_len], ax
        mov     ah, 3Eh
        int     21h
        mov     dx, ans_path
        mov     ah, 41h
        int     21h
        ; The reasons start after the first line.
        mov     si, answer
        mov     cx, [answer_len]
        mov     di, si
        add     di, cx                  ; end
.find_lf:
        cmp     si, di
        jae     .rest
        lodsb
        cmp     al, 0Ah
        jne     .find_lf
.rest:
        mov     [rest_ptr], si
        mov     ax, di
        sub     ax, si
        mov     [rest_len], ax
        ; Show the reasons on the console (PCBoard's screen).
        mov     bx, 1
        mov     cx, [rest_len]
        mov     dx, [rest_ptr]
        mov     ah, 40h
        int     21h
        ; "PASSED" passes; anything else fails.
        cmp     word [answer_len], 6
        jb      .failed
        mov     si, answer
        mov     di, word_passed
        mov     cx, 6
        repe cmpsb
        jne     .failed
        mov     dx, msg_passed
        call    print_z
        call    delete_fail
        mov     al, 0
        jmp     exit
.failed:
        mov     dx, msg_failed
        call    print_z
        mov     si, [rest_ptr]
        mov     cx, [rest_len]
        call    write_fail
        mov     al, 1
        jmp     exit

; Writes CX bytes at SI as PCBFAIL.TXT in the current folder (replacing one).
write_fail:
        push    si
        push    cx
        mov     dx, fail_name
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        pop     cx
        pop     dx
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:
        ret

delete_fail:
        mov     dx, fail_name
        mov     ah, 41h
        int     21h
        ret

; ---- The request ------------------------------------------------------------
; Appends the request line to the queue. CF set when it cannot be written.
queue_request:
        mov     di, line
        mov     si, word_test
        call    copy_z
        mov     si, token
        call    copy_z
        mov     al, ' '
        stosb
        mov     ax, [wait_secs]
        call    put_dec
        mov     al, ' '
        stosb
        mov     si, [upload_ptr]
        mov     cx, [upload_len]
        rep movsb
        mov     cx, [desc_len]
        jcxz    .opts
        mov     al, ' '
        stosb
        mov     si, [desc_ptr]
        rep movsb
.opts:
        mov     si, opts
        mov     cx, [opts_len]
        rep movsb
        mov     ax, 0A0Dh
        stosw
        mov     [line_len], di
        sub     word [line_len], line
        ; Open the queue for writing, or make it.
        mov     dx, que_path
        mov     ax, 3D01h
        int     21h
        jnc     .opened
        mov     dx, que_path
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jc      .fail
.opened:
        mov     bx, ax
        mov     ax, 4202h
        xor     cx, cx
        xor     dx, dx
        int     21h
        mov     ah, 40h
        mov     cx, [line_len]
        mov     dx, line
        int     21h
        jc      .close_fail
        cmp     ax, [line_len]
        jne     .close_fail
        mov     ah, 3Eh
        int     21h
        clc
        ret
.close_fail:
        mov     ah, 3Eh
        int     21h
.fail:
        stc
        ret

; ---- Command line -----------------------------------------------------------
parse_args:
        mov     word [wait_secs], 120
        mov     byte [fail_flag], 0
        mov     word [upload_len], 0
        mov     word [desc_len], 0
        mov     word [opts_len], 0
        mov     word [folder_len], 0
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        mov     bx, si
        add     bx, cx                  ; end of the tail
        mov     [tail_end], bx
.next:
        call    skip_blanks
        cmp     si, [tail_end]
        jae     .done
        mov     dx, si                  ; word start
.scan:
        cmp     si, [tail_end]
        jae     .got
        mov     al, [si]
        cmp     al, ' '
        je      .got
        cmp     al, 9
        je      .got
        cmp     al, 0Dh
        je      .got
        inc     si
        jmp     .scan
.got:
        mov     cx, si
        sub     cx, dx                  ; length
        mov     bx, dx
        cmp     byte [bx], '/'
        je      .option
        cmp     cx, 2
        jb      .positional
        cmp     word [bx], '--'
        je      .passed_on
.positional:
        cmp     word [upload_len], 0
        jne     .second
        mov     [upload_ptr], dx
        mov     [upload_len], cx
        jmp     .next
.second:
        cmp     word [desc_len], 0
        jne     usage
        mov     [desc_ptr], dx
        mov     [desc_len], cx
        jmp     .next
.passed_on:
        mov     ax, [opts_len]
        add     ax, cx
        cmp     ax, 100
        ja      usage
        push    si
        mov     di, opts
        add     di, [opts_len]
        mov     byte [di], ' '
        inc     di
        mov     si, dx
        push    cx
        rep movsb
        pop     cx
        inc     cx
        add     [opts_len], cx
        pop     si
        jmp     .next
.option:
        cmp     cx, 2
        jb      usage
        mov     al, [bx + 1]
        and     al, 0DFh                ; upper case
        cmp     al, 'F'
        jne     .not_f
        cmp     cx, 2
        jne     usage
        mov     byte [fail_flag], 1
        jmp     .next
.not_f:
        cmp     cx, 4
        jb      usage
        cmp     byte [bx + 2], ':'
        jne     usage
        cmp     al, 'W'
        je      .wait
        cmp     al, 'D'
        jne     usage
        ; /D:folder
        sub     cx, 3
        cmp     cx, 100
        ja      usage
        push    si
        mov     si, bx
        add     si, 3
        mov     di, folder
        rep movsb
        cmp     byte [di - 1], '\'
        je      .slash
        mov     al, '\'
        stosb
.slash:
        mov     [folder_len], di
        sub     word [folder_len], folder
        pop     si
        jmp     .next
.wait:
        ; /W:n, 1 to 3600 seconds
        push    si
        mov     si, bx
        add     si, 3
        sub     cx, 3
        xor     ax, ax
.digit:
        mov     bl, [si]
        sub     bl, '0'
        cmp     bl, 9
        ja      .bad_wait
        mov     dx, 10
        mul     dx
        or      dx, dx
        jnz     .bad_wait
        xor     bh, bh
        add     ax, bx
        jc      .bad_wait
        cmp     ax, 3600
        ja      .bad_wait
        inc     si
        loop    .digit
        or      ax, ax
        jz      .bad_wait
        mov     [wait_secs], ax
        pop     si
        jmp     .next
.bad_wait:
        pop     si
        jmp     usage
.done:
        cmp     word [upload_len], 0
        je      usage
        ; The limit in timer ticks: 18.2 a second.
        mov     ax, [wait_secs]
        mov     bx, 182
        mul     bx
        mov     bx, 10
        div     bx
        mov     [limit_lo], ax
        mov     word [limit_hi], 0
        ret

skip_blanks:
        cmp     si, [tail_end]
        jae     .out
        mov     al, [si]
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        jne     .out
.skip:
        inc     si
        jmp     skip_blanks
.out:
        ret

usage:
        mov     dx, msg_usage
        call    print_z
        mov     al, 2
        jmp     exit

; ---- Paths and token --------------------------------------------------------
; The YORL folder: /D:, else the folder of this program's own path (which
; DOS puts after the environment's strings), else the current folder.
find_folder:
        cmp     word [folder_len], 0
        jne     .done
        push    ds
        mov     ax, [2Ch]
        or      ax, ax
        jz      .none
        mov     ds, ax
        xor     si, si
.skip_var:
        cmp     byte [si], 0
        je      .vars_end
.in_var:
        lodsb
        or      al, al
        jnz     .in_var
        cmp     si, 7F00h
        ja      .none
        jmp     .skip_var
.vars_end:
        inc     si                      ; the second zero
        lodsw                           ; the count of strings that follow
        cmp     ax, 1
        jb      .none
        mov     di, folder
        xor     bx, bx                  ; length up to the last '\'
        xor     cx, cx
.copy:
        lodsb
        or      al, al
        jz      .copied
        cmp     cx, 100
        jae     .none
        mov     [es:di], al
        inc     di
        inc     cx
        cmp     al, '\'
        jne     .copy
        mov     bx, cx
        jmp     .copy
.copied:
        pop     ds
        mov     [folder_len], bx
        ret
.none:
        pop     ds
        mov     word [folder_len], 0
.done:
        ret

; Eight hexadecimal digits from the clock and the upload's path.
make_token:
        call    get_ticks               ; CX:DX
        mov     si, [upload_ptr]
        mov     bx, [upload_len]
.mix:
        or      bx, bx
        jz      .hex
        push    bx
        mov     bx, 5
.rot:
        shl     dx, 1
        rcl     cx, 1
        adc     dx, 0
        dec     bx
        jnz     .rot
        lodsb
        xor     dl, al
        pop     bx
        dec     bx
        jmp     .mix
.hex:
        mov     di, token
        mov     ax, cx
        call    put_hex4
        mov     ax, dx
        call    put_hex4
        mov     byte [di], 0
        ret

put_hex4:
        mov     bx, 4
.h:
        rol     ax, 1
        rol     ax, 1
        rol     ax, 1
        rol     ax, 1
        push    ax
        and     al, 0Fh
        add     al, '0'
        cmp     al, '9'
        jbe     .d
        add     al, 7
.d:
        stosb
        pop     ax
        dec     bx
        jnz     .h
        ret

build_paths:
        mov     di, que_path
        call    put_folder
        mov     si, name_queue
        call    copy_z
        mov     byte [di], 0
        mov     di, ans_path
        call    put_folder
        mov     si, token
        call    copy_z
        mov     si, ext_answer
        call    copy_z
        mov     byte [di], 0
        ret

put_folder:
        mov     si, folder
        mov     cx, [folder_len]
        rep movsb
        ret

; ---- Helpers ----------------------------------------------------------------
; Copies the zero-terminated text at SI to DI (without its zero).
copy_z:
        lodsb
        or      al, al
        jz      .e
        stosb
        jmp     copy_z
.e:
        ret

; Writes AX in decimal at DI.
put_dec:
        mov     bx, 10
        xor     cx, cx
.div:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     .div
.out:
        pop     ax
        add     al, '0'
        stosb
        loop    .out
        ret

; Prints the zero-terminated text at DX on standard output.
print_z:
        mov     si, dx
        xor     cx, cx
.len:
        lodsb
        or      al, al
        jz      .w
        inc     cx
        jmp     .len
.w:
        mov     bx, 1
        mov     ah, 40h
        int     21h
        ret

; BIOS ticks since midnight in CX:DX.
get_ticks:
        xor     ah, ah
        int     1Ah
        ret

; Ticks since the request in DX:AX (across midnight too).
elapsed:
        call    get_ticks
        mov     ax, dx
        mov     dx, cx
        sub     ax, [start_lo]
        sbb     dx, [start_hi]
        jnc     .ok
        add     ax, TICKS_PER_DAY_LO
        adc     dx, TICKS_PER_DAY_HI
.ok:
        ret

; Idles until the next timer tick.
wait_tick:
        call    get_ticks
        mov     bx, dx
.w:
        sti
        hlt
        push    bx
        call    get_ticks
        pop     bx
        cmp     dx, bx
        je      .w
        ret

exit:
        mov     ah, 4Ch
        int     21h

; ---- Texts ------------------------------------------------------------------
word_test       db      '/TEST ', 0
word_passed     db      'PASSED'
name_queue      db      'UPLOADS.QUE', 0
ext_answer      db      '.ANS', 0
fail_name       db      'PCBFAIL.TXT', 0
msg_crlf        db      13, 10, 0
msg_waiting     db      'YORLTEST: upload test queued, waiting for the answer', 13, 10, 0
msg_passed      db      'YORLTEST: the upload passed', 13, 10, 0
msg_failed      db      'YORLTEST: the upload failed', 13, 10, 0
msg_noanswer    db      'YORLTEST: no answer from the upload test runner (yorlproc --queue)', 13, 10, 0
msg_passes      db      'YORLTEST: the upload passes untested', 13, 10, 0
msg_fails       db      'YORLTEST: the upload fails (/F)', 13, 10, 0
msg_noqueue     db      'YORLTEST: cannot write the test request to ', 0
msg_usage       db      'Usage: YORLTEST upload [descfile] [/W:seconds] [/F] [/D:folder] [--option ...]', 13, 10, 0
fail_noanswer   db      'upload test: no answer from the test runner', 13, 10
fail_noanswer_len equ   $ - fail_noanswer

; ---- Work areas (not in the file) -------------------------------------------
        section .bss
tail_end        resw    1
wait_secs       resw    1
limit_hi        resw    1
limit_lo        resw    1
fail_flag       resb    1
                resb    1
upload_ptr      resw    1
upload_len      resw    1
desc_ptr        resw    1
desc_len        resw    1
opts_len        resw    1
folder_len      resw    1
start_hi        resw    1
start_lo        resw    1
answer_len      resw    1
rest_ptr        resw    1
rest_len        resw    1
line_len        resw    1
token           resb    10
folder          resb    104
que_path        resb    128
ans_path        resb    128
opts            resb    104
line            resb    360
answer          resb    ANSWER_MAX
                resb    1024
stack_top:
