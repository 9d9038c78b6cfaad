// The command line and the environment at start: which address wins, which
// address is refused, and what --help, --version and a wrong call answer.

#include "app/optionen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "service/dienst.hpp"
#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

Konfiguration build_standard() {
  Konfiguration k;
  k.api = "https://build.example/tandrel-api";
  k.basis = "https://build.example/tandrel";
  k.home = "/home/jemand";
  k.ressourcen = "/opt/tandrel";
  return k;
}

UmgebungLesen umgebung_aus(std::map<std::string, std::string> werte) {
  return [werte = std::move(werte)](const std::string& name) -> std::optional<std::string> {
    auto it = werte.find(name);
    if (it == werte.end()) return std::nullopt;
    return it->second;
  };
}

StartEntscheidung lesen(const std::vector<std::string>& argumente, std::map<std::string, std::string> umgebung = {},
                        Konfiguration standard = build_standard()) {
  return optionen_lesen(argumente, umgebung_aus(std::move(umgebung)), std::move(standard));
}

// Two certificate blocks OpenSSL cannot read: one whose text is not base64,
// one whose base64 holds no certificate.
constexpr const char* KAPUTTER_BASE64_BLOCK = "-----BEGIN CERTIFICATE-----\nMIIB!!kaputt\n-----END CERTIFICATE-----\n";
constexpr const char* KAPUTTER_DER_BLOCK = "-----BEGIN CERTIFICATE-----\nAAAAAAAA\n-----END CERTIFICATE-----\n";

