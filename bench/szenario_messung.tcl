# The scenario benchmark's measuring plug-in, put beside the shipped ones in
# the module folder of the copy it starts (and run by an idle wish beside it):
# a chain of 1 ms timers whose longest gap tells how long the event loop was
# held. The chain costs a few per cent of a core itself, so it runs only while
# the file "kette" lies beside this file (looked for once a second), and the
# benchmark measures the CPU while it does not. Each second of the chain
# appends "SECONDS LONGEST_US OVER_16MS" to luecken.txt beside this file.

variable TAB_NAME MESSUNG
variable ordner [file dirname [file normalize [info script]]]
variable laeuft 0
variable letzte 0
variable sekunde 0
variable laengste 0
variable ueber 0

proc build {parent kontext} {
    pack [label $parent.hinweis -text "Messkette (1 ms), solange die Datei kette da ist"] -padx 16 -pady 16
}

proc schalten {} {
    variable ordner
    variable laeuft
    variable letzte
    variable sekunde
    variable laengste
    variable ueber
    set an [file exists [file join $ordner kette]]
    if {$an && !$laeuft} {
        set laeuft 1
        set letzte [clock microseconds]
        set sekunde [expr {$letzte / 1000000}]
        set laengste 0
        set ueber 0
        after 1 [list [namespace current]::glied]
    } elseif {!$an} {
        set laeuft 0
    }
    after 1000 [list [namespace current]::schalten]
}

proc glied {} {
    variable ordner
    variable laeuft
    variable letzte
    variable sekunde
    variable laengste
    variable ueber
    if {!$laeuft} return
    set jetzt [clock microseconds]
    set luecke [expr {$jetzt - $letzte}]
    set letzte $jetzt
    if {$luecke > $laengste} {set laengste $luecke}
    if {$luecke > 16000} {incr ueber}
    set s [expr {$jetzt / 1000000}]
    if {$s != $sekunde} {
        set kanal [open [file join $ordner luecken.txt] a]
        puts $kanal "$sekunde $laengste $ueber"
        close $kanal
        set sekunde $s
        set laengste 0
        set ueber 0
    }
    after 1 [list [namespace current]::glied]
}

after 1000 [list [namespace current]::schalten]
