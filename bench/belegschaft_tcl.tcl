# The model pool view as a frame-per-cell layout in pure Tcl/Tk, for
# comparison: every update destroys every widget of the info area and of the
# frame inside the canvas and builds them anew (counters, chips, one header
# label per section, one frame with three labels per model in a grid).
# Fonts are given as descriptions, as such a layout states them. Each
# redraw gets a new document, as after a poll.
#
#   wish belegschaft_tcl.tcl            measure; prints "TCL n voll_ms macher_ms" per size
#   wish belegschaft_tcl.tcl zeigen N   show a pool of N models
#
# The pool generator matches belegschaft_bench.cpp.

set INK #08080a; set BONE #ece7dd; set DIM #9a948a; set FAINT #56524b
set SIGNAL #c8ff3c; set PANEL #101014; set TEAL #5eead4; set BLUE #7c9cff
set CAT_COLOR [dict create reasoning $TEAL general $BLUE code #f4b03c]
set PROV_COLOR [dict create nvidia #76b900 groq #f55036 cerebras #ff6b35 google #4285f4 github #e6edf3 \
    mistral #ff7000 openrouter #6566f1 sambanova #00b3e6 cloudflare #f48120 huggingface #ffcc00]

# The family the console uses: Consolas, or the system's monospace font.
set FAMILIE [expr {"Consolas" in [font families] ? "Consolas" : [font actual TkFixedFont -family]}]
proc schrift {groesse args} { return [list $::FAMILIE $groesse {*}$args] }

set PROVIDER {nvidia groq cerebras google openrouter}
set KATEGORIEN {reasoning general code}
set FAMILIEN {llama-3.3-70b-instruct deepseek-r1-distill-llama-70b qwen2.5-coder-32b-instruct
    mixtral-8x22b-instruct-v0.1 gemma-2-27b-it phi-4-reasoning-plus codestral-22b-v0.1 nemotron-70b}

proc modell_id {i variante} {
    set id "[lindex $::PROVIDER [expr {$i % 5}]]/[lindex $::FAMILIEN [expr {$i % 8}]]-$i"
    if {$variante} { append id "-v[expr {$variante + 1}]" }
    return $id
}

# A pool document as a dict: live, nach_kategorie, nach_provider (in first-seen order), belegschaft.
proc pool {n variante} {
    set modelle {}
    set prov [dict create]
    set kat [dict create]
    set live 0
    for {set i 0} {$i < $n} {incr i} {
        set k [lindex $::KATEGORIEN [expr {($i / 5) % 3}]]
        set p [lindex $::PROVIDER [expr {$i % 5}]]
        set m [dict create id [modell_id $i $variante] kategorie $k provider $p live [expr {$i % 13 != 12}]]
        if {$i % 11 != 10} {
            dict set m latenz_s [expr {double(($i * 37 + $variante * 13) % 400 + 20) / 100.0}]
        }
        if {[dict get $m live]} {
            incr live
            dict incr kat $k
            dict incr prov $p
        }
        lappend modelle $m
    }
    return [dict create live $live nach_kategorie $kat nach_provider $prov belegschaft $modelle]
}

proc macher {n variante} {
    set liste {}
    foreach k {3 17} { lappend liste [dict create city [modell_id [expr {($k + $variante) % $n}] 0]] }
    return $liste
}

proc wert {d key ersatz} {
    if {[dict exists $d $key]} { return [dict get $d $key] }
    return $ersatz
}

proc im_einsatz {mid cities} {
    if {$mid eq ""} { return 0 }
    foreach c $cities {
        if {$c eq ""} continue
        if {[string first $mid $c] >= 0 || [string first $c $mid] >= 0} { return 1 }
    }
    return 0
}

proc bauen {p} {
    global INK DIM
    frame $p.info -bg $INK
    pack $p.info -fill x -padx 16 -pady {10 4}
    label $p.kopf -text "MODELL-POOL" -font [schrift 8 bold] -bg $INK -fg $DIM
    pack $p.kopf -anchor w -padx 18 -pady {4 2}
    frame $p.pool -bg $INK
    pack $p.pool -fill both -expand 1 -padx 16 -pady {0 10}
    canvas $p.pool.c -bd 0 -highlightthickness 0 -bg $INK
    ttk::scrollbar $p.pool.s -orient vertical -command [list $p.pool.c yview]
    $p.pool.c configure -yscrollcommand [list $p.pool.s set]
    pack $p.pool.c -side left -fill both -expand 1
    pack $p.pool.s -side right -fill y
    frame $p.pool.c.inner -bg $INK
    set ::bel_win [$p.pool.c create window 0 0 -window $p.pool.c.inner -anchor nw]
    bind $p.pool.c.inner <Configure> [list apply {{c} { $c configure -scrollregion [$c bbox all] }} $p.pool.c]
    bind $p.pool.c <Configure> [list apply {{c w} { $c itemconfigure $::bel_win -width $w }} $p.pool.c %w]
}

proc update_belegschaft {p d macher} {
    global INK PANEL SIGNAL FAINT BONE DIM CAT_COLOR PROV_COLOR
    destroy {*}[winfo children $p.info]
    set kat [wert $d nach_kategorie {}]
    set prov [wert $d nach_provider {}]

    set zeile [frame $p.info.z -bg $INK]
    pack $zeile -fill x
    set i 0
    foreach {name wert} [list PROVIDER [dict size $prov] "IM POOL" [wert $d live 0] \
            REASONING [wert $kat reasoning 0] GENERAL [wert $kat general 0] CODE [wert $kat code 0] \
            "IM EINSATZ" [llength $macher]] {
        set box [frame $zeile.b[incr i] -bg $PANEL -highlightthickness 1 -highlightbackground #2a2a35]
        pack $box -side left -padx {0 6} -ipadx 10 -ipady 4
        pack [label $box.w -text $wert -bg $PANEL -fg $SIGNAL -font [schrift 14 bold]]
        pack [label $box.n -text $name -bg $PANEL -fg $FAINT -font [schrift 6]]
    }

    if {[dict size $prov] > 0} {
        set q [frame $p.info.q -bg $INK]
        pack $q -fill x -pady {8 0}
        pack [label $q.l -text QUELLEN -bg $INK -fg $DIM -font [schrift 7 bold]] -side left -padx {0 7}
        set paare {}
        dict for {name n} $prov { lappend paare [list $name $n] }
        set i 0
        foreach paar [lsort -integer -decreasing -index 1 $paare] {
            lassign $paar name n
            set chip [frame $q.c[incr i] -bg $PANEL -highlightthickness 1 -highlightbackground #2a2a35]
            pack $chip -side left -padx {0 4}
            set farbe [expr {[dict exists $PROV_COLOR $name] ? [dict get $PROV_COLOR $name] : $SIGNAL}]
            pack [label $chip.p -text "●" -bg $PANEL -fg $farbe -font [schrift 7]] -side left -padx {5 2}
            pack [label $chip.t -text "$name $n" -bg $PANEL -fg $BONE -font [schrift 8]] -side left -padx {0 6} -pady 2
        }
    }

    set inner $p.pool.c.inner
    destroy {*}[winfo children $inner]
    set cities {}
    foreach m $macher { lappend cities [wert $m city ""] }
    set s 0
    dict for {kategorie farbe} $CAT_COLOR {
        set gewaehlt {}
        foreach m [wert $d belegschaft {}] {
            if {[wert $m kategorie ""] ne $kategorie || ![wert $m live 0]} continue
            lappend gewaehlt [list [wert $m latenz_s 99] $m]
        }
        if {![llength $gewaehlt]} continue
        set gewaehlt [lsort -real -index 0 $gewaehlt]
        incr s
        pack [label $inner.k$s -text " [string toupper $kategorie] · [llength $gewaehlt] live" -bg $INK -fg $farbe \
            -font [schrift 8 bold] -anchor w] -fill x -padx 4 -pady {10 3}
        set grid [frame $inner.g$s -bg $INK]
        pack $grid -fill x -padx 4
        set k 0
        foreach eintrag $gewaehlt {
            set m [lindex $eintrag 1]
            set id [wert $m id ""]
            set an [im_einsatz $id $cities]
            set zelle [frame $grid.z$k -bg $PANEL -highlightthickness 1 \
                -highlightbackground [expr {$an ? $SIGNAL : "#2a2a30"}]]
            grid $zelle -row [expr {$k / 4}] -column [expr {$k % 4}] -sticky ew -padx 2 -pady 2
            grid columnconfigure $grid [expr {$k % 4}] -weight 1
            pack [label $zelle.p -text "\[[wert $m provider ""]\]" -bg $PANEL -fg $farbe -font [schrift 7] \
                -anchor w] -fill x -padx 4 -pady {3 0}
            pack [label $zelle.n -text [lindex [split $id /] end] -bg $PANEL -fg $BONE -font [schrift 8] \
                -anchor w -wraplength 180] -fill x -padx 4
            set latenz "latenz [wert $m latenz_s ?]s"
            if {$an} { append latenz " ▶ AKTIV" }
            pack [label $zelle.l -text $latenz -bg $PANEL -fg [expr {$an ? $SIGNAL : $FAINT}] -font [schrift 7] \
                -anchor w] -fill x -padx 4 -pady {0 3}
            incr k
        }
    }
}

proc median {werte} {
    set s [lsort -real $werte]
    return [lindex $s [expr {[llength $s] / 2}]]
}

proc schritt {p d m} {
    set t0 [clock microseconds]
    update_belegschaft $p $d $m
    update
    return [expr {([clock microseconds] - $t0) / 1000.0}]
}

# A window like the console's: a 222-pixel sidebar, rows above the tab area.
wm geometry . 1200x900
. configure -bg $INK
frame .seite -width 222 -bg #0c0c10
pack .seite -side left -fill y
pack propagate .seite 0
frame .inhalt -bg $INK
pack .inhalt -side left -fill both -expand 1
frame .inhalt.zeilen -height 130 -bg $INK
pack .inhalt.zeilen -fill x
frame .inhalt.tab -bg $INK
pack .inhalt.tab -fill both -expand 1 -padx 14 -pady {2 10}
bauen .inhalt.tab
update

if {[lindex $argv 0] eq "zeigen"} {
    set n [lindex $argv 1]
    update_belegschaft .inhalt.tab [pool $n 0] [macher $n 0]
    return
}

foreach {n wiederholungen} {100 11 500 5 2000 3} {
    set a [pool $n 0]
    set m1 [macher $n 0]; set m2 [macher $n 1]
    schritt .inhalt.tab $a $m1
    set voll {}; set mk {}
    for {set i 0} {$i < $wiederholungen} {incr i} {
        set neu [pool $n [expr {$i + 1}]]
        lappend voll [schritt .inhalt.tab $neu $m1]
    }
    schritt .inhalt.tab $a $m1
    for {set i 0} {$i < $wiederholungen} {incr i} {
        lappend mk [schritt .inhalt.tab $a [if {$i % 2} {set m1} {set m2}]]
    }
    puts [format "TCL %d %.1f %.1f" $n [median $voll] [median $mk]]
    flush stdout
}
exit
