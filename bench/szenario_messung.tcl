# The scenario benchmark's measuring plug-in, put beside the shipped ones in
# the module folder of the copy it starts (and run by an idle wish beside it):
# a chain of 1 ms timers whose longest gap tells how long the event loop was
# held. Each second it appends "SECONDS LONGEST_US OVER_16MS" to luecken.txt
# beside this file, so the benchmark takes the seconds of its window.

variable TAB_NAME MESSUNG
variable datei [file join [file dirname [file normalize [info script]]] luecken.txt]
variable letzte [clock microseconds]
variable sekunde [clock seconds]
variable laengste 0
variable ueber 0

proc build {parent kontext} {
    pack [label $parent.hinweis -text "Messkette läuft (1 ms)"] -padx 16 -pady 16
}

proc glied {} {
    variable datei
    variable letzte
    variable sekunde
    variable laengste
    variable ueber
    set jetzt [clock microseconds]
    set luecke [expr {$jetzt - $letzte}]
    set letzte $jetzt
    if {$luecke > $laengste} {set laengste $luecke}
    if {$luecke > 16000} {incr ueber}
    set s [expr {$jetzt / 1000000}]
    if {$s != $sekunde} {
        set kanal [open $datei a]
        puts $kanal "$sekunde $laengste $ueber"
        close $kanal
        set sekunde $s
        set laengste 0
        set ueber 0
    }
    after 1 [list [namespace current]::glied]
}

after 1 [list [namespace current]::glied]
