#!/usr/bin/env bash
# Builds the benchmarks with optimisation, runs each of them once, prints one
# table of the results and writes it to docs/performance.md. Each benchmark
# still prints its own lines first; the table takes their "ERGEBNIS" lines.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -G Ninja -S . -B build-bench -DCMAKE_BUILD_TYPE=Release > /dev/null 2>&1 ||
  { rm -rf build-bench && cmake -G Ninja -S . -B build-bench -DCMAKE_BUILD_TYPE=Release > /dev/null; }
cmake --build build-bench -j"$(nproc)" --target refresh_tick_bench ui_block_bench belegschaft_bench views_tick_bench \
  plugin_store_bench plugin_antwort_bench poller_leerlauf_bench schliessen_bench start_bench dauerlauf_bench \
  verlauf_bench verlauf_ansicht_bench szenario_bench json_lesen_bench

xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")
# Benchmarks of one thread's work run pinned to one core, so that moving
# between cores (and their caches) does not enter the figures; the default is
# the last core. Those that measure threads side by side run unpinned.
kern="${TANDREL_BENCH_KERN:-$(($(nproc) - 1))}"
gepinnt=(taskset -c "$kern")
ausgaben="$(mktemp -d)"
trap 'rm -rf "$ausgaben"' EXIT

# Runs one benchmark, shows its output and keeps it for the table.
messen() {
  local name="$1" titel="$2"
  shift 2
  echo "== $titel"
  "$@" 2>&1 | tee "$ausgaben/$name.txt"
}

messen start "Start bis zum Fenster und privater Speicher, gegen ein wish-Skript" \
  "${xvfb[@]}" build-bench/bench/start_bench bench/start_tcl.tcl 15
messen szenario "Das Programm, wie es ausgeliefert wird, gegen große Dokumente: UI-Lücke, CPU, RSS von außen" \
  "${xvfb[@]}" build-bench/bench/szenario_bench
messen tick "Refresh-Tick mit drei unveränderten 5-MB-Dokumenten" "${gepinnt[@]}" build-bench/bench/refresh_tick_bench
messen ui_block "UI-Thread während Abrufen großer Dokumente" "${xvfb[@]}" build-bench/bench/ui_block_bench
# The pool's figures vary from run to run even pinned: three runs, their medians.
pool_runden=3
for runde in $(seq "$pool_runden"); do
  messen "pool$runde" "Modell-Pool ($runde von $pool_runden, Kern $kern): eigenes Zeichnen gegen reines Tcl/Tk (alle Widgets zerstören und neu bauen)" \
    "${xvfb[@]}" "${gepinnt[@]}" build-bench/bench/belegschaft_bench bench/belegschaft_tcl.tcl
done
messen views "Refresh-Tick, der alle drei Ansichten mit typischen Dokumenten neu zeichnet" \
  "${xvfb[@]}" build-bench/bench/views_tick_bench
messen store "Plug-in-Store in eine Speicherdatei von 7,6 MiB" build-bench/bench/plugin_store_bench
messen plugin "UI-Thread, während große Antworten eines Plug-ins über fetch_async ankommen" \
  "${xvfb[@]}" build-bench/bench/plugin_antwort_bench
messen leerlauf "Poller-Thread: Anteil eines Kerns bei unveränderten und bei wechselnden 4-MB-Dokumenten" \
  build-bench/bench/poller_leerlauf_bench
messen schliessen "Schließen, während Abruf, Auftrag, Chat, Plug-in-Aufruf und Update-Download hängen" \
  "${xvfb[@]}" build-bench/bench/schliessen_bench
messen json "JSON-Leser: drei dienstartige 4-MB-Dokumente, gegen Pythons json.loads" "${gepinnt[@]}" build-bench/bench/json_lesen_bench
messen verlauf "Verlauf: Aufzeichnen, Liste und Suche über 20000 Läufe (SQLite, FTS5)" build-bench/bench/verlauf_bench
messen verlauf_ansicht "VERLAUF: ein Suchergebnis von 200 Läufen zeichnen und durch die Liste scrollen (UI-Thread)" \
  "${xvfb[@]}" build-bench/bench/verlauf_ansicht_bench
