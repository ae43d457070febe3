// SPDX-License-Identifier: MIT
#include "base/server_address.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmora {
namespace {

TEST(server_address, is_known_by_its_scheme) {
  EXPECT_TRUE(isServerAddress("postgresql://host/lab"));
  EXPECT_TRUE(isServerAddress("postgres:///lab?service=x"));
  EXPECT_FALSE(isServerAddress("curves.db"));
  EXPECT_FALSE(isServerAddress("postgresql"));
  EXPECT_FALSE(isServerAddress("/data/postgresql://x"));
}

TEST(server_address, is_shown_without_its_password) {
  EXPECT_EQ(shownLocation("postgresql://ada:s3cret@host:5433/lab"),
            "postgresql://ada:***@host:5433/lab");
  EXPECT_EQ(shownLocation("postgresql://ada:s3:cr@et@host/lab"), "postgresql://ada:***@host/lab");
  EXPECT_EQ(shownLocation("postgresql:///lab?user=ada&password=s3cret&host=h"),
            "postgresql:///lab?user=ada&password=***&host=h");
  EXPECT_EQ(shownLocation("postgresql://a:1@h/lab?sslpassword=p&password=q"),
            "postgresql://a:***@h/lab?sslpassword=***&password=***");
  EXPECT_EQ(shownLocation("postgresql:///lab?pass%77ord=s3cret"),
            "postgresql:///lab?pass%77ord=***");
  for (const char* plain : {"postgresql://ada@host:5433/lab", "postgresql:///lab", "postgresql://",
                            "postgresql://host/lab?host=a:b@c", "postgresql://[::1]:5432/lab"})
    EXPECT_EQ(shownLocation(plain), plain);
}

TEST(server_address, keeps_its_password_out_of_what_others_say_about_it) {
  const std::string location = "postgresql://ada:p%40ss@host/lab";
  EXPECT_EQ(withoutPassword("cannot use p@ss or p%40ss at host", location),
            "cannot use *** or *** at host");
}

}  // namespace
}  // namespace pelmora
