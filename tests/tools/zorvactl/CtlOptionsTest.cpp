/*
 * Checks ParseCtlOptions, which fills CtlOptions from the argument list and reports a failure
 * through the error string. Also checks ParseNumber, its bounded whole-number parser, which
 * returns an empty optional on any rejection.
 */
#include "tools/zorvactl/CtlOptions.h"

#include <gtest/gtest.h>

namespace zorva {
namespace {

TEST(ParseCtlOptions, OptionsStandBeforeOrAfterTheCommand) {
    CtlOptions options;
    std::string error;
    // Options may come before and after the command. What is left, the command and its operand
    // "200", lands in command and arguments.
    ASSERT_TRUE(ParseCtlOptions({"--host", "pc", "volume", "200", "--json", "--port", "5000",
                                 "--registry", "/tmp/r.db", "--timeout", "3"},
                                options, error))
        << error;
    EXPECT_EQ(options.host, "pc");
    EXPECT_EQ(options.port, 5000);
    EXPECT_EQ(options.registry, "/tmp/r.db");
    EXPECT_EQ(options.timeout, std::chrono::seconds(3));
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.command, "volume");
    EXPECT_EQ(options.arguments, std::vector<std::string>{"200"});

    CtlOptions wake;
    ASSERT_TRUE(ParseCtlOptions({"wake", "--to", "127.0.0.1:40009"}, wake, error));
    ASSERT_TRUE(wake.wakeTo);
    EXPECT_EQ(wake.wakeTo->address, 0x7F000001u);
    EXPECT_EQ(wake.wakeTo->port, 40009);
}

TEST(ParseCtlOptions, RejectsWhatItCannotUse) {
    // Each list must fail: a missing value, port 0, port 65536 or a port with letters, a zero
    // timeout, and an unknown option. A --to that is a name, lacks a port or has port 0 fails too.
    const std::vector<std::vector<std::string>> bad = {
        {"status", "--port"},          {"status", "--port", "0"},
        {"status", "--port", "65536"}, {"status", "--port", "12ab"},
        {"status", "--timeout", "0"},  {"wake", "--to", "localhost:9"},
        {"wake", "--to", "127.0.0.1"}, {"wake", "--to", "127.0.0.1:0"},
        {"status", "--verbose"},
    };
    for (const auto& arguments : bad) {
        CtlOptions options;
        std::string error;
        EXPECT_FALSE(ParseCtlOptions(arguments, options, error)) << arguments.back();
        // A rejection must always come with a message.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ParseNumber, AcceptsOnlyWholeNumbersInRange) {
    EXPECT_EQ(ParseNumber("0", 0, 255), 0);
    EXPECT_EQ(ParseNumber("255", 0, 255), 255);
    EXPECT_FALSE(ParseNumber("256", 0, 255));
    EXPECT_FALSE(ParseNumber("-1", 0, 255));
    EXPECT_FALSE(ParseNumber("", 0, 255));
    EXPECT_FALSE(ParseNumber("1.5", 0, 255));
    // Twenty digits overflow 64 bits, and the result is a rejection, not a wrapped value.
    EXPECT_FALSE(ParseNumber("99999999999999999999", 0, 255));
}

}  // namespace
}  // namespace zorva
