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
  verlauf_bench

xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")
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
messen tick "Refresh-Tick mit drei unveränderten 5-MB-Dokumenten" build-bench/bench/refresh_tick_bench
messen ui_block "UI-Thread während Abrufen großer Dokumente" "${xvfb[@]}" build-bench/bench/ui_block_bench
messen pool "Modell-Pool: eigenes Zeichnen gegen reines Tcl/Tk (alle Widgets zerstören und neu bauen)" \
  "${xvfb[@]}" build-bench/bench/belegschaft_bench bench/belegschaft_tcl.tcl
messen views "Refresh-Tick, der alle drei Ansichten mit typischen Dokumenten neu zeichnet" \
  "${xvfb[@]}" build-bench/bench/views_tick_bench
messen store "Plug-in-Store in eine Speicherdatei von 7,6 MiB" build-bench/bench/plugin_store_bench
messen plugin "UI-Thread, während große Antworten eines Plug-ins über fetch_async ankommen" \
  "${xvfb[@]}" build-bench/bench/plugin_antwort_bench
messen leerlauf "Poller-Thread: Anteil eines Kerns bei unveränderten und bei wechselnden 4-MB-Dokumenten" \
  build-bench/bench/poller_leerlauf_bench
messen schliessen "Schließen, während Abruf, Auftrag, Chat, Plug-in-Aufruf und Update-Download hängen" \
  "${xvfb[@]}" build-bench/bench/schliessen_bench
messen verlauf "Verlauf: Aufzeichnen, Liste und Suche über 20000 Läufe (SQLite, FTS5)" build-bench/bench/verlauf_bench
messen dauerlauf "Dauerlauf: 2000 Poll-Durchgänge gegen den Demo-Dienst" "${xvfb[@]}" build-bench/bench/dauerlauf_bench

# The values of a benchmark's line "ERGEBNIS <key> <values...>".
werte() { awk -v k="$2" '$1 == "ERGEBNIS" && $2 == k { $1 = ""; $2 = ""; print; exit }' "$ausgaben/$1.txt"; }
verhaeltnis() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3g", a / b; else printf "–" }'; }

tabelle() {
  local s_k s_w r_k r_w
  read -r s_k s_w r_k r_w <<< "$(werte start start)"
  echo "| Measurement | TandrelClient | Comparison | Ratio | Target |"
  echo "|---|---:|---:|---:|---|"
  echo "| Start-up to the mapped window | $s_k ms | $s_w ms (wish script) | $(verhaeltnis "$s_k" "$s_w") | ≤ 1.15 |"
  echo "| Private memory (RssAnon) after start | $r_k KiB | $r_w KiB (wish script) | $(verhaeltnis "$r_k" "$r_w") | ≤ 1.5 |"
  local n voll macher tcl ziel
  for n in 100 500 2000 20000; do
    read -r voll macher tcl <<< "$(awk -v n="$n" '$1 == "ERGEBNIS" && $2 == "pool" && $3 == n { print $4, $5, $6 }' \
      "$ausgaben/pool.txt")"
    case "$n" in 2000) ziel="< 30 ms" ;; 20000) ziel="< 150 ms" ;; *) ziel="" ;; esac
    if awk -v t="$tcl" 'BEGIN { exit !(t > 0) }'; then
      echo "| Pool of $n models, full redraw | $voll ms | $tcl ms (Tcl rebuild) | $(verhaeltnis "$voll" "$tcl") | $ziel |"
    else
      echo "| Pool of $n models, full redraw | $voll ms | not measured (Tcl rebuild) | – | $ziel |"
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
  local rss_w rss_e
  rss_w="$(awk '$1 == "aufgewärmt" { print $3 }' "$ausgaben/dauerlauf.txt")"
  rss_e="$(awk '$1 == "Ende" { print $3 }' "$ausgaben/dauerlauf.txt")"
  echo "| RSS after the soak (2000 passes) | $rss_e KiB (after warm-up $rss_w KiB, +$((rss_e - rss_w)) KiB) | | | growth < 1 MiB |"
}

echo "== Tabelle"
tabelle | tee "$ausgaben/tabelle.md"

{
  echo "# Performance"
  echo
  echo "Written by \`bash bench/run.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores ($(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)),"
  echo "Release build, Xvfb display. Each ratio is measured side by side in the same run."
  echo
  cat "$ausgaben/tabelle.md"
  echo
  echo "Every benchmark's own output, with more detail, is printed by the same command."
} > docs/performance.md
echo "docs/performance.md geschrieben"
