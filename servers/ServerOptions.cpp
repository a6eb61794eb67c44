/*
 * Sets up the server's options: the constructor fills in the defaults and ParseServerOptions reads
 * the command line over them. Options come from three tables (bounded numbers with get and set
 * functions, IP addresses, and HTTP folders), registered in table order into parallel vectors, so
 * entry i of a vector is read back through entry i of its table. After parsing, derived settings
 * are filled in: solver threads shared among the workers, the calculation services given the river
 * service's caps and times, every service given the river service's admission, and the database
 * and flops folders placed under the data folder. The outcome tells the caller to run, show help
 * or report the error in `message`.
 */
#include "servers/ServerOptions.h"

#include "platform/Platform.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// A whole-number option: its name, what it means, its bounds, and the field it sets.
struct NumberOption {
    const char* name;
    const char* meaning;
    // The bounds are inclusive and are checked before set is called.
    qint64 least;
    qint64 most;
    // Reads the current value, which the help text shows as the default.
    qint64 (*get)(const ServerOptions&);
    // Called only with a value inside the bounds, so the narrowing casts in the setters keep it
    // whole: a port's 0 to 65535 fits in quint16.
    void (*set)(ServerOptions&, qint64);
};

// The upper bound for values stored in int or qint32 fields.
constexpr qint64 kIntMost = std::numeric_limits<int>::max();

// Most entries write river fields, which parsing later copies into the calculation and cloud
// services. token-lifetime-s is read in seconds but stored in milliseconds, so a stored 86400000
// shows as 86400. max-restore-rows is capped at kIntMost / kRestoreRowSize so that rows times row
// size stays within int.
const NumberOption kNumberOptions[] = {
    {"river-port", "Port of the river calculation service; 0 takes a free one.", 0, 65535,
     [](const ServerOptions& o) -> qint64 { return o.river.port; },
     [](ServerOptions& o, qint64 v) { o.river.port = quint16(v); }},
    {"workers", "Calculations solved at once.", 1, 256,
     [](const ServerOptions& o) -> qint64 { return o.workers; },
     [](ServerOptions& o, qint64 v) { o.workers = int(v); }},
    {"max-queued", "Calculations waiting for a worker; more are told the server is busy.", 0, 100000,
     [](const ServerOptions& o) -> qint64 { return o.maxQueued; },
     [](ServerOptions& o, qint64 v) { o.maxQueued = int(v); }},
    {"solver-threads", "Threads of each calculation; by default the processors shared out among the workers.", 1,
     1024, [](const ServerOptions& o) -> qint64 { return o.river.environment.threadCount; },
     [](ServerOptions& o, qint64 v) { o.river.environment.threadCount = int(v); }},
    {"max-connections", "Clients of a service at once; once a client that has sent nothing yet gave way, more are "
     "told the server is busy.", 1, 100000,
     [](const ServerOptions& o) -> qint64 { return o.river.admission.maxConnections; },
     [](ServerOptions& o, qint64 v) { o.river.admission.maxConnections = int(v); }},
    {"max-connections-per-address", "Clients from one address on a service at once; more are told the server is "
     "busy in the same way.", 1, 100000,
     [](const ServerOptions& o) -> qint64 { return o.river.admission.maxPerAddress; },
     [](ServerOptions& o, qint64 v) { o.river.admission.maxPerAddress = int(v); }},
    {"silent-timeout-ms", "Time for a new client to send its first bytes; a full service gives a newcomer the "
     "place of such a client at once.", 1, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.river.admission.silentTimeoutMs; },
     [](ServerOptions& o, qint64 v) { o.river.admission.silentTimeoutMs = int(v); }},
    {"max-tree-bytes", "Longest compressed tree a request may carry.", 8, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.river.limits.maxTreeBytes; },
     [](ServerOptions& o, qint64 v) { o.river.limits.maxTreeBytes = qint32(v); }},
    {"max-tree-buffer-bytes", "Longest tree buffer once inflated.", 1 << 14, qint64(1) << 30,
     [](const ServerOptions& o) -> qint64 { return o.river.environment.maxTreeBufferBytes; },
     [](ServerOptions& o, qint64 v) { o.river.environment.maxTreeBufferBytes = qsizetype(v); }},
    {"max-restore-rows", "Most restore rows a request may carry.", 0, kIntMost / kRestoreRowSize,
     [](const ServerOptions& o) -> qint64 { return o.river.limits.maxRestoreRows; },
     [](ServerOptions& o, qint64 v) { o.river.limits.maxRestoreRows = qint32(v); }},
    {"request-timeout-ms", "Time for a client to send its whole request.", 1, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.river.requestTimeoutMs; },
     [](ServerOptions& o, qint64 v) { o.river.requestTimeoutMs = int(v); }},
    {"answer-timeout-ms", "Time for a client to answer a progress message, and to take the result.", 1, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.river.answerTimeoutMs; },
     [](ServerOptions& o, qint64 v) { o.river.answerTimeoutMs = int(v); }},
    {"progress-interval-ms", "Time between two progress messages of a calculation.", 1, 60000,
     [](const ServerOptions& o) -> qint64 { return o.river.environment.progressIntervalMs; },
     [](ServerOptions& o, qint64 v) { o.river.environment.progressIntervalMs = int(v); }},
    {"calculation-port", "Port of the calculation service of whole streets; 0 takes a free one.", 0, 65535,
     [](const ServerOptions& o) -> qint64 { return o.calculation.port; },
     [](ServerOptions& o, qint64 v) { o.calculation.port = quint16(v); }},
    {"legacy-calculation-port", "Port of the calculation service's older exchange; 0 takes a free one.", 0, 65535,
     [](const ServerOptions& o) -> qint64 { return o.legacyCalculation.port; },
     [](ServerOptions& o, qint64 v) { o.legacyCalculation.port = quint16(v); }},
    {"cloud-port", "Port of the cloud's account and situations hosts; 0 takes a free one.", 0, 65535,
     [](const ServerOptions& o) -> qint64 { return o.cloud.port; },
     [](ServerOptions& o, qint64 v) { o.cloud.port = quint16(v); }},
    {"cloud-workers", "Situations of the cloud solved at once.", 1, 256,
     [](const ServerOptions& o) -> qint64 { return o.cloud.solver.workers; },
     [](ServerOptions& o, qint64 v) { o.cloud.solver.workers = int(v); }},
    {"token-lifetime-s", "Seconds an access token of a login stays valid.", 1, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.cloud.store.tokenLifetimeMs / 1000; },
     [](ServerOptions& o, qint64 v) { o.cloud.store.tokenLifetimeMs = v * 1000; }},
    {"http-port", "Port of the update and share service; 0 takes a free one.", 0, 65535,
     [](const ServerOptions& o) -> qint64 { return o.http.port; },
     [](ServerOptions& o, qint64 v) { o.http.port = quint16(v); }},
    {"max-share-bytes", "Longest share upload, as sent.", 4, kIntMost,
     [](const ServerOptions& o) -> qint64 { return o.http.maxShareBytes; },
     [](ServerOptions& o, qint64 v) { o.http.maxShareBytes = v; }},
};

