#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs each of them once.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-bench -j"$(nproc)" --target refresh_tick_bench ui_block_bench belegschaft_bench views_tick_bench \
  plugin_store_bench plugin_antwort_bench poller_leerlauf_bench schliessen_bench

echo "== Refresh-Tick mit drei unveränderten 5-MB-Dokumenten"
build-bench/bench/refresh_tick_bench
echo "== UI-Thread während Abrufen großer Dokumente"
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bench/ui_block_bench
echo "== Modell-Pool: eigenes Zeichnen gegen reines Tcl/Tk (alle Widgets zerstören und neu bauen)"
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bench/belegschaft_bench bench/belegschaft_tcl.tcl
echo "== Refresh-Tick, der alle drei Ansichten mit typischen Dokumenten neu zeichnet"
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bench/views_tick_bench
echo "== Plug-in-Store in eine Speicherdatei von 7,6 MiB"
build-bench/bench/plugin_store_bench
echo "== UI-Thread, während große Antworten eines Plug-ins über fetch_async ankommen"
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bench/plugin_antwort_bench
echo "== Poller-Thread: Anteil eines Kerns bei unveränderten und bei wechselnden 4-MB-Dokumenten"
build-bench/bench/poller_leerlauf_bench
echo "== Schließen, während Abruf, Auftrag, Chat, Plug-in-Aufruf und Update-Download hängen"
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build-bench/bench/schliessen_bench
