# NOTIZEN: a notes pad that keeps its text across runs, with the current
# mission and the queue length above it. Written as the example for plug-in
# authors: it uses load and store for the text and fetch_async for the
# service, so the window never waits for the network.

variable TAB_NAME NOTIZEN

# Key of the text in the shared plug-in store; prefixed, because all
# plug-ins share one store.
variable SCHLUESSEL notizen.text
variable LAGE_TAKT_MS 10000
variable OHNE_SCHLUESSEL_TAKT_MS 2000
variable SPEICHERN_NACH_MS 800

variable ctx
variable w
variable farbe
variable speichern_id {}

proc build {parent kontext} {
    variable ctx $kontext
    variable w
    variable farbe
    variable SCHLUESSEL
    array set farbe [dict get $ctx farben]
    set mono [dict get $ctx MONO]

    set kopf [frame $parent.kopf -background $farbe(PANEL)]
    pack $kopf -fill x -padx 16 -pady {12 4}
    set w(lage) [label $kopf.lage -text "Lage wird geladen…" -font $mono \
        -background $farbe(PANEL) -foreground $farbe(DIM) -anchor w -justify left]
    pack $w(lage) -fill x -padx 12 -pady 8
    # Long missions wrap at the label's current width.
    bind $w(lage) <Configure> [list %W configure -wraplength %w]

    set feld [frame $parent.feld -background $farbe(INK)]
    pack $feld -fill both -expand 1 -padx 16 -pady 4
    set w(text) [text $feld.text -wrap word -font $mono -undo 1 \
        -background $farbe(PANEL2) -foreground $farbe(BONE) \
        -insertbackground $farbe(SIGNAL) -selectbackground $farbe(FAINT) \
        -selectforeground $farbe(BONE) -relief flat -borderwidth 0 \
        -highlightthickness 0 -padx 12 -pady 10 \
        -yscrollcommand [list $feld.rollen set]]
    scrollbar $feld.rollen -orient vertical -command [list $w(text) yview] \
        -background $farbe(PANEL) -troughcolor $farbe(INK) -borderwidth 0 \
        -highlightthickness 0 -elementborderwidth 0 -width 10
    pack $feld.rollen -side right -fill y
    pack $w(text) -side left -fill both -expand 1

    set w(meldung) [label $parent.meldung -text "Notizen werden beim Tippen gespeichert." \
        -font $mono -background $farbe(INK) -foreground $farbe(FAINT) -anchor w]
    pack $w(meldung) -fill x -padx 16 -pady {2 12}

    $w(text) insert 1.0 [{*}[dict get $ctx load] $SCHLUESSEL]
    $w(text) edit reset
    $w(text) edit modified 0
    bind $w(text) <<Modified>> [namespace code geaendert]
    # The console closes: the last edit must not wait for its save delay.
    bind $parent <<TandrelSchliessen>> [namespace code schliessen]

    lage_holen
}

# Saves a moment after the last key stroke, not at every one.
proc geaendert {} {
    variable w
    variable farbe
    variable speichern_id
    variable SPEICHERN_NACH_MS
    if {![$w(text) edit modified]} return
    $w(text) edit modified 0
    after cancel $speichern_id
    set speichern_id [after $SPEICHERN_NACH_MS [namespace code speichern]]
    $w(meldung) configure -text "…" -foreground $farbe(FAINT)
}

# Saves at once what is not saved yet: a change whose save still waits, or one
# the event loop has not reported yet.
proc schliessen {} {
    variable w
    variable speichern_id
    if {![winfo exists $w(text)]} return
    if {$speichern_id eq "" && ![$w(text) edit modified]} return
    after cancel $speichern_id
    speichern
}

proc speichern {} {
    variable ctx
    variable w
    variable farbe
    variable SCHLUESSEL
    variable speichern_id
    set speichern_id {}
    if {![winfo exists $w(text)]} return
    set inhalt [$w(text) get 1.0 end-1c]
    if {[catch {{*}[dict get $ctx store] $SCHLUESSEL $inhalt} fehler]} {
        $w(meldung) configure -text "nicht gespeichert: $fehler" -foreground $farbe(ALARM)
    } else {
        $w(meldung) configure -text "gespeichert ✓" -foreground $farbe(SIGNAL)
    }
}

proc lage_holen {} {
    variable ctx
    {*}[dict get $ctx fetch_async] status [namespace code lage_zeigen]
}

# The answer of fetch_async: ok with the document (a dict) and its JSON text,
# or fehler with the message and the error code (TANDREL TOKEN: no key saved).
proc lage_zeigen {status wert extra} {
    variable w
    variable farbe
    variable LAGE_TAKT_MS
    variable OHNE_SCHLUESSEL_TAKT_MS
    if {![winfo exists $w(lage)]} return
    if {$status ne "ok" && $extra eq {TANDREL TOKEN}} {
        # No key yet: a hint, not a failure. Asking again costs nothing, as
        # nothing is sent without a key, so the mission shows soon after the
        # key is saved.
        $w(lage) configure -text "Lage erscheint, sobald oben ein Schlüssel gespeichert ist." \
            -foreground $farbe(DIM)
        after $OHNE_SCHLUESSEL_TAKT_MS [namespace code lage_holen]
        return
    } elseif {$status ne "ok"} {
        $w(lage) configure -text "Lage nicht abrufbar: $wert" -foreground $farbe(ALARM)
    } elseif {[catch {lage_text $wert} text]} {
        $w(lage) configure -text "Lage nicht lesbar" -foreground $farbe(ALARM)
    } else {
        $w(lage) configure -text $text -foreground $farbe(DIM)
    }
    after $LAGE_TAKT_MS [namespace code lage_holen]
}

proc lage_text {dokument} {
    set mission ""
    if {[dict exists $dokument mission]} {set mission [dict get $dokument mission]}
    if {$mission eq ""} {set mission "—"}
    set text "MISSION:  $mission"
    if {[dict exists $dokument queue_offen]} {
        set offen [dict get $dokument queue_offen]
        if {[string is integer -strict $offen] && $offen > 0} {append text " · $offen in Queue"}
    }
    return $text
}