messen dauerlauf "Dauerlauf: 2000 Poll-Durchgänge gegen den Demo-Dienst" "${xvfb[@]}" build-bench/bench/dauerlauf_bench

# The values of a benchmark's line "ERGEBNIS <key> <values...>".
werte() { awk -v k="$2" '$1 == "ERGEBNIS" && $2 == k { $1 = ""; $2 = ""; print; exit }' "$ausgaben/$1.txt"; }
# The median over the pool's runs of value number $2 (after the count) of its line for $1 models.
pool_median() {
  local runde
  for runde in $(seq "$pool_runden"); do
    awk -v n="$1" -v f="$2" '$1 == "ERGEBNIS" && $2 == "pool" && $3 == n { print $(3 + f) }' "$ausgaben/pool$runde.txt"
  done | sort -g | awk '{ w[NR] = $1 } END { if (NR) print w[int((NR + 1) / 2)]; else print -1 }'
}
verhaeltnis() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else printf "–" }'; }

# The values of the scenario's line for one variant: "ERGEBNIS szenario VARIANT ...".
szenario_werte() { awk -v v="$1" '$1 == "ERGEBNIS" && $2 == "szenario" && $3 == v { $1 = $2 = $3 = ""; print; exit }' \
  "$ausgaben/szenario.txt"; }

# The whole program as it ships, measured from outside beside its anchors.
gesamt_tabelle() {
  echo "| Measurement (whole process, as shipped) | TandrelClient | Beside it in the same run | Ratio | Target |"
  echo "|---|---:|---:|---:|---|"
  local variante titel ziel_cpu luecke w_luecke cpu curl rss spitze ui poller verlauf pool andere ueber w_ueber w_cpu
  for variante in wechselnd gleich live; do
    case "$variante" in
      wechselnd) titel="documents of 2.5–5 MB changing every pass" ziel_cpu="< 3 %" ;;
      gleich) titel="the same documents unchanged" ziel_cpu="< 0.5 %" ;;
      live) titel="the demo's live swarm" ziel_cpu="" ;;
    esac
    read -r luecke w_luecke cpu curl rss spitze ui poller verlauf pool andere ueber w_ueber w_cpu <<< \
      "$(szenario_werte "$variante")"
    if [ -z "$luecke" ]; then
      echo "| $titel | not measured | | | |"
      continue
    fi
    echo "| Longest UI gap (1 ms after chain), $titel | $luecke ms ($ueber gaps > 16 ms) | $w_luecke ms (idle wish) | $(verhaeltnis "$luecke" "$w_luecke") | < 16 ms |"
    echo "| CPU, all threads, $titel | $cpu % of a core (UI $ui, poller $poller, history $verlauf, pool $pool, other $andere) | $curl % (curl, same documents and rate; the chain alone in wish: $w_cpu %) | $(verhaeltnis "$cpu" "$curl") | $ziel_cpu |"
    echo "| Resident memory (VmRSS), $titel | $rss MB (peak $spitze MB) | | | < 100 MB |"
  done
}

