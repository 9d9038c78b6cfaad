// The service link through a real server: nginx as the TLS reverse proxy in
// front of the test server, with HTTP/2 by ALPN, gzip switched on, its own
// redirect and error pages, and a stall that its proxy_read_timeout ends.
// Skipped only where nginx is not installed (the test command installs it).

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "commands/auftrag_zeile.hpp"
#include "service/poller.hpp"
#include "support/dateien.hpp"
#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* NGINX = "/usr/sbin/nginx";

// A free loopback port: bound, noted and released again.
int freier_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
  socklen_t laenge = sizeof adresse;
  getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &laenge);
  ::close(fd);
  return ntohs(adresse.sin_port);
}

bool nimmt_an(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(fd);
  return ok;
}

std::string lies(const std::filesystem::path& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::ostringstream inhalt;
  inhalt << f.rdbuf();
  return inhalt.str();
}

// nginx in a folder of its own: configuration, logs, pid and temporary files
// there, on a free port, with the test CA's server certificate. Every prefix
// below /fall-{name}/ shows one behaviour; the rest goes to the upstream.
class Nginx {
 public:
  Nginx(const std::filesystem::path& ordner, int upstream_port) : ordner_(ordner) {
    port_ = freier_port();
    const TestZertifikate& z = test_zertifikate();
    const std::string up = "http://127.0.0.1:" + std::to_string(upstream_port);
    const std::string o = ordner.string();
    std::ostringstream c;
    // As root the workers would otherwise run as nobody, who cannot read this folder.
    if (geteuid() == 0) c << "user root;\n";
    c << "worker_processes 1;\n"
      << "pid " << o << "/nginx.pid;\n"
      << "error_log " << o << "/error.log warn;\n"
      << "events { worker_connections 64; }\n"
      << "http {\n"
      << "  client_body_temp_path " << o << "/body; proxy_temp_path " << o << "/proxy;\n"
      << "  fastcgi_temp_path " << o << "/fastcgi; uwsgi_temp_path " << o << "/uwsgi; scgi_temp_path " << o
      << "/scgi;\n"
      << "  log_format zeile '$request_method $uri $server_protocol $status enc=$http_accept_encoding "
         "gzip=$gzip_ratio';\n"
      << "  access_log " << o << "/access.log zeile;\n"
      << "  gzip on; gzip_proxied any; gzip_min_length 1; gzip_types application/json;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port_ << " ssl http2;\n"
      << "    server_name localhost;\n"
      << "    ssl_certificate " << z.server_cert_pem.string() << ";\n"
      << "    ssl_certificate_key " << z.server_key_pem.string() << ";\n"
      << "    location /fall-301/ { rewrite ^/fall-301(/.*)$ $1 permanent; }\n"
      << "    location /fall-302/ { rewrite ^/fall-302(/.*)$ $1 redirect; }\n"
      << "    location /fall-404/ { return 404; }\n"
      << "    location /fall-502/ { proxy_pass http://127.0.0.1:" << freier_port() << "; }\n"
      << "    location /fall-504/ { proxy_pass " << up << "; proxy_read_timeout 1s; }\n"
      << "    location /fall-stockt/ { proxy_pass " << up << "; proxy_buffering off; proxy_read_timeout 1s; }\n"
      << "    location /fall-haengt/ { proxy_pass " << up << "; proxy_buffering off; proxy_read_timeout 600s; }\n"
      << "    location / { proxy_pass " << up << "; }\n"
      << "  }\n"
      << "}\n";
    datei_schreiben(ordner / "nginx.conf", c.str());

    pid_ = fork();
    if (pid_ == 0) {
      const std::string konfig = o + "/nginx.conf";
      const std::string fehler = o + "/error.log";
      execl(NGINX, NGINX, "-p", o.c_str(), "-c", konfig.c_str(), "-e", fehler.c_str(), "-g", "daemon off;",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once it accepts; an nginx that ends first has said why in its log.
    const auto frist = std::chrono::steady_clock::now() + 10s;
    while (!nimmt_an(port_)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("nginx ended at start: " + lies(ordner / "error.log"));
      }
      if (std::chrono::steady_clock::now() > frist) throw std::runtime_error("nginx did not start");
      std::this_thread::sleep_for(10ms);
    }
  }
  ~Nginx() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  std::string basis(const std::string& fall = "") const {
    return "https://localhost:" + std::to_string(port_) + (fall.empty() ? "" : "/fall-" + fall);
  }
  std::string access_log() const { return lies(ordner_ / "access.log"); }

 private:
  std::filesystem::path ordner_;
  int port_ = 0;
  pid_t pid_ = -1;
};

constexpr const char* STATUS_DOKUMENT = R"({"phase": "läuft", "lauf": 7, "macher": [{"name": "m1"}]})";

class NginxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(NGINX)) return;
    upstream = new TestServerHttp();
    ordner = new TempHome();
    nginx = new Nginx(ordner->pfad(), upstream->port());
  }
  static void TearDownTestSuite() {
    delete nginx;
    delete ordner;
    delete upstream;
    nginx = nullptr;
    ordner = nullptr;
    upstream = nullptr;
  }
  void SetUp() override {
    if (!std::filesystem::exists(NGINX)) GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    ASSERT_NE(nginx, nullptr) << "nginx did not start";
    // The three documents, under the plain prefix and under every case's.
    for (const std::string vor : {"", "/fall-301", "/fall-302", "/fall-504", "/fall-stockt", "/fall-haengt"}) {
      upstream->setze_json("GET", vor + "/tandrel-api/status", STATUS_DOKUMENT);
      upstream->setze_json("GET", vor + "/tandrel-api/autobahn", R"({"lauf": 7})");
      upstream->setze_json("GET", vor + "/tandrel-api/belegschaft", R"({"openai": {"llm": ["m1"]}})");
      upstream->setze_json("POST", vor + "/tandrel-api/auftrag", R"({"position": 3})");
    }
    upstream->leeren();
    zustand->token.setzen("tok");
  }

  // zeitlimit: the console's wait for data, shortened from 8 s; nginx gives
  // up on a stalled upstream after 1 s where the case says so.
  std::shared_ptr<Dienst> dienst(const std::string& fall, std::chrono::milliseconds zeitlimit = 5s) {
    auto d = std::make_shared<Dienst>(nginx->basis(fall) + "/tandrel-api", nginx->basis(fall) + "/tandrel",
                                      test_zertifikate().ca_pem.string());
    d->beobachter = [zeitlimit](TransferAuftrag& a) { a.zeitlimit = zeitlimit; };
    return d;
  }

  // One poll pass through nginx; the pass's failure text, or empty.
  std::string poll_pass(const std::string& fall, std::chrono::milliseconds zeitlimit = 5s) {
    Poller poller(zustand, dienst(fall, zeitlimit));
    poller._fetch_alle();
    std::lock_guard<std::mutex> sperre(zustand->lock);
    return zustand->snapshot.err.value_or("");
  }

  static TestServer* upstream;
  static TempHome* ordner;
  static Nginx* nginx;
  std::shared_ptr<GeteilterZustand> zustand = std::make_shared<GeteilterZustand>();
};

