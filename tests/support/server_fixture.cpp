#include "support/server_fixture.hpp"

#include <fstream>

#include "files/token_datei.hpp"
#include "json/json_text.hpp"
#include "support/test_ca.hpp"

namespace tandrel::test {

void ServerClientTest::SetUp() {
  ClientTest::SetUp();
  konfig.api = server.basis_url() + "/tandrel-api";
  konfig.basis = server.basis_url() + "/tandrel";
  konfig.ca_datei = test_zertifikate().ca_pem.string();
}

void ServerClientTest::mit_token(const std::string& token) {
  std::ofstream(token_pfad(home.pfad())) << json_schreiben(Json{{"token", token}});
}

}  // namespace tandrel::test