// An address option: its name, what it means, and the field it sets.
struct AddressOption {
    const char* name;
    const char* meaning;
    // Returns a reference into the options, so a parsed address is written in place.
    QHostAddress& (*field)(ServerOptions&);
};

const AddressOption kAddressOptions[] = {
    {"river-address", "Address the river calculation service binds to. Default 127.0.0.1 (this machine only).",
     [](ServerOptions& o) -> QHostAddress& { return o.river.address; }},
    {"calculation-address", "Address the calculation service and its older exchange bind to. Default 127.0.0.1.",
     [](ServerOptions& o) -> QHostAddress& { return o.calculation.address; }},
    {"account-address", "Address of the cloud's account host. Default 127.0.0.1.",
     [](ServerOptions& o) -> QHostAddress& { return o.cloud.accountAddress; }},
    {"situations-address", "Address of the cloud's situations host. Default 127.0.0.2.",
     [](ServerOptions& o) -> QHostAddress& { return o.cloud.situationsAddress; }},
    {"http-address", "Address the update and share service binds to. Default 127.0.0.1 (this machine only).",
     [](ServerOptions& o) -> QHostAddress& { return o.http.address; }},
};

// A folder option: its name, what it means, and the field it sets.
struct FolderOption {
    const char* name;
    const char* meaning;
    // A pointer to a member of HttpServiceConfig, applied to options.http once the value is read.
    QString HttpServiceConfig::*folder;
};

const FolderOption kFolderOptions[] = {
    {"release-folder", "Folder of a signed release, served as the stable update source under /trelvik/.",
     &HttpServiceConfig::releaseFolder},
    {"beta-release-folder", "Folder of a signed release, served as the beta update source under /trelvik_beta/.",
     &HttpServiceConfig::betaReleaseFolder},
    {"share-folder", "Folder where share uploads are stored. Default Shares.", &HttpServiceConfig::shareFolder},
};

