// From recorded details to a certificate: page, PDF, digital certificate and its signature.
// SPDX-License-Identifier: MIT
#include "tests/end_to_end/command.h"

#include <cstdlib>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace pelmora::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

bool isInstalled(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}
bool succeeds(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::set<std::string> wordsOf(const std::string& text) {
  std::istringstream stream(text);
  return {std::istream_iterator<std::string>(stream), {}};
}

class certificate : public CommandTest {
 protected:
  void SetUp() override {
    init();
    done(twoFluids());
  }
  Arguments meter(const Arguments& more) const {
    Arguments arguments{"meter", "set", curves, "--meter", "M1"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }
  void recordEverything() const {
    done({"laboratory", "set", curves, "--name", "Flow <lab> & sons", "--city", "Town", "--country",
          "DE", "--nominal-flow-column", "V14", "--nominal-flow-unit", "gpm"});
    done(meter({"--certificate-number",
                "2026-17",
                "--date",
                "2026-11-20",
                "--maker",
                "Maker",
                "--model",
                "T-1",
                "--size",
                "1 in",
                "--customer",
                "Customer",
                "--customer-city",
                "City",
                "--roshko-unit",
                "Hz/cSt",
                "--strouhal-unit",
                "1/gal",
                "--flow-unit",
                "gal/s",
                "--frequency-unit",
                "Hz",
                "--viscosity-unit",
                "cSt",
                "--temperature-unit",
                "F",
                "--ambient-temperature",
                "70.5 F",
                "--limit",
                "0.3 %",
                "--signatory",
                "A. Signer, head of laboratory",
                "--signatory",
                "B. Operator",
                "--remark",
                "first",
                "--remark",
                "second"}));
  }
  void recordStand() const {
    done({"stand", "uncertainty", curves,
          write("stand.ini",
                "[stand]\nname = Stand 3\ncmc = 0.05 %\n[flow]\nexpanded = 0.04 %\nk = 2\n"
                "[reproducibility]\nstandard = 0.01 %\ntype = A\ndegrees of freedom = 14\n"),
          "--meter", "M1"});
  }
  std::string written(const std::string& name, const Arguments& more = {}) const {
    Arguments arguments{"report", curves, "--meter", "M1", "-o", scratch.file(name)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    done(arguments);
    return contentsOf(scratch.file(name));
  }
  // Makes key.pem and cert.pem.
  [[nodiscard]] bool makeKey(const std::string& kind) const {
    return succeeds("openssl req -x509 -newkey " + kind + " -nodes -days 2 -subj /CN=Laboratory " +
                    "-keyout '" + scratch.file("key.pem") + "' -out '" + scratch.file("cert.pem") +
                    "'");
  }
  [[nodiscard]] bool isVerified(const std::string& name) const {
    return succeeds("xmlsec1 --verify --pubkey-cert-pem '" + scratch.file("cert.pem") + "' '" +
                    scratch.file(name) + "'");
  }
};

TEST_F(certificate, details_are_recorded_and_shown) {
  recordEverything();
  const auto json = done({"meter", "show", curves, "--meter", "M1", "--json"}).json();
  EXPECT_EQ(json["details"]["strouhal-unit"], "pulses/gal");
  EXPECT_EQ(json["details"]["remark"], (nlohmann::json{"first", "second"}));
  EXPECT_THAT(done({"laboratory", "show", curves}).output, HasSubstr("Flow <lab> & sons"));
  done(meter({"--clear", "maker"}));
  EXPECT_THAT(done({"meter", "show", curves, "--meter", "M1"}).output, Not(HasSubstr("--maker")));
}

TEST_F(certificate, details_that_make_no_sense_change_nothing) {
  EXPECT_THAT(trouble(5, meter({"--maker", "A", "--ambient-temperature", "21 bar"})),
              HasSubstr("is a unit of pressure"));
  EXPECT_THAT(trouble(2, meter({})), HasSubstr("nothing to set"));
  EXPECT_THAT(trouble(2, meter({"--maker", "A", "--clear", "maker"})), HasSubstr("exclude"));
  done(meter({"--maker", "A", "--dry-run"}));
  EXPECT_THAT(done({"meter", "show", curves, "--meter", "M1"}).output,
              HasSubstr("Nothing is recorded"));
  done({"laboratory", "set", curves, "--name", "L", "--dry-run"});
  EXPECT_THAT(done({"laboratory", "show", curves}).output, HasSubstr("Nothing is recorded"));
}

TEST_F(certificate, page_states_what_is_recorded) {
  recordEverything();
  const std::string page = written("m1.html");
  for (const char* text :
       {"Calibration certificate", "2026-17", "Flow &lt;lab&gt; &amp; sons", "Maker T-1, 1 in",
        "A. Signer, head of laboratory", "pulses/gal", "Measured points", "PASS", "Repeatability"})
    EXPECT_THAT(page, HasSubstr(text));
  EXPECT_THAT(page, Not(HasSubstr("Stored report")));
  EXPECT_THAT(written("m2.html", {"--stored-report"}), HasSubstr("Stored report"));
}

TEST_F(certificate, fails_where_a_point_is_beyond_the_limit) {
  recordEverything();
  done(meter({"--limit", "10 ppm"}));
  EXPECT_THAT(written("m1.html"), HasSubstr("<td class=t>FAIL<"));
}

TEST_F(certificate, names_what_a_digital_one_misses) {
  const std::string error =
      trouble(5, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.xml")});
  for (const char* text : {"the certificate number is missing", "the name of the customer",
                           "nobody signs", "the unit of Roshko is missing", "pelmora meter set"})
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

// Every number of the curves and every K of the points with its U is on the page and on paper, with
// the same digits.
TEST_F(certificate, digital_one_has_the_digits_of_the_page) {
  recordEverything();
  recordStand();
  const std::string xml = written("m1.xml"), page = written("m1.html");
  std::string paper;
  if (isInstalled("weasyprint") && isInstalled("pdftotext")) {
    (void)written("m1.pdf");
    ASSERT_TRUE(succeeds("pdftotext -layout '" + scratch.file("m1.pdf") + "' '" +
                         scratch.file("m1.txt") + "'"));
    paper = contentsOf(scratch.file("m1.txt"));
  }
  const std::set<std::string> onPaper = wordsOf(paper);
  const std::regex list(
      "<si:valueXMLList>([^<]*)</si:valueXMLList>\\s*<si:unitXMLList>(?:pulses/gal|"
      "\\\\hertz[^<]*)</si:unitXMLList>\\s*(?:<si:measurementUncertaintyUnivariateXMLList>\\s*"
      "<si:expandedMUXMLList>\\s*<si:valueExpandedMUXMLList>([^<]*)<)?");
  std::size_t numbers = 0, uncertainties = 0;
  for (std::sregex_iterator at(xml.begin(), xml.end(), list), end; at != end; ++at) {
    const std::set<std::string> values = wordsOf((*at)[1].str()), us = wordsOf((*at)[2].str());
    uncertainties += us.size();
    for (const std::set<std::string>* words : {&values, &us}) {
      for (const std::string& word : *words) {
        ++numbers;
        ASSERT_TRUE(page.find(">" + word + "<") != std::string::npos ||
                    page.find(">" + word + "\n") != std::string::npos)
            << word;
        ASSERT_TRUE(paper.empty() || onPaper.contains(word)) << word;
      }
    }
  }
  EXPECT_GT(numbers, 300U);
  EXPECT_GT(uncertainties, 20U);
}

TEST_F(certificate, states_the_uncertainty_with_its_coverage) {
  recordEverything();
  recordStand();
  const std::string xml = written("m1.xml");
  EXPECT_THAT(xml, HasSubstr("<si:coverageProbabilityXMLList>0.9545<"));
  EXPECT_THAT(done({"check-dcc", scratch.file("m1.xml"), "--cmc", "0.05"}).output,
              HasSubstr("No flaw was found"));
  // Twice what the stand states: the rule finds it.
  EXPECT_THAT(run({"check-dcc", scratch.file("m1.xml"), "--cmc", "0.5"}).output,
              HasSubstr("below the CMC"));
  const std::string page = written("m1.html");
  for (const char* text : {"everything that the stand states (Stand 3)", "CMC of 0.05 %",
                           "reference flow", "simple acceptance", "a single measured value"})
    EXPECT_THAT(page, HasSubstr(text));
}

TEST_F(certificate, says_where_nothing_of_the_stand_is_recorded) {
  recordEverything();
  const std::string nothing = "no uncertainty of the stand is recorded with the calibration";
  EXPECT_THAT(written("m1.html"), HasSubstr(nothing));
  EXPECT_THAT(written("m1.xml"), HasSubstr(nothing));
  EXPECT_THAT(written("m1.csv"), HasSubstr(nothing));
}

TEST_F(certificate, says_why_no_uncertainty_is_stated) {
  // A flow in gallons would need the flow at each point of the curve.
  done({"stand", "uncertainty", curves,
        write("stand.ini", "[stand]\nname = S\n[flow]\nstandard = 0.001 gal/s\n"), "--meter",
        "M1"});
  const std::string page = written("m1.html");
  EXPECT_THAT(page, HasSubstr("No U is stated for Rotor A: "));
  EXPECT_THAT(written("m1.csv"), HasSubstr("No expanded uncertainty U is stated: "));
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

TEST_F(certificate, pdf_has_its_pages_and_the_digital_one_attached) {
  if (!isInstalled("weasyprint") || !isInstalled("pdftotext")) {
    EXPECT_THAT(trouble(3, {"report", curves, "--meter", "M1", "-o", scratch.file("m1.pdf")}),
                HasSubstr("weasyprint"));
    GTEST_SKIP() << "weasyprint or pdftotext is not installed";
  }
  recordEverything();
  EXPECT_THAT(written("m1.pdf"), StartsWith("%PDF-"));
  ASSERT_TRUE(succeeds("pdftotext -layout '" + scratch.file("m1.pdf") + "' '" +
                       scratch.file("m1.txt") + "'"));
  const std::string text = contentsOf(scratch.file("m1.txt"));
  const std::regex foot("Meter M1, calibration 0 +Page (\\d+) of (\\d+)");
  int pages = 0, last = 0;
  for (std::sregex_iterator at(text.begin(), text.end(), foot), end; at != end; ++at) {
    EXPECT_EQ(std::stoi((*at)[1]), ++pages);
    last = std::stoi((*at)[2]);
  }
  EXPECT_EQ(pages, last);
  EXPECT_GE(pages, 4);
  ASSERT_TRUE(succeeds("pdfdetach -save 1 -o '" + scratch.file("attached.xml") + "' '" +
                       scratch.file("m1.pdf") + "'"));
  EXPECT_THAT(done({"check-dcc", scratch.file("attached.xml")}).output, HasSubstr("No flaw"));
}

TEST_F(certificate, pdf_says_why_nothing_is_attached) {
  if (!isInstalled("weasyprint")) GTEST_SKIP() << "weasyprint is not installed";
  const auto result = run({"report", curves, "--meter", "M1", "-o", scratch.file("m1.pdf")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_THAT(result.error, HasSubstr("no digital certificate is attached"));
}

}  // namespace
}  // namespace pelmora::test
