// A server that accepts connections and never answers.
// SPDX-License-Identifier: MIT
#include "adapters/postgresql/client.h"
#include "adapters/postgresql/postgres_database.h"
#include "base/run_time_error.h"
#include "tests/support/curve_file.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace pelmora {
namespace {

using namespace std::chrono_literals;

class SilentServer {
 public:
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof own;
    auto* const address = reinterpret_cast<sockaddr*>(&own);
    EXPECT_EQ(::bind(socket_, address, size), 0);
    EXPECT_EQ(::listen(socket_, 8), 0);  // the system accepts for it
    EXPECT_EQ(::getsockname(socket_, address, &size), 0);
    port_ = ntohs(own.sin_port);
  }
  ~SilentServer() { ::close(socket_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  // Without a stop, the wait would last longer than any test may.
  [[nodiscard]] std::string address() const {
    return "postgresql://lab:hush4711@127.0.0.1:" + std::to_string(port_) +
           "/curves?connect_timeout=3600";
  }

 private:
  int socket_;
  std::uint16_t port_ = 0;
};

TEST(silent_server, is_left_at_whatever_question_says_so) {
  const SilentServer server;
  for (int last = 1; last <= 4; ++last) {
    int asked = 0;
    const ConnectionPtr connection = postgresConnection(
        server.address(),
        {.limit = 250ms, .goesOn = {}, .stopRequested = [&] { return ++asked == last; }});
    const auto failure = test::failureOf([&] { connection->open(); });
    EXPECT_EQ(failure.number, operationStopped) << failure.description;
    EXPECT_EQ(failure.description.find("hush"), std::string::npos);
    EXPECT_EQ(asked, last);
  }
}

TEST(silent_server, gets_no_curve_database_once_somebody_says_so) {
  const SilentServer server;
  int asked = 0;
  const auto failure = test::failureOf([&] {
    createPostgresCurveDatabase(
        server.address(),
        {.limit = 250ms, .goesOn = {}, .stopRequested = [&] { return ++asked == 3; }});
  });
  EXPECT_EQ(failure.number, operationStopped) << failure.description;
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace pelmora
