# A window comparable to the console's at start, built the way a plain Tcl/Tk
# program would: the same size, named fonts, a sidebar with the navigation,
# the head with the order and key rows, and all four core tabs built at once
# (labels, text widgets, canvases, a scrollbar), about 150 widgets in all.
# start_bench maps it beside the console and compares time and memory.

set INK #0e0e11; set PANEL #17171b; set SIDEBAR #121215; set BONE #e8e4da
set FAINT #6b6b73; set SIGNAL #ff5a1f; set HAIR #2a2a30

wm title . "Tandrel"
wm geometry . 1200x900
. configure -background $INK

# The console's fonts: Consolas or the system's monospace font, Bahnschrift
# or the default font, in the same sizes and weights.
set mono [expr {"Consolas" in [font families] ? "Consolas" : [font actual TkFixedFont -family]}]
set sans [expr {"Bahnschrift" in [font families] ? "Bahnschrift" : [font actual TkDefaultFont -family]}]
set i 0
foreach {familie groesse gewicht neigung} [list $mono 9 normal roman $mono 6 normal roman $mono 7 normal roman \
        $mono 7 bold roman $mono 8 normal roman $mono 8 bold roman $mono 9 normal roman $mono 9 bold roman \
        $mono 9 normal italic $mono 10 normal roman $mono 10 bold roman $mono 11 normal roman \
        $mono 14 bold roman $sans 14 bold roman $sans 15 bold roman] {
    font create f[incr i] -family $familie -size $groesse -weight $gewicht -slant $neigung
}

frame .body -background $INK
pack .body -fill both -expand 1

# The sidebar: mark, navigation, status.
frame .body.seite -background $SIDEBAR -width 222
pack .body.seite -side left -fill y
pack propagate .body.seite 0
frame .body.seite.marke -background $SIDEBAR
pack .body.seite.marke -fill x -padx 16 -pady {16 6}
canvas .body.seite.marke.logo -width 30 -height 30 -background $SIDEBAR -highlightthickness 0
.body.seite.marke.logo create polygon 15 2 28 15 15 28 2 15 -fill $SIGNAL
pack .body.seite.marke.logo -side left
label .body.seite.marke.name -text TANDREL -font f14 -background $SIDEBAR -foreground $BONE
label .body.seite.marke.zeile -text "QV · KI-SCHWARM" -font f4 -background $SIDEBAR -foreground $FAINT
pack .body.seite.marke.name .body.seite.marke.zeile -anchor w
frame .body.seite.linie -background $HAIR -height 1
pack .body.seite.linie -fill x -padx 16 -pady {6 2}
set n 0
foreach {sektion eintraege} {KERN {SCHWARM AUTOBAHN BELEGSCHAFT CHAT} MODULE {NOTIZEN}} {
    label .body.seite.s[incr n] -text $sektion -font f6 -background $SIDEBAR -foreground $FAINT -anchor w
    pack .body.seite.s$n -fill x -padx 16 -pady {12 4}
    foreach eintrag $eintraege {
        frame .body.seite.e[incr n] -background $SIDEBAR
        pack .body.seite.e$n -fill x -padx 8
        frame .body.seite.e$n.marke -background $SIDEBAR -width 3
        pack .body.seite.e$n.marke -side left -fill y
        label .body.seite.e$n.text -text $eintrag -font f10 -background $SIDEBAR -foreground $BONE -anchor w
        pack .body.seite.e$n.text -side left -fill x -expand 1 -padx 10 -pady 5
    }
}
frame .body.seite.fuss -background $SIDEBAR
pack .body.seite.fuss -side bottom -fill x -padx 16 -pady 10
button .body.seite.fuss.zahnrad -text ⚙ -font f12 -background $SIDEBAR -foreground $FAINT -relief flat
label .body.seite.fuss.status -text "● verbinde…" -font f5 -background $SIDEBAR -foreground $FAINT
pack .body.seite.fuss.zahnrad -side right
pack .body.seite.fuss.status -side left