std::string datei_text(const std::filesystem::path& pfad) {
  std::ifstream in(pfad, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t zeilen(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(AdresseTest, NurHttpsMitHostUndPfad) {
  struct Fall {
    const char* adresse;
    bool gueltig;
  };
  const Fall faelle[] = {
      {"https://swarm.tandrel.de/tandrel-api", true},
      {"https://127.0.0.1:8443/tandrel-api", true},
      {"https://[::1]:8443/tandrel", true},
      {"https://host/a/b-c_d.e~f/%C3%BC", true},
      {"https://host/tandrel/", true},
      {"https://host:65535/x", true},
      {"", false},
      {"http://host/tandrel-api", false},
      {"HTTP://host/tandrel-api", false},
      {"ftp://host/x", false},
      {"host/tandrel-api", false},
      {"https:/host/x", false},
      {"https:///x", false},
      {"https://:8443/x", false},
      {"https://host", false},
      {"https://host/", false},
      {"https://host:/x", false},
      {"https://host:0/x", false},
      {"https://host:65536/x", false},
      {"https://host:84a3/x", false},
      {"https://user@host/x", false},
      {"https://user:pass@host/x", false},
      {"https://host/x@y", false},
      {"https://host /x", false},
      {"https://host/a b", false},
      {" https://host/x", false},
      {"https://host/x\n", false},
      {"https://host/x\r\nX-Token: y", false},
      {"https://host/x\t", false},
      {"https://host/\x7f", false},
      {"https://hö.st/x", false},
      {"https://host/x?a=1", false},
      {"https://host/x#frag", false},
      {"https://host/%zz", false},
      {"https://host/x%4", false},
      {"https://ho_st/x", false},
      {"https://-host/x", false},
      {"https://[::1/x", false},
      {"https://host\\x/y", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.adresse);
    EXPECT_EQ(adresse_fehler(f.adresse).empty(), f.gueltig) << adresse_fehler(f.adresse);
  }
}

// Host names by the labels DNS allows, IP literals read strictly, no path that
// a server could resolve to another place, and a bound on the length.
TEST(AdresseTest, HostPfadUndLaengeStreng) {
  const std::string label63(63, 'a');
  const std::string name253 = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
  struct Fall {
    std::string adresse;
    bool gueltig;
  };
  const Fall faelle[] = {
      {"https://host/tandrel-api", true},
      {"https://host:8443/x", true},
      {"https://[::1]:8443/x", true},
      {"https://127.0.0.1/x", true},
      {"https://0.0.0.0/x", true},
      {"https://255.255.255.255/x", true},
      {"https://10.0.0.1:443/x", true},
      {"https://a-1.b2-c.example3/x", true},
      {"https://3com.de/x", true},
      {"https://h/x", true},
      {"https://" + label63 + ".de/x", true},
      {"https://" + name253 + "/x", true},
      {"https://[::]/x", true},
      {"https://[2001:db8::a:b:c:d]/x", true},
      {"https://[2001:DB8:0:0:0:0:0:1]/x", true},
      {"https://[1:2:3:4:5:6:7::]/x", true},
      {"https://[::2:3:4:5:6:7:8]/x", true},
      {"https://[::ffff:192.0.2.1]/x", true},
      {"https://[1:2:3:4:5:6:1.2.3.4]/x", true},
      {"https://host/a.b/..c/.d./...", true},
      {"https://host/%2e%2e.x", true},
      // Host names.
      {"https://h-/tandrel-api", false},
      {"https://-h/x", false},
      {"https://a.-b/x", false},
      {"https://a-.b/x", false},
      {"https://a..b/x", false},
      {"https://.a/x", false},
      {"https://a./x", false},
      {"https://./x", false},
      {"https://" + std::string(64, 'a') + ".de/x", false},
      {"https://" + std::string(300, 'a') + "/x", false},
      {"https://" + name253 + "b/x", false},
      {"https://host[1]/x", false},
      {"https://ho]st/x", false},
      // IPv4.
      {"https://999.999.999.999/x", false},
      {"https://256.0.0.1/x", false},
      {"https://1.2.3/x", false},
      {"https://1.2.3.4.5/x", false},
      {"https://1.2.3.4./x", false},
      {"https://01.2.3.4/x", false},
      {"https://1.2.3.0004/x", false},
      {"https://2130706433/x", false},
      {"https://0x7f.0.0.1/x", false},
      {"https://0x7f000001/x", false},
      {"https://host.123/x", false},
      // IPv6.
      {"https://[:::::]/x", false},
      {"https://[1.2.3.4]/x", false},
      {"https://[]/x", false},
      {"https://[:]/x", false},
      {"https://[:::]/x", false},
      {"https://[::1::]/x", false},
      {"https://[1::2::3]/x", false},
      {"https://[:1::2]/x", false},
      {"https://[1::2:]/x", false},
      {"https://[1:2:3:4:5:6:7:8:9]/x", false},
      {"https://[1:2:3:4:5:6:7]/x", false},
      {"https://[1::2:3:4:5:6:7:8]/x", false},
      {"https://[12345::]/x", false},
      {"https://[::g]/x", false},
      {"https://[::1.2.3.256]/x", false},
      {"https://[::1.2.3.4:5]/x", false},
      {"https://[1:2:3:4:5:6:7:1.2.3.4]/x", false},
      {"https://[fe80::1%25eth0]/x", false},
      {"https://[::1]x/y", false},
      {"https://[::1]:/x", false},
      {"https://[[::1]]/x", false},
      {"https://::1/x", false},
      // Port.
      {"https://host:99999/x", false},
      {"https://host:-1/x", false},
      // Path.
      {"https://host/x%00", false},
      {"https://host/%00/x", false},
      {"https://host/../..", false},
      {"https://host/x/../y", false},
      {"https://host/x/./y", false},
      {"https://host/x/.", false},
      {"https://host/x/..", false},
      {"https://host/x/../", false},
      {"https://host/%2e%2e/x", false},
      {"https://host/%2E%2E/x", false},
      {"https://host/.%2e/x", false},
      {"https://host/%2e/x", false},
      // Length.
      {"https://host/" + std::string(2048 - 13, 'p'), true},
      {"https://host/" + std::string(2048 - 12, 'p'), false},
      {"https://" + std::string(100000, 'h') + "/x", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.adresse.substr(0, 80));
    EXPECT_EQ(adresse_fehler(f.adresse).empty(), f.gueltig) << adresse_fehler(f.adresse);
  }
}

TEST(OptionenTest, OptionVorUmgebungVorBuildEinstellung) {
  const std::string ca = test_zertifikate().ca_pem.string();
  const std::map<std::string, std::string> umgebung = {{"TANDREL_API_URL", "https://env.example/tandrel-api"},
                                                       {"TANDREL_BASIS_URL", "https://env.example/tandrel"},
                                                       {"TANDREL_CA_FILE", ca}};
  struct Fall {
    const char* name;
    std::vector<std::string> argumente;
    std::map<std::string, std::string> umgebung;
    const char* api;
    const char* basis;
    std::string ca_datei;
  };
  const Fall faelle[] = {
      {"nichts gesetzt", {}, {}, "https://build.example/tandrel-api", "https://build.example/tandrel", ""},
      {"Umgebung", {}, umgebung, "https://env.example/tandrel-api", "https://env.example/tandrel", ca},
      {"leere Umgebung zählt nicht",
       {},
       {{"TANDREL_API_URL", ""}, {"TANDREL_CA_FILE", ""}},
       "https://build.example/tandrel-api",
       "https://build.example/tandrel",
       ""},
      {"Optionen vor Umgebung",
       {"--api", "https://opt.example:8443/tandrel-api", "--basis=https://opt.example/tandrel", "--ca-datei", ca},
       umgebung,
       "https://opt.example:8443/tandrel-api",
       "https://opt.example/tandrel",
       ca},
      {"eine Option, der Rest aus der Umgebung",
       {"--basis", "https://opt.example/tandrel"},
       umgebung,
       "https://env.example/tandrel-api",
       "https://opt.example/tandrel",
       ca},
      {"Schrägstrich am Ende fällt weg",
       {"--api", "https://opt.example/tandrel-api/", "--basis", "https://opt.example/tandrel//"},
       {},
       "https://opt.example/tandrel-api",
       "https://opt.example/tandrel",
       ""},
      {"leere --ca-datei: nur die Wurzeln des Systems",
       {"--ca-datei="},
       umgebung,
       "https://env.example/tandrel-api",
       "https://env.example/tandrel",
       ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    StartEntscheidung e = lesen(f.argumente, f.umgebung);
    ASSERT_TRUE(e.konfiguration) << e.text;
    EXPECT_EQ(e.konfiguration->api, f.api);
    EXPECT_EQ(e.konfiguration->basis, f.basis);
    EXPECT_EQ(e.konfiguration->ca_datei, f.ca_datei);
    // What the options do not name stays as built.
    EXPECT_EQ(e.konfiguration->home, "/home/jemand");
    EXPECT_EQ(e.konfiguration->ressourcen, "/opt/tandrel");
  }
}

TEST(OptionenTest, HilfeUndVersionEndenMitNull) {
  for (const char* option : {"--help", "-h"}) {
    StartEntscheidung e = lesen({option});
    EXPECT_FALSE(e.konfiguration);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.text.rfind("Aufruf: tandrel-client [OPTIONEN]\n", 0), 0u) << e.text;
    for (const char* teil : {"--api URL", "--basis URL", "--ca-datei PFAD", "--version", "TANDREL_API_URL",
                             "TANDREL_BASIS_URL", "TANDREL_CA_FILE", "https://build.example/tandrel-api"}) {
      EXPECT_NE(e.text.find(teil), std::string::npos) << teil;
    }
  }
  // The help answers even where an address would be refused.
  EXPECT_EQ(lesen({"--help"}, {{"TANDREL_API_URL", "http://x/y"}}).code, 0);

  StartEntscheidung v = lesen({"--version"});
  EXPECT_FALSE(v.konfiguration);
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.text, "TandrelClient 374\n");
}

TEST(OptionenTest, FalscherAufrufNenntDenFehlerUndWoEsDieHilfeGibt) {
  struct Fall {
    std::vector<std::string> argumente;
    const char* zeile;
  };
  const Fall faelle[] = {
      {{"--unbekannt"}, "tandrel-client: unbekannte Option"},
      {{"-x"}, "tandrel-client: unbekannte Option"},
      {{"--API", "https://h/x"}, "tandrel-client: unbekannte Option"},
      {{"--api"}, "tandrel-client: --api braucht einen Wert"},
      {{"--basis", "--api", "https://h/x"}, "tandrel-client: --basis braucht einen Wert"},
      {{"--api", "https://h/x", "--ca-datei"}, "tandrel-client: --ca-datei braucht einen Wert"},
      {{"https://h/x"}, "tandrel-client: unerwartetes Argument"},
      {{"--api", "https://h/x", "rest"}, "tandrel-client: unerwartetes Argument"},
      {{"--", "--api"}, "tandrel-client: unerwartetes Argument"},
      {{"--api", "https://h/a", "--api", "https://h/b"}, "tandrel-client: --api ist mehrfach angegeben"},
      {{"--help=ja"}, "tandrel-client: ungültiger Aufruf"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zeile);
    StartEntscheidung e = lesen(f.argumente);
    EXPECT_FALSE(e.konfiguration);
    EXPECT_EQ(e.code, 2);
    // The line and one hint, not the whole usage.
    EXPECT_EQ(e.text, std::string(f.zeile) + "\ntandrel-client --help zeigt die Optionen\n");
  }
}

TEST(OptionenTest, UngueltigeAdresseOderCaDateiIstEinStartfehler) {
  TempHome ordner;
  const auto kein_pem = ordner.pfad() / "kein.pem";
  std::ofstream(kein_pem) << "kein Zertifikat\n";
  struct Fall {
    std::vector<std::string> argumente;
    std::map<std::string, std::string> umgebung;
    Konfiguration standard;
    const char* zeile;
  };
  Konfiguration falscher_build = build_standard();
  falscher_build.basis = "http://build.example/tandrel";
  Konfiguration falscher_build_host = build_standard();
  falscher_build_host.api = "https://build..example/tandrel-api";
  const auto nur_kaputt = ordner.pfad() / "nur-kaputt.pem";
  std::ofstream(nur_kaputt) << KAPUTTER_BASE64_BLOCK << KAPUTTER_DER_BLOCK;
  const Fall faelle[] = {
      {{"--api", "http://h/tandrel-api"},
       {},
       build_standard(),
       "tandrel-client: Adresse aus --api abgelehnt: ist keine https://-Adresse; erwartet wird "
       "https://host[:port]/pfad\n"},
      {{},
       {{"TANDREL_API_URL", "https://ich@h/tandrel-api"}},
       build_standard(),
       "tandrel-client: Adresse aus TANDREL_API_URL abgelehnt: mit Benutzerangabe (…@); erwartet wird "
       "https://host[:port]/pfad\n"},
      {{"--basis", "https://h/ta ndrel"},
       {},
       build_standard(),
       "tandrel-client: Adresse aus --basis abgelehnt: mit Leer- oder Steuerzeichen; erwartet wird "
       "https://host[:port]/pfad\n"},
      {{"--basis", "https:///tandrel"},
       {},
       build_standard(),
       "tandrel-client: Adresse aus --basis abgelehnt: ohne Host; erwartet wird https://host[:port]/pfad\n"},
      {{},
       {},
       falscher_build,
       "tandrel-client: Adresse aus Build-Einstellung TANDREL_BASIS_URL abgelehnt: ist keine https://-Adresse; "
       "erwartet wird https://host[:port]/pfad\n"},
      {{},
       {},
       falscher_build_host,
       "tandrel-client: Adresse aus Build-Einstellung TANDREL_API_URL abgelehnt: mit ungültigem Host; "
       "erwartet wird https://host[:port]/pfad\n"},
      {{},
       {{"TANDREL_BASIS_URL", "https://h/" + std::string(3000, 'x')}},
       build_standard(),
       "tandrel-client: Adresse aus TANDREL_BASIS_URL abgelehnt: länger als 2048 Zeichen; erwartet wird "
       "https://host[:port]/pfad\n"},
      {{"--api", "https://h/tandrel-api%00"},
       {},
       build_standard(),
       "tandrel-client: Adresse aus --api abgelehnt: mit %00 im Pfad; erwartet wird https://host[:port]/pfad\n"},
      {{"--basis", "https://h/tandrel/%2e%2E/x"},
       {},
       build_standard(),
       "tandrel-client: Adresse aus --basis abgelehnt: mit . oder .. als Pfadabschnitt; erwartet wird "
       "https://host[:port]/pfad\n"},
      {{"--ca-datei", nur_kaputt.string()},
       {},
       build_standard(),
       "tandrel-client: Zertifikatsdatei aus --ca-datei enthält kein PEM-Zertifikat\n"},
      {{"--ca-datei", (ordner.pfad() / "fehlt.pem").string()},
       {},
       build_standard(),
       "tandrel-client: Zertifikatsdatei aus --ca-datei nicht lesbar\n"},
      {{"--ca-datei", ordner.pfad().string()},
       {},
       build_standard(),
       "tandrel-client: Zertifikatsdatei aus --ca-datei nicht lesbar\n"},
      {{},
       {{"TANDREL_CA_FILE", kein_pem.string()}},
       build_standard(),
       "tandrel-client: Zertifikatsdatei aus TANDREL_CA_FILE enthält kein PEM-Zertifikat\n"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zeile);
    StartEntscheidung e = lesen(f.argumente, f.umgebung, f.standard);
    EXPECT_FALSE(e.konfiguration);
    EXPECT_EQ(e.code, 2);
    // One line, which quotes nothing of the refused value.
    EXPECT_EQ(e.text, f.zeile);
    EXPECT_EQ(zeilen(e.text), 1u);
  }
}

// The address given at start goes through the same service exchange as the
// built-in one: the token stays with the service's own origin.
TEST(OptionenTest, GegebeneAdresseBehaeltDieRegelnDerUebertragung) {
  TestServer server;
  server.setze("GET", "/tandrel-api/status", {.weiterleitung = server.basis_url_ip() + "/fremd"});
  server.setze_json("GET", "/fremd", R"({"da": 1})");
  StartEntscheidung e = lesen({"--api", server.basis_url() + "/tandrel-api/", "--basis",
                               server.basis_url() + "/tandrel", "--ca-datei", test_zertifikate().ca_pem.string()});
  ASSERT_TRUE(e.konfiguration) << e.text;
  Dienst dienst(e.konfiguration->api, e.konfiguration->basis, e.konfiguration->ca_datei);
  Ergebnis ergebnis = dienst.get_json(dienst_pfade::STATUS, "geheim");
  ASSERT_TRUE(ergebnis.ok()) << ergebnis.meldung;
  std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].pfad, "/tandrel-api/status");
  ASSERT_EQ(a[0].headers.count("x-token"), 1u);
  EXPECT_EQ(a[0].headers.find("x-token")->second, "geheim");
  EXPECT_EQ(a[1].headers.count("x-token"), 0u);
}

