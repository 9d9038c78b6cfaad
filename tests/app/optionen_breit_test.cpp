// The extra root certificate under a folder beyond the ANSI code page, named
// on the wide command line as a user named Łukasz would start the console:
// from the command line through the options to the file that is read.
// Windows only.

#ifdef _WIN32

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/befehlszeile.hpp"
#include "app/optionen.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

// A self-signed root made for this test alone; only its form matters here.
constexpr const char* TESTWURZEL_PEM =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkDCCATegAwIBAgIUY6MMlHSNLiZzUCH40nEdOZjDdIYwCgYIKoZIzj0EAwIw\n"
    "HTEbMBkGA1UEAwwSVGFuZHJlbCBUZXN0d3VyemVsMCAXDTI2MTIxODAzNTcwMVoY\n"
    "DzIxMjYxMTI0MDM1NzAxWjAdMRswGQYDVQQDDBJUYW5kcmVsIFRlc3R3dXJ6ZWww\n"
    "WTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAARFGmtZhwpPLpZJPBQwbjlfdN5zaciG\n"
    "+CFBf7qL39Y5YE2xfmQyfqWVs5bqVBELoNoAPv8zjSutW8ZVy7rBfYkPo1MwUTAd\n"
    "BgNVHQ4EFgQUjTRqG60xVGP6NmFLDT58bcY7MJcwHwYDVR0jBBgwFoAUjTRqG60x\n"
    "VGP6NmFLDT58bcY7MJcwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNHADBE\n"
    "AiAemIsOuXHSq5f1Oi/bwEsyDmge/jon6U4FHt7L5SXP6gIgWYwbEw9J4z2xvmBC\n"
    "zNvk9oLGk9gr6mVvVVODR5vWzUs=\n"
    "-----END CERTIFICATE-----\n";

TEST(OptionenBreitTest, CaDateiUnterLodzVonDerBreitenBefehlszeile) {
  std::random_device zufall;
  const fs::path wurzel = fs::temp_directory_path() / ("tandrel-optionen-" + std::to_string(zufall()));
  const fs::path ordner = wurzel / L"\u0141ukasz" / L"\u0141\u00F3d\u017A";
  fs::create_directories(ordner);
  const fs::path ca = ordner / L"ca.pem";
  std::ofstream(ca, std::ios::binary) << TESTWURZEL_PEM;

  const std::wstring zeile = L"TandrelClient.exe --ca-datei \"" + ca.wstring() + L"\"";
  const auto woerter = befehlszeile_zerlegen(zeile.c_str());
  ASSERT_TRUE(woerter);
  Konfiguration standard;
  standard.api = "https://build.example/tandrel-api";
  standard.basis = "https://build.example/tandrel";
  const StartEntscheidung e = optionen_lesen(*woerter, {}, standard);
  ASSERT_TRUE(e.konfiguration) << e.text;
  EXPECT_EQ(e.konfiguration->ca_datei, pfad_als_utf8(ca));
  EXPECT_EQ(ca_datei_fehler(e.konfiguration->ca_datei), "");

  std::error_code fehler;
  fs::remove_all(wurzel, fehler);
}

}  // namespace
}  // namespace tandrel

#endif  // _WIN32
