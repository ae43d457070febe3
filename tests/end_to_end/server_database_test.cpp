// The commands on a curve database of a PostgreSQL server: the same as on a file, to the last
// digit. SPDX-License-Identifier: MIT
#include "tests/end_to_end/command.h"
#include "tests/support/environment.h"
#include "tests/support/postgres_server.h"

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

class server_database : public CommandTest {
 protected:
  void SetUp() override {
    if (!PostgresServer::lack().empty()) GTEST_SKIP() << PostgresServer::lack();
  }
  static std::string newAddress() {
    PostgresServer& server = PostgresServer::running();
    return server.address(server.newDatabase());
  }
  // What a command wrote, without what differs by nature: the location and times.
  std::string answer(Arguments arguments, const std::string& location) const {
    for (std::string& argument : arguments) {
      if (argument == "CURVES") argument = location;
    }
    const CommandResult result = run(arguments);
    std::string text = result.output + result.error + "exit " + std::to_string(result.exitCode);
    for (std::size_t at = text.find(location); at != std::string::npos; at = text.find(location))
      text.replace(at, location.size(), "CURVES");
    // A suggested command quotes an address that a shell would read.
    text = std::regex_replace(text, std::regex("'CURVES'"), "CURVES");
    text = std::regex_replace(text, std::regex("\"seconds\": ?[0-9.e-]+"), "SECONDS");
    return std::regex_replace(text, std::regex("\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d(:\\d\\d)?Z?"),
                              "TIME");
  }
  [[nodiscard]] std::vector<Arguments> session() const {
    const std::string stand = data("stand-dual-rotor.csv");
    return {
        {"init", "CURVES", "--json"},
        {"show", "CURVES", "--json"},
        {"calibrate", "CURVES", "--meter", "M1", "--stand", stand, "--job", "1001", "--fluid",
         "spirit", "--job", "1002", "--fluid", "glycol", "--operator", "Ada", "--json"},
        {"show", "CURVES", "--json"},
        {"show", "CURVES", "--meter", "m1", "--series", "rotor a", "--json"},
        {"show", "CURVES", "--meter", "M1", "--series", "Rotor B", "--json"},
        {"show", "CURVES", "--meter", "M1", "--series", "Rotor Sum", "--json"},
        {"show", "CURVES", "--meter", "M1", "--series", "Ratio", "--json"},
        {"show", "CURVES", "--meter", "M2", "--json"},
        {"exclude", "CURVES", "--meter", "M1", "--series", "Rotor A", "--part", "1", "--point", "3",
         "--reason", "air in the line", "--json"},
        {"fit", "CURVES", "--meter", "M1", "--series", "Rotor A", "--json"},
        {"show", "CURVES", "--meter", "M1", "--series", "Rotor A", "--json"},
        {"points", "CURVES", "--meter", "M1", "--series", "Rotor A", "--json"},
        {"export", "CURVES", "--meter", "M1", "--json"},
        {"export", "CURVES", "--meter", "M1"},
        {"compare", "CURVES", "--meter", "M1", "--series", "Ratio", "--json"},
        {"import", "CURVES", "--meter", "M1", "--stand", stand, "--job", "1002", "--fluid",
         "spirit", "--new-calibration", "--json"},
        {"show", "CURVES", "--json"},
        {"refit", "CURVES", "--all", "--json"},
        {"delete", "CURVES", "--meter", "M1", "--calibration", "0", "--series", "Ratio", "--yes",
         "--json"},
        {"show", "CURVES", "--json"},
        {"history", "CURVES", "--json"},
        {"restore", "CURVES", "2", "--json"},
        {"restore", "CURVES", "1", "--json"},
        {"show", "CURVES", "--json"},
        {"doctor", "CURVES", "--json"},
        {"export", "CURVES", "--meter", "M1", "--calibration", "0", "--json"},
    };
  }
};

TEST_F(server_database, answers_every_command_as_a_file_does) {
  const std::string address = newAddress();
  for (const Arguments& command : session()) {
    std::string line;
    for (const std::string& argument : command) line += argument + " ";
    const std::string expected = answer(command, curves);
    EXPECT_THAT(expected, testing::AnyOf(HasSubstr("exit 0"), HasSubstr("exit 4"))) << line;
    EXPECT_EQ(answer(command, address), expected) << line;
  }
}

TEST_F(server_database, keeps_a_password_out_of_sight) {
  for (const char* address :
       {"postgresql://ada:s3cret@localhost/lab", "postgresql:///lab?password=s3cret&user=ada"}) {
    for (const Arguments& command : {Arguments{"show", address}, Arguments{"init", address}}) {
      const std::string error = trouble(2, command);
      EXPECT_THAT(error, Not(HasSubstr("s3cret")));
      EXPECT_THAT(error, HasSubstr("PGPASSWORD"));
    }
  }
}

TEST_F(server_database, takes_what_the_address_leaves_out_from_the_environment) {
  PostgresServer& server = PostgresServer::running();
  const std::string address = server.address(server.newDatabase());
  CommandResult made, shown;
  {
    const Environment environment(variablesOf(address));
    made = run({"init", "postgresql://"});
    shown = run({"show", "postgresql://", "--json"});
  }
  EXPECT_EQ(made.exitCode, 0) << made.error;
  EXPECT_EQ(shown.exitCode, 0) << shown.error;
  done({"show", address});
}

TEST_F(server_database, says_what_is_wrong_and_what_to_do) {
  const std::string address = newAddress();
  const std::string access = data("../../tests/data/access/curves.mdb");
  const std::string points = write("p.csv", "1,2\n3,4\n"), file = scratch.file("file.db");
  done({"init", file});
  for (const Arguments& command : std::vector<Arguments>{
           {"show", address},
           {"raw", address, points, "--meter", "M1", "--register", "--series", "S"},
           {"import-access", access, address},
           {"copy", file, address}}) {
    EXPECT_THAT(trouble(3, command), AllOf(HasSubstr("has no curve tables"),
                                           HasSubstr("'pelmora init ADDRESS'"), HasSubstr(address)))
        << command[0];
  }
  done({"init", address});
  EXPECT_THAT(trouble(3, {"init", address}), HasSubstr("exists already"));
  EXPECT_THAT(trouble(3, {"show", "postgresql:///lab?host=/nonexistent"}),
              HasSubstr("Check the address"));
}

}  // namespace
}  // namespace pelmora::test
