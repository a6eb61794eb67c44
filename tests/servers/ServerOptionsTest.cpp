/*
 * Checks the server's command-line parser: its defaults, each option read within its bounds, and
 * the outcome and message for bad arguments. Parse puts the program name in front of the given
 * arguments, as a full command line has it, and the refusal cases each parse into fresh options.
 */
#include "servers/ServerOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One command line and the outcome the parser must report for it.
struct OptionsCase {
    std::vector<const char*> arguments;
    CommandLineOutcome outcome;
};

CommandLineOutcome Parse(const std::vector<const char*>& arguments, ServerOptions& options, QString& message)
{
    // The list starts with the program name, as the parser expects of a full command line.
    QStringList list{QStringLiteral("TrelvikServer")};
    for (const char* argument : arguments)
        list << QString::fromLatin1(argument);
    return ParseServerOptions(list, options, message);
}

TEST(ServerOptionsTest, DefaultsListenOnLoopbackAtTheRiverPort)
{
    ServerOptions options;
    QString message;
    ASSERT_EQ(Parse({}, options, message), CommandLineOutcome::Run) << message.toStdString();
    // Without options the river service listens on loopback only at port 3920, and HTTP listens on
    // loopback at 3930.
    EXPECT_EQ(options.river.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(options.river.port, 3920);
    EXPECT_EQ(options.legacyCalculation.port, 3916);
    // The legacy calculation service shares the calculation service's address but uses its own
    // port, 3916.
    EXPECT_EQ(options.legacyCalculation.address, options.calculation.address);
    EXPECT_EQ(options.workers, 2);
    EXPECT_EQ(options.river.limits.maxTreeBytes, 2'000'000);
    // Thread count and available memory depend on the machine, so only their presence is checked.
    EXPECT_GE(options.river.environment.threadCount, 1);
    EXPECT_TRUE(bool(options.river.environment.availableMemoryMB));
    EXPECT_EQ(options.http.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(options.http.port, 3930);
    EXPECT_EQ(options.http.shareFolder, "Shares");
    EXPECT_TRUE(options.http.releaseFolder.isEmpty());
}

TEST(ServerOptionsTest, OptionsAreTakenWithinTheirBoundsAndAnythingElseIsRefused)
{
    ServerOptions options;
    QString message;
    // Port 0 is accepted, and so is 0 for --max-restore-rows.
    ASSERT_EQ(Parse({"--river-address", "0.0.0.0", "--river-port", "0", "--workers", "3", "--solver-threads", "5",
                     "--max-tree-bytes", "1000", "--max-restore-rows", "0", "--request-timeout-ms", "250",
                     "--http-address", "127.0.0.2", "--http-port", "8080", "--release-folder", "/srv/release",
                     "--share-folder", "/srv/shares", "--max-connections", "5", "--max-connections-per-address", "2",
                     "--silent-timeout-ms", "300"},
                    options, message),
              CommandLineOutcome::Run)
        << message.toStdString();
    EXPECT_EQ(options.river.address, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(options.river.port, 0);
    EXPECT_EQ(options.workers, 3);
    EXPECT_EQ(options.river.environment.threadCount, 5);
    EXPECT_EQ(options.river.limits.maxTreeBytes, 1000);
    EXPECT_EQ(options.river.limits.maxRestoreRows, 0);
    EXPECT_EQ(options.river.requestTimeoutMs, 250);
    EXPECT_EQ(options.http.address, QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(options.http.port, 8080);
    EXPECT_EQ(options.http.releaseFolder, "/srv/release");
    // Setting the release folder leaves the beta release folder empty.
    EXPECT_TRUE(options.http.betaReleaseFolder.isEmpty());
    EXPECT_EQ(options.http.shareFolder, "/srv/shares");
    // Every service admits its clients alike.
    for (const AdmissionLimits& admission : {options.river.admission, options.calculation.admission,
                                             options.legacyCalculation.admission, options.cloud.admission,
                                             options.http.admission}) {
        EXPECT_EQ(admission.maxConnections, 5);
        EXPECT_EQ(admission.maxPerAddress, 2);
        EXPECT_EQ(admission.silentTimeoutMs, 300);
    }

    // Error is the outcome for out-of-range ports, zero workers or timeout, non-numeric or
    // unparsable values, an option missing its value, an unknown option and a stray argument.
    // --help gives ShowHelp. Each case must still leave a message.
    const std::vector<OptionsCase> refused = {
        {{"--river-port", "65536"}, CommandLineOutcome::Error},
        {{"--river-port", "-1"}, CommandLineOutcome::Error},
        {{"--workers", "0"}, CommandLineOutcome::Error},
        {{"--silent-timeout-ms", "0"}, CommandLineOutcome::Error},
        {{"--max-tree-bytes", "many"}, CommandLineOutcome::Error},
        {{"--river-address", "somewhere"}, CommandLineOutcome::Error},
        {{"--http-address", "somewhere"}, CommandLineOutcome::Error},
        {{"--release-folder"}, CommandLineOutcome::Error},
        {{"--no-such-option"}, CommandLineOutcome::Error},
        {{"stray"}, CommandLineOutcome::Error},
        {{"--help"}, CommandLineOutcome::ShowHelp},
    };
    for (const OptionsCase& test : refused) {
        SCOPED_TRACE(test.arguments.front());
        // Each case parses into fresh options, so the earlier successful parse cannot affect it.
        ServerOptions untouched;
        message.clear();
        EXPECT_EQ(Parse(test.arguments, untouched, message), test.outcome);
        EXPECT_FALSE(message.isEmpty());
    }
}

// The program sends a login as Latin-1 text: a login with another character, or with bytes
// the locale could not read (Qt makes them U+FFFD), could only be stored changed.
TEST(ServerOptionsTest, RegisterTakesOnlyALoginTheProgramCanSend)
{
    const struct {
        QString login;
        CommandLineOutcome outcome;
    } cases[] = {
        {QStringLiteral("jos\u00e9-\u00fcn\u00ef@x.org"), CommandLineOutcome::Run},
        {QStringLiteral("\u03a9mega-\u00fcn\u00ef@x.org"), CommandLineOutcome::Error},
        {QStringLiteral("jos\ufffd@x.org"), CommandLineOutcome::Error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        ServerOptions options;
        QString message;
        // --register is followed by a login: the first has only Latin-1 letters, the second a
        // Greek capital omega and the third U+FFFD.
        EXPECT_EQ(ParseServerOptions({QStringLiteral("TrelvikServer"), QStringLiteral("--register"), c.login}, options,
                                     message),
                  c.outcome);
        if (c.outcome == CommandLineOutcome::Run)
            EXPECT_EQ(options.registerLogin, c.login);
        else
            EXPECT_TRUE(message.contains(c.login)) << message.toStdString();
    }
}

} // namespace