// The older exchange of the calculation service, which it serves on `port` as it is.
CalculationServiceConfig LegacyCalculationConfig(CalculationServiceConfig calculation, quint16 port)
{
    // Starts from a copy of the calculation config, so only the port, the tree-only opening and
    // the lack of progress answers differ.
    calculation.port = port;
    calculation.opening = StreamOpening::TreeOnly;
    calculation.answersProgress = false;
    return calculation;
}

QCommandLineOption MakeOption(const NumberOption& number, const ServerOptions& defaults)
{
    QString meaning = QString::fromLatin1(number.meaning);
    // Defaults of 0 are left out of the help: the free-port ports, solver-threads and max-queued.
    if (number.get(defaults) > 0)
        meaning += QStringLiteral(" Default %1.").arg(number.get(defaults));
    return QCommandLineOption(QString::fromLatin1(number.name), meaning, QStringLiteral("n"));
}

} // namespace

// dataFolder here is the member's default; the paths built from it are rebuilt after parsing,
// since --data may change it.
ServerOptions::ServerOptions()
{
    river.port = kRiverPort;
    river.settings = StreamSettings::LinearModeOnly;
    // The main program compresses a river tree into at most 2,000,000 bytes.
    river.limits = StreamLimits{2'000'000, 4096};
    river.environment.maxTreeBufferBytes = qsizetype(32) << 20;
    river.environment.availableMemoryMB = &Platform::AvailableMemoryMB;
    river.environment.threadCount = 0;   // shared out once the worker count is known
    // The calculation service starts as a copy of the river service and then takes its own port,
    // settings and millisecond waits.
    calculation = river;
    calculation.port = kCalculationPort;
    calculation.settings = StreamSettings::None;
    calculation.waitsInMilliseconds = true;
    legacyCalculation = LegacyCalculationConfig(calculation, kLegacyCalculationPort);
    // The cloud solver shares the river environment; it is copied again after parsing so it gets
    // the final thread count.
    cloud.solver.environment = river.environment;
    cloud.solver.preflopEngine = Platform::HelperProgramPath(QStringLiteral("Morvask"));
    cloud.solver.preflopFlopsFolder = QDir(dataFolder).filePath(QStringLiteral("PreflopFlops"));
    http.port = kHttpPort;
    http.shareFolder = QStringLiteral("Shares");
}