// A file is judged by the certificates OpenSSL can read from it: broken blocks
// before or after the test CA do not stop it from being accepted, and the
// connection then trusts the test CA.
TEST(OptionenTest, CaDateiMitKaputtenBloeckenGiltMitIhremGutenZertifikat) {
  TestServer server;
  server.setze_json("GET", "/tandrel-api/status", R"({"da": 1})");
  TempHome ordner;
  const std::string ca = datei_text(test_zertifikate().ca_pem);
  const std::string ohne_ende = "-----BEGIN CERTIFICATE-----\nMIIB\n";
  const std::string faelle[] = {
      std::string(KAPUTTER_BASE64_BLOCK) + ca,
      std::string(KAPUTTER_DER_BLOCK) + KAPUTTER_BASE64_BLOCK + ca + KAPUTTER_DER_BLOCK,
      ohne_ende + ca,
  };
  int nummer = 0;
  for (const std::string& inhalt : faelle) {
    SCOPED_TRACE(nummer);
    const auto pfad = ordner.pfad() / ("ca" + std::to_string(nummer++) + ".pem");
    std::ofstream(pfad) << inhalt;
    EXPECT_EQ(ca_datei_fehler(pfad.string()), "");
    StartEntscheidung e = lesen({"--api", server.basis_url() + "/tandrel-api", "--ca-datei", pfad.string()});
    ASSERT_TRUE(e.konfiguration) << e.text;
    Dienst dienst(e.konfiguration->api, e.konfiguration->basis, e.konfiguration->ca_datei);
    Ergebnis ergebnis = dienst.get_json(dienst_pfade::STATUS, "geheim");
    EXPECT_TRUE(ergebnis.ok()) << ergebnis.meldung;
  }
}

}  // namespace
}  // namespace tandrel::test