tabelle() {
  local s_k s_w r_k r_w
  read -r s_k s_w r_k r_w <<< "$(werte start start)"
  echo "| Measurement (component) | TandrelClient | Comparison | Ratio | Target |"
  echo "|---|---:|---:|---:|---|"
  echo "| Start-up to the mapped window | $s_k ms | $s_w ms (wish script) | $(verhaeltnis "$s_k" "$s_w") | ≤ 1 |"
  echo "| Private memory (RssAnon) after start | $r_k KiB | $r_w KiB (wish script) | $(verhaeltnis "$r_k" "$r_w") | ≤ 1.5 |"
  local n voll macher tcl ziel
  for n in 100 500 2000 20000; do
    voll="$(pool_median "$n" 1)"
    macher="$(pool_median "$n" 2)"
    tcl="$(pool_median "$n" 3)"
    case "$n" in 2000) ziel="< 30 ms" ;; 20000) ziel="< 150 ms" ;; *) ziel="" ;; esac
    if awk -v t="$tcl" 'BEGIN { exit !(t > 0) }'; then
      echo "| Pool of $n models, full redraw (median of $pool_runden, pinned) | $voll ms | $tcl ms (Tcl rebuild) | $(verhaeltnis "$voll" "$tcl") | $ziel |"
    else
      echo "| Pool of $n models, full redraw (median of $pool_runden, pinned) | $voll ms | not measured (Tcl rebuild) | – | $ziel |"
    fi
    echo "| Pool of $n models, only the makers changed | $macher ms | | | |"
  done
  local sig txt
  read -r sig txt <<< "$(werte tick tick)"
  echo "| Refresh tick, three unchanged 5 MB documents | $sig ms | $txt ms (text compare per tick) | $(verhaeltnis "$sig" "$txt") | |"
  local ohne alle wenige
  read -r ohne alle wenige <<< "$(werte views filter)"
  echo "| Refresh tick, 200-line log filtered (every line fits) | $alle ms | $ohne ms (no filter) | $(verhaeltnis "$alle" "$ohne") | ≈ 1 |"
  echo "| Refresh tick, 200-line log filtered (a few lines fit) | $wenige ms | $ohne ms (no filter) | $(verhaeltnis "$wenige" "$ohne") | ≤ 1 |"
  local taste tick_gross ohne_gross suche
  read -r taste tick_gross ohne_gross suche <<< "$(werte views filter_gross)"
  echo "| Refresh tick, 500000-entry log filtered (searched on a worker) | $tick_gross ms | $ohne_gross ms (no filter) | $(verhaeltnis "$tick_gross" "$ohne_gross") | ≈ 1 |"
  echo "| Keystroke in the filter of a 500000-entry log, UI thread | $taste ms (matches shown after $suche ms) | | | |"
  local arbeit luecke
  read -r arbeit luecke <<< "$(werte ui_block ui_block)"
  echo "| Longest UI-thread stall during a pass of 5 MB documents | $luecke ms (longest piece of work $arbeit ms) | | | |"
  local p_neu p_neu_arbeit p_gleich p_gleich_arbeit
  read -r p_neu p_neu_arbeit p_gleich p_gleich_arbeit <<< "$(werte plugin plugin_formen)"
  echo "| Longest UI-thread stall, a 5 MB plug-in answer through every callback form of the guide | $p_neu ms (work $p_neu_arbeit ms) | | | |"
  echo "| The same, the answer unchanged | $p_gleich ms (work $p_gleich_arbeit ms) | | | < 16 ms |"
  local gleich wechselnd
  read -r gleich wechselnd <<< "$(werte leerlauf leerlauf)"
  echo "| Idle CPU, unchanged 4 MB documents | $gleich % of a core | | | < 1 % |"
  echo "| CPU, documents changing every pass | $wechselnd % of a core | | | |"
  local j_lesen j_roh j_python j_zerlegen
  read -r j_lesen j_roh j_python j_zerlegen <<< "$(werte json json_lesen)"
  echo "| Reading three 4 MB service documents (json_lesen) | $j_lesen ms (without the tree $j_zerlegen ms) | $j_python ms (Python json.loads) | $(verhaeltnis "$j_lesen" "$j_python") | ≤ 1 |"
  echo "| The same, numbers kept as written (json_lesen_roh) | $j_roh ms | $j_python ms (Python json.loads) | $(verhaeltnis "$j_roh" "$j_python") | ≤ 1 |"
  local median laengstes
  read -r median laengstes <<< "$(werte schliessen schliessen)"
  echo "| Close under full load | $median ms (longest $laengstes ms) | | | < 500 ms |"
  local a_median a_max schreiben_ms s_median s_p90 s_max s_alle n_median n_max v_bytes v_laeufe
  read -r a_median a_max <<< "$(werte verlauf verlauf_aufnehmen)"
  read -r schreiben_ms <<< "$(werte verlauf verlauf_schreiben)"
  read -r s_median s_p90 s_max s_alle <<< "$(werte verlauf verlauf_suche)"
  read -r n_median n_max <<< "$(werte verlauf verlauf_neueste)"
  read -r v_bytes v_laeufe <<< "$(werte verlauf verlauf_bytes)"
  echo "| History: recording a run on the UI thread (aufnehmen) | $a_median ms (worst $a_max ms) | | | < 0.05 ms |"
  echo "| History: the writer's cost per stored update | $schreiben_ms ms | | | |"
  echo "| History: search over $v_laeufe runs, first page of 50 | $s_median ms (90 % $s_p90 ms, worst $s_max ms) | $s_alle ms (every match ranked) | $(verhaeltnis "$s_median" "$s_alle") | < 50 ms |"
  echo "| History: the newest 200 of $v_laeufe runs | $n_median ms (worst $n_max ms) | | | < 20 ms |"
  echo "| History: database bytes per run | $((${v_bytes%.*} / 1024)) KiB | | | |"
  local l_ms l_n l_db l_wal j_ms j_n j_db j_wal
  read -r l_ms l_n l_db l_wal <<< "$(werte verlauf verlauf_live)"
  read -r j_ms j_n j_db j_wal <<< "$(werte verlauf verlauf_live_jeder)"
  echo "| History: a live run of 4.5 MB documents, the writer's time per pass | $l_ms ms ($l_n states written) | $j_ms ms ($j_n states, every one written) | $(verhaeltnis "$l_ms" "$j_ms") | |"
  echo "| History: that run on disk, database and log | $l_db MiB + $l_wal MiB | $j_db MiB + $j_wal MiB (every state written) | | |"
  local z_median z_max r_median r_max
  read -r z_median z_max <<< "$(werte verlauf_ansicht verlauf_liste)"
  read -r r_median r_max <<< "$(werte verlauf_ansicht verlauf_scrollen)"
  echo "| VERLAUF: drawing a search result of 200 runs, UI thread | $z_median ms (worst $z_max ms) | | | < 2 ms |"
  echo "| VERLAUF: scrolling the list by 4 lines, UI thread | $r_median ms (worst $r_max ms) | | | |"
  local rss_w rss_e
  rss_w="$(awk '$1 == "aufgewärmt" { print $3 }' "$ausgaben/dauerlauf.txt")"
  rss_e="$(awk '$1 == "Ende" { print $3 }' "$ausgaben/dauerlauf.txt")"
  echo "| RSS after the soak (2000 passes) | $rss_e KiB (after warm-up $rss_w KiB, +$((rss_e - rss_w)) KiB) | | | growth < 1 MiB |"
}

echo "== Tabelle"
gesamt_tabelle | tee "$ausgaben/gesamt.md"
echo
tabelle | tee "$ausgaben/tabelle.md"

{
  echo "# Performance"
  echo
  echo "Written by \`bash bench/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)),"
  echo "Release build, Xvfb display. Each ratio is measured side by side in the same run."
  echo
  echo "## The program as it ships"
  echo
  echo "The Release executable with its module folder (NOTIZEN active, and a measuring plug-in beside it), its own"
  echo "home with a token and the tab BELEGSCHAFT shown, against the demo service with a pool of 20,000 models"
  echo "(\`bench/szenario_bench.cpp\`), measured from outside over the same window of time as its anchors: the CPU over"
  echo "30 s, then the gaps of a 1 ms chain over 15 s (the chain costs a few per cent of a core itself, so the CPU is"
  echo "measured while it does not run)."
  echo
  cat "$ausgaben/gesamt.md"
  echo
  echo "## Components"
  echo
  echo "Benchmarks of one part each; those of one thread's work run pinned to core $kern."
  echo
  cat "$ausgaben/tabelle.md"
  echo
  echo "Every benchmark's own output, with more detail, is printed by the same command."
} > docs/performance.md
echo "docs/performance.md geschrieben"