TestServer* NginxTest::upstream = nullptr;
TempHome* NginxTest::ordner = nullptr;
Nginx* NginxTest::nginx = nullptr;

TEST_F(NginxTest, PollDurchlaufUeberHttp2UndGzip) {
  EXPECT_EQ(poll_pass(""), "");
  {
    std::lock_guard<std::mutex> sperre(zustand->lock);
    ASSERT_TRUE(zustand->snapshot.schwarm_data && zustand->snapshot.ab_data && zustand->snapshot.bel_data);
    EXPECT_EQ(zustand->snapshot.schwarm_data->wert["lauf"], 7);
    EXPECT_EQ(zustand->snapshot.schwarm_data->wert["phase"], "läuft");
    EXPECT_EQ(zustand->snapshot.bel_data->wert["openai"]["llm"][0], "m1");
  }
  // The token reaches the service behind the proxy.
  const auto anfragen = upstream->anfragen();
  ASSERT_EQ(anfragen.size(), 3u);
  for (const Anfrage& a : anfragen) EXPECT_EQ(a.headers.find("x-token")->second, "tok");
  // Every request went as HTTP/2; the console asks for no compression, so
  // nginx, with gzip on, sends the documents as they are. nginx writes a
  // request's line once the answer is out, so the test waits for the lines.
  const auto zeile = [](const char* pfad) { return std::string("GET ") + pfad + " HTTP/2.0 200 enc=- gzip=-"; };
  const auto alle_da = [&] {
    const std::string log = nginx->access_log();
    for (const char* pfad : {"/tandrel-api/status", "/tandrel-api/autobahn", "/tandrel-api/belegschaft"}) {
      if (log.find(zeile(pfad)) == std::string::npos) return false;
    }
    return true;
  };
  const auto frist = std::chrono::steady_clock::now() + 20s;
  while (!alle_da() && std::chrono::steady_clock::now() < frist) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(alle_da()) << nginx->access_log();
}

TEST_F(NginxTest, EigeneSeitenGebenDenFehlertextIhresStatus) {
  struct Fall {
    const char* fall;
    const char* poll;     // the poll pass's failure text, empty for success
    const char* auftrag;  // the order row's text
  };
  // GET follows nginx's redirects; POST does not.
  const Fall faelle[] = {
      {"301", "", "Fehler 301"},
      {"302", "", "Fehler 302"},
      {"404", "HTTP 404", "Fehler 404"},
      {"502", "HTTP 502", "Fehler 502"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.fall);
    EXPECT_EQ(poll_pass(f.fall), f.poll);
    const SendeAusgang a = AuftragZeile::_senden_thread(*dienst(f.fall), *zustand, "bau was");
    EXPECT_EQ(a.msg, f.auftrag);
    EXPECT_FALSE(a.ok);
  }
}

TEST_F(NginxTest, ZeitueberschreitungDesUpstreams) {
  // Before the head: nginx's own 504 page.
  // Only nginx's bound can end these two: the upstream holds its answer until
  // nginx hangs up, and the console waits far longer than nginx.
  upstream->setze("GET", "/fall-504/tandrel-api/status",
                  Antwort{.body = "{}", .headers = {{"Content-Type", "application/json"}}, .schranke = "nie"});
  // In the middle of the body: nginx ends the answer short of its length.
  Antwort stockt{.body = std::string(R"({"phase": ")") + std::string(4000, 'x') + R"("})",
                 .headers = {{"Content-Type", "application/json"}}};
  stockt.stockt = true;
  stockt.stock_dauer = 600s;
  upstream->setze("GET", "/fall-stockt/tandrel-api/status", stockt);
  upstream->setze("GET", "/fall-haengt/tandrel-api/status", stockt);
  EXPECT_EQ(poll_pass("504", 120s), "HTTP 504");
  EXPECT_EQ(poll_pass("stockt", 120s), "Antwort unvollständig");
  // nginx waits longer than the console: the console's own time-out ends it.
  EXPECT_EQ(poll_pass("haengt", 1s), "Zeitüberschreitung: keine Daten seit 1 s");
}

}  // namespace
}  // namespace tandrel::test