CommandLineOutcome ParseServerOptions(const QStringList& arguments, ServerOptions& options, QString& message)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Trelvik's own server: the river and whole-street calculation services solve with Trelvik's "
                       "engine; the cloud's account and situations hosts keep logins and solve the situations sent "
                       "to them; the update and share service serves release folders and stores share uploads."));
    const QCommandLineOption help = parser.addHelpOption();
    // The options are kept so isSet and value can be queried after parsing; each vector's order
    // matches its table.
    std::vector<QCommandLineOption> addresses;
    for (const AddressOption& address : kAddressOptions) {
        addresses.emplace_back(QString::fromLatin1(address.name), QString::fromLatin1(address.meaning),
                               QStringLiteral("address"));
        parser.addOption(addresses.back());
    }
    // The help shows the data folder held by `options` when parsing starts.
    const QCommandLineOption dataFolder(QStringLiteral("data"),
                                        QStringLiteral("Folder of the cloud's database. Default %1.")
                                            .arg(options.dataFolder),
                                        QStringLiteral("folder"));
    parser.addOption(dataFolder);
    const QCommandLineOption morvask(QStringLiteral("morvask"),
                                     QStringLiteral("The preflop engine program the cloud solves preflop situations "
                                                    "with. Default %1.")
                                         .arg(options.cloud.solver.preflopEngine),
                                     QStringLiteral("program"));
    parser.addOption(morvask);
    const QCommandLineOption registration(
        QStringLiteral("register"),
        QStringLiteral("Adds a cloud account with this login; its password is read from the standard input."),
        QStringLiteral("login"));
    parser.addOption(registration);
    std::vector<QCommandLineOption> folders;
    for (const FolderOption& folder : kFolderOptions) {
        folders.emplace_back(QString::fromLatin1(folder.name), QString::fromLatin1(folder.meaning),
                             QStringLiteral("folder"));
        parser.addOption(folders.back());
    }
    std::vector<QCommandLineOption> numbers;
    for (const NumberOption& number : kNumberOptions) {
        // MakeOption reads `options` for the defaults, so the help shows the values held before
        // parsing.
        numbers.push_back(MakeOption(number, options));
        parser.addOption(numbers.back());
    }
    // parse() neither prints nor exits, so help and errors are left to the caller through
    // `message`.
    if (!parser.parse(arguments)) {
        message = parser.errorText();
        return CommandLineOutcome::Error;
    }
    if (parser.isSet(help)) {
        message = parser.helpText();
        return CommandLineOutcome::ShowHelp;
    }
    // The server takes no positional arguments, so the first one is reported as unexpected.
    if (!parser.positionalArguments().isEmpty()) {
        message = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().front());
        return CommandLineOutcome::Error;
    }
    for (size_t i = 0; i < addresses.size(); ++i) {
        // setAddress takes only IP text: a host name such as a machine's name fails here and is
        // reported.
        if (parser.isSet(addresses[i]) && !kAddressOptions[i].field(options).setAddress(parser.value(addresses[i]))) {
            message = QStringLiteral("--%1 takes an IP address, not %2")
                          .arg(QLatin1String(kAddressOptions[i].name), parser.value(addresses[i]));
            return CommandLineOutcome::Error;
        }
    }
    if (parser.isSet(dataFolder))
        options.dataFolder = parser.value(dataFolder);
    if (parser.isSet(morvask))
        options.cloud.solver.preflopEngine = QFileInfo(parser.value(morvask)).absoluteFilePath();
    // Empty when --register is not given, which means no account is added.
    options.registerLogin = parser.value(registration);
    // The program sends a login as Latin-1 text. Another character, or bytes the locale could
    // not read (U+FFFD here), would be stored as "?": an account nobody logs in to by typing it.
    if (!std::all_of(options.registerLogin.cbegin(), options.registerLogin.cend(),
                     [](QChar c) { return c.unicode() <= 0xFF; })) {
        message = QStringLiteral("--register: the login %1 holds characters a login cannot carry "
                                 "(logins are sent as Latin-1 text)")
                      .arg(options.registerLogin);
        return CommandLineOutcome::Error;
    }
    for (size_t i = 0; i < folders.size(); ++i)
        if (parser.isSet(folders[i]))
            options.http.*kFolderOptions[i].folder = parser.value(folders[i]);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const NumberOption& number = kNumberOptions[i];
        if (!parser.isSet(numbers[i]))
            continue;
        bool ok = false;
        // Fails on text that is not a base-10 integer or does not fit in 64 bits, such as "1e3" or
        // "".
        const qint64 value = parser.value(numbers[i]).toLongLong(&ok);
        // For example, --workers 0 is refused because its least is 1, and --river-port 70000
        // because its most is 65535.
        if (!ok || value < number.least || value > number.most) {
            message = QStringLiteral("--%1 takes a whole number from %2 to %3")
                          .arg(QLatin1String(number.name))
                          .arg(number.least)
                          .arg(number.most);
            return CommandLineOutcome::Error;
        }
        number.set(options, value);
    }
    // Applies only when --solver-threads was not given. With 16 processors and 3 workers each
    // calculation gets 5 threads; with 2 processors and 4 workers the division gives 0, raised to
    // 1.
    if (options.river.environment.threadCount <= 0)
        options.river.environment.threadCount = std::max(1, Platform::AvailableProcessorCount() / options.workers);
    // The calculation service has the river service's caps and times.
    const CalculationServiceConfig own = options.calculation;
    // The river config is copied whole (caps, times, environment, admission), then the calculation
    // service's own address, port, settings and millisecond waits are put back.
    options.calculation = options.river;
    options.calculation.address = own.address;
    options.calculation.port = own.port;
    options.calculation.settings = own.settings;
    options.calculation.waitsInMilliseconds = own.waitsInMilliseconds;
    // Rebuilt so the older exchange follows the final calculation config, while keeping the port
    // that was parsed for it.
    options.legacyCalculation = LegacyCalculationConfig(options.calculation, options.legacyCalculation.port);
    // Done after the thread count is set, so the cloud solver gets the shared-out value.
    options.cloud.solver.environment = options.river.environment;
    // Every service admits its clients alike.
    options.cloud.admission = options.river.admission;
    options.http.admission = options.river.admission;
    options.cloud.store.databasePath = QDir(options.dataFolder).filePath(QStringLiteral("cloud.db3"));
    // Rebuilt here because --data may have moved the data folder since the constructor set this
    // path.
    options.cloud.solver.preflopFlopsFolder = QDir(options.dataFolder).filePath(QStringLiteral("PreflopFlops"));
    return CommandLineOutcome::Run;
}
