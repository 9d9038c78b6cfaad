#pragma once
// The console pointed at a loopback HTTPS test server that trusts the test
// certificate authority, for GUI tests of what the console sends and shows.

#include <string>

#include "support/gui_fixture.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {

class ServerClientTest : public ClientTest {
 protected:
  void SetUp() override;
  // Writes a token file, so the console starts with that token.
  void mit_token(const std::string& token = "tok");

  TestServer server;
};

}  // namespace tandrel::test
