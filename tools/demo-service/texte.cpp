#include "texte.hpp"

#include <algorithm>
#include <iterator>

#include "text/utf8.hpp"

namespace tandrel::demo {
namespace {

const std::string MISSIONEN[] = {
    "Entwirf einen Wochenplan für eine Fahrradwerkstatt mit drei Mitarbeitern und einer Auszubildenden.",
    "Prüfe, ob sich eine Wärmepumpe für ein Einfamilienhaus von 1978 lohnt.",
    "Schreibe eine kurze Anleitung für die tägliche Sicherung eines Vereins-Servers.",
    "Berechne die Kosten für einen Umzug von München nach Köln und vergleiche drei Angebote.",
    "Fasse Vor- und Nachteile von Lastenrädern für die Stadtlogistik zusammen.",
    "Plane ein Straßenfest für 300 Gäste mit Budget, Genehmigungen und Ablauf.",
};

const std::vector<std::string> PLANER_SAETZE = {
    "Schritt 1: Ziel und Rahmen klären, wer entscheidet und bis wann.",
    "Schritt 2: Die Arbeit in Pakete teilen; jedes Paket bekommt eine verantwortliche Person.",
    "Die größte Unsicherheit liegt in den Abhängigkeiten zwischen den Paketen.",
    "Für die Übergabe genügt eine Liste mit offenen Punkten und Fälligkeiten.",
    "Puffer von etwa 20 % einplanen, weil Rückfragen erfahrungsgemäß länger dauern.",
    "Nach der Hälfte der Zeit den Zwischenstand prüfen und den Plan bei Bedarf kürzen.",
    "Risiken: Ausfall einer Person, fehlende Genehmigung, Lieferverzug.",
    "Wer früh Rückmeldung gibt, spart später doppelte Arbeit.",
};

const std::vector<std::string> CODER_SAETZE = {
    "Ich schlage ein kleines Python-Skript vor, das die Eingaben als CSV liest.",
    "Die Daten kommen in eine Tabelle mit den Spalten Datum, Posten und Betrag.",
    "Fehlerhafte Zeilen werden übersprungen und am Ende gemeldet, nicht stillschweigend verworfen.",
    "Für die Ausgabe reicht eine Übersicht als Markdown, die sich überall öffnen lässt.",
    "Ein Test prüft die Summen gegen ein Beispiel mit bekannten Werten.",
    "Umlaute wie ä, ö, ü und das ß bleiben dank UTF-8 erhalten.",
    "Das Skript läuft ohne Netzwerk und braucht keine zusätzlichen Pakete.",
    "Die Einstellungen stehen in einer Datei, damit niemand den Code ändern muss.",
};

const std::vector<std::string> KALKULATOR_SAETZE = {
    "Grobe Rechnung: 3 Personen × 8 Stunden × 5 Tage ergeben 120 Arbeitsstunden.",
    "Bei 45 € pro Stunde liegen die Personalkosten bei rund 5.400 €.",
    "Material und Nebenkosten schätze ich auf 15 % davon, also etwa 810 €.",
    "Die Angebote streuen um ± 12 %; für eine erste Schätzung ist das üblich.",
    "Die Anschaffung trägt sich nach etwa 7 Jahren, wenn die Einsparung gleich bleibt.",
    "Unsicher ist vor allem der Aufwand für Abstimmungen, daher rechne ich mit Zuschlag.",
    "Kurz gesagt: machbar, aber nur mit klarem Budgetrahmen.",
    "Zum Vergleich: die günstigste Variante spart rund 900 €, dauert aber zwei Wochen länger.",
};

const std::string SAFETY[] = {"Quelle nicht belegt", "Zahl ungeprüft", "Personenbezug entfernt"};

const std::string CHAT_VORLAGEN[] = {
    "Kurz gesagt: Zu „{}“ würde der Schwarm zuerst die Annahmen klären und dann in drei Schritten vorgehen. Soll "
    "ich daraus einen Auftrag machen?",
    "Gute Frage. Meine Einschätzung zu „{}“: machbar, aber die Zahlen sollten wir prüfen. Schick es gern als "
    "AUFTRAG, dann rechnen die Macher nach.",
    "Zuerst das Ziel schärfen, dann Größenordnungen schätzen, zuletzt Risiken benennen. Für „{}“ reicht das für "
    "einen ersten Überblick.",
    "Hallo! Hier antwortet der Demo-Dienst, kein echtes Modell. Zu „{}“ gibt es deshalb nur diese höfliche "
    "Platzhalter-Antwort.",
};

// How many characters of a chat message the answer quotes.
constexpr std::size_t ZITAT_ZEICHEN = 60;

const std::vector<std::string>& saetze_von(const std::string& rolle) {
  if (rolle == "CODER") return CODER_SAETZE;
  if (rolle == "KALKULATOR") return KALKULATOR_SAETZE;
  return PLANER_SAETZE;
}

std::string aufgabe_von(const std::string& rolle) {
  if (rolle == "CODER") return "die technische Umsetzung";
  if (rolle == "KALKULATOR") return "Kosten, Zeiten und Größenordnungen";
  return "Ablauf und Reihenfolge";
}

std::size_t woerter(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
}

}  // namespace

const std::string& eingebaute_mission(std::size_t i) { return MISSIONEN[i % std::size(MISSIONEN)]; }

std::string rollen_kategorie(const std::string& rolle) {
  if (rolle == "CODER") return "code";
  if (rolle == "KALKULATOR") return "reasoning";
  return "general";
}

std::string strateg_text(const std::string& mission, const std::vector<std::string>& rollen) {
  std::string text = "Plan für „" + mission + "“: Ich teile die Arbeit in " + std::to_string(rollen.size()) +
                     " Stränge.";
  for (std::size_t i = 0; i < rollen.size(); ++i) {
    text += " Macher " + std::to_string(i + 1) + " übernimmt " + aufgabe_von(rollen[i]) + ".";
  }
  text += " Annahmen offenlegen, Zahlen prüfen, knapp bleiben. Danach führt die Synthese alles zu einem Werk zusammen.";
  return text;
}

std::string macher_text(const std::string& rolle, Zufall& zufall) {
  std::vector<std::string> saetze = saetze_von(rolle);
  std::shuffle(saetze.begin(), saetze.end(), zufall);
  const std::size_t ziel = std::uniform_int_distribution<std::size_t>(40, 70)(zufall);
  std::string text;
  for (const std::string& satz : saetze) {
    if (!text.empty() && woerter(text) >= ziel) break;
    text += text.empty() ? satz : " " + satz;
  }
  return text;
}

std::string synthese_text(const std::string& mission, bool go) {
  std::string text = "DAS WERK zu „" + mission +
                     "“:\n"
                     "1. Ablauf: klare Pakete mit Verantwortlichen und einem Puffer für Rückfragen.\n"
                     "2. Umsetzung: ein kleines Werkzeug erledigt die Routine und meldet Fehler, statt sie zu "
                     "verschlucken.\n"
                     "3. Zahlen: der Rahmen ist überschaubar, die größte Unsicherheit ist benannt.\n";
  text += go ? "Die Beiträge passen zusammen und widersprechen sich nicht.\nURTEIL: GO"
             : "Die Schätzungen der Macher weichen zu stark voneinander ab; ein zweiter Durchlauf soll sie "
               "abgleichen.\nURTEIL: NACHBESSERN";
  return text;
}

std::vector<std::string> safety_befunde(Zufall& zufall) {
  if (!std::bernoulli_distribution(0.2)(zufall)) return {};
  return {SAFETY[std::uniform_int_distribution<std::size_t>(0, std::size(SAFETY) - 1)(zufall)]};
}

std::string chat_antwort(const std::string& frage, Zufall& zufall) {
  std::string vorlage = CHAT_VORLAGEN[std::uniform_int_distribution<std::size_t>(0, std::size(CHAT_VORLAGEN) - 1)(zufall)];
  const std::string zitat = kuerze(frage, ZITAT_ZEICHEN);
  vorlage.replace(vorlage.find("{}"), 2, zitat);
  return vorlage;
}

}  // namespace tandrel::demo