# The head: title, order row, key row.
frame .body.inhalt -background $INK
pack .body.inhalt -side left -fill both -expand 1
frame .body.inhalt.kopf -background $INK
pack .body.inhalt.kopf -fill x -padx 22 -pady {16 4}
label .body.inhalt.kopf.titel -text SCHWARM -font f15 -background $INK -foreground $BONE
label .body.inhalt.kopf.metrik -text v374 -font f1 -background $INK -foreground $FAINT
pack .body.inhalt.kopf.titel -side left
pack .body.inhalt.kopf.metrik -side right
foreach {zeile text knopf} {auftrag AUFTRAG "senden ▸" schluessel SCHLÜSSEL speichern} {
    set z .body.inhalt.$zeile
    frame $z -background $INK
    pack $z -fill x -padx 22 -pady {10 4}
    label $z.name -text $text -font f6 -background $INK -foreground $SIGNAL
    entry $z.eingabe -font f1 -background $PANEL -foreground $BONE -relief flat
    button $z.knopf -text $knopf -font f8 -background $SIGNAL -foreground $INK -relief flat
    label $z.meldung -text "" -font f5 -background $INK -foreground $FAINT
    pack $z.name $z.eingabe $z.knopf $z.meldung -side left -padx 4
}
frame .body.inhalt.tabs -background $INK
pack .body.inhalt.tabs -fill both -expand 1 -padx 14 -pady {2 10}

# SCHWARM: status chips, the plan, the makers, the work.
set t [frame .body.inhalt.tabs.schwarm -background $INK]
pack $t -fill both -expand 1
frame $t.chips -background $INK
pack $t.chips -fill x
foreach k {1 2 3 4 5 6} {
    frame $t.chips.c$k -background $PANEL
    pack $t.chips.c$k -side left -padx 3 -pady 3
    label $t.chips.c$k.name -text "CHIP $k" -font f2 -background $PANEL -foreground $FAINT
    label $t.chips.c$k.wert -text "—" -font f13 -background $PANEL -foreground $BONE
    pack $t.chips.c$k.name $t.chips.c$k.wert -anchor w -padx 8
}
foreach teil {plan macher werk} {
    frame $t.$teil -background $PANEL
    pack $t.$teil -fill both -expand 1 -pady 4
    label $t.$teil.kopf -text [string toupper $teil] -font f11 -background $PANEL -foreground $SIGNAL -anchor w
    pack $t.$teil.kopf -fill x -padx 10 -pady 4
    text $t.$teil.text -font f1 -background $PANEL -foreground $BONE -relief flat -height 6 -wrap word
    scrollbar $t.$teil.leiste -command [list $t.$teil.text yview]
    $t.$teil.text configure -yscrollcommand [list $t.$teil.leiste set]
    pack $t.$teil.leiste -side right -fill y
    pack $t.$teil.text -fill both -expand 1 -padx 10 -pady 4
}
for {set k 0} {$k < 6} {incr k} {
    frame $t.macher.m$k -background $PANEL
    pack $t.macher.m$k -fill x -padx 10
    foreach spalte {name status zeit} {
        label $t.macher.m$k.$spalte -text "—" -font [expr {$spalte eq "status" ? "f9" : "f7"}] -background $PANEL -foreground $FAINT
        pack $t.macher.m$k.$spalte -side left -padx 6
    }
}

# AUTOBAHN and BELEGSCHAFT: canvases with a scrollbar.
foreach tab {autobahn belegschaft} {
    set t [frame .body.inhalt.tabs.$tab -background $INK]
    frame $t.chips -background $INK
    pack $t.chips -fill x
    foreach k {1 2 3 4} {
        label $t.chips.c$k -text "CHIP $k  —" -font f5 -background $PANEL -foreground $BONE
        pack $t.chips.c$k -side left -padx 3 -pady 3
    }
    canvas $t.leinwand -background $INK -highlightthickness 0
    scrollbar $t.leiste -command [list $t.leinwand yview]
    $t.leinwand configure -yscrollcommand [list $t.leiste set]
    pack $t.leiste -side right -fill y
    pack $t.leinwand -fill both -expand 1
    for {set k 0} {$k < 20} {incr k} {
        $t.leinwand create rectangle 10 [expr {$k * 30}] 400 [expr {$k * 30 + 24}] -outline $HAIR -fill $PANEL
        $t.leinwand create text 20 [expr {$k * 30 + 4}] -anchor nw -text "Zeile $k" -font f3 -fill $BONE
    }
}

# CHAT: the conversation and the input row.
set t [frame .body.inhalt.tabs.chat -background $INK]
text $t.verlauf -font f1 -background $PANEL -foreground $BONE -relief flat -wrap word
scrollbar $t.leiste -command [list $t.verlauf yview]
$t.verlauf configure -yscrollcommand [list $t.leiste set]
frame $t.zeile -background $INK
entry $t.zeile.eingabe -font f1 -background $PANEL -foreground $BONE -relief flat
button $t.zeile.senden -text "senden ▸" -font f8 -background $SIGNAL -foreground $INK -relief flat
pack $t.zeile -side bottom -fill x
pack $t.zeile.eingabe -side left -fill x -expand 1
pack $t.zeile.senden -side left
pack $t.leiste -side right -fill y
pack $t.verlauf -fill both -expand 1

focus .body.inhalt.auftrag.eingabe
