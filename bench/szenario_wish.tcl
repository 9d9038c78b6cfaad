# The anchor of the scenario benchmark: the measuring chain in an idle wish,
# in a window of its own on the same display.
#   wish8.6 szenario_wish.tcl ORDNER/plugin.tcl
wm title . "Messkette im leeren wish"
namespace eval ::messung [list source [lindex $argv 0]]
::messung::build "" {}
