// The digital certificate, its rules and its signature.
// SPDX-License-Identifier: MIT
#include "tests/end_to_end/certificate_fixture.h"

#include <filesystem>

namespace pelmora::test {
namespace {

using nlohmann::json;
using testing::HasSubstr;

TEST_F(certificate, names_what_a_digital_one_misses) {
  const std::string error =
      trouble(5, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.xml")});
  for (const char* text : {"missing are the certificate number, ", "the name of the customer",
                           "; nobody signs", "the unit of Roshko", "pelmora meter set"})
    EXPECT_THAT(error, HasSubstr(text));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("m1.xml")));
}

TEST_F(certificate, digital_one_passes_the_rules_and_the_schema) {
  recordEverything();
  (void)written("m1.xml");
  EXPECT_THAT(done({"check-dcc", scratch.file("m1.xml")}).output, HasSubstr("No flaw was found"));
  const char* schemas = std::getenv("PELMORA_DCC_SCHEMAS");
  if (schemas == nullptr || *schemas == '\0')
    GTEST_SKIP() << "PELMORA_DCC_SCHEMAS names no folder with dcc.xsd and catalog.xml";
  EXPECT_EQ(std::system(("cd '" + std::string(schemas) +
                         "' && XML_CATALOG_FILES=\"$PWD/catalog.xml\" xmllint --nonet --noout "
                         "--schema dcc.xsd '" +
                         scratch.file("m1.xml") + "'")
                            .c_str()),
            0);
}

TEST_F(certificate, digital_one_has_the_digits_of_the_page) {
  recordEverything();
  recordStand();
  const std::string page = written("m1.html");
  for (const std::string& word : certifiedNumbers(written("m1.xml"))) {
    ASSERT_TRUE(page.find(">" + word + "<") != std::string::npos ||
                page.find(">" + word + "\n") != std::string::npos)
        << word;
  }
}

TEST_F(certificate, damaged_digital_one_is_found) {
  recordEverything();
  std::string xml = written("m1.xml");
  const auto unit = xml.find("\\hertz");
  xml.replace(unit, 6, "banana");
  const auto result = run({"check-dcc", write("damaged.xml", xml), "--json"});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.json()["flaws"][0]["text"].get<std::string>(), HasSubstr("is not an SI unit"));
  EXPECT_THAT(trouble(5, {"check-dcc", write("text.xml", "no certificate")}),
              HasSubstr("text.xml"));
}

class signed_certificate : public certificate, public testing::WithParamInterface<const char*> {};

TEST_P(signed_certificate, verifies_until_a_digit_is_changed) {
  if (!isInstalled("xmlsec1") || !isInstalled("openssl")) GTEST_SKIP() << "xmlsec1 or openssl";
  recordEverything();
  ASSERT_TRUE(makeKey(GetParam()));
  const std::string xml = written(
      "m1.xml", {"--sign", scratch.file("key.pem"), "--certificate", scratch.file("cert.pem")});
  EXPECT_TRUE(isVerified("m1.xml"));
  EXPECT_THAT(done({"check-dcc", scratch.file("m1.xml")}).output, HasSubstr("No flaw"));
  const auto value = xml.find("<si:valueXMLList>") + std::string("<si:valueXMLList>").size();
  std::string changed = xml;
  changed[value] = changed[value] == '1' ? '2' : '1';
  (void)write("changed.xml", changed);
  EXPECT_FALSE(isVerified("changed.xml"));
}

INSTANTIATE_TEST_SUITE_P(with, signed_certificate,
                         testing::Values("rsa:2048", "ec -pkeyopt ec_paramgen_curve:prime256v1"),
                         [](const auto& kind) {
                           return std::string(kind.param).starts_with("rsa") ? "rsa" : "ecdsa";
                         });

TEST_F(certificate, is_not_signed_by_a_stranger) {
  if (!isInstalled("xmlsec1") || !isInstalled("openssl")) GTEST_SKIP() << "xmlsec1 or openssl";
  recordEverything();
  ASSERT_TRUE(makeKey("rsa:2048"));
  std::filesystem::rename(scratch.file("key.pem"), scratch.file("first.pem"));
  ASSERT_TRUE(makeKey("rsa:2048"));
  EXPECT_THAT(trouble(5, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.xml"), "--sign",
                          scratch.file("first.pem"), "--certificate", scratch.file("cert.pem")}),
              HasSubstr("is not that of the key"));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("m1.xml")));
  EXPECT_THAT(trouble(2, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.html"),
                          "--sign", scratch.file("first.pem")}),
              HasSubstr("belong together"));
}

TEST_F(certificate, is_not_signed_with_an_encrypted_key) {
  recordEverything();
  const std::string key = write("key.pem", "-----BEGIN ENCRYPTED PRIVATE KEY-----\nAA==\n");
  EXPECT_THAT(trouble(5, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.xml"), "--sign",
                          key, "--certificate", key}),
              HasSubstr("is encrypted"));
}

}  // namespace
}  // namespace pelmora::test
